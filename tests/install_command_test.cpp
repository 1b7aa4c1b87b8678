// The whole install sequence against real folders: drive C: and the
// installer's drive E: map to folders of a TempDir, and a platform stand-in
// makes folders and shortcut files there and notes what the user would see.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
#include "installer/install_command.h"
#include "tests/support/fake_platform.h"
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

  std::unique_ptr<TempDir> dir_;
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

// The file operations of one whole install, as the install sequence is laid
// down: per archive a count read (open, seek, read, close), then per entry
// open, name read, output open, two offset reads, seek to the start, the
// 1024-byte copy reads and writes, close of the archive, close of the output.
struct FileOp {
  faults::Op kind;
  std::string file;  // opens: the path opened; writes: the output
  bool program;      // in the program step (before the shortcut)
  int entry;         // -1: the count read
  bool fieldRead;    // a read of a header or table field
  unsigned bytes;    // writes: bytes written
};

void AddArchiveOps(const std::string& archivePath, const std::string& description, const std::string& outPrefix,
                   bool program, std::vector<FileOp>* ops) {
  using faults::Op;
  const std::vector<ads::Entry> entries = EntriesOf(description);
  const std::int64_t size = static_cast<std::int64_t>(ArchiveFrom(description).size());
  ops->push_back({Op::Open, archivePath, program, -1, false, 0});
  ops->push_back({Op::Seek, "", program, -1, false, 0});
  ops->push_back({Op::Read, "", program, -1, true, 0});
  ops->push_back({Op::Close, "", program, -1, false, 0});
  std::int64_t start = ads::DataStart(static_cast<int>(entries.size()));
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const std::string out = outPrefix + entries[i].name;
    const std::int64_t length = static_cast<std::int64_t>(entries[i].data.size());
    ops->push_back({Op::Open, archivePath, program, i, false, 0});
    ops->push_back({Op::Seek, "", program, i, false, 0});
    ops->push_back({Op::Read, "", program, i, true, 0});
    ops->push_back({Op::Open, out, program, i, false, 0});
    for (int k = 0; k < 2; ++k) {
      ops->push_back({Op::Seek, "", program, i, false, 0});
      ops->push_back({Op::Read, "", program, i, true, 0});
    }
    ops->push_back({Op::Seek, "", program, i, false, 0});
    std::int64_t pos = start, total = 0;
    for (;;) {
      std::int64_t n = std::min<std::int64_t>(1024, size - pos);
      ops->push_back({Op::Read, "", program, i, false, 0});
      pos += n;
      total += n;
      std::int64_t w = total > length ? length - (total - n) : n;
      if (w > 0) ops->push_back({Op::Write, out, program, i, false, static_cast<unsigned>(w)});
      if (total >= length) break;
    }
    ops->push_back({Op::Close, "", program, i, false, 0});
    ops->push_back({Op::Close, "", program, i, false, 0});
    start += length;
  }
}

// How the sweep fails an operation: every kind with an error of its own, or
// reads and writes that transfer 3 bytes of what they were asked.
enum class Sweep { Errors, ShortTransfers };

struct Expected {
  bool completes;
  int cause;
  std::string fileName;
};

int ErrnoFor(const FileOp& op) {
  switch (op.kind) {
    case faults::Op::Open: return op.entry >= 0 && op.file.find(".ads") == std::string::npos ? EACCES : EWOULDBLOCK;
    case faults::Op::Seek: return EINVAL;
    case faults::Op::Write: return ENOSPC;
    default: return EIO;
  }
}

Expected ExpectedOutcome(const FileOp& op, Sweep sweep, const std::string& archivePath) {
  if (sweep == Sweep::ShortTransfers) {
    if (op.kind == faults::Op::Write)
      return op.bytes > 3 ? Expected{false, CFileException::diskFull, op.file} : Expected{true, 0, ""};
    if (op.fieldRead) return {false, CFileException::endOfFile, archivePath};
    return {true, 0, ""};  // the copy reads again
  }
  switch (op.kind) {
    case faults::Op::Open:
      return {false, op.file.find(".ads") == std::string::npos ? CFileException::accessDenied
                                                               : CFileException::sharingViolation, op.file};
    case faults::Op::Seek: return {false, CFileException::badSeek, ""};
    case faults::Op::Write: return {false, CFileException::diskFull, op.file};
    default: return {false, CFileException::hardIO, ""};
  }
}

class InstallFaultSweep : public InstallCommandTest, public ::testing::WithParamInterface<Sweep> {
 protected:
  static constexpr char kSweepData[] = "|||; d0.txt:0; d1.bin:2048; d2.bin:1100";
  static constexpr char kDataTemp[] = "C:\\ProgramData\\Orvenna D\\kvtemp976\\";

  // The tree under the allowed places that a run stopped before operation
  // `failed` (ops.size(): none) leaves, the failing one transferring
  // `partial` bytes.
  TreeSnapshot ExpectedTree(const std::vector<FileOp>& ops, std::size_t failed, unsigned partial) {
    TreeSnapshot tree;
    tree["c/Program Files/Folder"] = DirEntry();
    std::map<std::string, std::string> outputs;
    bool programDone = true;
    for (std::size_t i = 0; i < ops.size(); ++i) {
      const FileOp& op = ops[i];
      if (i >= failed) {
        if (op.program) programDone = false;
        if (i == failed && op.kind == faults::Op::Write) outputs[op.file] += Prefix(op, partial);
        continue;
      }
      if (op.kind == faults::Op::Open && op.entry >= 0 && op.file.find(".ads") == std::string::npos)
        outputs[op.file];
      if (op.kind == faults::Op::Write) outputs[op.file] += Prefix(op, op.bytes);
    }
    if (programDone) {
      tree["c/ProgramData/Orvenna D"] = DirEntry();
      tree["c/ProgramData/Orvenna D/kvtemp976"] = DirEntry();
      tree["c/users/u/Desktop/Disp.lnk"] = FileEntry("C:\\Program Files\\Folder\\a.exe");
    }
    for (const auto& [file, bytes] : outputs) tree[Relative(file)] = FileEntry(bytes);
    return tree;
  }

  // The next `count` bytes of the output `op` writes to.
  std::string Prefix(const FileOp& op, unsigned count) {
    std::string& written = written_[op.file];
    const std::string& all = EntryData(op);
    std::string part = all.substr(written.size(), std::min<std::size_t>(count, op.bytes));
    written += part;
    return part;
  }
  const std::string& EntryData(const FileOp& op) {
    static std::vector<ads::Entry> program = EntriesOf(kStandard), data = EntriesOf(kSweepData);
    return (op.program ? program : data)[static_cast<std::size_t>(op.entry)].data;
  }
  std::string Relative(const std::string& windowsPath) {
    return Native(windowsPath).substr(dir_->path().size() + 1);
  }
  static bool Allowed(const std::string& path) {
    for (const char* place : {"c/Program Files/Folder", "c/ProgramData/Orvenna D"})
      if (path == place || path.rfind(std::string(place) + "/", 0) == 0) return true;
    return path == "c/users/u/Desktop/Disp.lnk";
  }

  std::map<std::string, std::string> written_;
};

// Fails the 1st, 2nd, ... file operation of a whole install in turn until a
// run completes. Each failure names its cause and file, leaves everything
// outside the install folder, the data folders and the shortcut as it was,
// and leaves exactly the outputs written so far (the last one a prefix of
// its entry, nothing after it); pressing again then repairs everything.
TEST_P(InstallFaultSweep, EveryOperationFailsCleanlyAndASecondPressRepairs) {
  const Sweep sweep = GetParam();
  std::vector<FileOp> ops;
  AddArchiveOps("E:\\dataa.ads", kStandard, "C:\\Program Files\\Folder\\", true, &ops);
  AddArchiveOps("E:\\datab.ads", kSweepData, kDataTemp, false, &ops);

  int runs = 0;
  for (std::size_t n = 0;; ++n) {
    SCOPED_TRACE("operation " + std::to_string(n + 1));
    FreshScratch();
    platform_ = FakePlatform();
    written_.clear();
    Prepare(kStandard, kSweepData);
    const TreeSnapshot before = SnapshotTree(dir_->path());

    Expected expected{true, 0, ""};
    unsigned partial = 0;
    if (n < ops.size()) {
      const FileOp& op = ops[n];
      if (sweep == Sweep::ShortTransfers && op.kind != faults::Op::Read && op.kind != faults::Op::Write) continue;
      int nth = 0;
      for (std::size_t i = 0; i <= n; ++i) nth += ops[i].kind == op.kind;
      expected = ExpectedOutcome(op, sweep, op.program ? "E:\\dataa.ads" : "E:\\datab.ads");
      partial = sweep == Sweep::ShortTransfers ? 3 : 0;
      faults::Inject(op.kind, nth, sweep == Sweep::ShortTransfers ? 0 : ErrnoFor(op), 3);
    } else {
      faults::Clear();
    }
    ++runs;
    std::optional<CFileException> e = Install();
    const bool fired = faults::Fired();
    const int opsRun = faults::Count(faults::Op::Any);
    faults::Clear();

    EXPECT_EQ(ChangesOutside(before, SnapshotTree(dir_->path()), Allowed), "");
    ExpectWaitBalanced();
    if (n >= ops.size()) {
      // The run that meets no fault: the model holds every operation.
      EXPECT_FALSE(e);
      EXPECT_EQ(opsRun, static_cast<int>(ops.size()));
      EXPECT_EQ(Filter(SnapshotTree(dir_->path(), false), Allowed), ExpectedTree(ops, ops.size(), 0));
      ExpectFinished();
      break;
    }
    ASSERT_TRUE(fired);
    if (expected.completes) {
      EXPECT_FALSE(e);
      ExpectProgramFiles("C:\\Program Files\\Folder");
      ExpectDataFiles();
      ExpectFinished();
      continue;
    }
    ASSERT_TRUE(e);
    EXPECT_EQ(e->m_cause, expected.cause);
    EXPECT_EQ(e->m_strFileName.str(), expected.fileName);
    char message[512];
    ASSERT_TRUE(e->GetErrorMessage(message, sizeof message));
    EXPECT_EQ(std::string(message).rfind(expected.fileName.empty() ? "無題のﾌｧｲﾙ " : expected.fileName + " ", 0), 0u)
        << message;
    EXPECT_EQ(Filter(SnapshotTree(dir_->path(), false), Allowed), ExpectedTree(ops, n, partial));
    EXPECT_TRUE(platform_.boxes.empty());

    platform_ = FakePlatform();
    EXPECT_FALSE(Install());
    ExpectProgramFiles("C:\\Program Files\\Folder");
    ExpectDataFiles();
    ExpectFinished();
  }
  std::printf("[ sweep ] %zu file operations per install, %d runs\n", ops.size(), runs);
}

INSTANTIATE_TEST_SUITE_P(Faults, InstallFaultSweep, ::testing::Values(Sweep::Errors, Sweep::ShortTransfers),
                         [](const ::testing::TestParamInfo<Sweep>& info) {
                           return info.param == Sweep::Errors ? "Errors" : "ShortTransfers";
                         });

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
