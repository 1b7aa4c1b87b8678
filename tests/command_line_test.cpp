// The installer's command line, its exit codes and its log: the switch
// splitter and the option table case by case, the exit-code decision, the
// log as an output (appended, never through a link), and a whole install
// that writes one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "framework/exit_code.h"
#include "framework/log.h"
#include "framework/posix/faults.h"
#include "framework/posix/path_map.h"
#include "framework/switches.h"
#include "installer/command_line.h"
#include "installer/exit_status.h"
#include "installer/logged_platform.h"
#include "tests/support/document_rows.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_snapshot.h"

namespace {

// Drives C: and D: are present.
constexpr unsigned long kDrivesCD = (1ul << 2) | (1ul << 3);

// Builds arguments whose second field is true. The rows that need it false, K13 and K19, are built
// by hand; there the parser answers that the text holds characters code page 932 can't represent.
Arguments Args(std::initializer_list<const char*> texts) {
  Arguments args;
  for (const char* t : texts) args.push_back({t, true});
  return args;
}

// The splitter only takes an argument apart and upper-cases the name; it knows no switch names, so
// a lone "/" is still a switch, with an empty name. An argument without "/" or "-" in front comes
// back with both name and value empty.
TEST(SplitSwitch, NameValueAndCase) {
  struct Case {
    const char* arg;
    bool isSwitch;
    const char* name;
    bool hasValue;
    const char* value;
  };
  // hasValue tells "-Log=" from a switch with no "=" at all, since both leave the value empty. The
  // value keeps its case and any further "=", as the "D:\\a=b" row shows.
  const Case cases[] = {
      {"/S", true, "S", false, ""},
      {"-s", true, "S", false, ""},
      {"/dir=D:\\a=b", true, "DIR", true, "D:\\a=b"},  // the first "=" ends the name
      {"-Log=", true, "LOG", true, ""},
      {"/?", true, "?", false, ""},
      {"/", true, "", false, ""},
      {"S", false, "", false, ""},
      {"", false, "", false, ""},
      // "ソ" is 0x83 0x5C, "ａ" 0x82 0x81: no ASCII letter inside a character is changed.
      {"/xソa", true, "XソA", false, ""},
      {"/\x83\x61", true, "\x83\x61", false, ""},  // "ヂ": its trail byte 0x61 is not "a"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    const Switch s = SplitSwitch(c.arg);
    EXPECT_EQ(s.isSwitch, c.isSwitch);
    EXPECT_EQ(s.name, c.name);
    EXPECT_EQ(s.hasValue, c.hasValue);
    EXPECT_EQ(s.value, c.value);
  }
}

// Each row gives the complete expected outcome, so a switch that also set an unrelated option
// would fail here. The drive mask has C: and D: only, and the good roots stay on those two.
TEST(InstallerCommandLine, GoodCommandLines) {
  struct Case {
    Arguments args;
    bool silent, usage, noShortcut;
    // Null and empty differ: null expects hasRoot to be false, while any text expects it to be
    // true and the root to match.
    const char* root;  // null: none given
    const char* log;
  };
  // The longest root accepted: 3 bytes of "C:\\" and 256 of "r" make 259. One byte more is row K11
  // below, which is refused, so the two rows together pin the limit.
  const std::string root259 = "C:\\" + std::string(256, 'r');
  // The rows keep bare pointers into root259 and read them in the loop, so that string has to stay
  // a named local that outlives the table.
  const std::string dir259 = "/DIR=" + root259;
  const Case cases[] = {
      {Args({}), false, false, false, nullptr, nullptr},
      {Args({"/S"}), true, false, false, nullptr, nullptr},
      {Args({"-s", "/Dir=D:\\Apps", "-LOG=inst.log", "/noshortcut"}), true, false, true, "D:\\Apps", "inst.log"},
      {Args({"/DIR=C:\\"}), false, false, false, "C:\\", nullptr},          // a drive's top folder as it is
      {Args({"/DIR=c:/x"}), false, false, false, "c:/x", nullptr},         // "/" separates as "\" does
      {Args({"/DIR=D:\\Apps\\"}), false, false, false, "D:\\Apps", nullptr},  // as the chooser gives it
      {Args({"/DIR=D:\\ソ表\\"}), false, false, false, "D:\\ソ表", nullptr},  // trail bytes 0x5C kept
      {Args({"/DIR=D:\\ソ"}), false, false, false, "D:\\ソ", nullptr},
      {Args({"/DIR=D:\\インストール先"}), false, false, false, "D:\\インストール先", nullptr},
      {Args({dir259.c_str()}), false, false, false, root259.c_str(), nullptr},  // what MAX_PATH holds
      {Args({"/?", "/S"}), true, true, false, nullptr, nullptr},
      {Args({"/S", "/s"}), true, false, false, nullptr, nullptr},  // a flag twice is the flag
      {Args({"/LOG=C:\\logs\\インストール.log"}), false, false, false, nullptr, "C:\\logs\\インストール.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0].text.str());
    const InstallerOptions o = ParseInstallerCommandLine(c.args, kDrivesCD);
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.silent, c.silent);
    EXPECT_EQ(o.usage, c.usage);
    EXPECT_EQ(o.noShortcut, c.noShortcut);
    EXPECT_EQ(o.hasRoot, c.root != nullptr);
    // A null pointer has no text to compare with, so the value is looked at only where a row
    // expects one.
    if (c.root) {
      EXPECT_EQ(o.root, c.root);
    }
    EXPECT_EQ(o.hasLog, c.log != nullptr);
    if (c.log) {
      EXPECT_EQ(o.log, c.log);
    }
  }
}

// The bad-input catalogue's command-line rows (docs/bad-input.md, K):
// each is refused with this text, and /S and a good /LOG= still count, so
// that the text reaches the log.
struct BadRow {
  // The identifier in the catalogue document. A test below joins these in table order and compares
  // the result with the document, so adding, removing or moving a row here means doing the same
  // there.
  const char* id;
  Argument arg;
  // The whole message, compared exactly. Most rows about a value quote the value alone, while
  // unknown switches, missing values and code page errors quote the argument as it was typed.
  std::string error;
};
// 3 + 257 bytes, one over the limit of 259. It has to stand above the table: K11 uses it, and
// objects in one source file are initialised in the order they are defined.
const std::string kLong = "C:\\" + std::string(257, 'r');  // 260 bytes
// K13 and K19 are the rows with the flag false, and they get the code page message even though "?"
// is itself no valid file name character, so that check wins. K20 ends in 0x83, the first half of
// a two-byte character with nothing after it, and counts as a bad character.
const BadRow kBadRows[] = {
    {"K1", {"/X", true}, "不明なスイッチです: /X"},
    {"K2", {"/INSTALLDIR=C:\\x", true}, "不明なスイッチです: /INSTALLDIR=C:\\x"},
    {"K3", {"C:\\x", true}, "スイッチではない引数です: C:\\x"},
    {"K4", {"/S=1", true}, "/S には値を付けられません: /S=1"},
    {"K5", {"/DIR", true}, "/DIR= の値がありません: /DIR"},
    {"K6", {"/DIR=", true}, "/DIR= の値がありません: /DIR="},
    {"K7", {"/DIR=Apps", true}, "/DIR= にはドライブから始まるフォルダ（D:\\... の形）を指定してください: Apps"},
    {"K8", {"/DIR=C:Apps", true}, "/DIR= にはドライブから始まるフォルダ（D:\\... の形）を指定してください: C:Apps"},
    {"K9", {"/DIR=\\Apps", true}, "/DIR= にはドライブから始まるフォルダ（D:\\... の形）を指定してください: \\Apps"},
    {"K10", {"/DIR=\\\\server\\share", true},
     "/DIR= にはドライブから始まるフォルダ（D:\\... の形）を指定してください: \\\\server\\share"},
    {"K11", {("/DIR=" + kLong).c_str(), true}, "/DIR= のパスが長すぎます（259 バイトまで）: " + kLong},
    {"K12", {"/DIR=Q:\\Apps", true}, "/DIR= のドライブがありません: Q:\\Apps"},
    {"K13", {"/DIR=C:\\?pps", false}, "/DIR= にコード ページ 932 で表せない文字があります: /DIR=C:\\?pps"},
    {"K14", {"/DIR=C:\\Apps\"", true}, "/DIR= にファイル名に使えない文字があります: C:\\Apps\""},
    {"K15", {"/DIR=C:\\a:b", true}, "/DIR= にファイル名に使えない文字があります: C:\\a:b"},
    {"K16", {"/DIR=C:\\a\tb", true}, "/DIR= にファイル名に使えない文字があります: C:\\a\tb"},
    {"K17", {"/LOG=", true}, "/LOG= の値がありません: /LOG="},
    {"K18", {"/LOG=C:\\a|b.log", true}, "/LOG= にファイル名に使えない文字があります: C:\\a|b.log"},
    {"K19", {"/LOG=C:\\?.log", false}, "/LOG= にコード ページ 932 で表せない文字があります: /LOG=C:\\?.log"},
    {"K20", {"/DIR=D:\\x\x83", true}, "/DIR= にファイル名に使えない文字があります: D:\\x\x83"},
};

TEST(InstallerCommandLine, BadRowsAreRefusedWithTheirText) {
  for (const BadRow& row : kBadRows) {
    SCOPED_TRACE(row.id);
    // The bad argument stands between two good ones, so the row passes only if parsing goes on
    // after the error and still picks up the /LOG= behind it.
    Arguments args = {{"/S", true}, row.arg, {"/LOG=C:\\i.log", true}};
    // For K17 to K19 the good /LOG= is taken away, so that the refused one is the only log given
    // and hasLog has to stay false.
    if (std::strncmp(row.arg.text, "/LOG", 4) == 0) args.pop_back();
    const InstallerOptions o = ParseInstallerCommandLine(args, kDrivesCD);
    EXPECT_EQ(o.error, row.error);
    EXPECT_TRUE(o.silent);
    // Holds for the /DIR rows too: a refused folder is not handed on as a root.
    EXPECT_FALSE(o.hasRoot);
    EXPECT_EQ(o.hasLog, std::strncmp(row.arg.text, "/LOG", 4) != 0);
  }
}

TEST(InstallerCommandLine, FirstProblemIsToldAndValueSwitchesOnce) {
  // The two spellings differ in case, so the repeat is recognised by the upper-cased name, while
  // the message quotes the second argument as typed. Unlike "/S /s", a repeated switch with a
  // value is an error, because the two values could disagree.
  const InstallerOptions twice = ParseInstallerCommandLine(Args({"/DIR=C:\\a", "/dir=C:\\b"}), kDrivesCD);
  EXPECT_EQ(twice.error, "/DIR= が二度指定されています: /dir=C:\\b");
  const InstallerOptions two = ParseInstallerCommandLine(Args({"/X", "/Y"}), kDrivesCD);
  EXPECT_EQ(two.error, "不明なスイッチです: /X");
  // /S anywhere, even after the error, decides where the error goes.
  EXPECT_TRUE(ParseInstallerCommandLine(Args({"/X", "/S"}), kDrivesCD).silent);
}

TEST(BadInputCatalogue, DocumentListsTheCommandLineRows) {
  // The group in the pattern picks the bare identifier out of the first table column. The
  // identifiers come back in document order, each followed by a space, which is why the expected
  // text is built with a trailing space.
  const std::string ids = DocumentRowIds(ORV_SOURCE_DIR "/docs/bad-input.md", std::regex(R"(^\| (K[0-9]+) \|)"));
  std::string expected;
  for (const BadRow& r : kBadRows) expected += std::string(r.id) + " ";
  EXPECT_EQ(ids, expected);
}

TEST(InstallerUsage, ListsTheSwitchesAndEveryExitCode) {
  const CString usage = InstallerUsage("pellisor");
  // Searching backwards from position 0 can match only at position 0, so this checks that the
  // usage begins with the synopsis line.
  EXPECT_EQ(usage.str().rfind(InstallerSynopsis("pellisor").str() + "\n", 0), 0u);
  for (const char* s : {"/S", "/DIR=", "/LOG=", "/NOSHORTCUT", "/?"}) EXPECT_NE(usage.str().find(s), std::string::npos);
  // The newline before the number ties the match to the start of a line; without it a code such as
  // 3 could be found inside 13.
  for (const exitcode::Row& row : exitcode::kTable)
    EXPECT_NE(usage.str().find("\n" + std::to_string(row.code) + "  " + row.text), std::string::npos) << row.code;
}

// The documented table is the one the programs use, code by code.
TEST(ExitCodes, DocumentListsTheTable) {
  const std::string codes = DocumentRowIds(ORV_SOURCE_DIR "/docs/exit-codes.md", std::regex(R"(^\| ([0-9]+) \|)"));
  std::string expected;
  for (const exitcode::Row& row : exitcode::kTable) expected += std::to_string(row.code) + " ";
  EXPECT_EQ(codes, expected);
  std::set<int> distinct;
  // insert reports false in second when the code is already in the set, so a number used for two
  // meanings fails and is printed.
  for (const exitcode::Row& row : exitcode::kTable) EXPECT_TRUE(distinct.insert(row.code).second) << row.code;
  // A code that is not in the table has no meaning, and the lookup says so with a null pointer
  // that callers must expect.
  EXPECT_EQ(exitcode::Meaning(99), nullptr);
}

// The decision looks at the file named in the exception first, then at the cause together with the
// administrator flag. The two archive paths in the state are what makes a name count as the kit's.
TEST(ExitCodes, FailureDecidesByWhatTheReportNames) {
  InstallState state;
  std::strcpy(state.m_szProgramArchivePath, "D:\\dataa.ads");
  std::strcpy(state.m_szDataArchivePath, "D:\\datab.ads");
  struct Case {
    CFileException e;
    bool administrator;
    int code;
  };
  // Access denied on an archive stays a kit error even without administrator rights, and so does a
  // report with no file name. For other files, lacking rights matters only when access was denied:
  // a full disk gives kFileError whether or not the user is an administrator.
  const Case cases[] = {
      {CFileException(CFileException::fileNotFound, 2, "D:\\datab.ads"), true, exitcode::kKitUnreadable},
      {CFileException(CFileException::invalidFile, -1, "D:\\dataa.ads"), true, exitcode::kKitUnreadable},
      {CFileException(CFileException::accessDenied, 5, "D:\\datab.ads"), false, exitcode::kKitUnreadable},
      {CFileException(CFileException::hardIO, 23, nullptr), true, exitcode::kKitUnreadable},  // a read inside one
      {CFileException(CFileException::diskFull, -1, "F:\\Orvenna\\big.bin"), true, exitcode::kFileError},
      {CFileException(CFileException::accessDenied, 5, "C:\\Program Files\\Orvenna\\a.exe"), true,
       exitcode::kFileError},
      {CFileException(CFileException::accessDenied, 5, "C:\\Program Files\\Orvenna\\a.exe"), false,
       exitcode::kNotElevated},
      {CFileException(CFileException::diskFull, -1, "C:\\Program Files\\Orvenna\\a.exe"), false,
       exitcode::kFileError},
      {CFileException(CFileException::badPath, -1, "C:\\Program Files\\..\\x"), true, exitcode::kFileError},
  };
  for (const Case& c : cases) {
    // The cause is part of the trace because several rows share a file name.
    SCOPED_TRACE(c.e.m_strFileName.str() + " cause " + std::to_string(c.e.m_cause));
    EXPECT_EQ(ExitCodeForFailure(c.e, state, c.administrator), c.code);
  }
  // An exception that is no file exception names nothing to judge by, so it gets the general
  // failure code.
  EXPECT_EQ(ExitCodeForFailure(CMemoryException(), state, true), exitcode::kFailed);

  // A start that failed makes every later failure, and the close, the kit's.
  state.m_startError = CFileException(CFileException::badPath, -1, "D:\\e\\pellisor.exe");
  // The path here is the program's own and neither archive, so the kit code comes from the
  // recorded start error and not from a match of names.
  EXPECT_EQ(ExitCodeForFailure(*state.m_startError, state, true), exitcode::kKitUnreadable);
  // With the same nullopt and no start error the answer is kClosedByUser, as the next test shows;
  // the start error takes precedence over that.
  EXPECT_EQ(ExitCodeAtClose(std::nullopt, state, true), exitcode::kKitUnreadable);
}

// nullopt stands for a dialog closed with no install run. Otherwise the outcome of the last
// install is passed through unchanged.
TEST(ExitCodes, DialogClosedGivesTheLastInstallsOutcome) {
  InstallState state;
  EXPECT_EQ(ExitCodeAtClose(std::nullopt, state, true), exitcode::kClosedByUser);
  EXPECT_EQ(ExitCodeAtClose(exitcode::kDone, state, true), exitcode::kDone);
  EXPECT_EQ(ExitCodeAtClose(exitcode::kFileError, state, true), exitcode::kFileError);
}

// A clock for exact comparisons. Its one-digit parts also prove the padding: 3, 4, 5, 6 must come
// out as 03:04:05.006.
LogTime FixedTime() { return {2026, 12, 19, 3, 4, 5, 6}; }

class LogFileTest : public ::testing::Test {
 protected:
  // Faults and the drive map are reached through free functions and not through the fixture, so
  // they would outlast a test. They are set up afresh here and cleared again in TearDown.
  void SetUp() override {
    faults::Clear();
    MapScratchMachine(dir_);
  }
  void TearDown() override {
    faults::Clear();
    pathmap::ClearDrives();
  }
  // Hides the free function of the same name inside the fixture. The leading "::" is needed, or
  // the call would recurse into itself.
  std::string Native(const char* windowsPath) { return ::Native(windowsPath); }
  TempDir dir_;
};

TEST_F(LogFileTest, LinesAreStampedTaggedAndAppended) {
  WriteFile(Native("C:\\i.log"), "earlier run\r\n");
  {
    // The inner scope closes this log before the next one opens the same path, so the second
    // object has to append to a finished file, as a later run would.
    CLogFile log("C:\\i.log", &FixedTime);
    log.Write("start", "pellisor /S");
    // Written out at once: the file holds the line while the log is open.
    EXPECT_EQ(ReadFile(Native("C:\\i.log")), "earlier run\r\n2026-12-19 03:04:05.006 start: pellisor /S\r\n");
    // A text of several lines becomes one stamped line for each. The empty middle line is kept and
    // ends right after the colon, with no trailing space.
    log.Write("error", "first\n\nthird");
  }
  CLogFile again("C:\\i.log", &FixedTime);
  again.Write("exit", "ソ表");
  EXPECT_EQ(ReadFile(Native("C:\\i.log")),
            "earlier run\r\n"
            "2026-12-19 03:04:05.006 start: pellisor /S\r\n"
            "2026-12-19 03:04:05.006 error: first\r\n"
            "2026-12-19 03:04:05.006 error:\r\n"
            "2026-12-19 03:04:05.006 error: third\r\n"
            "2026-12-19 03:04:05.006 exit: ソ表\r\n");
}

TEST(LogTags, ByTheBoxsIcon) {
  EXPECT_STREQ(MessageTag(0), "message");  // MB_OK, no icon: the finishing message
  EXPECT_STREQ(MessageTag(0x10), "error");  // MB_ICONSTOP: a file error's report
  // The value carries a bit beyond the icon, so the tag must be picked from the icon bits alone;
  // comparing the whole value with 0x30 would miss it.
  EXPECT_STREQ(MessageTag(0x30 | 0x1000), "warning");  // MB_ICONEXCLAMATION | MB_SYSTEMMODAL: out of memory
  EXPECT_STREQ(MessageTag(0x40), "message");  // MB_ICONINFORMATION: the usage
}

// Without a clock argument the log takes the real time, so only the shape can be checked. The
// seconds may begin with 6, which lets a leap second through.
TEST_F(LogFileTest, RealClockGivesTheStampsShape) {
  CLogFile log("C:\\new.log");
  log.Write("start", "x");
  EXPECT_TRUE(std::regex_match(ReadFile(Native("C:\\new.log")),
                               std::regex(R"(20[0-9]{2}-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9]\.[0-9]{3} start: x\r\n)")));
}

// A log named where somebody planted a link, another file's second name or
// a folder is refused, and what it leads to keeps its bytes.
TEST_F(LogFileTest, PlantedNamesAreRefusedAndKept) {
  WriteFile(dir_ / "victim", "victim");
  // Three different traps: a link to a real file, a link to a name that doesn't exist, and a hard
  // link, which looks like an ordinary file except for its link count. A check for symbolic links
  // alone would let the last one pass.
  ASSERT_EQ(::symlink((dir_ / "victim").c_str(), Native("C:\\sym.log").c_str()), 0);
  ASSERT_EQ(::symlink((dir_ / "nothing").c_str(), Native("C:\\dangling.log").c_str()), 0);
  ASSERT_EQ(::link((dir_ / "victim").c_str(), Native("C:\\hard.log").c_str()), 0);
  MakeDir(Native("C:\\folder.log"));
  for (const char* path : {"C:\\sym.log", "C:\\dangling.log", "C:\\hard.log", "C:\\folder.log"}) {
    SCOPED_TRACE(path);
    try {
      CLogFile log(path, &FixedTime);
      // Reached only when the constructor didn't throw. It records the failure and lets the loop
      // go on to the other names.
      ADD_FAILURE() << "opened";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_cause, CFileException::accessDenied);
      // The error carries the Windows path the caller gave, not the native one behind it, so it
      // can be shown to the user as it is.
      EXPECT_EQ(e.m_strFileName, path);
    }
  }
  EXPECT_EQ(ReadFile(dir_ / "victim"), "victim");
  // Opening a dangling link with permission to create would make the file it points to; its
  // absence shows that this didn't happen.
  EXPECT_FALSE(Exists(dir_ / "nothing"));
  EXPECT_TRUE(IsDir(Native("C:\\folder.log")));
}

TEST_F(LogFileTest, WriteErrorNamesTheLog) {
  CLogFile log("C:\\full.log", &FixedTime);
  // Set after the log has been opened, so the fault meets the line written below. That line is
  // longer than 3 bytes, and a write cut short has to be reported as a full disk instead of
  // passing as done.
  faults::Inject(faults::Op::Write, 1, 0, 3);  // a full disk: 3 bytes go out
  try {
    log.Write("file", "C:\\x");
    ADD_FAILURE() << "written";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::diskFull);
    EXPECT_EQ(e.m_strFileName, "C:\\full.log");
  }
}

// A whole install with its log: the command as the dialog and a silent run
// drive it, and what the log holds after success, after a failure, and
// when the log itself fails.
class LoggedInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    faults::Clear();
    MapScratchMachine(dir_, {"C:\\Apps"});
  }
  void TearDown() override {
    faults::Clear();
    pathmap::ClearDrives();
  }
  // Lays out the kit on E: and brings the command to the point just before the install. The order
  // counts: the log is attached before Start and LogStart, and the root is chosen before LogStart.
  // Passing false leaves out the second archive, so that the install fails midway.
  void Prepare(bool withData = true) {
    WriteFile(::Native("E:\\dataa.ads"), ArchiveFrom("Disp|Folder|a.exe; a.exe:5; b.dat:1025"));
    if (withData) WriteFile(::Native("E:\\datab.ads"), ArchiveFrom("|||; d1.bin:7"));
    WriteFile(::Native("E:\\uninstall.exe"), "MZ uninstaller");
    log_.emplace("C:\\i.log", &FixedTime);
    // The command borrows the log by pointer. log_ is declared before cmd_, so it is destroyed
    // after it and the pointer stays good for the command's whole life.
    cmd_.m_pLog = &*log_;
    cmd_.Start("E:\\pellisor.exe", 6, "C:\\ProgramData");
    // A fatal assertion in a helper leaves only the helper: the test itself would carry on,
    // without LogStart having run.
    ASSERT_TRUE(cmd_.UseRoot("C:\\Apps"));
    LogStart(cmd_);
  }
  // Turns a file exception into a value, so a test can look at it after the run; nullopt means
  // success, which is why the tests assert that the result is false. Exceptions of other types are
  // not caught here.
  std::optional<CFileException> Install(bool noShortcut = false) {
    try {
      RunLoggedInstall(cmd_, platform_, noShortcut);
    } catch (const CFileException& e) {
      return e;
    }
    return std::nullopt;
  }
  std::string Log() {
    // The stamps are the fixed clock's; the rest line by line.
    std::string text = ReadFile(::Native("C:\\i.log"));
    return std::regex_replace(text, std::regex("2026-12-19 03:04:05.006 "), "");
  }

  TempDir dir_;
  std::optional<CLogFile> log_;
  InstallCommand cmd_;
  FakePlatform platform_;
};

TEST_F(LoggedInstallTest, EveryStepAndTheFinishingMessage) {
  Prepare();
  ASSERT_FALSE(Install());
  // Comparing the complete text pins the order of the steps as well: the first archive's files,
  // the shortcut, the second archive under ProgramData, the uninstaller, the registration, and the
  // message last.
  EXPECT_EQ(Log(),
            "kit: E:\\dataa.ads: display name \"Disp\", folder \"Folder\", launch file \"a.exe\"\r\n"
            "install: root C:\\Apps\r\n"
            "folder: C:\\Apps\\Folder\r\n"
            "file: C:\\Apps\\Folder\\a.exe\r\n"
            "file: C:\\Apps\\Folder\\b.dat\r\n"
            "shortcut: C:\\users\\u\\Desktop\\Disp.lnk -> C:\\Apps\\Folder\\a.exe\r\n"
            "folder: C:\\ProgramData\\Orvenna D\r\n"
            "folder: C:\\ProgramData\\Orvenna D\\kvtemp976\r\n"
            "file: C:\\ProgramData\\Orvenna D\\kvtemp976\\d1.bin\r\n"
            "file: C:\\Apps\\Folder\\uninstall.exe\r\n"
            "register: HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvenna\r\n"
            "message: インスト－ルが終了しました。\r\n");
  // The pattern's first argument is the file's place in its archive, counted from 0: b.dat follows
  // a.exe and has 1, while d1.bin, first in the other archive, has 0.
  EXPECT_EQ(ReadFile(::Native("C:\\Apps\\Folder\\b.dat")), Pattern(1, 1025));
  ASSERT_EQ(platform_.boxes.size(), 1u);  // shown too (the dialog's platform shows it)
}

TEST_F(LoggedInstallTest, NoShortcutLeavesItOutAndSaysSo) {
  Prepare();
  ASSERT_FALSE(Install(true));
  EXPECT_TRUE(platform_.shortcuts.empty());
  EXPECT_FALSE(Exists(::Native("C:\\users\\u\\Desktop\\Disp.lnk")));
  // The lines before and after are part of the search, so the note must stand exactly where the
  // shortcut line would have been.
  EXPECT_NE(Log().find("file: C:\\Apps\\Folder\\b.dat\r\nshortcut: left out (/NOSHORTCUT)\r\nfolder: C:\\ProgramData"),
            std::string::npos);
  // Leaving out the shortcut must not end the install early: the second archive is still unpacked.
  EXPECT_EQ(ReadFile(::Native("C:\\ProgramData\\Orvenna D\\kvtemp976\\d1.bin")), Pattern(0, 7));
}

TEST_F(LoggedInstallTest, FailureKeepsTheStepsBeforeIt) {
  Prepare(false);
  const std::optional<CFileException> e = Install();
  ASSERT_TRUE(e);
  // Administrator is passed as true, so the code can't come from missing rights; it comes from the
  // second archive, which was never written.
  EXPECT_EQ(ExitCodeForFailure(*e, cmd_, true), exitcode::kKitUnreadable);
  const std::string log = Log();
  EXPECT_NE(log.find("folder: C:\\ProgramData\\Orvenna D\\kvtemp976\r\n"), std::string::npos);
  EXPECT_EQ(log.find("message:"), std::string::npos);
  const std::string last = "folder: C:\\ProgramData\\Orvenna D\\kvtemp976\r\n";
  // The log ends with the last step that was done. Nothing is logged for the archive that couldn't
  // be read, and the steps already noted are not taken back.
  EXPECT_EQ(log.substr(log.size() - last.size()), last);
}

// The log is an output like any other: when it cannot be written the
// install stops there with its error, and nothing after it is done.
TEST_F(LoggedInstallTest, LogThatFailsStopsTheInstall) {
  Prepare();
  // Set only after Prepare, whose own log lines have to get through. From here the first write
  // that fails is one to the log.
  faults::InjectFrom(faults::Op::Write, 1, 28 /* ENOSPC */);
  const std::optional<CFileException> e = Install();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->m_strFileName, "C:\\i.log");
  // The log is not one of the kit's archives, so its failure counts as an ordinary file error.
  EXPECT_EQ(ExitCodeForFailure(*e, cmd_, true), exitcode::kFileError);
  // The missing folder shows that the run ended before the first archive was unpacked, and the
  // empty box list that no finishing message claimed success.
  EXPECT_FALSE(Exists(::Native("C:\\Apps\\Folder")));
  EXPECT_TRUE(platform_.boxes.empty());
}

}  // namespace
