// The whole install sequence against real folders: drive C: and the
// installer's drive E: map to folders of a TempDir, and a platform stand-in
// makes folders and shortcut files there and notes what the user would see.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/format.h"
#include "framework/exception.h"
#include "framework/posix/faults.h"
#include "framework/posix/path_map.h"
#include "framework/uninstall_entry.h"
#include "installer/install_command.h"
#include "installer/registration.h"
#include "tests/support/document_rows.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_snapshot.h"

namespace {

const char kFinished[] = "\x83\x43\x83\x93\x83\x58\x83\x67\x81\x7C\x83\x8B\x82\xAA\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82"
                         "\xB5\x82\xBD\x81\x42";  // インスト－ルが終了しました。
const char kStandard[] = "Disp|Folder|a.exe; a.exe:5; b.dat:1025; c.txt:0";
const char kData[] = "|||; d1.bin:2048; d2.bin:7";

class InstallCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    faults::Clear();
    FreshScratch();
  }
  // A new scratch tree: drives C: and E: and the folders a machine has.
  void FreshScratch() {
    pathmap::ClearDrives();
    dir_ = std::make_unique<TempDir>();
    MakeDir(*dir_ / "c");
    MakeDir(*dir_ / "e");
    pathmap::SetDriveRoot('C', *dir_ / "c");
    pathmap::SetDriveRoot('E', *dir_ / "e");
    for (const char* p : {"C:\\Program Files", "C:\\ProgramData", "C:\\users", "C:\\users\\u", kDesktop})
      MakeDir(Native(p));
  }
  void TearDown() override {
    faults::Clear();
    pathmap::ClearDrives();
  }

  // Writes the archives (a null data description leaves "datab.ads" out),
  // lays the run out and reads the header names, as the dialog does.
  void Prepare(const std::string& program, const char* data = kData) {
    program_ = program;
    data_ = data ? data : "";
    WriteFile(Native("E:\\dataa.ads"), ArchiveFrom(program));
    if (data) WriteFile(Native("E:\\datab.ads"), ArchiveFrom(data));
    ComputeInstallLayout(cmd_, "E:\\pellisor.exe", 6, "C:\\ProgramData");
    cmd_.ReadHeaderNames();
  }
  void SetRoot(const char* root) { std::strcpy(cmd_.m_szInstallRoot, root); }

  // Presses the button once; the file error that leaves, if any. The run
  // registers only where a test turns register_ on: the other tests see
  // what an install without registration writes.
  std::optional<CFileException> Install() {
    cmd_.m_bRegister = register_;
    try {
      cmd_.OnInstall(platform_);
    } catch (const CFileException& e) {
      return e;
    }
    return std::nullopt;
  }

  // Every program entry byte-exact in the install folder, nothing else there
  // (but the uninstaller's copy, which a registering run adds: `more`).
  void ExpectProgramFiles(const std::string& folder, const std::string& more = "") {
    std::string names;
    for (const ads::Entry& e : EntriesOf(program_)) {
      names += (names.empty() ? "" : " ") + e.name;
      EXPECT_EQ(ReadFile(Native(folder + "\\" + e.name)), e.data) << e.name;
    }
    if (!more.empty()) names += " " + more;
    EXPECT_EQ(ListDir(Native(folder)), names);
  }
  void ExpectDataFiles() {
    std::string names;
    for (const ads::Entry& e : EntriesOf(data_)) {
      names += (names.empty() ? "" : " ") + e.name;
      EXPECT_EQ(ReadFile(Native("C:\\ProgramData\\Orvenna D\\kvtemp976\\" + e.name)), e.data) << e.name;
    }
    EXPECT_EQ(ListDir(Native("C:\\ProgramData\\Orvenna D\\kvtemp976")), names);
  }
  void ExpectFinished(std::size_t times = 1) {
    ASSERT_EQ(platform_.boxes.size(), times);
    for (const FakePlatform::Box& box : platform_.boxes) {
      EXPECT_EQ(box.text, kFinished);
      EXPECT_EQ(box.caption, "");
      EXPECT_EQ(box.type, 0u);  // MB_OK
    }
  }
  void ExpectWaitBalanced() {
    EXPECT_EQ(platform_.waitDepth, 0);
    ASSERT_FALSE(platform_.waits.empty());
    EXPECT_EQ(platform_.waits.front(), 1);
  }

  std::unique_ptr<TempDir> dir_;
  InstallCommand cmd_;
  FakePlatform platform_;
  std::string program_, data_;
  bool register_ = false;
};

TEST_F(InstallCommandTest, InstallsProgramShortcutAndDataThenSaysSo) {
  Prepare(kStandard);
  EXPECT_FALSE(Install());
  ExpectProgramFiles("C:\\Program Files\\Folder");
  ASSERT_EQ(platform_.shortcuts.size(), 1u);
  EXPECT_EQ(platform_.shortcuts[0].link, "C:\\users\\u\\Desktop\\Disp.lnk");
  EXPECT_EQ(platform_.shortcuts[0].target, "C:\\Program Files\\Folder\\a.exe");
  EXPECT_EQ(ReadFile(Native("C:\\users\\u\\Desktop\\Disp.lnk")), "C:\\Program Files\\Folder\\a.exe");
  ExpectDataFiles();
  EXPECT_EQ(platform_.folders, (std::vector<std::string>{"C:\\Program Files\\Folder", "C:\\ProgramData\\Orvenna D",
                                                         "C:\\ProgramData\\Orvenna D\\kvtemp976"}));
  EXPECT_EQ(platform_.waits, (std::vector<int>{1, -1}));
  ExpectFinished();
}

// The wait cursor is on from before the first file operation of the
// program step to after the last of the data step: every entry of both
// steps is written while it shows.
TEST_F(InstallCommandTest, EveryEntryOfBothStepsIsWrittenUnderTheWaitCursor) {
  Prepare(kStandard);
  faults::Clear();
  EXPECT_FALSE(Install());
  ExpectDataFiles();
  const int ops = faults::Count(faults::Op::Any);
  EXPECT_GT(faults::Count(faults::Op::Write), 0);
  EXPECT_EQ(platform_.waits, (std::vector<int>{1, -1}));
  EXPECT_EQ(platform_.fileOpsAtWait, (std::vector<int>{0, ops}));
}

// After a start that failed (the installer's own path refused, the program
// archive missing or unreadable) the button tells the same cause again,
// every time, and makes nothing.
TEST_F(InstallCommandTest, AfterAFailedStartTheButtonTellsTheSameCauseAndMakesNothing) {
  struct {
    const char* what;
    const char* archive;  // null: no program archive
    bool exePathExact;
    int cause;
    const char* fileName;
  } cases[] = {
      {"own path refused", kStandard, false, CFileException::badPath, "E:\\pellisor.exe"},
      {"archive missing", nullptr, true, CFileException::fileNotFound, "E:\\dataa.ads"},
      {"header cut short", "cut", true, CFileException::endOfFile, "E:\\dataa.ads"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreshScratch();
    cmd_ = InstallCommand();
    platform_ = FakePlatform();
    if (c.archive) {
      std::string a = ArchiveFrom(kStandard);
      if (std::string(c.archive) == "cut") a.resize(50);
      WriteFile(Native("E:\\dataa.ads"), a);
    }
    WriteFile(Native("E:\\datab.ads"), ArchiveFrom(kData));
    std::optional<CFileException> start;
    try {
      cmd_.Start("E:\\pellisor.exe", 6, "C:\\ProgramData", c.exePathExact);
    } catch (const CFileException& e) {
      start = e;
    }
    ASSERT_TRUE(start);
    EXPECT_EQ(start->m_cause, c.cause);
    EXPECT_EQ(start->m_strFileName.str(), c.fileName);
    const std::string before = ListDir(Native("C:\\")) + "|" + ListDir(Native("C:\\Program Files")) + "|" +
                               ListDir(Native("C:\\ProgramData")) + "|" + ListDir(Native(kDesktop));
    for (int press = 0; press < 2; ++press) {
      std::optional<CFileException> e = Install();
      ASSERT_TRUE(e);
      EXPECT_EQ(e->m_cause, c.cause);
      EXPECT_EQ(e->m_strFileName.str(), c.fileName);
    }
    EXPECT_EQ(ListDir(Native("C:\\")) + "|" + ListDir(Native("C:\\Program Files")) + "|" +
                  ListDir(Native("C:\\ProgramData")) + "|" + ListDir(Native(kDesktop)),
              before);
    EXPECT_TRUE(platform_.folders.empty());
    EXPECT_TRUE(platform_.shortcuts.empty());
    EXPECT_TRUE(platform_.boxes.empty());
    EXPECT_EQ(platform_.waitDepth, 0);
  }
}

TEST_F(InstallCommandTest, SecondPressRewritesEverything) {
  Prepare(kStandard);
  ASSERT_FALSE(Install());
  WriteFile(Native("C:\\Program Files\\Folder\\b.dat"), std::string(3000, 'x'));
  WriteFile(Native("C:\\ProgramData\\Orvenna D\\kvtemp976\\d2.bin"), "stale");
  ::unlink(Native("C:\\Program Files\\Folder\\a.exe").c_str());
  WriteFile(Native("C:\\users\\u\\Desktop\\Disp.lnk"), "old shortcut");

  EXPECT_FALSE(Install());
  ExpectProgramFiles("C:\\Program Files\\Folder");
  ExpectDataFiles();
  EXPECT_EQ(ReadFile(Native("C:\\users\\u\\Desktop\\Disp.lnk")), "C:\\Program Files\\Folder\\a.exe");
  EXPECT_EQ(platform_.shortcuts.size(), 2u);
  EXPECT_EQ(platform_.waits, (std::vector<int>{1, -1, 1, -1}));
  ExpectFinished(2);
}

// Runs that finish: which shortcut is made and where the program files go.
struct FinishingCase {
  const char* what;
  std::string program;
  const char* root;
  bool desktop;
  const char* installFolder;
  const char* link;  // null: no shortcut
  const char* target;
};

void PrintTo(const FinishingCase& c, std::ostream* os) { *os << c.what; }

class FinishingRun : public InstallCommandTest, public ::testing::WithParamInterface<FinishingCase> {};

TEST_P(FinishingRun, InstallsAndFinishes) {
  const FinishingCase& c = GetParam();
  Prepare(c.program);
  if (c.root) SetRoot(c.root);
  if (!c.desktop) platform_.desktop.reset();
  EXPECT_FALSE(Install());
  EXPECT_TRUE(IsDir(Native(c.installFolder)));
  ExpectProgramFiles(c.installFolder);
  if (c.link) {
    ASSERT_EQ(platform_.shortcuts.size(), 1u);
    EXPECT_EQ(platform_.shortcuts[0].link, c.link);
    EXPECT_EQ(platform_.shortcuts[0].target, c.target);
    EXPECT_EQ(ReadFile(Native(c.link)), c.target);
  } else {
    EXPECT_TRUE(platform_.shortcuts.empty());
    EXPECT_EQ(ListDir(Native(kDesktop)), "");
  }
  ExpectDataFiles();
  ExpectWaitBalanced();
  ExpectFinished();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinishingRun,
    ::testing::Values(
        FinishingCase{"NoEntries", "Disp|Folder|a.exe", nullptr, true, "C:\\Program Files\\Folder",
                      "C:\\users\\u\\Desktop\\Disp.lnk", "C:\\Program Files\\Folder\\a.exe"},
        FinishingCase{"LaunchFileMatchesNoEntry", "Disp|Folder|Other.exe; a.exe:5", nullptr, true,
                      "C:\\Program Files\\Folder", "C:\\users\\u\\Desktop\\Disp.lnk",
                      "C:\\Program Files\\Folder\\Other.exe"},
        FinishingCase{"NoDesktopFolder", kStandard, nullptr, false, "C:\\Program Files\\Folder", nullptr, nullptr},
        FinishingCase{"DriveTopFolderRoot", kStandard, "C:\\", true, "C:\\\\Folder",
                      "C:\\users\\u\\Desktop\\Disp.lnk", "C:\\\\Folder\\a.exe"},
        FinishingCase{"DoubleByteNames", "\x83\x5C\x95\x5C|\x95\x5C\x8E\xA6|\x83\x5C.exe; \x83\x5C.exe:3", nullptr,
                      true, "C:\\Program Files\\\x95\x5C\x8E\xA6", "C:\\users\\u\\Desktop\\\x83\x5C\x95\x5C.lnk",
                      "C:\\Program Files\\\x95\x5C\x8E\xA6\\\x83\x5C.exe"},
        // Header names that are not one plain name make no shortcut.
        FinishingCase{"DisplayNameWithSeparator", "..\\x|Folder|a.exe; a.exe:1", nullptr, true,
                      "C:\\Program Files\\Folder", nullptr, nullptr},
        FinishingCase{"DisplayNameEmpty", "|Folder|a.exe; a.exe:1", nullptr, true, "C:\\Program Files\\Folder",
                      nullptr, nullptr},
        FinishingCase{"LaunchFileClimbsOut", "Disp|Folder|..\\..\\x.exe; a.exe:1", nullptr, true,
                      "C:\\Program Files\\Folder", nullptr, nullptr},
        FinishingCase{"LaunchFileEmpty", "Disp|Folder|; a.exe:1", nullptr, true, "C:\\Program Files\\Folder",
                      nullptr, nullptr}),
    [](const ::testing::TestParamInfo<FinishingCase>& info) { return std::string(info.param.what); });

// The shortcut's path must fit MAX_PATH with its terminator: 259 bytes are
// written, 260 are left out without a word.
TEST_F(InstallCommandTest, ShortcutPathLongerThan259BytesIsLeftOut) {
  Prepare(kStandard);  // "\Disp.lnk" adds 9 bytes
  for (std::size_t linkLength : {259u, 260u}) {
    SCOPED_TRACE(linkLength);
    std::string desktop = "C:\\";
    while (desktop.size() < linkLength - 9) {
      desktop += std::string(std::min<std::size_t>(100, linkLength - 9 - desktop.size() - 1), 'd');
      MakeDir(Native(desktop));
      if (desktop.size() < linkLength - 9) desktop += "\\";
    }
    ASSERT_EQ(desktop.size(), linkLength - 9);
    platform_.desktop = desktop;
    platform_.shortcuts.clear();
    platform_.boxes.clear();
    EXPECT_FALSE(Install());
    if (linkLength == 259) {
      ASSERT_EQ(platform_.shortcuts.size(), 1u);
      EXPECT_EQ(platform_.shortcuts[0].link, desktop + "\\Disp.lnk");
      EXPECT_TRUE(Exists(Native(desktop + "\\Disp.lnk")));
    } else {
      EXPECT_TRUE(platform_.shortcuts.empty());
    }
    ExpectDataFiles();
    ExpectFinished();
  }
}

// Runs that stop at a file error: what it names and what is on disk then.
struct FailingCase {
  const char* what;
  std::string program;
  bool dataArchive;
  const char* root;
  int cause;
  const char* fileName;
  const char* programFiles;  // names in the install folder; null: no install folder
  bool shortcut;
  bool dataFolders;
};

void PrintTo(const FailingCase& c, std::ostream* os) { *os << c.what; }

class FailingRun : public InstallCommandTest, public ::testing::WithParamInterface<FailingCase> {};

TEST_P(FailingRun, StopsAtTheErrorAndKeepsWhatWasWritten) {
  const FailingCase& c = GetParam();
  Prepare(c.program, c.dataArchive ? kData : nullptr);
  if (c.root) SetRoot(c.root);
  std::optional<CFileException> e = Install();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->m_cause, c.cause);
  EXPECT_STREQ(e->m_strFileName, c.fileName);
  if (c.programFiles) {
    EXPECT_EQ(ListDir(Native(std::string(cmd_.m_szInstallRoot) + "\\" + cmd_.m_strFolderName.str())),
              c.programFiles);
  }
  EXPECT_EQ(platform_.shortcuts.size(), c.shortcut ? 1u : 0u);
  EXPECT_EQ(IsDir(Native("C:\\ProgramData\\Orvenna D\\kvtemp976")), c.dataFolders);
  if (c.dataFolders) {
    EXPECT_EQ(ListDir(Native("C:\\ProgramData\\Orvenna D\\kvtemp976")), "");
  }
  ExpectWaitBalanced();
  EXPECT_TRUE(platform_.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingRun,
    ::testing::Values(
        FailingCase{"RootMissing", kStandard, true, "C:\\Nowhere", CFileException::badPath,
                    "C:\\Nowhere\\Folder\\a.exe", nullptr, false, false},
        FailingCase{"DataArchiveMissing", kStandard, false, nullptr, CFileException::fileNotFound, "E:\\datab.ads",
                    "a.exe b.dat c.txt", true, true},
        FailingCase{"EntryNameWithSeparator", "Disp|Folder|a.exe; a.exe:5; sub\\b.txt:3; c.txt:2", true, nullptr,
                    CFileException::badPath, "C:\\Program Files\\Folder\\sub\\b.txt", "a.exe", false, false},
        FailingCase{"EntryNameClimbsOut", "Disp|Folder|a.exe; ..:5", true, nullptr, CFileException::badPath,
                    "C:\\Program Files\\Folder\\..", "", false, false}),
    [](const ::testing::TestParamInfo<FailingCase>& info) { return std::string(info.param.what); });

// The count is read anew on every press: a negative one installs nothing
// and finishes; one above the name table's 1001 slots is refused.
TEST_F(InstallCommandTest, EntryCountOutsideTheTableInstallsNothing) {
  Prepare(kStandard);
  for (std::int32_t count : {-1, 1002}) {
    SCOPED_TRACE(count);
    platform_ = FakePlatform();
    std::string archive = ArchiveFrom(kStandard);
    PatchInt(archive, 96, count);
    WriteFile(Native("E:\\dataa.ads"), archive);
    std::optional<CFileException> e = Install();
    EXPECT_EQ(ListDir(Native("C:\\Program Files\\Folder")), "");
    ExpectWaitBalanced();
    if (count < 0) {
      EXPECT_FALSE(e);
      EXPECT_EQ(platform_.shortcuts.size(), 1u);
      ExpectDataFiles();
      ExpectFinished();
    } else {
      ASSERT_TRUE(e);
      EXPECT_EQ(e->m_cause, CFileException::invalidFile);
      EXPECT_STREQ(e->m_strFileName, "E:\\dataa.ads");
      EXPECT_TRUE(platform_.shortcuts.empty());
      EXPECT_TRUE(platform_.boxes.empty());
    }
  }
}

// A folder name that is not one plain name stops the run before anything is
// made, naming the install folder it would have been.
TEST_F(InstallCommandTest, FolderNameThatIsNotOnePlainNameStopsBeforeAnything) {
  const char* names[] = {"", ".", "..", "..\\..\\Windows", "a\\b", "a/b", "C:x", "CON", "x.", "\x83"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    platform_ = FakePlatform();
    Prepare(std::string("Disp|") + name + "|a.exe; a.exe:5");
    std::string before = ListDir(Native("C:\\Program Files")) + "|" + ListDir(Native("C:\\"));
    std::optional<CFileException> e = Install();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->m_cause, CFileException::badPath);
    EXPECT_EQ(e->m_strFileName, std::string("C:\\Program Files\\") + name);
    EXPECT_TRUE(platform_.folders.empty());
    EXPECT_TRUE(platform_.shortcuts.empty());
    EXPECT_EQ(ListDir(Native("C:\\Program Files")) + "|" + ListDir(Native("C:\\")), before);
    ExpectWaitBalanced();
    EXPECT_TRUE(platform_.boxes.empty());
  }
}

// An install root too long for the 500-byte install path is refused whole.
TEST_F(InstallCommandTest, InstallRootTooLongForTheInstallPathIsRefused) {
  Prepare(kStandard);
  std::string root = "C:\\" + std::string(499 - 3, 'r');
  SetRoot(root.c_str());
  std::optional<CFileException> e = Install();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->m_cause, CFileException::badPath);
  EXPECT_EQ(e->m_strFileName, root + "\\Folder");
  EXPECT_TRUE(platform_.folders.empty());
  ExpectWaitBalanced();
}

// A destination folder swapped for a symbolic link between two entries, as
// a local user could do to a folder under the all-users profile: the next
// look before an entry finds that the path no longer names the held folder,
// and the run stops there, naming it. Nothing lands behind the link; what
// was written before stays in the folder that was moved away.
struct SwapCase {
  const char* what;
  const char* folder;  // the held folder, swapped after the first entry
  const char* moved;   // what the moved folder holds then ("sub/name" below it)
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.what; }

class FolderSwap : public InstallCommandTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(FolderSwap, LaterEntriesDoNotLandBehindTheLink) {
  const SwapCase& c = GetParam();
  Prepare(kStandard);
  const std::string victim = *dir_ / "victim", moved = *dir_ / "moved";
  MakeDir(victim);
  WriteFile(victim + "/canary.txt", "keep");
  int looks = 0;
  platform_.onRecheck = [&](const std::string& path) {
    if (path != c.folder || ++looks != 2) return;  // the look before the second entry
    ASSERT_EQ(::rename(Native(path).c_str(), moved.c_str()), 0) << std::strerror(errno);
    ASSERT_EQ(::symlink(victim.c_str(), Native(path).c_str()), 0) << std::strerror(errno);
  };
  std::optional<CFileException> e = Install();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->m_cause, CFileException::accessDenied);
  EXPECT_STREQ(e->m_strFileName, c.folder);
  EXPECT_EQ(ListDir(victim), "canary.txt");
  EXPECT_EQ(ReadFile(victim + "/canary.txt"), "keep");
  const std::string movedFiles = c.moved;
  const std::size_t slash = movedFiles.find('/');
  const std::string sub = slash == std::string::npos ? "" : "/" + movedFiles.substr(0, slash);
  const std::string name = slash == std::string::npos ? movedFiles : movedFiles.substr(slash + 1);
  EXPECT_EQ(ListDir(moved + sub), name);
  const std::string description = std::string(c.folder).find("Program Files") != std::string::npos ? kStandard : kData;
  EXPECT_EQ(ReadFile(moved + sub + "/" + name), EntriesOf(description).front().data);
  EXPECT_TRUE(platform_.boxes.empty());
  ExpectWaitBalanced();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderSwap,
    ::testing::Values(SwapCase{"InstallFolder", "C:\\Program Files\\Folder", "a.exe"},
                      SwapCase{"SharedDataFolder", "C:\\ProgramData\\Orvenna D", "kvtemp976/d1.bin"},
                      SwapCase{"DataTempFolder", "C:\\ProgramData\\Orvenna D\\kvtemp976", "d1.bin"}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.what); });

// Any user may make the shared data folder and its temp folder before the
// install. One made by another user is refused, naming it, before anything
// is written into it; ours (here: root's, standing for the administrators')
// are closed to other users (mode 0755) before they are written into. The
// install folder, under a root that the user chose, is left as it is.
struct OwnerCase {
  const char* what;
  uid_t rootOwner, tempOwner;  // 65534: another user
  const char* refused;         // null: the install finishes
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.what; }

class DataFolderOwner : public InstallCommandTest, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(DataFolderOwner, OtherUsersFoldersAreRefusedOursClosed) {
  const OwnerCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  Prepare(kStandard);
  const std::string root = Native("C:\\ProgramData\\Orvenna D"), temp = root + "/kvtemp976";
  const std::string folder = Native("C:\\Program Files\\Folder");
  for (const auto& [d, owner] : {std::pair<std::string, uid_t>{root, c.rootOwner}, {temp, c.tempOwner}, {folder, 65534}}) {
    MakeDir(d);
    ASSERT_EQ(::chmod(d.c_str(), 0777), 0);
    ASSERT_EQ(::chown(d.c_str(), owner, owner), 0);
  }
  std::optional<CFileException> e = Install();
  ExpectProgramFiles("C:\\Program Files\\Folder");
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0777u);
  if (c.refused) {
    ASSERT_TRUE(e);
    EXPECT_EQ(e->m_cause, CFileException::accessDenied);
    EXPECT_STREQ(e->m_strFileName, c.refused);
    EXPECT_EQ(ListDir(temp), "");
    EXPECT_TRUE(platform_.boxes.empty());
    ASSERT_EQ(::stat(Native(c.refused).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0777u) << "a refused folder is left as it was";
  } else {
    EXPECT_FALSE(e);
    ExpectDataFiles();
    EXPECT_EQ(platform_.secured, (std::vector<std::string>{"C:\\ProgramData\\Orvenna D",
                                                           "C:\\ProgramData\\Orvenna D\\kvtemp976"}));
    for (const std::string& d : {root, temp}) {
      ASSERT_EQ(::stat(d.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0755u) << d;
    }
    ExpectFinished();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolderOwner,
    ::testing::Values(OwnerCase{"OursOpenToAll", 0, 0, nullptr},
                      OwnerCase{"SharedDataFolderOfAnotherUser", 65534, 0, "C:\\ProgramData\\Orvenna D"},
                      OwnerCase{"TempFolderOfAnotherUser", 0, 65534, "C:\\ProgramData\\Orvenna D\\kvtemp976"}),
    [](const ::testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.what); });

class InstallFaultSweep : public InstallCommandTest, public ::testing::WithParamInterface<SweepKind> {
 protected:
  static constexpr char kSweepData[] = "|||; d0.txt:0; d1.bin:2048; d2.bin:1100";
  static constexpr char kDataTemp[] = "C:\\ProgramData\\Orvenna D\\kvtemp976\\";
  static constexpr char kUninstallerSource[] = "E:\\uninstall.exe";
  const std::string kUninstaller = std::string(1500, 'u') + std::string(3, '\0') + "end";

  struct Output {
    std::string path;  // Windows path
    std::string data;
  };

  // The sweep registers: the uninstaller's copy is the last output, and the
  // entry is written only after it.
  void SetUp() override {
    InstallCommandTest::SetUp();
    register_ = true;
    for (const ads::Entry& e : EntriesOf(kStandard))
      outputs_.push_back({"C:\\Program Files\\Folder\\" + e.name, e.data});
    programCount_ = outputs_.size();
    for (const ads::Entry& e : EntriesOf(kSweepData)) outputs_.push_back({kDataTemp + e.name, e.data});
    outputs_.push_back({"C:\\Program Files\\Folder\\uninstall.exe", kUninstaller});
  }
  void PrepareSweep() {
    Prepare(kStandard, kSweepData);
    if (register_) WriteFile(Native(kUninstallerSource), kUninstaller);
  }
  static bool FromTheMedium(const std::string& name) {
    return name == "E:\\dataa.ads" || name == "E:\\datab.ads" || name == kUninstallerSource;
  }
  void ExpectWhole() {
    ExpectProgramFiles("C:\\Program Files\\Folder", register_ ? "uninstall.exe" : "");
    ExpectDataFiles();
    EXPECT_EQ(platform_.registry.size(), register_ ? 1u : 0u);
    ExpectFinished();
  }
  std::string Rel(const std::string& windowsPath) { return Native(windowsPath).substr(dir_->path().size() + 1); }
  static bool Allowed(const std::string& path) {
    for (const char* place : {"c/Program Files/Folder", "c/ProgramData/Orvenna D"})
      if (path == place || path.rfind(std::string(place) + "/", 0) == 0) return true;
    return path == "c/users/u/Desktop/Disp.lnk";
  }

  // What a run that stopped may leave in the places it writes: the outputs
  // in order, each whole up to the one that failed (which is a prefix of its
  // entry, or absent), none after it; the shortcut and the data folders only
  // once the program step is done. A file named by the error is an archive
  // or the output that failed.
  void CheckStoppedState(const std::optional<CFileException>& e) {
    const TreeSnapshot tree = Filter(SnapshotTree(dir_->path(), false), Allowed);
    TreeSnapshot expected;
    expected["c/Program Files/Folder"] = DirEntry();
    std::size_t k = 0;
    for (; k < outputs_.size(); ++k) {
      auto it = tree.find(Rel(outputs_[k].path));
      if (it == tree.end() || it->second != FileEntry(outputs_[k].data)) break;
      expected[it->first] = it->second;
    }
    if (k < outputs_.size()) {
      auto it = tree.find(Rel(outputs_[k].path));
      if (it != tree.end()) {
        const std::string bytes = it->second.substr(std::strlen("file "));
        EXPECT_EQ(outputs_[k].data.compare(0, bytes.size(), bytes), 0) << outputs_[k].path << " is no prefix";
        expected[it->first] = it->second;
      }
    }
    const bool dataStarted = tree.count("c/ProgramData/Orvenna D") > 0;
    if (dataStarted) {
      EXPECT_GE(k, programCount_) << "data step before the program files were whole";
      expected["c/ProgramData/Orvenna D"] = DirEntry();
      expected["c/ProgramData/Orvenna D/kvtemp976"] = DirEntry();
      expected["c/users/u/Desktop/Disp.lnk"] = FileEntry("C:\\Program Files\\Folder\\a.exe");
    }
    EXPECT_EQ(tree, expected);
    if (e && !e->m_strFileName.IsEmpty()) {
      const std::string name = e->m_strFileName.str();
      if (!FromTheMedium(name) && name != entry::ProductKeyForDisplay().str()) {
        ASSERT_LT(k, outputs_.size()) << name;
        EXPECT_EQ(name, outputs_[k].path);
      }
    }
  }

  std::vector<Output> outputs_;
  std::size_t programCount_ = 0;
};

// Fails the 1st, 2nd, ... file operation of one kind of a whole install in
// turn, until a run completes; once, and from there on. Each failure is
// reported with the cause of its error and the file where the file layer
// knows it (an open names what it opened, a write its output, the others
// nothing), the first failure's and no later one's; a fault that fired is
// reported (MayPassUnseen). It leaves everything outside the install folder,
// the data folders and the shortcut as it was, and in them only whole
// outputs up to the failing one, which holds a prefix of its entry; no
// descriptor stays open; pressing again then repairs everything.
TEST_P(InstallFaultSweep, EveryOperationFailsCleanlyAndASecondPressRepairs) {
  const SweepKind& kind = GetParam();
  for (SweepMode mode : kSweepModes) {
    int runs = 0, failures = 0, opsPerInstall = 0, mostFailed = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(kind.what) + " " + NameOf(mode) + " " + std::to_string(n));
      FreshScratch();
      platform_ = FakePlatform();
      PrepareSweep();
      const TreeSnapshot before = SnapshotTree(dir_->path());
      const int descriptors = OpenDescriptorCount();
      faults::Clear();
      InjectFor(mode, kind.op, n, kind.err, 3);
      ++runs;
      std::optional<CFileException> e = Install();
      const bool fired = faults::Fired();
      const faults::Op first = faults::FirstFailed();
      mostFailed = std::max(mostFailed, faults::Failures());
      faults::Clear();

      EXPECT_EQ(OpenDescriptorCount(), descriptors);
      EXPECT_EQ(ChangesOutside(before, SnapshotTree(dir_->path()), Allowed), "");
      ExpectWaitBalanced();
      if (!e) {
        if (fired) {
          EXPECT_TRUE(MayPassUnseen(kind)) << "the fault fired and no error came out";
        }
        // Nothing failed: the run is whole (a short read is read on).
        ExpectWhole();
        if (!fired) break;
        continue;
      }
      ++failures;
      ASSERT_TRUE(fired);
      EXPECT_EQ(e->m_cause, kind.cause);
      const std::string name = e->m_strFileName.str();
      switch (first) {
        case faults::Op::Open: EXPECT_FALSE(name.empty()); break;
        case faults::Op::Write: EXPECT_TRUE(!name.empty() && name.find(".ads") == std::string::npos) << name; break;
        case faults::Op::Read:
          if (kind.err == 0) EXPECT_TRUE(FromTheMedium(name)) << name;
          else EXPECT_EQ(name, "");
          break;
        default: EXPECT_EQ(name, ""); break;
      }
      char message[512];
      ASSERT_TRUE(e->GetErrorMessage(message, sizeof message));
      EXPECT_EQ(std::string(message).rfind(name.empty() ? "無題のﾌｧｲﾙ " : name + " ", 0), 0u) << message;
      CheckStoppedState(e);
      EXPECT_TRUE(platform_.boxes.empty());
      EXPECT_TRUE(platform_.registry.empty()) << "an entry for an install that stopped";

      platform_ = FakePlatform();
      EXPECT_FALSE(Install());
      opsPerInstall = faults::Count(faults::Op::Any);
      ExpectWhole();
    }
    EXPECT_GT(failures, 0);
    // A failing disk fails the closes on the way out as well.
    if (mode == SweepMode::Onward && kind.op == faults::Op::Any) {
      EXPECT_GT(mostFailed, 1);
    }
    std::printf("[ sweep ] %s %s: %d file operations per install, %d runs, %d failed runs, up to %d failed calls\n",
                kind.what, NameOf(mode), opsPerInstall, runs, failures, mostFailed);
  }

  // One more case: the registry write fails once every file is in place.
  FreshScratch();
  platform_ = FakePlatform();
  PrepareSweep();
  const TreeSnapshot before = SnapshotTree(dir_->path());
  platform_.registryError = 5;
  std::optional<CFileException> e = Install();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->m_cause, CFileException::accessDenied);
  EXPECT_EQ(e->m_strFileName.str(), entry::ProductKeyForDisplay().str());
  EXPECT_EQ(ChangesOutside(before, SnapshotTree(dir_->path()), Allowed), "");
  CheckStoppedState(e);
  EXPECT_TRUE(platform_.registry.empty());
  EXPECT_TRUE(platform_.boxes.empty());
  platform_ = FakePlatform();
  EXPECT_FALSE(Install());
  ExpectWhole();
}

INSTANTIATE_TEST_SUITE_P(Faults, InstallFaultSweep, ::testing::ValuesIn(kSweepKinds),
                         [](const ::testing::TestParamInfo<SweepKind>& info) { return info.param.what; });

// The sweep over a data temp folder where another user planted the output
// names beforehand: d0.txt a stale file of ours (written in place), d1.bin
// a second name of C:\victim1, d2.bin a link to C:\victim2. Every step of
// those outputs' opens fails in turn (the open of what is there, the
// removal of the name, the new file): the failure names the output, what
// lies behind the planted names never changes, and pressing again repairs.
class PlantedOutputFaultSweep : public InstallFaultSweep {
 protected:
  void SetUp() override {
    InstallFaultSweep::SetUp();
    register_ = false;  // about the data outputs alone
  }
  void Plant() {
    MakeDir(Native("C:\\ProgramData\\Orvenna D"));
    MakeDir(Native(kDataTemp));
    WriteFile(Native("C:\\victim1"), "keep 1");
    WriteFile(Native("C:\\victim2"), "keep 2");
    WriteFile(Native(std::string(kDataTemp) + "d0.txt"), "stale");
    ASSERT_EQ(::link(Native("C:\\victim1").c_str(), Native(std::string(kDataTemp) + "d1.bin").c_str()), 0);
    ASSERT_EQ(::symlink(Native("C:\\victim2").c_str(), Native(std::string(kDataTemp) + "d2.bin").c_str()), 0);
  }
};

const SweepKind kPlantedSweeps[] = {
    {"OpenShared", faults::Op::Open, EWOULDBLOCK, CFileException::sharingViolation},
    {"OpenDenied", faults::Op::Open, EACCES, CFileException::accessDenied},
    {"RemoveDenied", faults::Op::Remove, EACCES, CFileException::accessDenied},
    {"RemoveFailed", faults::Op::Remove, EIO, CFileException::hardIO},
};

TEST_P(PlantedOutputFaultSweep, NothingBehindAPlantedNameChangesAndASecondPressRepairs) {
  const SweepKind& kind = GetParam();
  for (SweepMode mode : kSweepModes) {
    int runs = 0, failures = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(kind.what) + " " + NameOf(mode) + " " + std::to_string(n));
      FreshScratch();
      platform_ = FakePlatform();
      Prepare(kStandard, kSweepData);
      Plant();
      const TreeSnapshot before = SnapshotTree(dir_->path());
      const int descriptors = OpenDescriptorCount();
      faults::Clear();
      InjectFor(mode, kind.op, n, kind.err);
      ++runs;
      std::optional<CFileException> e = Install();
      const bool fired = faults::Fired();
      faults::Clear();
      EXPECT_EQ(OpenDescriptorCount(), descriptors);
      EXPECT_EQ(ChangesOutside(before, SnapshotTree(dir_->path()), Allowed), "");
      ExpectWaitBalanced();
      if (!e) {
        EXPECT_FALSE(fired) << "the fault fired and no error came out";
        ExpectProgramFiles("C:\\Program Files\\Folder");
        ExpectDataFiles();
        ExpectFinished();
        break;
      }
      ++failures;
      ASSERT_TRUE(fired);
      EXPECT_EQ(e->m_cause, kind.cause);
      const std::string name = e->m_strFileName.str();
      if (name != "E:\\dataa.ads" && name != "E:\\datab.ads") {
        bool anOutput = false;
        for (const Output& o : outputs_) anOutput = anOutput || o.path == name;
        EXPECT_TRUE(anOutput) << name;
      }
      EXPECT_TRUE(platform_.boxes.empty());

      platform_ = FakePlatform();
      EXPECT_FALSE(Install());
      EXPECT_EQ(ChangesOutside(before, SnapshotTree(dir_->path()), Allowed), "");
      ExpectProgramFiles("C:\\Program Files\\Folder");
      ExpectDataFiles();
      ExpectFinished();
    }
    EXPECT_GT(failures, 0);
    std::printf("[ sweep ] planted %s %s: %d runs, %d failed runs\n", kind.what, NameOf(mode), runs, failures);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, PlantedOutputFaultSweep, ::testing::ValuesIn(kPlantedSweeps),
                         [](const ::testing::TestParamInfo<SweepKind>& info) { return info.param.what; });

TEST_F(InstallCommandTest, FailuresNameTheFileWhereTheFileLayerKnowsIt) {
  Prepare(kStandard);
  struct {
    faults::Op op;
    int nth;
    int err;
    unsigned shortCount;
    int cause;
    const char* fileName;  // "" for none
  } cases[] = {
      // Opens: the count read, then entry 0's archive open and output open.
      {faults::Op::Open, 3, EACCES, 0, CFileException::accessDenied, "C:\\Program Files\\Folder\\a.exe"},
      {faults::Op::Open, 1, EWOULDBLOCK, 0, CFileException::sharingViolation, "E:\\dataa.ads"},
      {faults::Op::Write, 2, 0, 100, CFileException::diskFull, "C:\\Program Files\\Folder\\b.dat"},
      {faults::Op::Write, 1, ENOSPC, 0, CFileException::diskFull, "C:\\Program Files\\Folder\\a.exe"},
      {faults::Op::Read, 1, EIO, 0, CFileException::hardIO, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName);
    platform_ = FakePlatform();
    faults::Inject(c.op, c.nth, c.err, c.shortCount);
    std::optional<CFileException> e = Install();
    faults::Clear();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->m_cause, c.cause);
    EXPECT_STREQ(e->m_strFileName, c.fileName);
    EXPECT_TRUE(platform_.shortcuts.empty());
    ExpectWaitBalanced();
  }
}

// The entry's values, from the install root, the folder and launch file
// names, the installed bytes and the kit's texts.
TEST(EntryValues, FollowTheLayoutAndTheKitSettings) {
  const registration::Product full = {"Orvenna", "2.1 \x83\x78\x81\x5B\x83\x5E", "\x8A\x94\x8E\xAE\x89\xEF\x8E\xD0"};
  const registration::Product bare = {"Orvenna", "", ""};
  struct {
    const char* what;
    const char* root;
    const char* folder;
    const char* launch;
    std::int64_t bytes;
    const registration::Product& product;
    const char* location;
    const char* icon;  // null: no DisplayIcon
    std::uint32_t kib;
  } cases[] = {
      {"default root", "C:\\Program Files", "Orvenna", "Orvenna.exe", 3085, full, "C:\\Program Files\\Orvenna",
       "C:\\Program Files\\Orvenna\\Orvenna.exe", 4},
      {"no version, no publisher", "C:\\Program Files", "Orvenna", "Orvenna.exe", 3085, bare,
       "C:\\Program Files\\Orvenna", "C:\\Program Files\\Orvenna\\Orvenna.exe", 4},
      {"drive root: one separator", "D:\\", "Orvenna", "a.exe", 1024, bare, "D:\\Orvenna", "D:\\Orvenna\\a.exe", 1},
      {"root ending in the trail byte 0x5C of \x95\x5C", "C:\\\x95\x5C", "\x83\x5C", "a.exe", 1025, bare,
       "C:\\\x95\x5C\\\x83\x5C", "C:\\\x95\x5C\\\x83\x5C\\a.exe", 2},
      {"network share", "\\\\srv\\share", "Orvenna", "a.exe", 0, bare, "\\\\srv\\share\\Orvenna",
       "\\\\srv\\share\\Orvenna\\a.exe", 0},
      {"launch file climbs out: no icon", "C:\\Program Files", "Orvenna", "..\\x.exe", 1, bare,
       "C:\\Program Files\\Orvenna", nullptr, 1},
      {"launch file empty: no icon", "C:\\Program Files", "Orvenna", "", 1, bare, "C:\\Program Files\\Orvenna",
       nullptr, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CString location = registration::InstallLocation(c.root, c.folder);
    EXPECT_EQ(location.str(), c.location);
    const std::vector<registry::Value> values = registration::EntryValues(location, c.launch, c.bytes, c.product);
    std::string got, want;
    for (const registry::Value& v : values)
      got += v.name.str() + "=" +
             (v.type == registry::Value::Type::Number ? "#" + std::to_string(v.number) : v.text.str()) + "\n";
    const std::string quoted = std::string("\"") + c.location + "\\uninstall.exe\" /ENTRY=\"Orvenna\"";
    want = "DisplayName=Orvenna\n";
    if (*c.product.version) want += std::string("DisplayVersion=") + c.product.version + "\n";
    if (*c.product.publisher) want += std::string("Publisher=") + c.product.publisher + "\n";
    want += std::string("InstallLocation=") + c.location + "\n" + "UninstallString=" + quoted + "\n" +
            "QuietUninstallString=" + quoted + " /S\n";
    if (c.icon) want += std::string("DisplayIcon=") + c.icon + "\n";
    want += "EstimatedSize=#" + std::to_string(c.kib) + "\nNoModify=#1\nNoRepair=#1\n";
    EXPECT_EQ(got, want);
  }
}

// Runs of a kit that registers: the uninstaller beside the installer (a
// few chunks of bytes, NULs among them) is copied into the install folder,
// and then the entry is written.
class RegistrationTest : public InstallCommandTest {
 protected:
  void SetUp() override {
    InstallCommandTest::SetUp();
    register_ = true;
  }
  void PutUninstaller() { WriteFile(Native("E:\\uninstall.exe"), Uninstaller()); }
  static std::string Uninstaller() {
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7);
    return bytes;
  }
  // The entry as the fake registry holds it, one "name=value" a line.
  std::string Entry() {
    auto it = platform_.registry.find(entry::ProductKey().str());
    if (it == platform_.registry.end()) return "(none)";
    std::string out;
    for (const registry::Value& v : it->second)
      out += v.name.str() + "=" +
             (v.type == registry::Value::Type::Number ? "#" + std::to_string(v.number) : v.text.str()) + "\n";
    return out;
  }
  static std::string EntryFor(const std::string& folder, std::uint32_t kib) {
    const std::string quoted = "\"" + folder + "\\uninstall.exe\" /ENTRY=\"" + kit::kDisplayName + "\"";
    std::string out = std::string("DisplayName=") + kit::kDisplayName + "\n";
    if (*kit::kProductVersion) out += std::string("DisplayVersion=") + kit::kProductVersion + "\n";
    if (*kit::kPublisher) out += std::string("Publisher=") + kit::kPublisher + "\n";
    return out + "InstallLocation=" + folder + "\nUninstallString=" + quoted + "\nQuietUninstallString=" + quoted +
           " /S\nDisplayIcon=" + folder + "\\a.exe\nEstimatedSize=#" + std::to_string(kib) +
           "\nNoModify=#1\nNoRepair=#1\n";
  }
};

TEST_F(RegistrationTest, CopiesTheUninstallerThenWritesTheEntry) {
  // 5 + 1025 + 0 program bytes and 2048 + 7 data bytes: 3085, 4 KiB.
  for (const char* root : {"C:\\Program Files", "C:\\"}) {
    SCOPED_TRACE(root);
    FreshScratch();
    platform_ = FakePlatform();
    Prepare(kStandard);
    PutUninstaller();
    SetRoot(root);
    const std::string folder = std::string(root) == "C:\\" ? "C:\\Folder" : "C:\\Program Files\\Folder";
    EXPECT_FALSE(Install());
    ExpectProgramFiles(folder, "uninstall.exe");
    EXPECT_EQ(ReadFile(Native(folder + "\\uninstall.exe")), Uninstaller());
    ExpectDataFiles();
    EXPECT_EQ(platform_.registry.size(), 1u);
    EXPECT_EQ(Entry(), EntryFor(folder, 4));
    ExpectWaitBalanced();
    ExpectFinished();
  }
}

// A second install over the first rewrites the copy and replaces the
// entry; one into another root moves the entry there.
TEST_F(RegistrationTest, ASecondInstallReplacesTheEntry) {
  Prepare(kStandard);
  PutUninstaller();
  ASSERT_FALSE(Install());
  WriteFile(Native("C:\\Program Files\\Folder\\uninstall.exe"), "stale");
  ASSERT_FALSE(Install());
  EXPECT_EQ(ReadFile(Native("C:\\Program Files\\Folder\\uninstall.exe")), Uninstaller());
  MakeDir(Native("C:\\Other"));
  SetRoot("C:\\Other");
  ASSERT_FALSE(Install());
  EXPECT_EQ(platform_.registryWrites, 3);
  EXPECT_EQ(Entry(), EntryFor("C:\\Other\\Folder", 4));
  ExpectFinished(3);
}

// Without registration the uninstaller beside the installer stays there
// and no entry is written.
TEST_F(RegistrationTest, OffCopiesNothingAndWritesNoEntry) {
  register_ = false;
  Prepare(kStandard);
  PutUninstaller();
  EXPECT_FALSE(Install());
  ExpectProgramFiles("C:\\Program Files\\Folder");
  EXPECT_EQ(platform_.registryWrites, 0);
  ExpectFinished();
}

// Registration that cannot be done: a clear message after the program and
// data files are in place, no entry unless the files it names are whole,
// and no finishing message.
TEST_F(RegistrationTest, FailuresSayWhatStoppedItAfterTheFilesAreInPlace) {
  struct {
    const char* id;  // its row in docs/bad-input.md
    const char* what;
    bool uninstaller;
    long registryError;
    bool swapFolder;  // the install folder swapped for a link before the copy
    const char* message;
    bool copied;
  } cases[] = {
      {"G1", "no uninstaller beside the installer", false, 0, false,
       "E:\\uninstall.exe \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD"
       "\x81\x42",  // が見つかりませんでした。
       false},
      {"G2", "registry refuses access", true, 5, false,
       "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvenna \x82\xD6\x82\xCC\xB1"
       "\xB8\xBE\xBD\x82\xCD\x8B\x91\x94\xDB\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81\x42",  // へのｱｸｾｽは拒否されました。
       true},
      {"G3", "registry cannot be opened", true, 1011 /* ERROR_CANTOPEN */, false,
       "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvenna \x82\xD6\x82\xCC\xB1"
       "\xB8\xBE\xBD\x92\x86\x82\xC9\x95\x73\x96\xBE\x82\xC8\xB4\xD7\xB0\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC"
       "\x82\xB5\x82\xBD\x81\x42",  // へのｱｸｾｽ中に不明なｴﾗｰが発生しました。
       true},
      {"G4", "install folder swapped for a link", true, 0, true,
       "C:\\Program Files\\Folder \x82\xD6\x82\xCC\xB1\xB8\xBE\xBD\x82\xCD\x8B\x91\x94\xDB\x82\xB3\x82\xEA\x82\xDC"
       "\x82\xB5\x82\xBD\x81\x42",
       false},
  };
  std::string ids;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ids += std::string(c.id) + " ";
    FreshScratch();
    platform_ = FakePlatform();
    Prepare(kStandard);
    if (c.uninstaller) PutUninstaller();
    platform_.registryError = c.registryError;
    const std::string victim = *dir_ / "victim", moved = *dir_ / "moved";
    MakeDir(victim);
    const TreeSnapshot before = SnapshotTree(dir_->path());
    int looks = 0;
    if (c.swapFolder)
      platform_.onRecheck = [&](const std::string& path) {
        if (path != "C:\\Program Files\\Folder" || ++looks != 4) return;  // three before the entries, then the copy's
        ASSERT_EQ(::rename(Native(path).c_str(), moved.c_str()), 0);
        ASSERT_EQ(::symlink(victim.c_str(), Native(path).c_str()), 0);
      };
    std::optional<CFileException> e = Install();
    ASSERT_TRUE(e);
    char message[512];
    ASSERT_TRUE(e->GetErrorMessage(message, sizeof message));
    EXPECT_STREQ(message, c.message);
    EXPECT_EQ(platform_.registry.size(), 0u);
    EXPECT_EQ(ChangesOutside(before, SnapshotTree(dir_->path()),
                             [](const std::string& p) {
                               for (const char* place : {"c/Program Files/Folder", "c/ProgramData/Orvenna D", "moved"})
                                 if (p == place || p.rfind(std::string(place) + "/", 0) == 0) return true;
                               return p == "c/users/u/Desktop/Disp.lnk";
                             }),
              "");
    EXPECT_EQ(ListDir(victim), "");
    if (c.swapFolder) {
      EXPECT_EQ(ListDir(moved), "a.exe b.dat c.txt");
    } else {
      ExpectProgramFiles("C:\\Program Files\\Folder", c.copied ? "uninstall.exe" : "");
    }
    ExpectDataFiles();
    EXPECT_EQ(platform_.shortcuts.size(), 1u);
    ExpectWaitBalanced();
    EXPECT_TRUE(platform_.boxes.empty());
  }
  // The document's registration rows are these and the next test's (G5).
  EXPECT_EQ(DocumentRowIds(ORV_SOURCE_DIR "/docs/bad-input.md", std::regex(R"(^\| (G[0-9]+) \|)")), ids + "G5 ");
}

// G5: the uninstaller's path beside an installer in a folder of 250 bytes (the
// longest the layout takes) passes MAX_PATH: refused whole, naming it.
TEST_F(RegistrationTest, AnUninstallerPathPastMaxPathIsRefusedWhole) {
  std::string kit = "E:";
  while (kit.size() < 249) {
    kit += "\\" + std::string(std::min<std::size_t>(100, 249 - kit.size() - 1), 'k');
    MakeDir(Native(kit));
  }
  ASSERT_EQ(kit.size(), 249u);
  WriteFile(Native(kit + "\\dataa.ads"), ArchiveFrom(kStandard));
  WriteFile(Native(kit + "\\datab.ads"), ArchiveFrom(kData));
  WriteFile(Native(kit + "\\uninstall.exe"), Uninstaller());
  program_ = kStandard;
  data_ = kData;
  cmd_.Start((kit + "\\pellisor.exe").c_str(), 6, "C:\\ProgramData");
  std::optional<CFileException> e = Install();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->m_cause, CFileException::badPath);
  EXPECT_EQ(e->m_strFileName.str(), kit + "\\uninstall.exe");
  ExpectProgramFiles("C:\\Program Files\\Folder");
  ExpectDataFiles();
  EXPECT_EQ(platform_.registryWrites, 0);
  EXPECT_TRUE(platform_.boxes.empty());
}

}  // namespace
