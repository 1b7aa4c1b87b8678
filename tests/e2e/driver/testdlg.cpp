// The driver's own test dialog. Each action leaves a trace on stdout so
// that the self-test can tell what the driver's presses did.
#include <cstdio>

#include "framework/win32/win32.h"
#include <shlobj.h>

namespace {

// Shared by every handler: shown in control 1002 when the dialog starts, and overwritten in place
// by ChangeFolder. It must keep MAX_PATH bytes, the size SHGetPathFromIDListA expects of its
// output buffer.
char g_root[MAX_PATH] = "C:\\Program Files";

void Trace(const char* what) {
  std::printf("%s\n", what);
  // A piped stdout is fully buffered, so without the flush a reader would see nothing until exit.
  std::fflush(stdout);
}

void ChangeFolder(HWND dlg) {
  char name[MAX_PATH];
  BROWSEINFOA bi = {};
  bi.pszDisplayName = name;
  bi.lpszTitle = "フォルダを選ぶ";
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  const ScopedItemList item(SHBrowseForFolderA(&bi));
  if (!item.valid())
    MessageBoxA(dlg, "選択されませんでした", "キャンセル", MB_OK);
  else
    SHGetPathFromIDListA(item.get(), g_root);
  // Runs after a cancelled choice too, when g_root still holds the earlier folder.
  SetDlgItemTextA(dlg, 1002, g_root);
}

INT_PTR CALLBACK Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      const char* lines[] = {"●表示ソ十のインストール", "", "右下の「ボタン」（）", ""};
      // Index -1 appends, so the lines keep the array's order, empty ones included.
      for (const char* line : lines) SendDlgItemMessageA(dlg, 1005, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(line));
      SetDlgItemTextA(dlg, 1002, g_root);
      HMENU menu = GetSystemMenu(dlg, FALSE);
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuA(menu, MF_STRING, 16, "情報(&A)...");
      return TRUE;
    }
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a WM_SYSCOMMAND wParam itself. The item's id 16 (0x10)
      // has them clear and survives the mask.
      if ((wp & 0xFFF0) == 16) {
        MessageBoxA(dlg, "版 1", "ﾊﾞｰｼﾞｮﾝ情報", MB_OK);
        SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      return FALSE;
    case WM_HELP:  // with the modifiers held, as the driver typed them
      // A negative state means the key is down; with both held, Shift wins.
      Trace(GetKeyState(VK_SHIFT) < 0 ? "help shift" : GetKeyState(VK_CONTROL) < 0 ? "help ctrl" : "help");
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: Trace("ok"); EndDialog(dlg, IDOK); return TRUE;
        case IDCANCEL: Trace("cancel"); EndDialog(dlg, IDCANCEL); return TRUE;
        // MessageBoxA blocks, so "done" appears only once the box has been dismissed.
        case 1000: MessageBoxA(dlg, "インスト－ルが終了しました。", "", MB_OK); Trace("done"); return TRUE;
        case 1004: ChangeFolder(dlg); return TRUE;
        case 1006: MessageBoxA(dlg, "C:\\表示\\dataa.ads が見つかりませんでした。", "testdlg", MB_OK | MB_ICONSTOP); return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
  DialogBoxParamA(inst, MAKEINTRESOURCEA(200), nullptr, Proc, 0);
  return 0;
}
