// The install command's destination folders under Wine, with the real
// Win32 platform: a held folder cannot be moved or removed while entries
// are written into it, a short alias of another folder is refused, and the
// shared data folders are taken over by the installer.
#include <gtest/gtest.h>

#include "framework/win32/win32.h"

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/format.h"
#include "framework/exception.h"
#include "framework/win32/window.h"
#include "installer/install_command.h"
#include "installer/win32/install_platform.h"
#include "tests/support/fixture.h"
#include "tests/win/temp_folder.h"

namespace {

const char kProgram[] = "Disp|Folder|a.exe; a.exe:5; b.dat:1025; c.txt:0";
const char kData[] = "|||; d1.bin:2048; d2.bin:7";

std::wstring Wide(const std::string& s) {
  wchar_t w[1024];
  int n = ::MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, w, 1024);
  return n > 0 ? std::wstring(w) : std::wstring();
}
std::string Narrow(const std::wstring& w) {
  char s[1024];
  int n = ::WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, s, sizeof s, nullptr, nullptr);
  return n > 0 ? std::string(s) : std::string();
}

void WriteFileA(const std::string& path, const std::string& bytes) {
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  DWORD n = 0;
  ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  ::CloseHandle(h);
}
std::string ReadFileA(const std::string& path) {
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "(missing)";
  std::string out;
  char buf[4096];
  DWORD n = 0;
  while (::ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
  ::CloseHandle(h);
  return out;
}
// The names in a folder, sorted as the listing gives them, space-separated.
std::string Listing(const std::string& folder) {
  WIN32_FIND_DATAA found;
  ScopedFindHandle find(::FindFirstFileA((folder + "\\*").c_str(), &found));
  if (!find.valid()) return "(no folder)";
  std::vector<std::string> names;
  do {
    std::string n = found.cFileName;
    if (n != "." && n != "..") names.push_back(n);
  } while (::FindNextFileA(find.get(), &found));
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}
void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA found;
  ScopedFindHandle find(::FindFirstFileA((path + "\\*").c_str(), &found));
  if (find.valid()) {
    do {
      std::string n = found.cFileName;
      if (n == "." || n == "..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path + "\\" + n);
      else ::DeleteFileA((path + "\\" + n).c_str());
    } while (::FindNextFileA(find.get(), &found));
  }
  ::RemoveDirectoryA(path.c_str());
}

// The dialog's platform without a desktop (no shortcut lands on the
// prefix's desktop) or message box. Before each entry (the hold's second
// look and later), `attack` may act on the held folder's path as another
// process would.
class TestPlatform : public Win32InstallPlatform {
 public:
  TestPlatform() : Win32InstallPlatform(owner_) {}
  bool GetDesktopFolder(char (&)[kMaxPath]) override { return false; }
  void MessageBox(const char*, const char*, unsigned) override {}

  class Watched : public FolderHold {
   public:
    Watched(std::unique_ptr<FolderHold> hold, std::string path, TestPlatform& platform)
        : hold_(std::move(hold)), path_(std::move(path)), platform_(platform) {}
    bool StillNamed() override {
      if (platform_.attack) platform_.attack(path_);
      return hold_->StillNamed();
    }

   private:
    std::unique_ptr<FolderHold> hold_;
    std::string path_;
    TestPlatform& platform_;
  };
  std::unique_ptr<FolderHold> HoldFolder(const char* path, const char* longName, bool secure, bool* absent) override {
    std::unique_ptr<FolderHold> hold = Win32InstallPlatform::HoldFolder(path, longName, secure, absent);
    if (!hold) return hold;
    return std::make_unique<Watched>(std::move(hold), path, *this);
  }
  std::function<void(const std::string& path)> attack;

 private:
  static CWnd owner_;
};
CWnd TestPlatform::owner_;

class InstallHoldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TestTempFolder("orvhold");
    RemoveTree(dir_);
    ASSERT_TRUE(::CreateDirectoryA(dir_.c_str(), nullptr));
    ::CreateDirectoryA((dir_ + "\\kit").c_str(), nullptr);
    ::CreateDirectoryA((dir_ + "\\root").c_str(), nullptr);
    ::CreateDirectoryA((dir_ + "\\all").c_str(), nullptr);
    WriteFileA(dir_ + "\\kit\\dataa.ads", ArchiveFrom(kProgram));
    WriteFileA(dir_ + "\\kit\\datab.ads", ArchiveFrom(kData));
    ComputeInstallLayout(cmd_, (dir_ + "\\kit\\pellisor.exe").c_str(), 6, (dir_ + "\\all").c_str());
    std::strcpy(cmd_.m_szInstallRoot, (dir_ + "\\root").c_str());
    cmd_.ReadHeaderNames();
  }
  void TearDown() override { RemoveTree(dir_); }

  std::optional<CFileException> Run(void (InstallCommand::*step)(InstallPlatform&)) {
    try {
      (cmd_.*step)(platform_);
    } catch (const CFileException& e) {
      return e;
    }
    return std::nullopt;
  }
  void ExpectProgramFiles(const std::string& folder) {
    EXPECT_EQ(Listing(folder), "a.exe b.dat c.txt");
    for (const ads::Entry& e : EntriesOf(kProgram))
      EXPECT_TRUE(ReadFileA(folder + "\\" + e.name) == e.data) << e.name;
  }

  std::string dir_;
  InstallCommand cmd_;
  TestPlatform platform_;
};

// Another process tries to move the install folder away, remove it and
// open it for deletion before every entry after the first: each attempt
// fails while the folder is held, and every entry lands in the real folder.
TEST_F(InstallHoldTest, HeldFolderCannotBeMovedOrRemovedWhileEntriesAreWritten) {
  const std::string folder = dir_ + "\\root\\Folder";
  int looks = 0;
  std::vector<std::string> outcomes;
  platform_.attack = [&](const std::string& path) {
    if (path != folder || ++looks < 2) return;
    const std::wstring w = Wide(path), away = Wide(dir_ + "\\moved");
    const BOOL moved = ::MoveFileW(w.c_str(), away.c_str());
    const DWORD moveError = ::GetLastError();
    if (moved) {
      // The swap the hold must prevent: another folder under the name.
      ::CreateDirectoryW(w.c_str(), nullptr);
    }
    const BOOL removed = ::RemoveDirectoryW(w.c_str());
    const DWORD removeError = ::GetLastError();
    HANDLE forDelete = ::CreateFileW(w.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const DWORD openError = ::GetLastError();
    if (forDelete != INVALID_HANDLE_VALUE) ::CloseHandle(forDelete);
    outcomes.push_back(std::to_string(moved) + "/" + std::to_string(moveError) + " " + std::to_string(removed) +
                       "/" + std::to_string(removeError) + " " +
                       std::to_string(forDelete != INVALID_HANDLE_VALUE) + "/" + std::to_string(openError));
  };
  EXPECT_FALSE(Run(&InstallCommand::InstallProgram));
  // Move, removal and an open for deletion all fail with a sharing violation.
  EXPECT_EQ(outcomes, (std::vector<std::string>{"0/32 0/32 0/32", "0/32 0/32 0/32"}));
  ExpectProgramFiles(folder);
  EXPECT_EQ(Listing(dir_ + "\\root"), "Folder");

  // Once the step is over, the folder is free again.
  EXPECT_TRUE(::MoveFileW(Wide(folder).c_str(), Wide(dir_ + "\\moved").c_str()));
}

// The same for the data step: the shared data folder and its temp folder.
TEST_F(InstallHoldTest, HeldDataFoldersCannotBeMovedWhileEntriesAreWritten) {
  std::vector<std::string> outcomes;
  int looks = 0;
  platform_.attack = [&](const std::string& path) {
    if (++looks < 3) return;  // the first entry's two looks
    const BOOL moved = ::MoveFileW(Wide(path).c_str(), Wide(dir_ + "\\moved").c_str());
    outcomes.push_back(path.substr(dir_.size()) + " " + std::to_string(moved) + "/" + std::to_string(::GetLastError()));
  };
  EXPECT_FALSE(Run(&InstallCommand::InstallData));
  EXPECT_EQ(outcomes, (std::vector<std::string>{"\\all\\Orvenna D 0/32", "\\all\\Orvenna D\\kvtemp976 0/32"}));
  EXPECT_EQ(Listing(dir_ + "\\all\\Orvenna D\\kvtemp976"), "d1.bin d2.bin");
  EXPECT_EQ(Listing(dir_), "all kit root");
}

// Wine's short names are not Windows' "~1" form: it makes them from a hash
// of the long name ("INTE~POJ" for "Internet Explorer Long"). The name rule
// refuses that shape before any folder is made; behind it, the hold takes
// a folder only by its own long name: asked for by an alias, it refuses
// the folder (which is there, so not as absent), and it writes nothing.
TEST_F(InstallHoldTest, HoldRefusesAFolderThatIsNotTheLongNameAskedFor) {
  const std::string other = dir_ + "\\root\\Internet Explorer Long";
  ASSERT_TRUE(::CreateDirectoryA(other.c_str(), nullptr));
  WriteFileA(other + "\\iexplore.exe", "keep");
  wchar_t shortPath[MAX_PATH];
  ASSERT_GT(::GetShortPathNameW(Wide(other).c_str(), shortPath, MAX_PATH), 0u);
  const std::string shortened = Narrow(shortPath);
  const std::string alias = shortened.substr(shortened.rfind('\\') + 1);
  std::printf("[ wine ] short name of \"Internet Explorer Long\": %s\n", alias.c_str());
  ASSERT_NE(alias, "Internet Explorer Long");

  const std::string byAlias = dir_ + "\\root\\" + alias;
  bool absent = true;
  EXPECT_FALSE(platform_.HoldFolder(byAlias.c_str(), alias.c_str(), false, &absent));
  EXPECT_FALSE(absent);
  // The same folder by its own name, in another case, is held.
  EXPECT_TRUE(platform_.HoldFolder(byAlias.c_str(), "INTERNET EXPLORER LONG", false, &absent));
  EXPECT_TRUE(platform_.HoldFolder(other.c_str(), "internet explorer long", false, &absent));
  EXPECT_EQ(Listing(other), "iexplore.exe");
  EXPECT_EQ(ReadFileA(other + "\\iexplore.exe"), "keep");
}

// Names are compared as Windows compares them: an existing folder whose
// name differs only in case is the folder asked for, and is installed into.
TEST_F(InstallHoldTest, FolderNameDifferingOnlyInCaseIsTheSameFolder) {
  ASSERT_TRUE(::CreateDirectoryA((dir_ + "\\root\\FOLDER").c_str(), nullptr));
  EXPECT_FALSE(Run(&InstallCommand::InstallProgram));
  ExpectProgramFiles(dir_ + "\\root\\FOLDER");
  EXPECT_EQ(Listing(dir_ + "\\root"), "FOLDER");
}

std::string OwnerOf(const std::string& path) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  std::string out = "(none)";
  if (::GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &sd) == ERROR_SUCCESS) {
    LPSTR text = nullptr;
    if (owner && ::ConvertSidToStringSidA(owner, &text)) {
      out = text;
      ::LocalFree(text);
    }
    ::LocalFree(sd);
  }
  return out;
}

// A shared data folder that the user running the installer made beforehand
// (here: the Wine user) is taken over and filled. Wine accepts the new
// owner and access list but keeps no security descriptor of its own: it
// reports the owner from the Unix owner, so the figures are printed, not
// checked; the host tests check that the data folders are closed.
TEST_F(InstallHoldTest, DataFolderMadeBeforehandIsTakenOverAndFilled) {
  const std::string root = dir_ + "\\all\\Orvenna D";
  ASSERT_TRUE(::CreateDirectoryA(root.c_str(), nullptr));
  const std::string before = OwnerOf(root);
  EXPECT_FALSE(Run(&InstallCommand::InstallData));
  EXPECT_EQ(Listing(root + "\\kvtemp976"), "d1.bin d2.bin");
  for (const ads::Entry& e : EntriesOf(kData))
    EXPECT_TRUE(ReadFileA(root + "\\kvtemp976\\" + e.name) == e.data) << e.name;
  std::printf("[ wine ] shared data folder owner before %s, after the take-over %s (Administrators: S-1-5-32-544)\n",
              before.c_str(), OwnerOf(root).c_str());
}

// Scenario of tests/win/foreign_data_folder.sh: the all-users folder that it
// names holds "Orvenna D", made by another Unix user, which Wine reports as
// owned by another account. The data step refuses it, naming it, and writes
// nothing into it.
TEST_F(InstallHoldTest, DataFolderOfAnotherUserIsRefused) {
  const char* profile = std::getenv("ORV_FOREIGN_PROFILE");
  if (!profile) GTEST_SKIP() << "run by foreign_data_folder.sh";
  ComputeInstallLayout(cmd_, (dir_ + "\\kit\\pellisor.exe").c_str(), 6, profile);
  const std::string root = std::string(profile) + "\\Orvenna D";
  std::printf("[ wine ] owner of a folder of another Unix user: %s\n", OwnerOf(root).c_str());
  std::optional<CFileException> e = Run(&InstallCommand::InstallData);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->m_cause, CFileException::accessDenied);
  EXPECT_EQ(e->m_strFileName.str(), root);
  EXPECT_EQ(Listing(root), "");
}

}  // namespace
