// The uninstall started through the product's entry, over the POSIX run
// time and registry: the command line, the check of InstallLocation, and
// the whole run on a drive C: with an install under a chosen root, another
// product beside it and the entry in a registry folder of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "framework/exit_code.h"
#include "framework/file.h"
#include "framework/kit.h"
#include "framework/posix/faults.h"
#include "framework/posix/path_map.h"
#include "framework/registry.h"
#include "framework/uninstall_entry.h"
#include "runtime/posix/settings.h"
#include "runtime/system.h"
#include "tests/support/document_rows.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_snapshot.h"
#include "uninstaller/command_line.h"
#include "uninstaller/install_location.h"
#include "uninstaller/posix/version_call.h"
#include "uninstaller/module1.h"
#include "uninstaller/exit_status.h"
#include "uninstaller/registered_uninstall.h"
#include "uninstaller/uninstall_command.h"

namespace {

// The tests are written for the sample product's names.
static_assert(sizeof kit::kFolderName == sizeof "Orvenna", "host tests run with the sample product's names");

// Makes an argument list of text alone, holding the switches without the program's own name:
// Args({}) stands for a start with no switches, which is accepted. The V rows below use Arguments
// instead, since one of them needs a flag beside the text.
std::vector<CString> Args(std::initializer_list<const char*> list) {
  std::vector<CString> args;
  for (const char* a : list) args.emplace_back(a);
  return args;
}

// Each row gives a whole command line and every option expected from it. A refused row expects the
// options back at their defaults even when good switches came first: /ENTRY=Orvenna /S /S ends
// with no entry and quiet false, so a caller that overlooked ok would still find nothing to
// uninstall.
TEST(CommandLineTest, SwitchesAndWhatIsRefused) {
  struct {
    std::vector<CString> args;
    bool ok, registered, quiet;
    const char* entry;
    // 0 stands for no /WAITFOR=, which is why /WAITFOR=0 itself is refused. The largest value
    // taken is 4294967295, the top of 32 bits. One more is refused even though unsigned long holds
    // it on a 64-bit POSIX host, so the type's own range is not the limit.
    unsigned long waitFor;
    // The argument that caused the refusal, exactly as given; for a repeated switch it is the
    // second one. It is empty for good lines but also for the refused empty argument, so it cannot
    // replace the check of ok.
    const char* bad;
  } cases[] = {
      {Args({}), true, false, false, "", 0, ""},
      {Args({"/ENTRY=Orvenna"}), true, true, false, "Orvenna", 0, ""},
      {Args({"-entry=花見日記"}), true, true, false, "花見日記", 0, ""},
      {Args({"/Entry=Orvenna", "/S"}), true, true, true, "Orvenna", 0, ""},
      {Args({"/s", "-ENTRY=Orvenna"}), true, true, true, "Orvenna", 0, ""},
      {Args({"/ENTRY=a=b"}), true, true, false, "a=b", 0, ""},
      {Args({"/ENTRY=Orvenna", "/S", "/WAITFOR=1234"}), true, true, true, "Orvenna", 1234, ""},
      {Args({"/ENTRY=Orvenna", "/WAITFOR=4294967295"}), true, true, false, "Orvenna", 4294967295ul, ""},
      {Args({"/?"}), true, false, false, "", 0, ""},
      {Args({"-ENTRY=Orvenna", "/s", "/?"}), true, true, true, "Orvenna", 0, ""},
      // Refused: whatever else, nothing is done.
      {Args({"/S"}), false, false, false, "", 0, "/S"},
      {Args({"/WAITFOR=12"}), false, false, false, "", 0, "/WAITFOR=12"},
      {Args({"/ENTRY="}), false, false, false, "", 0, "/ENTRY="},
      {Args({"/ENTRY"}), false, false, false, "", 0, "/ENTRY"},
      {Args({"/S=1", "/ENTRY=Orvenna"}), false, false, false, "", 0, "/S=1"},
      {Args({"/ENTRY=Orvenna", "/ENTRY=Other"}), false, false, false, "", 0, "/ENTRY=Other"},
      {Args({"/ENTRY=Orvenna", "/S", "/S"}), false, false, false, "", 0, "/S"},
      {Args({"/ENTRY=Orvenna", "/WAITFOR=0"}), false, false, false, "", 0, "/WAITFOR=0"},
      {Args({"/ENTRY=Orvenna", "/WAITFOR=4294967296"}), false, false, false, "", 0, "/WAITFOR=4294967296"},
      {Args({"/ENTRY=Orvenna", "/WAITFOR=-1"}), false, false, false, "", 0, "/WAITFOR=-1"},
      {Args({"/ENTRY=Orvenna", "/WAITFOR=1x"}), false, false, false, "", 0, "/WAITFOR=1x"},
      {Args({"ENTRY=Orvenna"}), false, false, false, "", 0, "ENTRY=Orvenna"},
      {Args({"/ENTRYX=Orvenna"}), false, false, false, "", 0, "/ENTRYX=Orvenna"},
      {Args({"/"}), false, false, false, "", 0, "/"},
      {Args({""}), false, false, false, "", 0, ""},
      {Args({"/ＥＮＴＲＹ=Orvenna"}), false, false, false, "", 0, "/ＥＮＴＲＹ=Orvenna"},
  };
  for (const auto& c : cases) {
    // The brackets make an empty argument visible in a failure: Args({""}) shows as [] while
    // Args({}) shows as nothing.
    std::string shown;
    for (const CString& a : c.args) shown += "[" + a.str() + "]";
    SCOPED_TRACE(shown);
    const cmdline::Result r = cmdline::Parse(c.args);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.options.registered, c.registered);
    EXPECT_EQ(r.options.quiet, c.quiet);
    EXPECT_EQ(r.options.entry, CString(c.entry));
    EXPECT_EQ(r.options.waitFor, c.waitFor);
    EXPECT_EQ(r.bad, CString(c.bad));
  }
}

// The bad command lines of docs/bad-input.md's V rows: what the log and the
// message say is wrong. /S and a good /LOG= are read even when another
// argument is refused: they decide where that error goes.
struct CommandLineRow {
  // The row's name in the document's table; DocumentListsTheseRows compares the two sets of names,
  // so a row is added or renamed in both places.
  const char* id;
  // An argument is its text and, where given, a flag. V12 passes false to say that the text is not
  // exact: its ? replaces a character code page 932 cannot hold, and the message must say so
  // instead of complaining about a ? in a file name.
  Arguments args;
  const char* log;  // the log the error goes to
  bool quiet;       // the error told in the log only
  // Compared in full, or nullptr for V10, where only the part about the length is looked for.
  const char* problem;
};
const std::string kLongLog = "/LOG=C:\\" + std::string(257, 'a');
// Most rows begin with a good /ENTRY=Orvenna, so that the refusal can come only from the argument
// after it. V1 puts /S and the log before the bad switch, and V11 shows that the first /LOG= stays
// in force when a second one is refused.
const CommandLineRow kCommandLineRows[] = {
    {"V1", {{"/ENTRY=Orvenna"}, {"/S"}, {"/LOG=u.log"}, {"/X"}}, "u.log", true, "不明なスイッチです: /X"},
    {"V2", {{"/ENTRY=Orvenna"}, {"x.log"}}, "", false, "スイッチではない引数です: x.log"},
    {"V3", {{"/ENTRY=Orvenna"}, {"/S=1"}}, "", false, "/S には値を付けられません: /S=1"},
    {"V4", {{"/ENTRY=Orvenna"}, {"/?=x"}}, "", false, "/? には値を付けられません: /?=x"},
    {"V5", {{"/LOG=u.log"}}, "u.log", false, "/ENTRY= がありません: /LOG=u.log"},
    {"V6", {{"/ENTRY=Orvenna"}, {"/LOG="}}, "", false, "/LOG= の値がありません: /LOG="},
    {"V7", {{"/ENTRY=Orvenna"}, {"/LOG"}}, "", false, "/LOG= の値がありません: /LOG"},
    {"V8", {{"/ENTRY=Orvenna"}, {"/LOG=C:\\logs\\"}}, "", false, "/LOG= にはファイルを指定してください: /LOG=C:\\logs\\"},
    {"V9", {{"/ENTRY=Orvenna"}, {"/LOG=a|b"}}, "", false, "/LOG= にファイル名に使えない文字があります: /LOG=a|b"},
    {"V10", {{"/ENTRY=Orvenna"}, {kLongLog}}, "", false, nullptr},
    {"V11", {{"/ENTRY=Orvenna"}, {"/LOG=a.log"}, {"/LOG=b.log"}}, "a.log", false,
     "/LOG= が二度指定されています: /LOG=b.log"},
    {"V12", {{"/ENTRY=Orvenna"}, {"/LOG=?.log", false}}, "", false,
     "/LOG= にコード ページ 932 で表せない文字があります: /LOG=?.log"},
    {"V13", {{"/ENTRY=Orvenna"}, {"/RELEASE=7"}, {"/RELEASE=8"}}, "", false,
     "/RELEASE= の値が正しくありません: /RELEASE=8"},
};

// Good lines first, then the V rows. The log of a good line is read from options, that of a
// refused line from the result itself, because a refusal leaves the options unset.
TEST(CommandLineTest, TheLogTheUsageAndTheProblemTold) {
  struct {
    Arguments args;
    const char* log;
    bool quiet;
  } good[] = {
      {{{"/ENTRY=Orvenna"}, {"/LOG=C:\\u.log"}}, "C:\\u.log", false},
      {{{"/log=u.log"}, {"/ENTRY=Orvenna"}, {"/S"}}, "u.log", true},
      {{{"/ENTRY=Orvenna"}, {"/LOG=C:\\表\\u.log"}}, "C:\\表\\u.log", false},  // 0x5C trail bytes
      {{{"/?"}, {"/LOG=u.log"}}, "u.log", false},
  };
  for (const auto& c : good) {
    SCOPED_TRACE(c.log);
    const cmdline::Result r = cmdline::Parse(c.args);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.options.hasLog);
    EXPECT_EQ(r.options.log, CString(c.log));
    EXPECT_EQ(r.options.quiet, c.quiet);
  }
  // /? alone is a good line that asks for the usage. The first test's rows cannot show this, as
  // they do not compare the usage flag.
  EXPECT_TRUE(cmdline::Parse(Args({"/?"})).options.usage);
  for (const CommandLineRow& c : kCommandLineRows) {
    SCOPED_TRACE(c.id);
    const cmdline::Result r = cmdline::Parse(c.args);
    EXPECT_FALSE(r.ok);
    // None of the options may survive a refusal, not even the /S and /LOG= of V1. What the error
    // report needs of them is in r.log and r.quiet, checked next.
    EXPECT_FALSE(r.options.registered || r.options.quiet || r.options.hasLog);
    EXPECT_EQ(r.log, CString(c.log));
    EXPECT_EQ(r.quiet, c.quiet);
    // The exact text also pins which argument is blamed, since the message ends with it. V10 falls
    // to the search below for the fixed words about the 259 bytes.
    if (c.problem) EXPECT_EQ(r.problem, CString(c.problem));
    else EXPECT_NE(r.problem.str().find("のパスが長すぎます（259 バイトまで）"), std::string::npos) << r.problem.str();
  }
}

TEST(CommandLineTest, DocumentListsTheseRows) {
  // The pattern takes the id from a table line that begins with it, such as "| V1 |". A row
  // present on one side alone makes the comparison fail, so the document and the table cannot
  // drift apart.
  EXPECT_EQ(DocumentRowIds(ORV_SOURCE_DIR "/docs/bad-input.md", std::regex(R"(^\| (V[0-9]+) \|)")),
            TableRowIds(kCommandLineRows));
}

// Every code of the table in the usage, each with its text.
TEST(CommandLineTest, TheUsageListsEveryExitCode) {
  const std::string usage = cmdline::Usage().str();
  // rfind with position 0 can match only at the start, so this means "begins with": the synopsis
  // has to be the first line of the usage.
  EXPECT_EQ(usage.rfind("使い方: uninstall.exe [/ENTRY=\"登録の名前\" [/S] [/LOG=ファイル]] [/?]\n", 0), 0u);
  // The line break put before the number ties it to the start of a line. Without it the search for
  // code 1 could be met by the end of a longer number such as 11.
  for (const exitcode::Row& row : exitcode::kTable)
    EXPECT_NE(usage.find("\n" + std::to_string(row.code) + "  " + row.text), std::string::npos) << row.code;
}

// How a run ended, as a script reads it.
TEST(ExitCodeTest, EachOutcomeItsCode) {
  using O = registered::Outcome;
  // denied says that the system refused access, administrator whether the run had those rights.
  // Together they change the code of a failure only: denied without the rights gives 6, a hint
  // that more rights may help, while denied with them stays at the plain 4.
  struct {
    O outcome;
    bool denied, administrator;
    int code;
  } cases[] = {
      {O::Done, false, true, 0},     {O::Done, false, false, 0},   {O::Declined, false, true, 5},
      {O::Refused, false, true, 7},  {O::Refused, false, false, 7}, {O::Failed, false, true, 4},
      {O::Failed, false, false, 4},  {O::Failed, true, true, 4},    {O::Failed, true, false, 6},
  };
  for (const auto& c : cases)
    EXPECT_EQ(registered::ExitCode(c.outcome, c.denied, c.administrator), c.code)
        << static_cast<int>(c.outcome) << c.denied << c.administrator;
  // The same split for a run ended by a run time error: permission denied gives 6 without
  // administrator rights and 4 with them. The other file errors give 4 whatever the rights, and
  // errors that are not about files, such as a type mismatch, give 1.
  struct {
    int number;
    bool administrator;
    int code;
  } errors[] = {
      {rt::errPermissionDenied, true, 4}, {rt::errPermissionDenied, false, 6}, {rt::errPathFileAccess, false, 4},
      {rt::errPathNotFound, true, 4},     {rt::errBadFileName, true, 4},       {rt::errDiskFull, true, 4},
      {rt::errTypeMismatch, true, 1},     {rt::errOutOfMemory, false, 1},      {rt::errInternal, true, 1},
  };
  for (const auto& e : errors)
    EXPECT_EQ(registered::ExitCodeForError(e.number, e.administrator), e.code) << e.number << e.administrator;
}

// InstallLocation comes from the registry and leads to the removal of a whole folder, so the table
// goes through the forms Check turns down before anything is touched. The verdict matters as well
// as the refusal, because the message to the user is made from it.
TEST(InstallLocationTest, OnlyAPlainFolderOfTheProductsNameOutsideTheSystemsFolders) {
  using V = location::Verdict;
  // The last folder ends with a backslash on purpose: it has to match a path written without one,
  // which the system_cases below try.
  const std::vector<CString> system = {"C:\\Windows", "C:\\Program Files", "C:\\ProgramData",
                                       "C:\\Users\\u", "D:\\Profiles\\ソフト\\"};
  struct {
    const char* path;
    // Where several reasons apply, the row pins which one wins. C:\Program Files is in the system
    // list but gives OtherName, so the name is compared before the system folders are looked at.
    V verdict;
    const char* which;
  } cases[] = {
      {"C:\\Program Files\\Orvenna", V::Ok, ""},
      {"c:\\program files\\ORVENNA", V::Ok, ""},
      {"E:\\Orvenna", V::Ok, ""},
      {"C:\\ソフト\\表\\Orvenna", V::Ok, ""},  // 0x5C trail bytes are no separators
      {"C:\\Users\\u\\Desktop\\Orvenna", V::Ok, ""},  // inside a profile is a folder like any other
      {"C:\\Windows\\Orvenna", V::Ok, ""},
      {"", V::NotAbsolute, ""},
      {"Orvenna", V::NotAbsolute, ""},
      {"C:Orvenna", V::NotAbsolute, ""},
      {"\\Orvenna", V::NotAbsolute, ""},
      {"C:/Program Files/Orvenna", V::NotAbsolute, ""},
      {"C:\\Program Files/Orvenna", V::NotAbsolute, ""},
      {"1:\\Orvenna", V::NotAbsolute, ""},
      {"\\\\server\\share\\Orvenna", V::Network, ""},
      {"\\\\?\\C:\\Orvenna", V::Network, ""},
      {"\\\\.\\C:\\Orvenna", V::Network, ""},
      {"//server/share/Orvenna", V::Network, ""},
      {"C:\\", V::DriveRoot, ""},
      {"C:\\Program Files\\..\\Orvenna", V::BadName, ""},
      {"C:\\Program Files\\Orvenna\\..", V::BadName, ""},
      {"C:\\.\\Orvenna", V::BadName, ""},
      {"C:\\\\Orvenna", V::BadName, ""},
      {"C:\\Program Files\\Orvenna\\", V::BadName, ""},
      {"C:\\Orvenna.", V::BadName, ""},
      {"C:\\Orvenna ", V::BadName, ""},
      {"C:\\Orvenna:stream", V::BadName, ""},
      {"C:\\Orv*\\Orvenna", V::BadName, ""},
      {"C:\\a\tb\\Orvenna", V::BadName, ""},
      {"C:\\\x81", V::NotText, ""},
      {"C:\\\x81\x7F\\Orvenna", V::NotText, ""},
      {"C:\\Program Files", V::OtherName, ""},
      {"C:\\Program Files\\Orvenna2", V::OtherName, ""},
      {"C:\\Program Files\\Ｏｒｖｅｎｎａ", V::OtherName, ""},
      {"C:\\Program Files\\Orvenna\\Orvenna.exe", V::OtherName, ""},
      // Made of the product's name by a system folder's own name: never.
      {"C:\\Users\\u", V::OtherName, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // A fresh string for each row: which is filled for a system folder and has to stay empty for
    // the other verdicts.
    CString which;
    EXPECT_EQ(location::Check(c.path, "Orvenna", system, &which), c.verdict);
    EXPECT_EQ(which, CString(c.which));
  }
  // A product named as a system folder or a folder above one.
  struct {
    // Here the last name of the path equals the product's, so the name check passes and the system
    // folder check alone stands in the way.
    const char* path;
    const char* folderName;
    const char* which;
  } system_cases[] = {
      {"C:\\Windows", "Windows", "C:\\Windows"},
      {"c:\\WINDOWS", "windows", "C:\\Windows"},
      {"C:\\Program Files", "Program Files", "C:\\Program Files"},
      {"C:\\Users", "Users", "C:\\Users\\u"},
      {"C:\\Users\\u", "u", "C:\\Users\\u"},
      {"D:\\Profiles\\ソフト", "ソフト", "D:\\Profiles\\ソフト\\"},
      {"D:\\Profiles", "PROFILES", "D:\\Profiles\\ソフト\\"},
  };
  for (const auto& c : system_cases) {
    SCOPED_TRACE(c.path);
    CString which;
    EXPECT_EQ(location::Check(c.path, c.folderName, system, &which), V::SystemFolder);
    EXPECT_EQ(which, CString(c.which));
  }
  // The last argument may be left out by a caller that does not need the folder's name.
  EXPECT_EQ(location::Check("E:\\Users", "Users", system), V::Ok);  // another drive's
}

// Upper and lower case are equal within one alphabet: ASCII, full-width Latin, Greek and Cyrillic.
// Full-width and half-width forms stay different names, as do kana with and without the voicing
// mark. A looser comparison would let the folder of a product with a similar name pass as this
// one's.
TEST(InstallLocationTest, NamesCompareAsTheFileSystemDoes) {
  EXPECT_TRUE(location::SameName("Orvenna", "ORVENNA"));
  EXPECT_TRUE(location::SameName("ｏｒｖｅｎｎａ", "ＯＲＶＥＮＮＡ"));
  EXPECT_TRUE(location::SameName("αω", "ΑΩ"));
  EXPECT_TRUE(location::SameName("абвёя", "АБВЁЯ"));
  EXPECT_TRUE(location::SameName("花見日記", "花見日記"));
  EXPECT_FALSE(location::SameName("Orvenna", "Ｏｒｖｅｎｎａ"));
  EXPECT_FALSE(location::SameName("Orvenna", "Orvenn"));
  EXPECT_FALSE(location::SameName("ソ", "ゾ"));
  EXPECT_FALSE(location::SameName("ア", "ｱ"));
  // A trail byte that is a letter is no letter of its own.
  EXPECT_FALSE(location::SameName("\x82\x61", "\x82\x41"));
}

// The host's side of the run: the answers the test gives, what was said.
class FakeHost : public registered::Host {
 public:
  // The answer to each question; yes unless a test sets it to false.
  bool answer = true;
  // What was asked, told and logged, each in order of arrival. They grow over several runs, so a
  // test that runs twice clears them in between.
  std::vector<std::string> asked, told, noted;
  // Replaces the machine's own folders, so the result does not depend on where the tests run. R8
  // adds a folder of its own here.
  std::vector<CString> system = {"C:\\Windows", "C:\\Program Files", "C:\\ProgramData", "C:\\Users\\u"};
  bool Ask(const CString& q) override {
    asked.push_back(q.str());
    return answer;
  }
  // The icon becomes a prefix of the text, so one string comparison checks both. The R rows begin
  // with "stop: " for this reason.
  void Tell(const CString& m, registered::Icon icon) override {
    told.push_back((icon == registered::Icon::Stop ? "stop: " : "info: ") + m.str());
  }
  std::vector<CString> SystemFolders() override { return system; }
  // Tag and text are joined as "tag: text", the form the expected log lines have.
  void Note(const char* tag, const CString& text) override { noted.push_back(std::string(tag) + ": " + text.str()); }
};

// The folder as the host sees it, relative to the drive's root, and below it the same folder as
// the entry names it. The two must be changed together: the first checks on disk what the second
// asks to remove. The names hold characters with a 0x5C trail byte, which must not be taken for
// separators.
const char kInstall[] = "Apps/表ソフト/Orvenna";
const char kInstallWindows[] = "C:\\Apps\\表ソフト\\Orvenna";

// Public: the rows of the bad-input table plant through it.
class RegisteredUninstallTest : public ::testing::Test {
 public:
  // Sets up a drive C: in one temporary folder and the registry in another, then the folders a
  // Windows system would have. Parents are listed before their children. The reported version,
  // 6.1, goes with a profile value that is the data folder's parent directly, hence
  // C:\ProgramData\Orvenna D.
  void SetUp() override {
    pathmap::SetDriveRoot('C', c_.path());
    pathmap::SetCurrentDrive('C');
    faults::Clear();
    registry::SetRootFolder(reg_.path().c_str());
    for (const char* d : {"Program Files", "ProgramData", "Users", "Users/u", "Users/u/Desktop", "Apps",
                          "Apps/表ソフト"})
      MakeDir(C(d));
    ::setenv("ALLUSERSPROFILE", "C:\\ProgramData", 1);
    rtposix::SetDesktopFolder("C:\\Users\\u\\Desktop");
    Module1::SetReportedVersion(Module1::kPlatformNT, 6, 1);
    // Gives the pointer a known state, so that the test of a whole run can check it is back to the
    // default at the end.
    rt::Screen::SetMousePointer(rt::vbDefault);
  }
  // The drives, faults, registry folder, environment and reported version belong to the whole
  // process, not to the fixture, so they are undone here or they would reach the tests that
  // follow.
  void TearDown() override {
    faults::Clear();
    pathmap::ClearDrives();
    registry::SetRootFolder("");
    ::unsetenv("ALLUSERSPROFILE");
    rtposix::SetDesktopFolder("");
    Module1::SetVersionCallFails();
  }
  std::string C(const std::string& rel) const { return c_ / rel; }
  bool Has(const std::string& rel) const { return Exists(C(rel)); }
  // Puts a file in each folder, so that a removal has to deal with contents and a check can tell a
  // folder left whole from one that was emptied.
  void Folder(const std::string& rel) {
    MakeDir(C(rel));
    WriteFile(C(rel + "/file.txt"), rel);
  }
  // An install under a chosen root, its entry, and another product beside
  // it with an entry of its own.
  void InstallBoth() {
    // Plants the five targets a run removes, then the entry, then the neighbour. It can be called
    // again after a finished run to put everything back. The ASSERT at its end returns from this
    // function alone, not from the test that called it.
    Folder(kInstall);
    WriteFile(C(std::string(kInstall) + "/uninstall.exe"), "exe");
    Folder("ProgramData/Orvenna D");
    Folder("ProgramData/Orvenna D/kvtemp976");
    Folder("kvtemp977");
    Folder("kvtemp976");
    WriteFile(C("Users/u/Desktop/Orvenna.lnk"), "lnk");
    WriteEntry(kInstallWindows);
    Folder("Apps/表ソフト/花見日記");
    Folder("ProgramData/花見日記 D");
    WriteFile(C("Users/u/Desktop/花見日記.lnk"), "lnk");
    // The neighbour has its own folder, data folder, shortcut and entry under the same parents as
    // the product, so a removal that reaches one level too high is noticed by
    // ExpectOtherProductWhole.
    ASSERT_EQ(registry::WriteKey(OtherKey(), {Text("InstallLocation", "C:\\Apps\\表ソフト\\花見日記")}), 0);
  }
  static registry::Value Text(const char* name, const char* text) {
    registry::Value v;
    v.name = name;
    v.text = text;
    return v;
  }
  static CString OtherKey() { return CString(entry::kUninstallKey) + "\\花見日記"; }
  // A null location writes an entry without InstallLocation. R1 calls this over the entry of
  // InstallBoth and expects the value to be absent, so it relies on WriteKey replacing the key's
  // values and not adding to them.
  void WriteEntry(const char* location) {
    std::vector<registry::Value> values = {Text("DisplayName", "Orvenna"),
                                           Text("UninstallString", entry::UninstallCommand(location, false))};
    if (location) values.push_back(Text("InstallLocation", location));
    ASSERT_EQ(registry::WriteKey(entry::ProductKey(), values), 0);
  }
  // Reading the key is the test of its existence: 0 means it was read, and the values are dropped.
  static bool EntryThere() {
    std::vector<registry::Value> values;
    return registry::ReadKey(entry::ProductKey(), &values) == 0;
  }
  static bool OtherEntryThere() {
    std::vector<registry::Value> values;
    return registry::ReadKey(OtherKey(), &values) == 0;
  }
  // Starts behind the parser, with the options a good command line would give. The result tells
  // how the run ended; what was said and logged is left in host_.
  registered::Outcome Run(bool quiet = false, const char* name = "Orvenna") {
    cmdline::Options o;
    o.registered = true;
    o.entry = name;
    o.quiet = quiet;
    return registered::Uninstall(o, host_);
  }
  // Called at the end of nearly every run here, whatever its outcome: the neighbour must be whole
  // after a success, a refusal and a failure alike.
  void ExpectOtherProductWhole() {
    EXPECT_TRUE(Has("Apps/表ソフト/花見日記/file.txt"));
    EXPECT_TRUE(Has("ProgramData/花見日記 D/file.txt"));
    EXPECT_TRUE(Has("Users/u/Desktop/花見日記.lnk"));
    EXPECT_TRUE(OtherEntryThere());
  }

  // The order of these members matters. They are destroyed from the last to the first, so a file
  // still held open is closed before the temporary folders' objects go.
  TempDir c_, reg_;
  FakeHost host_;
  std::unique_ptr<CFile> held_;
};

// The whole run with its question and its closing message. The folder removed is the one in the
// entry, while the parent that holds both products stays.
TEST_F(RegisteredUninstallTest, AsksThenRemovesTheFolderTheEntryNamesTheOtherTargetsAndTheEntry) {
  InstallBoth();
  Folder("Program Files/Orvenna");  // the constant place: not this install's
  EXPECT_EQ(Run(), registered::Outcome::Done);
  EXPECT_EQ(host_.asked, std::vector<std::string>{"Orvennaをアンインストールしますか？"});
  EXPECT_EQ(host_.told, std::vector<std::string>{"info: Orvennaのアンインストールが終了しました。"});
  EXPECT_FALSE(Has(kInstall));
  EXPECT_TRUE(Has("Apps/表ソフト"));
  EXPECT_FALSE(Has("ProgramData/Orvenna D") || Has("kvtemp977") || Has("kvtemp976"));
  EXPECT_FALSE(Has("Users/u/Desktop/Orvenna.lnk"));
  EXPECT_FALSE(EntryThere());
  EXPECT_TRUE(Has("Program Files/Orvenna/file.txt"));
  ExpectOtherProductWhole();
  EXPECT_EQ(rt::Screen::MousePointer(), rt::vbDefault);
}

TEST_F(RegisteredUninstallTest, NoRemovesNothingAndQuietAsksAndTellsNothing) {
  InstallBoth();
  // The snapshot covers the drive only. The registry is in a folder of its own, so the entry needs
  // its separate check after the run.
  const TreeSnapshot before = SnapshotTree(c_.path());
  host_.answer = false;
  EXPECT_EQ(Run(), registered::Outcome::Declined);
  EXPECT_EQ(host_.told.size(), 0u);
  EXPECT_EQ(SnapshotTree(c_.path()), before);
  EXPECT_TRUE(EntryThere());

  host_.asked.clear();
  // The same install serves the second run, which is possible because the refused question left
  // everything in place.
  EXPECT_EQ(Run(true), registered::Outcome::Done);
  EXPECT_EQ(host_.asked.size(), 0u);
  EXPECT_EQ(host_.told.size(), 0u);
  EXPECT_FALSE(Has(kInstall) || EntryThere());
  ExpectOtherProductWhole();
}

// The log's lines: each message, told or not, each target removed, the
// entry; on a failure, what stopped it.
TEST_F(RegisteredUninstallTest, TheLogHoldsEveryMessageAndEveryStep) {
  InstallBoth();
  EXPECT_EQ(Run(true), registered::Outcome::Done);
  // The exact list pins the order too: the install folder first, the entry last, after every
  // target. An entry removed earlier would leave nothing to start a second run from if a later
  // target could not go. The closing message is logged though quiet kept it from being told.
  EXPECT_EQ(host_.noted, (std::vector<std::string>{
                             "removed: C:\\Apps\\表ソフト\\Orvenna",
                             "removed: C:\\ProgramData\\Orvenna D",
                             "removed: C:\\kvtemp977",
                             "removed: C:\\kvtemp976",
                             "removed: C:\\Users\\u\\Desktop\\Orvenna.lnk",
                             "entry: removed HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvenna",
                             "message: Orvennaのアンインストールが終了しました。",
                         }));

  InstallBoth();
  // Opened before both of the following runs. It has no effect on the declined one and stops the
  // next at the data folder, the second target.
  held_ = std::make_unique<CFile>("C:\\ProgramData\\Orvenna D\\file.txt", CFile::modeRead);
  host_.noted.clear();
  host_.answer = false;
  EXPECT_EQ(Run(), registered::Outcome::Declined);
  EXPECT_EQ(host_.noted, (std::vector<std::string>{"question: Orvennaをアンインストールしますか？", "answer: No"}));
  host_.noted.clear();
  host_.answer = true;
  bool denied = false;
  cmdline::Options o;
  o.registered = true;
  o.entry = "Orvenna";
  // Called directly because Run does not hand on the denied flag, which is what turns the code of
  // a failure into 6 for a user without administrator rights.
  EXPECT_EQ(registered::Uninstall(o, host_, &denied), registered::Outcome::Failed);
  EXPECT_TRUE(denied);
  // Question, answer, the install folder removed, and the error. The targets after the data folder
  // have no line, as the run stops at the first one that cannot go.
  ASSERT_EQ(host_.noted.size(), 4u);
  EXPECT_EQ(host_.noted[2], "removed: C:\\Apps\\表ソフト\\Orvenna");
  // Only the beginning is compared, since the reason after the colon is the system's own text.
  EXPECT_EQ(host_.noted[3].rfind("error: 「C:\\ProgramData\\Orvenna D」を削除できませんでした: ", 0), 0u) << host_.noted[3];
}

// The install folder gone already (removed by hand): the rest goes, and the
// entry with it.
TEST_F(RegisteredUninstallTest, AnInstallFolderAlreadyGoneLeavesTheRestToRemove) {
  // A target that is not there counts as done and not as an error; otherwise the entry of an
  // install deleted by hand could not be cleared by this run.
  InstallBoth();
  std::filesystem::remove_all(C(kInstall));
  EXPECT_EQ(Run(), registered::Outcome::Done);
  EXPECT_FALSE(Has("ProgramData/Orvenna D") || Has("Users/u/Desktop/Orvenna.lnk") || EntryThere());
  ExpectOtherProductWhole();
}

// Bad input: the entry's values as input. Each row: what is planted, the
// message (a pattern), whether the run removed the install (else nothing
// changed at all).
struct RegisteredRow {
  const char* id;
  // Runs after InstallBoth and before the snapshot, so what it changes belongs to the starting
  // state and is not taken for the run's doing. It gets the fixture itself, which is why the
  // fixture's members are public.
  std::function<void(RegisteredUninstallTest&)> plant;
  const char* name;  // the /ENTRY= value
  registered::Outcome outcome;
  // The message holds these, in this order (compared as bytes: a pattern
  // would read a trail byte 0x5C as an escape).
  std::vector<const char*> message;
};

// Each search starts where the last match ended, so the parts must appear one after another
// without overlapping. For R3 the part naming C:\ProgramData has to come before the words that
// nothing was removed. An empty list is met by any text.
bool HoldsInOrder(const std::string& text, const std::vector<const char*>& parts) {
  std::string::size_type at = 0;
  for (const char* p : parts) {
    at = text.find(p, at);
    if (at == std::string::npos) return false;
    at += std::strlen(p);
  }
  return true;
}

// GoogleTest finds this by the argument's type and prints the id for a failed row, where it would
// otherwise print the bytes of the struct.
void PrintTo(const RegisteredRow& r, std::ostream* os) { *os << r.id; }

// A macro and not a constant, because the compiler joins adjacent string literals only. It is
// undefined after the table.
#define ENTRY_KEY "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvenna"
// R1 to R9 are refused before anything is removed; R10 to R12 fail during the removal. R7 names an
// entry that does exist, but another product's, so it is the name and not a lack of the key that
// is turned down.
const RegisteredRow kRegisteredRows[] = {
    {"R1", [](RegisteredUninstallTest& t) { t.WriteEntry(nullptr); }, "Orvenna", registered::Outcome::Refused,
     {"stop: 登録 " ENTRY_KEY " に InstallLocation がありません。何も削除していません。"}},
    {"R2", [](RegisteredUninstallTest& t) { t.WriteEntry("C:\\"); }, "Orvenna", registered::Outcome::Refused,
     {"stop: 登録 " ENTRY_KEY " の InstallLocation「C:\\」は削除しません: ドライブのルートです。何も削除していません。"}},
    {"R3", [](RegisteredUninstallTest& t) { t.WriteEntry("C:\\ProgramData"); }, "Orvenna",
     registered::Outcome::Refused, {"InstallLocation「C:\\ProgramData」は削除しません: この製品の", "何も削除していません。"}},
    {"R4", [](RegisteredUninstallTest& t) { t.WriteEntry("C:\\Apps\\表ソフト\\花見日記"); }, "Orvenna",
     registered::Outcome::Refused,
     {"「C:\\Apps\\表ソフト\\花見日記」は削除しません: この製品のインストールフォルダの名前ではありません。"}},
    {"R5",
     [](RegisteredUninstallTest& t) { t.WriteEntry("C:\\Apps\\表ソフト\\Orvenna\\..\\花見日記\\..\\Orvenna"); },
     "Orvenna", registered::Outcome::Refused, {"は削除しません: 空の名前、「.」、「..」", "何も削除していません。"}},
    {"R6", [](RegisteredUninstallTest&) { registry::DeleteKey(entry::ProductKey()); }, "Orvenna",
     registered::Outcome::Refused, {"stop: 登録 " ENTRY_KEY " がありません。何も削除していません。"}},
    {"R7", [](RegisteredUninstallTest&) {}, "花見日記", registered::Outcome::Refused,
     {"stop: 登録「花見日記」はこの製品（Orvenna）の登録ではありません。何も削除していません。"}},
    {"R8",
     [](RegisteredUninstallTest& t) {
       // The folder is called Orvenna, so its name passes; only its place in the system list makes
       // the run refuse it.
       t.host_.system.push_back("C:\\Users\\Orvenna");
       MakeDir(t.C("Users/Orvenna"));
       t.WriteEntry("C:\\Users\\Orvenna");
     },
     "Orvenna", registered::Outcome::Refused,
     {"「C:\\Users\\Orvenna」は削除しません: システムのフォルダか、それを含むフォルダです「C:\\Users\\Orvenna」。"}},
    {"R9", [](RegisteredUninstallTest& t) { t.WriteEntry("\\\\server\\share\\Orvenna"); }, "Orvenna",
     registered::Outcome::Refused, {"は削除しません: ネットワークまたはデバイスの名前です。"}},
    // A file held open in the install folder (as a running program is): the
    // removal stops there, names the folder, and the entry stays.
    {"R10",
     [](RegisteredUninstallTest& t) {
       // Held in the fixture and not in the lambda, so the file stays open during the run until
       // the test releases it.
       t.held_ = std::make_unique<CFile>("C:\\Apps\\表ソフト\\Orvenna\\uninstall.exe", CFile::modeRead);
     },
     "Orvenna", registered::Outcome::Failed,
     {"stop: 「C:\\Apps\\表ソフト\\Orvenna」を削除できませんでした: アクセスが拒否されました。\n登録 " ENTRY_KEY
      " は残してあります。"}},
    // The system refuses the removal (a folder the user may not change).
    {"R11", [](RegisteredUninstallTest&) { faults::Inject(faults::Op::Remove, 1, EACCES); }, "Orvenna",
     registered::Outcome::Failed, {"stop: 「C:\\Apps\\表ソフト\\Orvenna」を削除できませんでした: ", "は残してあります。"}},
    // The shared data folder cannot go: the install folder is gone, the
    // entry stays for a second run, which finishes the job.
    {"R12",
     [](RegisteredUninstallTest& t) {
       t.held_ = std::make_unique<CFile>("C:\\ProgramData\\Orvenna D\\file.txt", CFile::modeRead);
     },
     "Orvenna", registered::Outcome::Failed, {"stop: 「C:\\ProgramData\\Orvenna D」を削除できませんでした: "}},
};
#undef ENTRY_KEY

class RegisteredBadInput : public RegisteredUninstallTest, public ::testing::WithParamInterface<RegisteredRow> {};

// Refused rows must leave the drive exactly as it was and ask nothing. Failed rows may have
// removed part of the product, but nothing else, and must be able to finish on a second run.
TEST_P(RegisteredBadInput, AClearMessageAndNothingOutsideTheProductRemoved) {
  const RegisteredRow& row = GetParam();
  InstallBoth();
  row.plant(*this);
  const TreeSnapshot before = SnapshotTree(c_.path());
  // Compared with the state before and not with true, because R6 deletes the entry itself.
  const bool entryBefore = EntryThere();
  EXPECT_EQ(Run(false, row.name), row.outcome);
  ASSERT_EQ(host_.told.size(), 1u);
  EXPECT_TRUE(HoldsInOrder(host_.told[0], row.message)) << host_.told[0];
  ExpectOtherProductWhole();
  EXPECT_EQ(EntryThere(), entryBefore);  // never gone while files it names may remain
  if (row.outcome == registered::Outcome::Refused) {
    EXPECT_EQ(host_.asked.size(), 0u);
    EXPECT_EQ(SnapshotTree(c_.path()), before);
  } else {
    // True for a path that is a target or lies inside one. The added slash keeps neighbours apart:
    // Apps/表ソフト/Orvenna/file.txt matches, Apps/表ソフト/Orvenna2 would not.
    auto product = [](const std::string& p) {
      for (const std::string t : {std::string(kInstall), std::string("ProgramData/Orvenna D"),
                                  std::string("kvtemp977"), std::string("kvtemp976")})
        if (p == t || p.rfind(t + "/", 0) == 0) return true;
      return p == "Users/u/Desktop/Orvenna.lnk";
    };
    EXPECT_EQ(ChangesOutside(before, SnapshotTree(c_.path()), product), "");
    // Once what stopped it is gone, a second run finishes.
    held_.reset();
    faults::Clear();
    host_.told.clear();
    // For R12 the install folder is already gone by now, so this also shows that a second run
    // passes over what the first one removed.
    EXPECT_EQ(Run(true), registered::Outcome::Done);
    EXPECT_FALSE(Has(kInstall) || Has("ProgramData/Orvenna D") || EntryThere());
    ExpectOtherProductWhole();
  }
  // Quiet: the same outcome without a word, the message in the log.
  if (row.outcome == registered::Outcome::Refused) {
    host_.told.clear();
    host_.noted.clear();
    EXPECT_EQ(Run(true, row.name), row.outcome);
    EXPECT_EQ(host_.told.size(), 0u);
    ASSERT_EQ(host_.noted.size(), 1u);
    EXPECT_EQ(host_.noted[0].rfind("error: ", 0), 0u) << host_.noted[0];
    // The log marks the message with "error: ", 7 characters, where the window has "stop: ".
    // Swapping the prefix lets the same expected parts serve both.
    EXPECT_TRUE(HoldsInOrder("stop: " + host_.noted[0].substr(7), row.message)) << host_.noted[0];
  }
}

// Names each case by its row id, so a failure shows R5 and not an index. GoogleTest wants these
// names unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Catalogue, RegisteredBadInput, ::testing::ValuesIn(kRegisteredRows),
                         [](const ::testing::TestParamInfo<RegisteredRow>& info) { return std::string(info.param.id); });

TEST(RegisteredBadInputCatalogue, DocumentListsTheseRows) {
  EXPECT_EQ(DocumentRowIds(ORV_SOURCE_DIR "/docs/bad-input.md", std::regex(R"(^\| (R[0-9]+) \|)")),
            TableRowIds(kRegisteredRows));
}

// A read-only install folder and read-only files in it go all the same, as
// the windowed run removes them.
TEST_F(RegisteredUninstallTest, AReadOnlyInstallFolderIsRemoved) {
  InstallBoth();
  ASSERT_EQ(::chmod(C(std::string(kInstall) + "/file.txt").c_str(), 0444), 0);
  // On POSIX an ordinary user needs write permission on a folder to delete what is in it, so 0555
  // stops a plain removal until the mode is changed.
  ASSERT_EQ(::chmod(C(kInstall).c_str(), 0555), 0);
  EXPECT_EQ(Run(true), registered::Outcome::Done);
  EXPECT_FALSE(Has(kInstall) || EntryThere());
}

// The windowed run: the entry goes at the end when the folder it names is
// gone, and only then.
TEST_F(RegisteredUninstallTest, TheWindowedRunRemovesTheEntryOnlyWhenItsFolderIsGone) {
  InstallBoth();
  // The windowed run takes its fixed folder and does not read the chosen root from the entry.
  // ErrorOf gives the run time's error number, 0 when there was none.
  EXPECT_EQ(ErrorOf(Command2_Click), 0);  // removes C:\Program Files\Orvenna, not the chosen root's
  EXPECT_TRUE(Has(std::string(kInstall) + "/file.txt"));
  EXPECT_TRUE(EntryThere());
  // Now the folder the entry names is gone, though this run did not remove it; that is enough for
  // the entry to go.
  std::filesystem::remove_all(C(kInstall));
  EXPECT_EQ(ErrorOf(Command2_Click), 0);
  EXPECT_FALSE(EntryThere());
  ExpectOtherProductWhole();

  // An entry without InstallLocation names nothing: left alone.
  WriteEntry(nullptr);
  EXPECT_EQ(ErrorOf(Command2_Click), 0);
  EXPECT_TRUE(EntryThere());

  // A run that stops with the run time's error never reaches the entry.
  WriteEntry("C:\\Program Files\\Orvenna");
  Folder("Program Files/Orvenna");
  // Without the version the run ends in a type mismatch. The folder is planted again first, so the
  // entry still names something that exists and has to stay.
  Module1::SetVersionCallFails();
  EXPECT_EQ(ErrorOf(Command2_Click), rt::errTypeMismatch);
  EXPECT_TRUE(EntryThere());
  Module1::SetReportedVersion(Module1::kPlatformNT, 6, 1);
  // With the version back, the same call removes the fixed folder, which this time is the one the
  // entry names, and the entry follows in the same run.
  EXPECT_EQ(ErrorOf(Command2_Click), 0);
  EXPECT_FALSE(EntryThere());
}

}  // namespace
