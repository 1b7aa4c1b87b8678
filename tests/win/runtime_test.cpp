// The run-time layer's Win32 side under Wine: existence tests, folder
// removal with read-only items and files in use, file deletion errors, the
// environment, the desktop folder and the version probe's call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/win32/win32.h"
#include "runtime/error.h"
#include "runtime/system.h"
#include "tests/support/error_of.h"
#include "tests/win/temp_folder.h"
#include "uninstaller/module1.h"

namespace {

// Runs the run-time layer against real files, variables and folders and compares the error numbers
// it raises. WinRuntimeTest gives each of its tests a scratch folder: P builds paths inside it,
// MakeTree fills it, and ErrorOf turns a raised error into a number to compare. The environment
// test needs no folder, and the scenario at the end takes its path from outside and prints its
// result instead of checking it.
bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A failed assertion ends only this helper; the calling test carries on. CREATE_ALWAYS empties a
// file that already exists.
void Write(const std::string& path, const char* bytes = "x") {
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  DWORD n = 0;
  ::WriteFile(h, bytes, static_cast<DWORD>(strlen(bytes)), &n, nullptr);
  ::CloseHandle(h);
}

void ReadOnly(const std::string& path) {
  ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY)) << path;
}

class WinRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TestTempFolder("orvrt");
    // Fails if the folder already exists, so a test never starts among leftovers. A fatal failure
    // here skips the test body, but TearDown still runs.
    ASSERT_TRUE(::CreateDirectoryA(dir_.c_str(), nullptr));
  }
  void TearDown() override {
    // Forced, because tests leave read-only items behind; the error number is dropped, so a failed
    // cleanup does not fail the test.
    ErrorOf([&] { fso_.DeleteFolder(dir_.c_str(), true); });
  }
  std::string P(const char* rel) const { return dir_ + "\\" + rel; }
  // Places a read-only file at both depths and makes the subfolder read-only as well, so that a
  // removal meets the attribute on files and on a folder.
  void MakeTree(const char* rel) {
    std::string t = P(rel);
    ASSERT_TRUE(::CreateDirectoryA(t.c_str(), nullptr));
    Write(t + "\\a.txt");
    ASSERT_TRUE(::CreateDirectoryA((t + "\\sub").c_str(), nullptr));
    Write(t + "\\sub\\b.txt");
    Write(t + "\\ro.txt");
    ReadOnly(t + "\\ro.txt");
    Write(t + "\\sub\\ro2.txt");
    ReadOnly(t + "\\sub\\ro2.txt");
    ReadOnly(t + "\\sub");
  }

  std::string dir_;
  rt::FileSystemObject fso_;
};

TEST_F(WinRuntimeTest, ExistenceTestsTellFoldersFromFiles) {
  ::CreateDirectoryA(P("dir").c_str(), nullptr);
  Write(P("file"));
  // A trailing backslash must not change the answer: an existing folder is still found and a
  // missing one still is not.
  struct {
    std::string path;
    bool folder, file;
  } cases[] = {
      {P("dir"), true, false},      {P("dir") + "\\", true, false}, {P("file"), false, true},
      {P("missing"), false, false}, {P("missing") + "\\", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fso_.FolderExists(c.path.c_str()), c.folder);
    EXPECT_EQ(fso_.FileExists(c.path.c_str()), c.file);
  }
}

TEST_F(WinRuntimeTest, DeleteFolderRemovesATreeWithReadOnlyItems) {
  MakeTree("tree");
  // Without force the read-only items stop the removal. Only the top folder is checked afterwards,
  // not which of its contents are left.
  EXPECT_EQ(ErrorOf([&] { fso_.DeleteFolder(P("tree").c_str(), false); }), rt::errPermissionDenied);
  EXPECT_TRUE(Exists(P("tree")));
  EXPECT_EQ(ErrorOf([&] { fso_.DeleteFolder(P("tree").c_str(), true); }), 0);
  EXPECT_FALSE(Exists(P("tree")));
  // A second removal reports the missing path even with force; it does not pass silently.
  EXPECT_EQ(ErrorOf([&] { fso_.DeleteFolder(P("tree").c_str(), true); }), rt::errPathNotFound);
}

TEST_F(WinRuntimeTest, AFileInUseStopsTheRemoval) {
  MakeTree("tree");
  std::string held = P("tree\\sub\\b.txt");
  // Share mode 0 keeps others from opening the file, even to delete it, while h is open. h goes
  // out of scope at the end of the test body, before TearDown removes the tree.
  ScopedFileHandle h(::CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(h.valid());
  EXPECT_EQ(ErrorOf([&] { fso_.DeleteFolder(P("tree").c_str(), true); }), rt::errPermissionDenied);
  EXPECT_TRUE(Exists(held));
}

TEST_F(WinRuntimeTest, KillDeletesOneFileOrFails) {
  Write(P("a.lnk"));
  rt::Kill(P("a.lnk").c_str());
  EXPECT_FALSE(Exists(P("a.lnk")));

  Write(P("ro.lnk"));
  ReadOnly(P("ro.lnk"));
  Write(P("held.lnk"));
  ScopedFileHandle h(::CreateFileA(P("held.lnk").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ::CreateDirectoryA(P("dir.lnk").c_str(), nullptr);
  // The causes are told apart: a read-only file gives errPathFileAccess, one in use
  // errPermissionDenied. A folder counts as file not found although it exists, and must stay.
  struct {
    std::string path;
    int error;
    bool stays;
  } cases[] = {
      {P("missing.lnk"), rt::errFileNotFound, false},
      {P("nofolder\\a.lnk"), rt::errPathNotFound, false},
      {P("ro.lnk"), rt::errPathFileAccess, true},
      {P("held.lnk"), rt::errPermissionDenied, true},
      {P("dir.lnk"), rt::errFileNotFound, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ErrorOf([&] { rt::Kill(c.path.c_str()); }), c.error);
    EXPECT_EQ(Exists(c.path), c.stays);
  }
  h.reset();
  ::SetFileAttributesA(P("ro.lnk").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WinRuntimeServices, EnvironmentAndDesktop) {
  ::SetEnvironmentVariableA("ORV_RT_TEST", "C:\\ProgramData");
  EXPECT_EQ(rt::Environ("ORV_RT_TEST"), CString("C:\\ProgramData"));
  // Longer than MAX_PATH, to show that a long value comes back whole.
  std::string longValue(1000, 'v');
  ::SetEnvironmentVariableA("ORV_RT_TEST", longValue.c_str());
  EXPECT_EQ(rt::Environ("ORV_RT_TEST"), CString(longValue));
  ::SetEnvironmentVariableA("ORV_RT_TEST", nullptr);
  // Setting the variable to null removed it, and an unset variable reads as an empty string.
  EXPECT_EQ(rt::Environ("ORV_RT_TEST"), CString(""));

  CString desktop = rt::DesktopFolder();
  ASSERT_FALSE(desktop.IsEmpty());
  // Callers add the separator themselves, as the folder test below does.
  EXPECT_NE(desktop.str().back(), '\\');
  EXPECT_NE(desktop.str().find("\\Desktop"), std::string::npos) << desktop.c_str();
  EXPECT_TRUE(rt::FileSystemObject().FolderExists(desktop + "\\"));
}

// Scenario hook for tests/win/link_removal.sh: removes the folder named by
// ORV_REMOVE_TREE, or deletes the file named by ORV_KILL_FILE, and prints the
// run-time error number (0: none).
TEST(WinRuntimeScenario, RemoveNamedTree) {
  const char* tree = std::getenv("ORV_REMOVE_TREE");
  const char* file = std::getenv("ORV_KILL_FILE");
  // Leaves before anything is deleted, so an ordinary run of all tests touches no outside path.
  if (!tree && !file) GTEST_SKIP() << "run by link_removal.sh";
  rt::FileSystemObject fso;
  // The tree wins if both variables are set.
  int error = ErrorOf([&] { tree ? fso.DeleteFolder(tree, true) : rt::Kill(file); });
  // An error number does not fail the test; it only reaches the output.
  std::printf("error %d\n", error);
}

}  // namespace
