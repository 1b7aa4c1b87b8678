// guidriver: drives another program's dialogs for the end-to-end scripts.
// Arguments come from the wide command line (Wine converts the Unix UTF-8
// arguments), texts go out as UTF-8 lines. Texts read from the other process
// pass through the ANSI code page (932) first, so what is printed is what the
// program's own bytes say.
//
//   guidriver [-x] COMMAND ARGS...     (-x: print texts as hex of the CP932 bytes)
//   wait [-t MS] CLASS TITLE   hwnd of a visible top-level window
//   find CLASS TITLE           hwnd of a top-level window, shown or not
//   popup [-t MS] HWND [CLASS] newest visible top-level window of HWND's thread but HWND
//   gone [-t MS] HWND          waits until HWND no longer exists
//   caption HWND               window title
//   children HWND              "ID CLASS visible|hidden TEXT" for each child window
//   text HWND ID               WM_GETTEXT of control ID (65535: message-box text)
//   lines HWND ID              the lines of list box ID
//   click HWND ID              posts BM_CLICK to control ID
//   press [-t MS] HWND ID      as click, then waits for a box over HWND:
//                              "BOXHWND MILLISECONDS" from the click to the box
//   key HWND KEY               posts KEY (enter, escape, space, tab, f1) to HWND's focus
//   type HWND KEY              KEY as keyboard input, HWND brought to the front first;
//                              KEY may hold modifiers: shift+f1, ctrl+f1, alt+f1
//   focus HWND ID              moves the dialog's focus to control ID
//   syscmd HWND CMD            posts WM_SYSCOMMAND CMD
//   rect HWND [ID]             "x y width height" in screen pixels
//   state HWND                 "visible|hidden enabled|disabled"
//   owner HWND                 the owner window, 0x0 for none
//   icon HWND                  the message box's icon: stop, exclamation, information, question, none
//   choose HWND PATH           folder chooser HWND: select PATH, press OK
//   select HWND PATH|::CSIDL   folder chooser HWND: select PATH or shell folder CSIDL
//                              (My Computer: ::17); "OK enabled" or "OK disabled"
//   hold PATH                  keeps PATH open without sharing until killed
//   version                    "platform major.minor" of GetVersionExA
//   short PATH                 the last component of PATH's short (8.3) name
//   watch [-t MS] EXE          prints "watching", then every top-level window that a process
//                              named EXE shows ("window HWND CLASS TITLE"), until such a
//                              process has come and gone ("ended"; status 1 if none came)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/win32/win32.h"
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <set>

namespace {

int g_timeoutMs = 10000;
bool g_hex = false;

void Out(const std::string& s) {
  std::string line = s + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

int Fail(const char* what) {
  std::string line = std::string("guidriver: ") + what + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  return 1;
}

std::string Narrow(const std::wstring& w, UINT cp) {
  if (w.empty()) return std::string();
  int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
  return s;
}

std::wstring Widen(const std::string& s, UINT cp) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

// A text of the other program, as its code page 932 bytes would show it.
void OutText(const std::wstring& w) {
  std::string ansi = Narrow(w, CP_ACP);
  if (!g_hex) {
    Out(Narrow(Widen(ansi, CP_ACP), CP_UTF8));
    return;
  }
  std::string hex;
  char b[3];
  for (unsigned char c : ansi) {
    std::snprintf(b, sizeof b, "%02x", c);
    hex += b;
  }
  Out(hex);
}

HWND ParseHwnd(const wchar_t* s) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(wcstoul(s, nullptr, 0))); }

void OutHwnd(HWND h) {
  char b[32];
  std::snprintf(b, sizeof b, "0x%lx", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(h)));
  Out(b);
}

std::wstring ClassOf(HWND h) {
  wchar_t b[256] = {};
  GetClassNameW(h, b, 256);
  return b;
}

std::wstring TextOf(HWND h) {
  LRESULT n = SendMessageW(h, WM_GETTEXTLENGTH, 0, 0);
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  n = SendMessageW(h, WM_GETTEXT, w.size(), reinterpret_cast<LPARAM>(&w[0]));
  w.resize(static_cast<size_t>(n));
  return w;
}

// Polls `found` until it gives a window or the timeout passes.
template <typename F>
HWND WaitFor(F found) {
  DWORD start = GetTickCount();
  for (;;) {
    if (HWND h = found()) return h;
    if (GetTickCount() - start > static_cast<DWORD>(g_timeoutMs)) return nullptr;
    Sleep(50);
  }
}

struct TopQuery {
  const std::wstring* cls;
  const std::wstring* title;  // null: any window of `thread` but `base`
  bool visible;
  HWND base;
  DWORD thread;
  HWND hit;
};

BOOL CALLBACK MatchTop(HWND h, LPARAM p) {  // EnumWindows goes top of the Z order first
  TopQuery* q = reinterpret_cast<TopQuery*>(p);
  if (q->visible && !IsWindowVisible(h)) return TRUE;
  if (!q->cls->empty() && ClassOf(h) != *q->cls) return TRUE;
  if (q->title ? TextOf(h) != *q->title : (h == q->base || GetWindowThreadProcessId(h, nullptr) != q->thread))
    return TRUE;
  q->hit = h;
  return FALSE;
}

HWND FindTop(const std::wstring& cls, const std::wstring& title, bool visible) {
  TopQuery q{&cls, &title, visible, nullptr, 0, nullptr};
  EnumWindows(MatchTop, reinterpret_cast<LPARAM>(&q));
  return q.hit;
}

HWND FindPopup(HWND base, const std::wstring& cls) {
  TopQuery q{&cls, nullptr, true, base, GetWindowThreadProcessId(base, nullptr), nullptr};
  EnumWindows(MatchTop, reinterpret_cast<LPARAM>(&q));
  return q.hit;
}

HWND Control(HWND dlg, const wchar_t* id) { return GetDlgItem(dlg, static_cast<int>(wcstol(id, nullptr, 0))); }

struct Key { const wchar_t* name; UINT vk; UINT scan; };
const Key kKeys[] = {{L"enter", VK_RETURN, 0x1C}, {L"escape", VK_ESCAPE, 0x01}, {L"space", VK_SPACE, 0x39},
                     {L"tab", VK_TAB, 0x0F}, {L"f1", VK_F1, 0x3B}};

const Key kModifiers[] = {{L"shift+", VK_SHIFT, 0x2A}, {L"ctrl+", VK_CONTROL, 0x1D}, {L"alt+", VK_MENU, 0x38}};

// Posted keys reach the dialog manager but are no hardware input, so they
// never become WM_HELP: "input" brings HWND to the front and types through
// SendInput, as a user's key would arrive, held modifiers ("shift+f1")
// pressed before the key and let go after it.
int PostKey(HWND h, std::wstring name, bool input) {
  std::vector<const Key*> held;
  for (bool more = true; more;) {
    more = false;
    for (const Key& m : kModifiers)
      if (name.compare(0, std::wcslen(m.name), m.name) == 0) {
        held.push_back(&m);
        name.erase(0, std::wcslen(m.name));
        more = true;
      }
  }
  const Key* key = nullptr;
  for (const Key& k : kKeys)
    if (name == k.name) key = &k;
  if (!key) return Fail("unknown key");
  if (input) {
    // Keys go to the active window of the moment: wait until it is HWND's
    // (right after another program's window closed, it may not be yet).
    SetForegroundWindow(h);
    if (!WaitFor([&] { return GetForegroundWindow() == h ? h : nullptr; })) return Fail("HWND did not come to the front");
    std::vector<INPUT> in;
    auto add = [&](const Key* k, DWORD flags) {
      INPUT i = {};
      i.type = INPUT_KEYBOARD;
      i.ki.wVk = static_cast<WORD>(k->vk);
      i.ki.wScan = static_cast<WORD>(k->scan);
      i.ki.dwFlags = flags;
      in.push_back(i);
    };
    for (const Key* m : held) add(m, 0);
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    for (auto m = held.rbegin(); m != held.rend(); ++m) add(*m, KEYEVENTF_KEYUP);
    const UINT n = static_cast<UINT>(in.size());
    return SendInput(n, in.data(), sizeof(INPUT)) == n ? 0 : Fail("SendInput failed");
  }
  if (!held.empty()) return Fail("modifiers need typed input (type, not key)");
  GUITHREADINFO gti = {};
  gti.cbSize = sizeof gti;
  HWND target = h;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(h, nullptr), &gti) && gti.hwndFocus) target = gti.hwndFocus;
  LPARAM down = 1 | (static_cast<LPARAM>(key->scan) << 16);
  PostMessageW(target, WM_KEYDOWN, key->vk, down);
  PostMessageW(target, WM_KEYUP, key->vk, down | 0xC0000000);
  return 0;
}

// Which system icon the message box shows: its SS_ICON static's pixels on
// the screen against each system icon drawn at the same size (the icon
// handle itself means nothing outside its process).
int IconOf(HWND box) {
  HWND ctl = nullptr;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (ClassOf(c) == L"Static" && (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) ctl = c;
  if (!ctl || !IsWindowVisible(ctl) || !SendMessageW(ctl, STM_GETICON, 0, 0)) {
    Out("none");
    return 0;
  }
  RECT r;
  GetWindowRect(ctl, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return Fail("icon control has no size");
  struct Candidate { const char* name; LPCWSTR id; };
  const Candidate candidates[] = {{"stop", MAKEINTRESOURCEW(32513)}, {"question", MAKEINTRESOURCEW(32514)},
                                  {"exclamation", MAKEINTRESOURCEW(32515)}, {"information", MAKEINTRESOURCEW(32516)}};
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  const size_t n = static_cast<size_t>(w) * h;
  std::vector<DWORD> shown(n), drawn(n);
  const char* best = "unknown";
  double bestScore = 1e30;
  for (int attempt = 0; attempt < 20 && bestScore > 8.0; ++attempt) {  // until painted
    Sleep(attempt ? 100 : 0);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    std::memcpy(shown.data(), bits, n * 4);
    for (const Candidate& c : candidates) {
      DWORD bg = shown[0];
      for (size_t i = 0; i < n; ++i) static_cast<DWORD*>(bits)[i] = bg;
      DrawIconEx(mem, 0, 0, LoadIconW(nullptr, c.id), w, h, 0, nullptr, DI_NORMAL);
      GdiFlush();
      std::memcpy(drawn.data(), bits, n * 4);
      double diff = 0;
      for (size_t i = 0; i < n; ++i)
        for (int ch = 0; ch < 24; ch += 8)
          diff += std::abs(static_cast<int>((shown[i] >> ch) & 0xFF) - static_cast<int>((drawn[i] >> ch) & 0xFF));
      diff /= static_cast<double>(n);
      if (diff < bestScore) bestScore = diff, best = c.name;
    }
  }
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  Out(bestScore < 40.0 ? best : "unknown");
  return 0;
}

// The chooser runs in the other process: what it is to select goes into
// its memory, and BFFM_SETSELECTIONA points there. A path goes as its code
// page 932 bytes; "::N" as the item list of the shell folder CSIDL N (My
// Computer is ::17), which has no path. A Japanese path needs a second send
// (the first after a fresh prefix selects nothing). The buffer must outlive
// the chooser's use of it: `done` runs before it is freed.
template <typename F>
int Select(HWND chooser, const std::wstring& what, F done) {
  std::string bytes;
  BOOL isPath = TRUE;
  if (what.compare(0, 2, L"::") == 0) {
    LPITEMIDLIST items = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, static_cast<int>(wcstol(what.c_str() + 2, nullptr, 10)), &items)))
      return Fail("no such shell folder");
    size_t n = 0;
    while (reinterpret_cast<const SHITEMID*>(reinterpret_cast<const char*>(items) + n)->cb)
      n += reinterpret_cast<const SHITEMID*>(reinterpret_cast<const char*>(items) + n)->cb;
    bytes.assign(reinterpret_cast<const char*>(items), n + 2);  // with the terminating empty item
    CoTaskMemFree(items);
    isPath = FALSE;
  } else {
    bytes = Narrow(what, CP_ACP);
    bytes.push_back('\0');
  }
  DWORD pid = 0;
  GetWindowThreadProcessId(chooser, &pid);
  HANDLE proc = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ, FALSE, pid);
  if (!proc) return Fail("cannot open the chooser's process");
  void* remote = VirtualAllocEx(proc, nullptr, bytes.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  SIZE_T written = 0;
  bool ok = remote && WriteProcessMemory(proc, remote, bytes.data(), bytes.size(), &written);
  if (ok) {
    for (int i = 0; i < 2; ++i) {
      SendMessageA(chooser, BFFM_SETSELECTIONA, isPath, reinterpret_cast<LPARAM>(remote));
      Sleep(100);
    }
    done();
  }
  if (remote) VirtualFreeEx(proc, remote, 0, MEM_RELEASE);
  CloseHandle(proc);
  return ok ? 0 : Fail("cannot write into the chooser's process");
}

// Selects PATH and presses OK; returns once the chooser is gone.
int Choose(HWND chooser, const std::wstring& path) {
  return Select(chooser, path, [&] {
    PostMessageW(GetDlgItem(chooser, IDOK), BM_CLICK, 0, 0);
    DWORD start = GetTickCount();
    while (IsWindow(chooser) && GetTickCount() - start < static_cast<DWORD>(g_timeoutMs)) Sleep(50);
  });
}

// The ids of the running processes whose file is named `exe`.
std::set<DWORD> ProcessesNamed(const std::wstring& exe) {
  std::set<DWORD> ids;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32W e = {};
  e.dwSize = sizeof e;
  for (BOOL more = Process32FirstW(snap, &e); more; more = Process32NextW(snap, &e))
    if (lstrcmpiW(e.szExeFile, exe.c_str()) == 0) ids.insert(e.th32ProcessID);
  CloseHandle(snap);
  return ids;
}

struct WatchState {
  const std::set<DWORD>* ids;
  std::set<HWND>* told;
};

BOOL CALLBACK TellWindow(HWND h, LPARAM p) {
  auto* w = reinterpret_cast<WatchState*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  // Shown, or a dialog or message box at all (one may be made and closed between two looks).
  if (w->ids->count(pid) && (IsWindowVisible(h) || ClassOf(h) == L"#32770") && w->told->insert(h).second) {
    char b[32];
    std::snprintf(b, sizeof b, "window 0x%lx ", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(h)));
    Out(b + Narrow(ClassOf(h), CP_UTF8) + " " + Narrow(TextOf(h), CP_UTF8));
  }
  return TRUE;
}

// Looks every 5 ms, from before the process starts until after it ended.
int Watch(const std::wstring& exe) {
  Out("watching");
  std::set<HWND> told;
  bool seen = false;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < static_cast<DWORD>(g_timeoutMs)) {
    const std::set<DWORD> ids = ProcessesNamed(exe);
    if (!ids.empty()) {
      seen = true;
      WatchState w = {&ids, &told};
      EnumWindows(TellWindow, reinterpret_cast<LPARAM>(&w));
    } else if (seen) {
      Out("ended");
      return 0;
    }
    Sleep(5);
  }
  return Fail(seen ? "the process did not end" : "no such process came");
}

int Run(std::vector<std::wstring> a) {
  while (!a.empty() && a[0] == L"-x") g_hex = true, a.erase(a.begin());
  if (a.empty()) return Fail("no command");
  const std::wstring cmd = a[0];
  a.erase(a.begin());
  if (a.size() >= 2 && a[0] == L"-t") {
    g_timeoutMs = static_cast<int>(wcstol(a[1].c_str(), nullptr, 10));
    a.erase(a.begin(), a.begin() + 2);
  }
  auto need = [&](size_t n) { return a.size() >= n; };

  if (cmd == L"wait" && need(2)) {
    HWND h = WaitFor([&] { return FindTop(a[0], a[1], true); });
    if (!h) return Fail("timed out waiting for the window");
    OutHwnd(h);
    return 0;
  }
  if (cmd == L"find" && need(2)) {
    HWND h = FindTop(a[0], a[1], false);
    if (!h) return Fail("no such window");
    OutHwnd(h);
    return 0;
  }
  if (cmd == L"hold" && need(1)) {
    // Another program holding the file open without sharing, until killed.
    HANDLE f = CreateFileW(a[0].c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return Fail("cannot open the file");
    Out("held");
    for (;;) Sleep(1000);
  }
  if (cmd == L"version") {
    OSVERSIONINFOA v = {};
    v.dwOSVersionInfoSize = sizeof v;
    GetVersionExA(&v);
    char b[64];
    std::snprintf(b, sizeof b, "%lu %lu.%lu", v.dwPlatformId, v.dwMajorVersion, v.dwMinorVersion);
    Out(b);
    return 0;
  }
  if (cmd == L"watch" && need(1)) return Watch(a[0]);
  if (cmd == L"short" && need(1)) {
    // The alias that the file system answers to, as Wine makes it.
    wchar_t b[MAX_PATH];
    DWORD n = GetShortPathNameW(a[0].c_str(), b, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return Fail("no short name");
    std::wstring s(b, n);
    Out(Narrow(s.substr(s.find_last_of(L'\\') + 1), CP_UTF8));
    return 0;
  }
  if (!need(1)) return Fail("missing arguments");
  HWND h = ParseHwnd(a[0].c_str());
  if (cmd == L"gone") {
    DWORD start = GetTickCount();
    while (IsWindow(h)) {
      if (GetTickCount() - start > static_cast<DWORD>(g_timeoutMs)) return Fail("window still there");
      Sleep(50);
    }
    return 0;
  }
  if (!IsWindow(h)) return Fail("not a window");
  if (cmd == L"popup") {
    std::wstring cls = a.size() >= 2 ? a[1] : std::wstring(L"#32770");
    HWND p = WaitFor([&] { return FindPopup(h, cls); });
    if (!p) return Fail("timed out waiting for a popup");
    OutHwnd(p);
    return 0;
  }
  if (cmd == L"caption") return OutText(TextOf(h)), 0;
  if (cmd == L"children") {
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char b[32];
      std::snprintf(b, sizeof b, "%d ", GetDlgCtrlID(c));
      Out(b + Narrow(ClassOf(c), CP_UTF8) + (IsWindowVisible(c) ? " visible " : " hidden ") +
          Narrow(Widen(Narrow(TextOf(c), CP_ACP), CP_ACP), CP_UTF8));
    }
    return 0;
  }
  if (cmd == L"state") {
    Out(std::string(IsWindowVisible(h) ? "visible" : "hidden") + (IsWindowEnabled(h) ? " enabled" : " disabled"));
    return 0;
  }
  if (cmd == L"owner") {
    OutHwnd(GetWindow(h, GW_OWNER));
    return 0;
  }
  if (cmd == L"rect") {
    HWND w = need(2) ? Control(h, a[1].c_str()) : h;
    RECT r;
    if (!w || !GetWindowRect(w, &r)) return Fail("no such control");
    char b[64];
    std::snprintf(b, sizeof b, "%ld %ld %ld %ld", r.left, r.top, r.right - r.left, r.bottom - r.top);
    Out(b);
    return 0;
  }
  if (cmd == L"syscmd" && need(2)) {
    PostMessageW(h, WM_SYSCOMMAND, wcstoul(a[1].c_str(), nullptr, 0), 0);
    return 0;
  }
  if (cmd == L"key" && need(2)) return PostKey(h, a[1], false);
  if (cmd == L"type" && need(2)) return PostKey(h, a[1], true);
  if (cmd == L"icon") return IconOf(h);
  if (cmd == L"choose" && need(2)) return Choose(h, a[1]);
  if (cmd == L"select" && need(2))
    return Select(h, a[1], [&] { Out(IsWindowEnabled(GetDlgItem(h, IDOK)) ? "OK enabled" : "OK disabled"); });
  if (!need(2)) return Fail("missing arguments");
  HWND ctl = Control(h, a[1].c_str());
  if (!ctl) return Fail("no such control");
  if (cmd == L"text") return OutText(TextOf(ctl)), 0;
  if (cmd == L"click") {
    PostMessageW(ctl, BM_CLICK, 0, 0);  // posted: the click may open a modal box
    return 0;
  }
  if (cmd == L"press") {
    // As click, then the time until a box comes up over HWND, polled closely.
    // A modal box disables its owner: asking that is one request to Wine's
    // server, where a search of all windows is dozens, which would slow
    // the program being timed. The search still runs now and then, for a
    // box without an owner.
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
    PostMessageW(ctl, BM_CLICK, 0, 0);
    HWND box = nullptr;
    for (unsigned polls = 1;; ++polls) {
      if ((!IsWindowEnabled(h) || polls % 64 == 0) && (box = FindPopup(h, L"#32770"))) break;
      QueryPerformanceCounter(&t1);
      if ((t1.QuadPart - t0.QuadPart) * 1000 / freq.QuadPart > g_timeoutMs) return Fail("timed out waiting for a popup");
      Sleep(1);
    }
    QueryPerformanceCounter(&t1);
    char b[64];
    std::snprintf(b, sizeof b, "0x%lx %.3f", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(box)),
                  1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart));
    Out(b);
    return 0;
  }
  if (cmd == L"focus") {
    PostMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ctl), TRUE);
    return 0;
  }
  if (cmd == L"lines") {
    // SendMessageA's cross-process LB_GETTEXT returns UTF-16 under Wine: ask for it as such.
    LRESULT count = SendMessageW(ctl, LB_GETCOUNT, 0, 0);
    if (count == LB_ERR) return Fail("not a list box");
    for (LRESULT i = 0; i < count; ++i) {
      LRESULT len = SendMessageW(ctl, LB_GETTEXTLEN, i, 0);
      std::wstring w(static_cast<size_t>(len < 0 ? 0 : len) + 1, L'\0');
      len = SendMessageW(ctl, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&w[0]));
      w.resize(static_cast<size_t>(len < 0 ? 0 : len));
      OutText(w);
    }
    return 0;
  }
  return Fail("unknown command or missing arguments");
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  LocalFree(argv);
  return Run(args);
}
