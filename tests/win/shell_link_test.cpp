// The shortcut writer under Wine: each shortcut is loaded back through the
// shell's own link object and compared field by field. The shortcuts of the
// first test are also kept in the working folder, with a list of what they
// must hold, for check_shell_links.sh to read with lnkinfo.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "installer/shell_link.h"
#include "framework/win32/win32.h"
#include "tests/win/temp_folder.h"

#include <objbase.h>
#include <shlobj.h>

namespace {

struct LinkFields {
  bool loaded = false;
  std::string path, arguments, description, workDir;
};

// What the shell's link object reads back from the file `linkPath`.
LinkFields Load(const std::string& linkPath) {
  LinkFields f;
  ::CoInitialize(nullptr);
  IShellLinkA* link = nullptr;
  if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      WCHAR wide[MAX_PATH];
      if (::MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH) > 0 &&
          SUCCEEDED(file->Load(wide, STGM_READ))) {
        char buf[1024];
        f.loaded = true;
        buf[0] = '\0';
        link->GetPath(buf, sizeof buf, nullptr, SLGP_RAWPATH);
        f.path = buf;
        buf[0] = '\0';
        link->GetArguments(buf, sizeof buf);
        f.arguments = buf;
        buf[0] = '\0';
        link->GetDescription(buf, sizeof buf);
        f.description = buf;
        buf[0] = '\0';
        link->GetWorkingDirectory(buf, sizeof buf);
        f.workDir = buf;
      }
      file->Release();
    }
    link->Release();
  }
  ::CoUninitialize();
  return f;
}

bool FileExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class ShellLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The code page 932 cases need the Japanese ANSI code page.
    ASSERT_EQ(::GetACP(), 932u) << "run under LANG=ja_JP.UTF-8 (scripts/wine-env.sh)";
    dir_ = TestTempFolder("orvlink", false);
    ::CreateDirectoryA(dir_.c_str(), nullptr);
  }
  void TearDown() override {
    for (const std::string& f : made_) ::DeleteFileA(f.c_str());
    ::RemoveDirectoryA(dir_.c_str());
  }
  std::string Path(const std::string& name) {
    std::string p = dir_ + "\\" + name;
    made_.push_back(p);
    return p;
  }
  std::string dir_;
  std::vector<std::string> made_;
};

const char kTarget[] = "C:\\Program Files\\Orvenna\\Orvenna.exe";
// ソフト\表示\ソ表.exe: trail bytes 0x5C that must not split the path.
const char kCp932Target[] = "C:\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C\x8E\xA6\\\x83\x5C\x95\x5C.exe";

struct LinkCase {
  const char* file;
  const char* target;
  const char* args;
  const char* description;
  const char* workDir;
};
const LinkCase kKeptLinks[] = {
    {"plain.lnk", kTarget, nullptr, nullptr, nullptr},
    {"\x83\x5C\x95\x5C.lnk", kCp932Target, nullptr, nullptr, nullptr},
    {"settings.lnk", kTarget, "-x \x95\x5C", "\x83\x5C\x83\x74\x83\x67", "C:\\\x95\x5C\x8E\xA6"},
};

std::string Or(const char* s) { return s ? s : ""; }

TEST_F(ShellLinkTest, SavesTheTargetAndOnlyTheSettingsGiven) {
  char cwd[MAX_PATH];
  ASSERT_GT(::GetCurrentDirectoryA(MAX_PATH, cwd), 0u);
  // For check_shell_links.sh: file, field as lnkinfo names it, value (code page 932).
  std::ofstream expected(std::string(cwd) + "\\expected.txt", std::ios::binary | std::ios::trunc);
  for (const LinkCase& c : kKeptLinks) {
    SCOPED_TRACE(c.file);
    std::string link = std::string(cwd) + "\\" + c.file;
    ::DeleteFileA(link.c_str());
    ASSERT_TRUE(CreateShellLink(link.c_str(), c.target, c.args, c.description, c.workDir));
    LinkFields f = Load(link);
    ASSERT_TRUE(f.loaded);
    EXPECT_EQ(f.path, c.target);
    EXPECT_EQ(f.arguments, Or(c.args));
    EXPECT_EQ(f.description, Or(c.description));
    EXPECT_EQ(f.workDir, Or(c.workDir));
    expected << c.file << "\tLocal path\t" << c.target << "\n";
    // The strings the file holds, as its header's flags say (unset ones
    // must be absent, not empty), in lnkinfo's names, sorted.
    std::string strings;
    for (auto [set, name] : {std::pair{c.args, "command line arguments"}, std::pair{c.description, "description"},
                             std::pair{c.workDir, "working directory"}})
      if (set) strings += (strings.empty() ? "" : ", ") + std::string(name);
    expected << c.file << "\tStrings\t" << (strings.empty() ? "none" : strings) << "\n";
    if (c.args) expected << c.file << "\tCommand line arguments\t" << c.args << "\n";
    if (c.description) expected << c.file << "\tDescription\t" << c.description << "\n";
    if (c.workDir) expected << c.file << "\tWorking directory\t" << c.workDir << "\n";
  }
  ASSERT_TRUE(expected.good());
}

// MAX_PATH UTF-16 units hold 259 characters and the terminator; one more
// and nothing is written.
TEST_F(ShellLinkTest, LinkPathOf259CharactersIsSavedAnd260Refused) {
  for (std::size_t length : {259u, 260u}) {
    SCOPED_TRACE(length);
    ASSERT_LT(dir_.size() + 1 + 4, length);
    std::string link = Path(std::string(length - dir_.size() - 1 - 4, 'k') + ".lnk");
    ASSERT_EQ(link.size(), length);
    EXPECT_EQ(CreateShellLink(link.c_str(), kTarget, nullptr, nullptr, nullptr), length == 259);
    EXPECT_EQ(FileExists(link), length == 259);
    if (length == 259) {
      EXPECT_EQ(Load(link).path, kTarget);
    }
  }
  // Nothing else appeared, such as a file under a cut-short name.
  WIN32_FIND_DATAA found;
  ScopedFindHandle find(::FindFirstFileA((dir_ + "\\*").c_str(), &found));
  ASSERT_TRUE(find.valid());
  int files = 0;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
  } while (::FindNextFileA(find.get(), &found));
  EXPECT_EQ(files, 1);
}

TEST_F(ShellLinkTest, MissingFolderGivesFalse) {
  std::string link = dir_ + "\\missing\\Orvenna.lnk";
  EXPECT_FALSE(CreateShellLink(link.c_str(), kTarget, nullptr, nullptr, nullptr));
  EXPECT_FALSE(FileExists(link));
}

TEST_F(ShellLinkTest, SecondCallReplacesTheFirstShortcut) {
  std::string link = Path("Orvenna.lnk");
  EXPECT_TRUE(CreateShellLink(link.c_str(), kTarget, nullptr, "first", nullptr));
  EXPECT_TRUE(CreateShellLink(link.c_str(), kCp932Target, nullptr, nullptr, nullptr));
  LinkFields f = Load(link);
  EXPECT_EQ(f.path, kCp932Target);
  EXPECT_EQ(f.description, "");
}

// The link object refuses a null target (E_INVALIDARG): no file, and the
// writer still cleans up after itself.
TEST_F(ShellLinkTest, RefusedTargetGivesFalseAndNoFile) {
  std::string link = Path("Orvenna.lnk");
  EXPECT_FALSE(CreateShellLink(link.c_str(), nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(FileExists(link));
  EXPECT_TRUE(CreateShellLink(link.c_str(), kTarget, nullptr, nullptr, nullptr));
}

// The writer leaves the thread's component system as it found it, also
// when the thread is already in the other apartment mode.
TEST_F(ShellLinkTest, LeavesTheCallersComponentSystemAlone) {
  std::string link = Path("Orvenna.lnk");
  ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_TRUE(CreateShellLink(link.c_str(), kTarget, nullptr, nullptr, nullptr));
  // Still initialised, still multithreaded.
  EXPECT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  ::CoUninitialize();
  ::CoUninitialize();
}

}  // namespace
