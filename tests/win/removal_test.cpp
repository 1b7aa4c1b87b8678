// Folder removal under Wine against what other users can plant in a folder
// that the elevated uninstaller removes: names without a code page 932 form
// (the A functions give them in a best-fit form that may hold "\" or "?"), a
// tree deeper than MAX_PATH, a read-only file with a second name outside.
// Nothing outside the removed folder may change. The names are made with
// the W functions, as another user's program would make them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/win32/win32.h"
#include "runtime/error.h"
#include "runtime/system.h"
#include "tests/support/error_of.h"
#include "tests/win/temp_folder.h"
#include "uninstaller/uninstall_command.h"

namespace {

std::wstring Wide(const std::string& cp932) {
  int n = ::MultiByteToWideChar(CP_ACP, 0, cp932.c_str(), -1, nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, cp932.c_str(), -1, &w[0], n);
  w.resize(static_cast<std::size_t>(n - 1));
  return w;
}

std::string Narrow(const std::wstring& w) {
  int n = ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &s[0], n, nullptr, nullptr);
  s.resize(static_cast<std::size_t>(n - 1));
  return s;
}

// Paths in these tests are wide and full, with the "\\?\" prefix.
std::wstring Long(const std::string& cp932) { return L"\\\\?\\" + Wide(cp932); }

void MakeDir(const std::wstring& path) { ASSERT_TRUE(::CreateDirectoryW(path.c_str(), nullptr)) << Narrow(path); }

void Write(const std::wstring& path, const std::string& bytes) {
  ScopedFileHandle h(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  ASSERT_TRUE(h.valid()) << Narrow(path) << " " << ::GetLastError();
  DWORD n = 0;
  ASSERT_TRUE(::WriteFile(h.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr));
}

void ReadOnly(const std::wstring& path) {
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY)) << Narrow(path);
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The tree under `root`: one line per item, its path below the root, "/"
// for a folder, else its bytes, its read-only mark and its number of names.
std::string Tree(const std::wstring& root, const std::wstring& rel = L"") {
  std::string out;
  WIN32_FIND_DATAW data;
  ScopedFindHandle find(::FindFirstFileW((root + rel + L"\\*").c_str(), &data));
  if (!find.valid()) return "(unlistable " + Narrow(root + rel) + ")";
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring item = rel + L"\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out += Narrow(item) + "/\n" + Tree(root, item);
      continue;
    }
    ScopedFileHandle h(::CreateFileW((root + item).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     0, nullptr));
    char bytes[64] = "";
    DWORD n = 0;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (h.valid()) {
      ::ReadFile(h.get(), bytes, sizeof bytes - 1, &n, nullptr);
      ::GetFileInformationByHandle(h.get(), &info);
    }
    out += Narrow(item) + " " + std::string(bytes, n) + ((data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? " ro" : "") +
           " links " + std::to_string(info.nNumberOfLinks) + "\n";
  } while (::FindNextFileW(find.get(), &data));
  return out;
}

// Removes a tree made with the W functions, whatever the run time left.
void RemoveAll(const std::wstring& path) {
  DWORD a = ::GetFileAttributesW(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return;
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!(a & FILE_ATTRIBUTE_DIRECTORY)) {
    ::DeleteFileW(path.c_str());
    return;
  }
  WIN32_FIND_DATAW data;
  ScopedFindHandle find(::FindFirstFileW((path + L"\\*").c_str(), &data));
  if (find.valid()) {
    do {
      const std::wstring name = data.cFileName;
      if (name != L"." && name != L"..") RemoveAll(path + L"\\" + name);
    } while (::FindNextFileW(find.get(), &data));
  }
  ::RemoveDirectoryW(path.c_str());
}

// A scratch folder with the removed folder "target" and, beside it, the
// folder "victim" and the file "victim.txt" that a planted name could reach.
class WinRemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TestTempFolder("orvrm");
    root_ = Long(dir_);
    Fresh();
  }
  void TearDown() override { RemoveAll(root_); }

  void Fresh() {
    RemoveAll(root_);
    MakeDir(root_);
    MakeDir(root_ + L"\\victim");
    Write(root_ + L"\\victim\\canary.txt", "keep");
    MakeDir(root_ + L"\\victim\\deep");
    Write(root_ + L"\\victim\\deep\\canary.txt", "keep");
    Write(root_ + L"\\victim.txt", "keep");
    MakeDir(root_ + L"\\target");
    Write(root_ + L"\\target\\a.txt", "a");
  }

  // Everything beside the target.
  std::string Outside() const {
    std::string tree = Tree(root_);
    std::string out;
    for (std::size_t at = 0; at < tree.size();) {
      std::size_t end = tree.find('\n', at);
      std::string line = tree.substr(at, end - at);
      if (line.rfind("\\target", 0) != 0) out += line + "\n";
      at = end + 1;
    }
    return out;
  }
  int DeleteTarget() {
    return ErrorOf([&] { rt::FileSystemObject().DeleteFolder((dir_ + "\\target").c_str(), true); });
  }

  std::string dir_;
  std::wstring root_;
};

// Each name as a folder (holding a file and a read-only file) and as a
// file, alone in the target: removed as one name, the neighbours whole. The
// A functions list "..¥victim" as "..\victim", "¥" as "\", "é" as "e", the
// others with "?".
TEST_F(WinRemovalTest, NamesWithoutACodePage932FormAreRemovedAsOneName) {
  const wchar_t* names[] = {
      L"..\u00a5victim", L"..\u00a5victim.txt", L"\u00a5", L"\u00a5..\u00a5..\u00a5victim",
      L"\u301c",         L"\ud55c\uad6d",       L"\u00e9", L"\u20ac",
      L"a\u00a5b",
  };
  const std::string outside = Outside();
  for (const wchar_t* name : names) {
    for (bool folder : {true, false}) {
      SCOPED_TRACE(Narrow(name) + (folder ? " folder" : " file"));
      Fresh();
      const std::wstring planted = root_ + L"\\target\\" + name;
      if (folder) {
        MakeDir(planted);
        Write(planted + L"\\" + name, "x");
        Write(planted + L"\\\u20ac.txt", "x");
        ReadOnly(planted + L"\\\u20ac.txt");
      } else {
        Write(planted, "x");
        ReadOnly(planted);
      }
      EXPECT_EQ(DeleteTarget(), 0);
      EXPECT_FALSE(Exists(root_ + L"\\target"));
      EXPECT_EQ(Outside(), outside);
    }
  }
}

// Deeper than MAX_PATH, under a root whose code page 932 name has 0x5C
// trail bytes ("ソ", "表"), with names outside code page 932 on the way.
TEST_F(WinRemovalTest, ATreeDeeperThanMaxPathIsRemoved) {
  const std::string top = dir_ + "\\target\\ソ表";
  std::string deepest = top;
  MakeDir(Long(top));
  for (int level = 0; level < 50; ++level) {
    deepest += level % 2 ? "\\0123456789abcdefghij" : "\\level";
    MakeDir(Long(deepest));
  }
  std::wstring bottom = Long(deepest);
  MakeDir(bottom + L"\\\u301c\u00a5");
  Write(bottom + L"\\\u301c\u00a5\\\ud55c.txt", "x");
  Write(bottom + L"\\ro.txt", "x");
  ReadOnly(bottom + L"\\ro.txt");
  ASSERT_GT(deepest.size(), 600u);

  rt::FileSystemObject fso;
  EXPECT_TRUE(fso.FolderExists((deepest + "\\").c_str()));
  EXPECT_TRUE(fso.FileExists((deepest + "\\ro.txt").c_str()));
  const std::string outside = Outside();
  EXPECT_EQ(ErrorOf([&] { fso.DeleteFolder(top.c_str(), true); }), 0);
  EXPECT_FALSE(Exists(Long(top)));
  EXPECT_TRUE(Exists(root_ + L"\\target\\a.txt"));
  EXPECT_EQ(DeleteTarget(), 0);
  EXPECT_EQ(Outside(), outside);
}

// A read-only file in the target that is also named outside it: only the
// target's name goes, and the file keeps its bytes and its read-only mark.
TEST_F(WinRemovalTest, AReadOnlyFileWithAnotherNameLosesOnlyItsNameHere) {
  Write(root_ + L"\\kept.txt", "kept");
  ReadOnly(root_ + L"\\kept.txt");
  MakeDir(root_ + L"\\target\\sub");
  ASSERT_TRUE(::CreateHardLinkW((root_ + L"\\target\\sub\\twin.txt").c_str(), (root_ + L"\\kept.txt").c_str(), nullptr));
  ASSERT_EQ(Tree(root_ + L"\\target\\sub"), "\\twin.txt kept ro links 2\n");

  EXPECT_EQ(DeleteTarget(), 0);
  EXPECT_FALSE(Exists(root_ + L"\\target"));
  EXPECT_NE(Outside().find("\\kept.txt kept ro links 1\n"), std::string::npos) << Outside();
}

// A folder whose listing fills the listing buffer many times over (long
// names, many of them), and a target under a folder named by its short
// alias (an ALLUSERSPROFILE may come in that form): every entry goes, the
// neighbours stay.
TEST_F(WinRemovalTest, AFolderListedInManyBuffersAndATargetUnderAShortAliasAreRemoved) {
  const std::wstring many = root_ + L"\\target\\many";
  MakeDir(many);
  const std::wstring longName(200, L'n');
  for (int i = 0; i < 1500; ++i) Write(many + L"\\" + longName + std::to_wstring(i), "x");
  const std::string outside = Outside();
  EXPECT_EQ(DeleteTarget(), 0);
  EXPECT_FALSE(Exists(root_ + L"\\target"));
  EXPECT_EQ(Outside(), outside);

  const std::wstring parent = root_ + L"\\Long Folder Name";
  MakeDir(parent);
  MakeDir(parent + L"\\Orvenna D");
  Write(parent + L"\\Orvenna D\\a.txt", "a");
  wchar_t shortPath[1024];
  const DWORD n = ::GetShortPathNameW(parent.c_str(), shortPath, 1024);
  ASSERT_GT(n, 0u);
  const std::wstring s(shortPath, n);
  const std::wstring alias = s.substr(s.find_last_of(L'\\') + 1);
  ASSERT_NE(alias, L"Long Folder Name");
  char ansi[MAX_PATH];
  ::WideCharToMultiByte(CP_ACP, 0, alias.c_str(), -1, ansi, MAX_PATH, nullptr, nullptr);
  EXPECT_EQ(ErrorOf([&] { rt::FileSystemObject().DeleteFolder((dir_ + "\\" + ansi + "\\Orvenna D").c_str(), true); }),
            0);
  EXPECT_EQ(Tree(parent), "");
  RemoveAll(parent);
  EXPECT_EQ(Outside(), outside);
}

// The root of a drive, in each form a path may take, is no folder's item:
// refused with an error, and nothing on the drive goes.
TEST_F(WinRemovalTest, TheRootOfADriveIsRefusedInEveryForm) {
  const std::string drive(dir_, 0, 2);
  const std::string outside = Outside();
  for (const std::string& root : {drive + "\\", drive + "\\\\", "\\\\?\\" + drive + "\\",
                                  "\\\\.\\" + drive + "\\", dir_ + "\\..\\..\\..\\..\\..\\..\\.."}) {
    SCOPED_TRACE(root);
    EXPECT_NE(ErrorOf([&] { rt::FileSystemObject().DeleteFolder(root.c_str(), true); }), 0);
    EXPECT_NE(ErrorOf([&] { rt::Kill(root.c_str()); }), 0);
  }
  EXPECT_TRUE(Exists(root_ + L"\\target\\a.txt"));
  EXPECT_EQ(Outside(), outside);
}

// Paths as the command may build them: relative to the current folder, or
// to the current drive's root (an unset ALLUSERSPROFILE gives "\Orvenna D").
TEST_F(WinRemovalTest, RelativePathsAreTakenFromTheCurrentFolderAndDrive) {
  char cwd[MAX_PATH];
  ASSERT_TRUE(::GetCurrentDirectoryA(MAX_PATH, cwd));
  ASSERT_TRUE(::SetCurrentDirectoryA(dir_.c_str()));
  rt::FileSystemObject fso;
  EXPECT_TRUE(fso.FolderExists("target\\"));
  EXPECT_TRUE(fso.FileExists(".\\target\\a.txt"));
  EXPECT_EQ(ErrorOf([&] { fso.DeleteFolder("victim\\..\\target", true); }), 0);
  EXPECT_FALSE(Exists(root_ + L"\\target"));
  const std::string atRoot = "\\orvrmroot" + std::to_string(::GetCurrentProcessId());
  const std::wstring atRootLong = Long(std::string(dir_, 0, 2) + atRoot);
  MakeDir(atRootLong);
  Write(atRootLong + L"\\\u00a5.txt", "x");
  EXPECT_TRUE(fso.FolderExists((atRoot + "\\").c_str()));
  EXPECT_EQ(ErrorOf([&] { fso.DeleteFolder(atRoot.c_str(), true); }), 0);
  EXPECT_FALSE(Exists(atRootLong));
  RemoveAll(atRootLong);
  ::SetCurrentDirectoryA(cwd);
  EXPECT_EQ(Outside(), "\\victim/\n\\victim\\canary.txt keep links 1\n\\victim\\deep/\n"
                       "\\victim\\deep\\canary.txt keep links 1\n\\victim.txt keep links 1\n");
}

// The uninstall command with "..¥" and an outside folder's name planted in
// C:\kvtemp977, which any user can make: the run ends normally, both
// folders at the root of C: are gone, and the outside folder is whole.
TEST(WinRemovalScenario, PlantedNamesInTheRootFoldersLeaveTheirNeighboursAlone) {
  const std::wstring victimName = L"orvvictim" + std::to_wstring(::GetCurrentProcessId());
  const std::wstring victim = L"\\\\?\\C:\\" + victimName, t977 = L"\\\\?\\C:\\kvtemp977",
                     t976 = L"\\\\?\\C:\\kvtemp976";
  for (const std::wstring& p : {victim, t977, t976}) RemoveAll(p);
  MakeDir(victim);
  Write(victim + L"\\canary.txt", "keep");
  MakeDir(t977);
  MakeDir(t977 + L"\\..\u00a5" + victimName);
  Write(t977 + L"\\..\u00a5" + victimName + L"\\x.txt", "x");
  MakeDir(t977 + L"\\\u301c");
  Write(t977 + L"\\\u00e9.txt", "x");
  MakeDir(t976);
  Write(t976 + L"\\\ud55c\uad6d.txt", "x");
  const std::string data = TestTempFolder("orvrmdata", false);
  ::SetEnvironmentVariableA("ALLUSERSPROFILE", data.c_str());  // no data folder there

  EXPECT_EQ(ErrorOf(Command2_Click), 0);
  EXPECT_FALSE(Exists(t977));
  EXPECT_FALSE(Exists(t976));
  EXPECT_EQ(Tree(victim), "\\canary.txt keep links 1\n");
  for (const std::wstring& p : {victim, t977, t976}) RemoveAll(p);
}

}  // namespace
