// The whole install sequence against real folders: drive C: and the
// installer's drive E: map to folders of a TempDir, and a platform stand-in
// makes folders and shortcut files there and notes what the user would see.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "framework/exception.h"
#include "framework/posix/faults.h"
#include "framework/posix/path_map.h"
#include "installer/install_command.h"
#include "tests/support/fixture.h"
#include "tests/support/temp_dir.h"

namespace {

const char kFinished[] = "\x83\x43\x83\x93\x83\x58\x83\x67\x81\x7C\x83\x8B\x82\xAA\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82"
                         "\xB5\x82\xBD\x81\x42";  // インスト－ルが終了しました。
const char kDesktop[] = "C:\\users\\u\\Desktop";
const char kStandard[] = "Disp|Folder|a.exe; a.exe:5; b.dat:1025; c.txt:0";
const char kData[] = "|||; d1.bin:2048; d2.bin:7";

std::string Native(const std::string& windowsPath) {
  std::string out;
  if (!pathmap::ToPosix(windowsPath.c_str(), &out)) ADD_FAILURE() << "unmapped " << windowsPath;
  return out;
}

struct Shortcut {
  std::string link, target;
};

// The platform as the dialog provides it, on real folders: a shortcut file
// holds its target's path.
class FakePlatform : public InstallPlatform {
 public:
  std::optional<std::string> desktop = std::string(kDesktop);
  std::vector<std::string> folders;
  std::vector<Shortcut> shortcuts;
  std::vector<int> waits;
  int waitDepth = 0;
  struct Box {
    std::string text, caption;
    unsigned type;
  };
  std::vector<Box> boxes;

  void CreateFolder(const char* path) override {
    folders.push_back(path);
    ::mkdir(Native(path).c_str(), 0755);
  }
  bool GetDesktopFolder(char (&path)[kMaxPath]) override {
    if (!desktop) return false;
    std::strncpy(path, desktop->c_str(), kMaxPath - 1);
    path[kMaxPath - 1] = '\0';
    return true;
  }
  bool CreateShellLink(const char* linkPath, const char* targetPath) override {
    EXPECT_LE(std::strlen(linkPath), 259u);
    shortcuts.push_back({linkPath, targetPath});
    try {
      WriteFile(Native(linkPath), targetPath);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  void DoWaitCursor(int nCode) override {
    waits.push_back(nCode);
    waitDepth += nCode;
  }
  void MessageBox(const char* text, const char* caption, unsigned type) override {
    EXPECT_EQ(waitDepth, 0) << "message shown under the wait cursor";
    boxes.push_back({text, caption, type});
  }
};

class InstallCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    faults::Clear();
    pathmap::ClearDrives();
    MakeDir(dir_ / "c");
    MakeDir(dir_ / "e");
    pathmap::SetDriveRoot('C', dir_ / "c");
    pathmap::SetDriveRoot('E', dir_ / "e");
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

  // Presses the button once; the file error that leaves, if any.
  std::optional<CFileException> Install() {
    try {
      cmd_.OnInstall(platform_);
    } catch (const CFileException& e) {
      return e;
    }
    return std::nullopt;
  }

  // Every program entry byte-exact in the install folder, nothing else there.
  void ExpectProgramFiles(const std::string& folder) {
    std::string names;
    for (const ads::Entry& e : EntriesOf(program_)) {
      names += (names.empty() ? "" : " ") + e.name;
      EXPECT_EQ(ReadFile(Native(folder + "\\" + e.name)), e.data) << e.name;
    }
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

  TempDir dir_;
  InstallCommand cmd_;
  FakePlatform platform_;
  std::string program_, data_;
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

// Injected faults, one at a time at every file operation of a full run:
// each one leaves as a file error (never a finishing message), the wait
// cursor ends, and pressing again afterwards repairs everything.
TEST_F(InstallCommandTest, EveryInjectedFaultIsReportedAndASecondPressRepairs) {
  Prepare(kStandard);
  faults::Clear();
  ASSERT_FALSE(Install());
  const int total = faults::Count(faults::Op::Any);
  ASSERT_GT(total, 20);
  for (int n = 1; n <= total; ++n) {
    SCOPED_TRACE(n);
    platform_ = FakePlatform();
    faults::Inject(faults::Op::Any, n, EIO);
    std::optional<CFileException> e = Install();
    ASSERT_TRUE(faults::Fired());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->m_cause, CFileException::hardIO);
    ExpectWaitBalanced();
    EXPECT_TRUE(platform_.boxes.empty());
    faults::Clear();
    EXPECT_FALSE(Install());
    ExpectProgramFiles("C:\\Program Files\\Folder");
    ExpectDataFiles();
    ExpectFinished();
  }
}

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

}  // namespace
