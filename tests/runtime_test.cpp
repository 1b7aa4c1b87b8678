// The run-time layer on the POSIX side, with real folders: error numbers and
// texts, text to number, the file-system object (links never followed,
// read-only items, files in use, injected failures) and file deletion.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/file.h"
#include "framework/posix/faults.h"
#include "framework/posix/os_error.h"
#include "framework/posix/path_map.h"
#include "runtime/convert.h"
#include "runtime/error.h"
#include "runtime/system.h"
#include "tests/support/error_of.h"
#include "tests/support/failure.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(RuntimeErrorTest, ReportShowsNumberOverDescription) {
  EXPECT_EQ(rt::ErrorReportText(rt::RuntimeError(13)), CString("実行時エラー '13':\n\n型が一致しません。"));
  EXPECT_EQ(rt::ErrorReportText(rt::RuntimeError(70)), CString("実行時エラー '70':\n\nアクセスが拒否されました。"));
  // A number without a text of its own still gets one.
  EXPECT_STRNE(rt::ErrorDescription(12345), "");
  EXPECT_STRNE(rt::ErrorDescription(12345), rt::ErrorDescription(13));
}

TEST(RuntimeErrorTest, EachOperationHasItsOwnNumberForAnOsError) {
  struct {
    unsigned long osError;
    int deleteFolder, killFile;
  } cases[] = {
      {2, rt::errPathNotFound, rt::errFileNotFound},
      {3, rt::errPathNotFound, rt::errPathNotFound},
      {5, rt::errPermissionDenied, rt::errPathFileAccess},
      {32, rt::errPermissionDenied, rt::errPermissionDenied},
      {145, rt::errPathFileAccess, rt::errPathFileAccess},
      {99999, rt::errPathFileAccess, rt::errPathFileAccess},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.osError);
    EXPECT_EQ(rt::ErrorNumberFor(rt::FileOp::DeleteFolder, c.osError), c.deleteFolder);
    EXPECT_EQ(rt::ErrorNumberFor(rt::FileOp::KillFile, c.osError), c.killFile);
  }
}

TEST(TextToDoubleTest, ReadsNumbersAndRejectsTheRest) {
  struct {
    const char* text;
    double value;
  } numbers[] = {
      {"6", 6}, {" 6 ", 6}, {"6.0", 6}, {"06", 6}, {"+6", 6}, {"-1", -1}, {"90", 90},
      {"4294967295", 4294967295.0}, {".5", 0.5}, {"6.", 6}, {"6E0", 6}, {"1d1", 10}, {"&H10", 16}, {"&o10", 8},
  };
  for (const auto& c : numbers) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ErrorOf([&] { EXPECT_EQ(rt::TextToDouble(c.text), c.value); }), 0);
  }
  for (const char* text : {"Failed", "", "  ", "6x", "x6", "inf", "nan", "0x6", "1e", ".", "-", "&H", "&HG", "6 6"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ErrorOf([&] { rt::TextToDouble(text); }), rt::errTypeMismatch);
  }
}

TEST(EnvironTest, UnsetAndEmptyGiveEmptyText) {
  ::setenv("ORV_RT_TEST", "C:\\ProgramData", 1);
  EXPECT_EQ(rt::Environ("ORV_RT_TEST"), CString("C:\\ProgramData"));
  ::setenv("ORV_RT_TEST", "", 1);
  EXPECT_EQ(rt::Environ("ORV_RT_TEST"), CString(""));
  ::unsetenv("ORV_RT_TEST");
  EXPECT_EQ(rt::Environ("ORV_RT_TEST"), CString(""));
}

TEST(ReportUnhandledErrorDeathTest, ShowsTheReportAndEndsTheProgram) {
  EXPECT_EXIT(rt::ReportUnhandledError(rt::RuntimeError(13)), ::testing::ExitedWithCode(13), "'13'");
}

// Drive C: is a fresh folder.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pathmap::SetDriveRoot('C', c_.path());
    pathmap::SetCurrentDrive('C');
    faults::Clear();
  }
  void TearDown() override {
    faults::Clear();
    pathmap::ClearDrives();
  }
  std::string C(const std::string& rel) const { return c_ / rel; }
  void ReadOnly(const std::string& rel) { ASSERT_EQ(::chmod(C(rel).c_str(), 0555), 0); }
  void Link(const std::string& target, const std::string& rel) {
    ASSERT_EQ(::symlink(target.c_str(), C(rel).c_str()), 0);
  }
  // A small tree: files, a subfolder, a read-only file and a read-only folder.
  void MakeTree(const std::string& rel) {
    MakeDir(C(rel));
    WriteFile(C(rel + "/a.txt"), "a");
    MakeDir(C(rel + "/sub"));
    WriteFile(C(rel + "/sub/b.bin"), "bb");
    WriteFile(C(rel + "/ro.txt"), "r");
    ReadOnly(rel + "/ro.txt");
    MakeDir(C(rel + "/rodir"));
    WriteFile(C(rel + "/rodir/c.txt"), "c");
    ReadOnly(rel + "/rodir");
  }

  TempDir c_;
  TempDir outside_;  // what links point to
  rt::FileSystemObject fso_;
};

TEST_F(FileSystemTest, ExistenceTestsTellFoldersFromFiles) {
  MakeDir(C("dir"));
  WriteFile(C("file"), "x");
  MakeDir(outside_ / "target");
  Link(outside_ / "target", "dirlink");
  struct {
    const char* path;
    bool folder, file;
  } cases[] = {
      {"C:\\dir", true, false},       {"C:\\dir\\", true, false},   {"C:\\file", false, true},
      {"C:\\missing", false, false},  {"C:\\missing\\", false, false}, {"C:\\dirlink\\", true, false},
      {"\\dir\\", true, false},        {"D:\\dir\\", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fso_.FolderExists(c.path), c.folder);
    EXPECT_EQ(fso_.FileExists(c.path), c.file);
  }
}

TEST_F(FileSystemTest, DeleteFolderWithForceRemovesReadOnlyItemsToo) {
  MakeTree("tree");
  fso_.DeleteFolder("C:\\tree", true);
  EXPECT_FALSE(Exists(C("tree")));
}

TEST_F(FileSystemTest, DeleteFolderWithoutForceStopsAtAReadOnlyItem) {
  MakeTree("tree");
  EXPECT_EQ(ErrorOf([&] { fso_.DeleteFolder("C:\\tree", false); }), rt::errPermissionDenied);
  EXPECT_TRUE(Exists(C("tree")));
}

TEST_F(FileSystemTest, DeleteFolderRemovesLinksAndNeverWhatTheyPointTo) {
  MakeDir(outside_ / "victim");
  WriteFile(outside_ / "victim/canary.txt", "keep");
  WriteFile(outside_ / "file.txt", "keep");
  MakeTree("tree");
  Link(outside_ / "victim", "tree/folderlink");
  Link(outside_ / "victim", "tree/sub/deeper");
  Link(outside_ / "file.txt", "tree/filelink");
  Link(outside_ / "gone", "tree/dangling");
  // Read-only marks behind a link must not be touched either.
  ASSERT_EQ(::chmod((outside_ / "victim").c_str(), 0555), 0);

  fso_.DeleteFolder("C:\\tree", true);
  EXPECT_FALSE(Exists(C("tree")));
  EXPECT_EQ(ReadFile(outside_ / "victim/canary.txt"), "keep");
  EXPECT_EQ(ReadFile(outside_ / "file.txt"), "keep");
  struct stat st;
  ASSERT_EQ(::stat((outside_ / "victim").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0555u);
  ::chmod((outside_ / "victim").c_str(), 0755);
}

TEST_F(FileSystemTest, AFolderThatIsItselfALinkLosesOnlyTheLink) {
  MakeDir(outside_ / "victim");
  WriteFile(outside_ / "victim/canary.txt", "keep");
  Link(outside_ / "victim", "kvtemp977");
  ASSERT_TRUE(fso_.FolderExists("C:\\kvtemp977\\"));
  fso_.DeleteFolder("C:\\kvtemp977", true);
  EXPECT_FALSE(Exists(C("kvtemp977")));
  EXPECT_EQ(ReadFile(outside_ / "victim/canary.txt"), "keep");
}

TEST_F(FileSystemTest, DeleteFolderFailsOnWhatIsNoFolder) {
  WriteFile(C("file"), "x");
  for (const char* path : {"C:\\missing", "C:\\file", "Q:\\x", "C:\\missing\\deeper"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ErrorOf([&] { fso_.DeleteFolder(path, true); }), rt::errPathNotFound);
  }
  EXPECT_TRUE(Exists(C("file")));
}

// "." and ".." are resolved by name as Windows does; a path that comes to a
// drive's root names no folder's item and is refused, the drive whole.
TEST_F(FileSystemTest, DeleteFolderResolvesDotsByNameAndRefusesTheRoot) {
  MakeTree("tree");
  MakeDir(C("tree/sub/deeper"));
  MakeDir(C("keep"));
  WriteFile(C("keep/canary.txt"), "keep");
  for (const char* root : {"C:\\", "C:\\\\", "C:\\tree\\..", "C:\\keep\\.\\..\\"}) {
    SCOPED_TRACE(root);
    EXPECT_EQ(ErrorOf([&] { fso_.DeleteFolder(root, true); }), rt::errPathNotFound);
    EXPECT_EQ(ReadFile(C("keep/canary.txt")), "keep");
    EXPECT_TRUE(Exists(C("tree/sub/b.bin")));
  }
  fso_.DeleteFolder("C:\\tree\\sub\\deeper\\..\\..\\.\\sub\\..", true);
  EXPECT_FALSE(Exists(C("tree")));
  EXPECT_EQ(ReadFile(C("keep/canary.txt")), "keep");
}

TEST_F(FileSystemTest, AFileInUseStopsTheRemoval) {
  MakeTree("tree");
  CFile held("C:\\tree\\sub\\b.bin", CFile::modeRead);
  EXPECT_EQ(ErrorOf([&] { fso_.DeleteFolder("C:\\tree", true); }), rt::errPermissionDenied);
  EXPECT_EQ(ReadFile(C("tree/sub/b.bin")), "bb");
}

// Each removal in turn fails: the error reaches the caller, the rest of the
// tree stays and nothing outside it is touched.
TEST_F(FileSystemTest, EveryFailingRemovalIsReported) {
  MakeTree("tree");
  MakeDir(outside_ / "victim");
  WriteFile(outside_ / "victim/canary.txt", "keep");
  Link(outside_ / "victim", "tree/sub/link");
  faults::Clear();
  fso_.DeleteFolder("C:\\tree", true);
  const int removals = faults::Count(faults::Op::Remove);
  ASSERT_EQ(removals, 8);  // 5 files and links, 3 folders

  for (int n = 1; n <= removals; ++n) {
    SCOPED_TRACE(n);
    MakeTree("tree");
    Link(outside_ / "victim", "tree/sub/link");
    faults::Clear();
    faults::Inject(faults::Op::Remove, n, EACCES);
    EXPECT_EQ(ErrorOf([&] { fso_.DeleteFolder("C:\\tree", true); }), rt::errPermissionDenied);
    EXPECT_TRUE(faults::Fired());
    EXPECT_TRUE(Exists(C("tree")));
    EXPECT_EQ(faults::Count(faults::Op::Remove), n);  // stopped at the failure
    faults::Clear();
    fso_.DeleteFolder("C:\\tree", true);
    EXPECT_EQ(ReadFile(outside_ / "victim/canary.txt"), "keep");
  }
}

TEST_F(FileSystemTest, KillDeletesOneFileOrFails) {
  WriteFile(C("a.lnk"), "x");
  rt::Kill("C:\\a.lnk");
  EXPECT_FALSE(Exists(C("a.lnk")));

  WriteFile(outside_ / "target.txt", "keep");
  Link(outside_ / "target.txt", "link.lnk");
  rt::Kill("C:\\link.lnk");
  EXPECT_FALSE(Exists(C("link.lnk")));
  EXPECT_EQ(ReadFile(outside_ / "target.txt"), "keep");

  WriteFile(C("ro.lnk"), "x");
  ReadOnly("ro.lnk");
  WriteFile(C("held.lnk"), "x");
  CFile held("C:\\held.lnk", CFile::modeRead);
  MakeDir(C("dir.lnk"));
  struct {
    const char* path;
    int error;
  } cases[] = {
      {"C:\\missing.lnk", rt::errFileNotFound},
      {"C:\\nofolder\\a.lnk", rt::errPathNotFound},
      {"C:\\ro.lnk", rt::errPathFileAccess},
      {"C:\\held.lnk", rt::errPermissionDenied},
      {"C:\\dir.lnk", rt::errFileNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ErrorOf([&] { rt::Kill(c.path); }), c.error);
  }
  EXPECT_TRUE(Exists(C("ro.lnk")) && Exists(C("held.lnk")) && IsDir(C("dir.lnk")));
}

// One errno table for both POSIX sides. The same errno, injected into a
// read of the file layer and into a file deletion and a folder removal of
// the run time, reaches each as the Windows code that the Win32 side reports
// for that situation, and from there the table that ships on that side: the
// class library's causes, the run time's numbers.
TEST_F(FileSystemTest, AnErrnoReachesBothSidesAsItsWindowsCode) {
  using E = CFileException;
  constexpr long kCarried = 0x20000000;  // an application-defined code carrying the errno
  struct {
    int err;
    long code;
    int cause;
    int deleteFolder, killFile;
  } cases[] = {
      {EACCES, 5, E::accessDenied, rt::errPermissionDenied, rt::errPathFileAccess},
      {EWOULDBLOCK, 32, E::sharingViolation, rt::errPermissionDenied, rt::errPermissionDenied},
      {EBUSY, 32, E::sharingViolation, rt::errPermissionDenied, rt::errPermissionDenied},
      {EBADF, 6, E::fileNotFound, rt::errPathFileAccess, rt::errPathFileAccess},  // ERROR_INVALID_HANDLE
      {EIO, 23, E::hardIO, rt::errDeviceIO, rt::errDeviceIO},
      {ENOSPC, 112, E::diskFull, rt::errDiskFull, rt::errDiskFull},
      {EDQUOT, 112, E::diskFull, rt::errDiskFull, rt::errDiskFull},
      {ENOTEMPTY, 145, E::removeCurrentDir, rt::errPathFileAccess, rt::errPathFileAccess},
      {EEXIST, 80, E::accessDenied, rt::errPathFileAccess, rt::errPathFileAccess},
      {ELOOP, 1921, E::genericException, rt::errPathFileAccess, rt::errPathFileAccess},
      {EXDEV, kCarried | EXDEV, E::genericException, rt::errPathFileAccess, rt::errPathFileAccess},
  };
  WriteFile(C("in.bin"), "abc");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::strerror(c.err));
    faults::Clear();
    faults::Inject(faults::Op::Read, 1, c.err);
    CFileException e = FileFailureOf([] {
      CFile in("C:\\in.bin", CFile::modeRead);
      char buf[4];
      in.Read(buf, sizeof buf);
    });
    EXPECT_EQ(e.m_lOsError, c.code);
    EXPECT_EQ(e.m_cause, c.cause);

    WriteFile(C("a.lnk"), "x");
    faults::Clear();
    faults::Inject(faults::Op::Remove, 1, c.err);
    EXPECT_EQ(ErrorOf([] { rt::Kill("C:\\a.lnk"); }), c.killFile);
    MakeDir(C("f"));
    faults::Clear();
    faults::Inject(faults::Op::Remove, 1, c.err);
    EXPECT_EQ(ErrorOf([&] { fso_.DeleteFolder("C:\\f", true); }), c.deleteFolder);
    faults::Clear();
    fso_.DeleteFolder("C:\\f", true);
  }
  // The packer describes a code in the host's words: the errno it stands
  // for (the first of those that share it), or the one it carries.
  EXPECT_EQ(oserror::ErrnoOf(112), ENOSPC);
  EXPECT_EQ(oserror::ErrnoOf(32), EWOULDBLOCK);
  EXPECT_EQ(oserror::ErrnoOf(kCarried | EXDEV), EXDEV);
  EXPECT_EQ(oserror::ErrnoOf(87), 0);
  EXPECT_EQ(oserror::ErrnoOf(-1), 0);
}

}  // namespace
