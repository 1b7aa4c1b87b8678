// The dialog layer and the installer dialog under Wine: what the dispatch
// does with a handler's exception, the centring rule, data exchange, the
// help command's route, and the installer dialog's initialisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "archive/writer.h"
#include "framework/win32/app.h"
#include "installer/res/resource.h"
#include "installer/win32/installer_dlg.h"

namespace {

// Apart from a check of the application's names, the tests run real modal dialogs and compare what
// was recorded once DoModal has returned. OnInitDialog posts a private message to its own window;
// the handler for it runs inside the modal loop after initialisation, carries out the test's steps
// or copies the controls' contents, and calls EndDialog, so nobody has to click. One global
// application object collects the message boxes and help commands of all tests, and the fixture
// clears both before each test. The installer tests also place an archive beside the test program
// before the dialog opens.
struct Shown {
  std::string text;
  UINT type;
};

// Records the framework's message boxes instead of showing them.
class TestApp : public CWinApp {
 public:
  const MessageMap* GetMessageMap() const override { return &messageMap; }
  static const MessageMap messageMap;

  // Answers IDOK without opening a window, so a report raised inside the modal loop cannot block
  // the run. The prompt is copied into a string and may be gone by the time the test reads it.
  int DoMessageBox(const char* prompt, UINT type, UINT) override {
    shown.push_back({prompt, type});
    return IDOK;
  }
  void OnHelpCommand() { ++helpCommands; }

  std::vector<Shown> shown;
  int helpCommands = 0;

 private:
  static const MessageMapEntry entries[];
};
// The code 0 is what a menu command carries in the high word of wParam, so a WM_COMMAND sent with
// plain ID_HELP matches this entry.
const MessageMapEntry TestApp::entries[] = {OnCommand<&TestApp::OnHelpCommand>(ID_HELP, 0)};
// The last member is the number of entries and has to change with the array; the first links to
// the base class's map.
const MessageMap TestApp::messageMap = {&CWinApp::messageMap, entries, 1};

TestApp theApp;

constexpr UINT kThrowCommand = 5001;
// Messages from WM_APP upwards are left to applications, so these two cannot collide with what
// Windows or the dialog's controls send.
constexpr UINT kThrowMessage = WM_APP + 1;
constexpr UINT kAfterInit = WM_APP + 2;

// The About template with scripted handlers: each test runs its steps
// inside the modal dialog and ends it.
class ProbeDlg : public CDialog {
 public:
  ProbeDlg() : CDialog(IDD_ABOUTBOX) {}
  const MessageMap* GetMessageMap() const override { return &messageMap; }
  static const MessageMap messageMap;

  std::function<void()> thrower;       // the handlers' body
  std::function<void()> initThrower;   // thrown from OnInitDialog when set
  std::function<void(ProbeDlg&)> steps;  // run once the initialisation is over
  std::function<void()> exchangeThrower;
  RECT rectAfterInit = {};

  // The message is posted before initThrower can throw, so a failed initialisation still gets its
  // OnAfterInit; posted afterwards, it would be lost and the modal loop would never end. It is
  // posted, not sent, so that it is handled only after this function has returned.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    ::PostMessageA(m_hWnd, kAfterInit, 0, 0);
    if (initThrower) initThrower();
    return TRUE;
  }
  void DoDataExchange(CDataExchange*) override {
    // Left empty unless a test sets it, so an exchange outside that test's own UpdateData calls
    // passes quietly.
    if (exchangeThrower) exchangeThrower();
  }
  // Called without a check: thrower has to be set before kThrowCommand or kThrowMessage is sent.
  void OnThrow() { thrower(); }
  // The steps run while DoModal is still on the test's stack, so they may capture its locals by
  // reference. The rectangle is taken first, before a step could move the window.
  void OnAfterInit() {
    ::GetWindowRect(m_hWnd, &rectAfterInit);
    if (steps) steps(*this);
    EndDialog(IDOK);
  }

 private:
  static const MessageMapEntry entries[];
};
// OnThrow is reachable both as a command and as a plain message, which lets the tests compare the
// result the dispatch gives for each after the same kind of failure.
const MessageMapEntry ProbeDlg::entries[] = {
    OnCommand<&ProbeDlg::OnThrow>(kThrowCommand, BN_CLICKED),
    OnMessage<&ProbeDlg::OnThrow>(kThrowMessage),
    OnMessage<&ProbeDlg::OnAfterInit>(kAfterInit),
};
const MessageMap ProbeDlg::messageMap = {&CDialog::messageMap, entries, 3};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    theApp.InitApplication(::GetModuleHandleA(nullptr));
    theApp.shown.clear();
    theApp.helpCommands = 0;
  }
};

TEST_F(DialogTest, ApplicationNameIsTheProgramsFileName) {
  EXPECT_EQ(theApp.m_strAppName, "win_dialog_test");
  const std::string help = theApp.m_strHelpPath.str();
  // Only the last 20 characters are compared, since the folder depends on where the program was
  // built: one backslash, 15 for the name and 4 for the extension.
  EXPECT_EQ(help.substr(help.size() - 20), "\\win_dialog_test.HLP");
}

TEST_F(DialogTest, HandlerExceptionsAreReportedByKindAndMessage) {
  // In Shift-JIS the second byte of 表 is 0x5C, the same as a backslash, so this path also shows
  // that the report does not mangle such a name.
  const CFileException missing(CFileException::fileNotFound, 2, "C:\\表示\\dataa.ads");
  struct Case {
    const char* what;
    std::function<void()> thrower;
    bool fromControl;  // else a menu command
    LRESULT result;
    const char* text;  // null: no report
    UINT type;
  } cases[] = {
      {"file error from the install button", [&] { throw missing; }, true, TRUE,
       "C:\\表示\\dataa.ads が見つかりませんでした。", MB_ICONSTOP},
      {"memory from CString", [] { throw std::bad_alloc(); }, true, TRUE, "ﾒﾓﾘが不足しています。",
       MB_ICONEXCLAMATION | MB_SYSTEMMODAL},
      {"user exception: already reported", [] { throw CUserException(); }, true, TRUE, nullptr, 0},
      {"no text of its own, from a control", [] { throw CException(); }, true, TRUE, "ｱﾌﾟﾘｹｰｼｮﾝの内部ｴﾗｰです。",
       MB_ICONSTOP},
      {"no text of its own, a menu command", [] { throw CException(); }, false, TRUE,
       "ｺﾏﾝﾄﾞの実行に失敗しました。", MB_ICONSTOP},
      {"not our exception at all", [] { throw 42; }, true, TRUE, "ｱﾌﾟﾘｹｰｼｮﾝの内部ｴﾗｰです。", MB_ICONSTOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    theApp.shown.clear();
    ProbeDlg dlg;
    dlg.thrower = c.thrower;
    // A value that no case expects, so a result that was never assigned shows up as a failure.
    LRESULT result = -7;
    dlg.steps = [&](ProbeDlg& d) {
      HWND button = ::GetDlgItem(d.m_hWnd, IDOK);
      // BN_CLICKED is 0, the same code a menu command has, so only lParam tells the two apart: a
      // window handle for a control, zero for a menu. The handle is the OK button's but the id is
      // kThrowCommand, which keeps the dialog's own OK handling out of it.
      result = ::SendMessageA(d.m_hWnd, WM_COMMAND, MAKEWPARAM(kThrowCommand, BN_CLICKED),
                              c.fromControl ? reinterpret_cast<LPARAM>(button) : 0);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(result, c.result);
    if (c.text) {
      // An ASSERT, because the next lines index the first element.
      ASSERT_EQ(theApp.shown.size(), 1u);
      EXPECT_EQ(theApp.shown[0].text, c.text);
      EXPECT_EQ(theApp.shown[0].type, c.type);
    } else {
      EXPECT_TRUE(theApp.shown.empty());
    }
  }
}

// The handler is the same as for the command, but here the sender gets 0 where a command gets
// TRUE.
TEST_F(DialogTest, OtherMessagesGiveZeroAfterTheReport) {
  ProbeDlg dlg;
  dlg.thrower = [] { throw CFileException(CFileException::diskFull, 112, "C:\\x.bin"); };
  LRESULT result = -7;
  dlg.steps = [&](ProbeDlg& d) { result = ::SendMessageA(d.m_hWnd, kThrowMessage, 0, 0); };
  dlg.DoModal();
  EXPECT_EQ(result, 0);
  ASSERT_EQ(theApp.shown.size(), 1u);
  EXPECT_EQ(theApp.shown[0].text, "C:\\x.bin へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。");
}

// Centring happens only when OnInitDialog returns normally; after an exception the window stays at
// 0,0. The first half needs a screen larger than the dialog, or a centred corner would not be
// positive.
TEST_F(DialogTest, CentredAfterACompletedInitialisationOnly) {
  ProbeDlg centred;
  centred.DoModal();
  EXPECT_GT(centred.rectAfterInit.left, 0);
  EXPECT_GT(centred.rectAfterInit.top, 0);
  EXPECT_TRUE(theApp.shown.empty());

  ProbeDlg failed;
  failed.initThrower = [] { throw CFileException(CFileException::fileNotFound, 2, "C:\\dataa.ads"); };
  EXPECT_EQ(failed.DoModal(), IDOK);  // still created, shown and run
  EXPECT_EQ(failed.rectAfterInit.left, 0);
  EXPECT_EQ(failed.rectAfterInit.top, 0);
  ASSERT_EQ(theApp.shown.size(), 1u);
  EXPECT_EQ(theApp.shown[0].type, static_cast<UINT>(MB_ICONSTOP));
}

TEST_F(DialogTest, UpdateDataReportsWithExclamationAndGivesFalse) {
  ProbeDlg dlg;
  // Both start as TRUE, so a FALSE can only have come from UpdateData.
  BOOL fileResult = TRUE, userResult = TRUE;
  dlg.steps = [&](ProbeDlg& d) {
    d.exchangeThrower = [] { throw CFileException(CFileException::accessDenied, 5, "C:\\a"); };
    fileResult = d.UpdateData(TRUE);
    d.exchangeThrower = [] { throw CUserException(); };
    userResult = d.UpdateData(TRUE);
    // Emptied so that a later exchange in this dialog's life cannot throw and add to the report
    // count.
    d.exchangeThrower = nullptr;
  };
  dlg.DoModal();
  EXPECT_FALSE(fileResult);
  EXPECT_FALSE(userResult);
  // Two failures but one box: the user exception only turns the result into FALSE. The box has the
  // exclamation icon, not the stop icon that the same exception class gets from a message handler.
  ASSERT_EQ(theApp.shown.size(), 1u);
  EXPECT_EQ(theApp.shown[0].text, "C:\\a へのｱｸｾｽは拒否されました。");
  EXPECT_EQ(theApp.shown[0].type, static_cast<UINT>(MB_ICONEXCLAMATION));
}

TEST_F(DialogTest, HelpCommandReachesTheApplicationWithTheFocusedDialogsContext) {
  ProbeDlg dlg;
  // SetUp does not reset this pointer; the tests rely on the window's destruction to clear it
  // before the dialog object goes out of scope.
  theApp.m_pMainWnd = &dlg;
  DWORD context = 0;
  dlg.steps = [&](ProbeDlg& d) {
    ::SetFocus(::GetDlgItem(d.m_hWnd, IDOK));
    // The context is taken from the dialog that holds the focus, so the focus has to be set first.
    // It is 0x20000 plus the template's id: an id of 100 would give 0x20064.
    context = theApp.GetHelpContext();
    ::SendMessageA(d.m_hWnd, WM_COMMAND, ID_HELP, 0);
  };
  dlg.DoModal();
  EXPECT_EQ(context, 0x20000u + IDD_ABOUTBOX);
  // ProbeDlg has no entry for ID_HELP itself, so the count shows that the command travelled on to
  // the application's map.
  EXPECT_EQ(theApp.helpCommands, 1);
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);  // cleared when its window went
}

// F1 arrives as WM_HELP whatever the modifiers; only a plain F1 asks for
// help. The keys are held in this thread's key state, which GetKeyState
// reads as it would after real input.
TEST_F(DialogTest, HelpKeyWithShiftCtrlOrAltAsksForNoHelp) {
  const struct {
    const char* what;
    std::vector<int> held;
    int helpCommands;
  } cases[] = {
      {"F1", {}, 1},
      {"Shift+F1", {VK_SHIFT}, 0},
      {"Ctrl+F1", {VK_CONTROL}, 0},
      {"Alt+F1", {VK_MENU}, 0},
      {"Ctrl+Shift+F1", {VK_CONTROL, VK_SHIFT}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The count has to start at zero for each case, since SetUp runs only once for the whole loop.
    theApp.helpCommands = 0;
    ProbeDlg dlg;
    theApp.m_pMainWnd = &dlg;
    LRESULT result = 0;
    dlg.steps = [&](ProbeDlg& d) {
      BYTE keys[256], saved[256];
      // A failed ASSERT leaves only this lambda; OnAfterInit still ends the dialog, and the result
      // stays 0 and fails the check below.
      ASSERT_TRUE(::GetKeyboardState(saved));
      std::copy(std::begin(saved), std::end(saved), keys);
      // The high bit, 0x80, marks a key as down. The message is sent within the same thread, so
      // its handler runs before the saved state is put back; without that restore, the keys would
      // stay down for the following cases.
      for (int vk : c.held) keys[vk] = 0x80;
      ASSERT_TRUE(::SetKeyboardState(keys));
      HELPINFO info = {sizeof info, HELPINFO_WINDOW, IDOK, ::GetDlgItem(d.m_hWnd, IDOK), 0, {0, 0}};
      result = ::SendMessageA(d.m_hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      ::SetKeyboardState(saved);
    };
    dlg.DoModal();
    // The key message counts as handled in every case, with or without a modifier; only the help
    // command is held back.
    EXPECT_EQ(result, TRUE);
    EXPECT_EQ(theApp.helpCommands, c.helpCommands);
  }
}

// The installer dialog, stopped right after its initialisation.
class ProbeInstallerDlg : public CInstallerDlg {
 public:
  const MessageMap* GetMessageMap() const override { return &messageMap; }
  static const MessageMap messageMap;

  // The post comes before the base class's initialisation, which throws when the archive is
  // missing; the dialog then still ends.
  BOOL OnInitDialog() override {
    ::PostMessageA(m_hWnd, kAfterInit, 0, 0);
    return CInstallerDlg::OnInitDialog();
  }
  // Everything is copied out here, because the controls and the menu no longer exist once DoModal
  // has returned. Ending with IDCANCEL closes the dialog without starting an installation.
  void OnAfterInit() {
    HWND list = ::GetDlgItem(m_hWnd, IDC_LINES);
    const int n = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      // LB_GETTEXT takes no buffer length, so a line has to fit in 512 bytes with its terminator.
      char text[512] = {};
      ::SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      lines.push_back(text);
    }
    char text[512] = {};
    ::GetDlgItemTextA(m_hWnd, IDC_INSTALL_ROOT, text, sizeof text);
    edit = text;
    // FALSE asks for the window's own copy of the menu; TRUE would reset it to the default and
    // drop the added items.
    HMENU menu = ::GetSystemMenu(m_hWnd, FALSE);
    char item[256] = {};
    if (::GetMenuStringA(menu, IDM_ABOUTBOX, item, sizeof item, MF_BYCOMMAND) > 0) aboutItem = item;
    // Read by position, because a separator has the id 0 and cannot be looked up by it.
    for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
      MENUITEMINFOA info = {};
      info.cbSize = sizeof info;
      info.fMask = MIIM_FTYPE | MIIM_ID;
      ::GetMenuItemInfoA(menu, i, TRUE, &info);
      menuItems.push_back({info.fType, info.wID});
    }
    ::GetWindowRect(m_hWnd, &rect);
    bigIcon = reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_GETICON, ICON_BIG, 0));
    smallIcon = reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_GETICON, ICON_SMALL, 0));
    EndDialog(IDCANCEL);
  }

  struct MenuItem {
    UINT type, id;
    bool operator==(const MenuItem& o) const { return type == o.type && id == o.id; }
    // Found by GoogleTest through the argument's type; a mismatch then prints the two numbers
    // instead of raw bytes.
    friend void PrintTo(const MenuItem& m, std::ostream* os) { *os << "type " << m.type << ", id " << m.id; }
  };
  std::vector<std::string> lines;
  std::string edit, aboutItem;
  std::vector<MenuItem> menuItems;  // the system menu's, in order
  RECT rect = {};
  HICON bigIcon = nullptr, smallIcon = nullptr;

 private:
  static const MessageMapEntry entries[];
};
const MessageMapEntry ProbeInstallerDlg::entries[] = {OnMessage<&ProbeInstallerDlg::OnAfterInit>(kAfterInit)};
const MessageMap ProbeInstallerDlg::messageMap = {&CInstallerDlg::messageMap, entries, 1};

class InstallerDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    char path[MAX_PATH];
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    archive_ = path;
    // The + 1 keeps the backslash: C:\t\win_dialog_test.exe gives C:\t\dataa.ads. Any archive left
    // by an earlier run is deleted next, so the missing-archive test really finds none.
    archive_ = archive_.substr(0, archive_.rfind('\\') + 1) + "dataa.ads";
    ::DeleteFileA(archive_.c_str());
  }
  void TearDown() override { ::DeleteFileA(archive_.c_str()); }
  // Replaces the previous case's archive. The handle shares nothing, so it has to be closed before
  // the dialog can read the file. One two-byte entry is enough, as nothing gets installed.
  void WriteArchive(const ads::HeaderNames& names) {
    std::string bytes = ads::BuildArchive(names, {{"Orvenna.exe", "MZ"}});
    HANDLE h = ::CreateFileA(archive_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
  }
  std::string archive_;
};

TEST_F(InstallerDialogTest, TenLinesWithTheHeaderNames) {
  // The display name goes into the first and eighth lines, the folder name into the brackets of
  // the third. Empty names leave the sentences standing, and the two blank lines count towards the
  // ten. The third case has different display and folder names, so swapping them would show.
  struct {
    ads::HeaderNames names;
    std::vector<std::string> lines;
  } cases[] = {
      {{"Orvenna", "Orvenna", "Orvenna.exe"},
       {"●Orvennaのインストール", "右下の「インストール」ボタンをクリックすると、",
        "下記のフォルダの下に新しいフォルダ（Orvenna）が作られ", "そこへプログラムがインストールされます。",
        "プログラムのショートカットがデスクトップに作られますので、", "プログラムはデスクトップから起動してください。",
        "", "●Orvennaのアンインストール", "uninstallのアイコンをダブルクリックしてください。", ""}},
      {{"", "", ""},
       {"●のインストール", "右下の「インストール」ボタンをクリックすると、", "下記のフォルダの下に新しいフォルダ（）が作られ",
        "そこへプログラムがインストールされます。", "プログラムのショートカットがデスクトップに作られますので、",
        "プログラムはデスクトップから起動してください。", "", "●のアンインストール",
        "uninstallのアイコンをダブルクリックしてください。", ""}},
      // A display name whose trail bytes are 0x5C.
      {{"表示ソフト", "表", "a.exe"},
       {"●表示ソフトのインストール", "右下の「インストール」ボタンをクリックすると、",
        "下記のフォルダの下に新しいフォルダ（表）が作られ", "そこへプログラムがインストールされます。",
        "プログラムのショートカットがデスクトップに作られますので、", "プログラムはデスクトップから起動してください。",
        "", "●表示ソフトのアンインストール", "uninstallのアイコンをダブルクリックしてください。", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.displayName);
    WriteArchive(c.names);
    ProbeInstallerDlg dlg;
    dlg.DoModal();
    EXPECT_EQ(dlg.lines, c.lines);
    EXPECT_EQ(dlg.edit, "C:\\Program Files");
    EXPECT_EQ(dlg.m_strFolderName, c.names.folderName);
    EXPECT_EQ(dlg.aboutItem, "pellisor のﾊﾞｰｼﾞｮﾝ情報(&A)...");
    EXPECT_EQ(dlg.bigIcon, dlg.m_hIcon);
    EXPECT_NE(dlg.m_hIcon, nullptr);
    EXPECT_GT(dlg.rect.left, 0);  // centred
    EXPECT_TRUE(theApp.shown.empty());
  }
}

// The window menu ends in a separator and the About item; both window
// icons are the program's own.
TEST_F(InstallerDialogTest, WindowMenuAndIcons) {
  WriteArchive({"Orvenna", "Orvenna", "Orvenna.exe"});
  ProbeInstallerDlg dlg;
  dlg.DoModal();
  using Item = ProbeInstallerDlg::MenuItem;
  const std::vector<Item>& items = dlg.menuItems;
  // Guards the indexing from the end: with fewer than three items, size() - 3 would wrap round to
  // a huge index.
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items[items.size() - 1], (Item{MFT_STRING, IDM_ABOUTBOX}));
  EXPECT_EQ(items[items.size() - 2], (Item{MFT_SEPARATOR, 0}));
  // One separator of ours after the system's own items (Wine ends them
  // with an item of its own; Windows with Close).
  EXPECT_EQ(items[items.size() - 3].type, static_cast<UINT>(MFT_STRING));
  EXPECT_EQ(dlg.aboutItem, "pellisor のﾊﾞｰｼﾞｮﾝ情報(&A)...");
  EXPECT_NE(dlg.m_hIcon, nullptr);
  EXPECT_EQ(dlg.bigIcon, dlg.m_hIcon);
  EXPECT_EQ(dlg.smallIcon, dlg.m_hIcon);
}

// SetUp has deleted the archive and nothing writes a new one. The list stays empty, while the edit
// field still shows its default folder, so that value does not depend on the archive.
TEST_F(InstallerDialogTest, MissingArchiveIsReportedAndTheDialogOpensAtTheCorner) {
  ProbeInstallerDlg dlg;
  dlg.DoModal();
  ASSERT_EQ(theApp.shown.size(), 1u);
  EXPECT_EQ(theApp.shown[0].text, archive_ + " が見つかりませんでした。");
  EXPECT_EQ(theApp.shown[0].type, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_TRUE(dlg.lines.empty());
  EXPECT_EQ(dlg.edit, "C:\\Program Files");
  EXPECT_EQ(dlg.rect.left, 0);
  EXPECT_EQ(dlg.rect.top, 0);
}

}  // namespace
