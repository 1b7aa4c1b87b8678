// The packer as its users run it: the real program, its exit status, its
// output and what it leaves on disk. Names on disk are UTF-8 (u8 literals);
// plain literals are the code page 932 bytes inside archives.
#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <chrono>
#include <csignal>
#include <functional>
#include <regex>
#include <thread>
#include <vector>

#include "archive/format.h"
#include "archive/writer.h"
#include "tests/support/document_rows.h"
#include "tests/support/fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the packer as a child process and compares its exit status, its two output streams and the
// resulting disk contents with exact expectations. Adspack() starts every run but two, one on a
// terminal and one of man, and returns a Result; a Stop lets a test act while the run is halted
// between two entries. Archives come either from the packer itself or from builders that also
// allow forms which create refuses. The last part plants links, pipes, sockets and signals around
// a run, and a closing test holds those test names against the rows of a document.
struct Result {
  int status = -1;  // 128 + N when ended by signal N
  std::string out, err;
  bool stopped = false;  // it stopped where asked (see Stop)
  bool hung = false;     // killed at the deadline
};

// Where a run stops (ADSPACK_STOP_BEFORE_ENTRY: before it writes entry
// `entry`) and what the test does to the disk or the process meanwhile;
// the run goes on afterwards.
struct Stop {
  // Counted from 0: with entries a.txt, b.txt and c.txt, 1 halts the run when a.txt is done and
  // b.txt is not begun.
  int entry;
  // Gets the process id of the halted run, so that it can send a signal as well as change files.
  std::function<void(pid_t)> meanwhile;
};

// Runs adspack with `args`; stdout and stderr are files, so not terminals.
// A run that has not ended after 30 seconds is killed and reported as hung.
Result Adspack(const std::vector<std::string>& args, const Stop* stop = nullptr) {
  // A folder apart from the test's own, so that the captured output does not turn up in a
  // directory listing the test compares.
  TempDir io;
  Result r;
  pid_t pid = ::fork();
  if (pid == 0) {
    // The files are opened in the child and put in place of its descriptors 1 and 2; the test
    // process keeps its own output.
    int out = ::open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // Set after the fork, so only this child sees it; a later run without a Stop is not halted by
    // a leftover value.
    if (stop) ::setenv("ADSPACK_STOP_BEFORE_ENTRY", std::to_string(stop->entry).c_str(), 1);
    // execv wants pointers to non-const char but does not write through them, so the casts are
    // harmless; the strings live in `args`, which outlasts the call.
    std::vector<char*> argv{const_cast<char*>(ADSPACK_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the list by this null pointer. If the program cannot be started, the
    // child leaves with status 127, which no test expects.
    argv.push_back(nullptr);
    ::execv(ADSPACK_PATH, argv.data());
    ::_exit(127);
  }
  // The clock starts before the first wait and also runs during a halt, so the time a callback
  // takes counts towards the 30 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  for (;;) {
    // WUNTRACED makes waitpid report a halted child; without it a halt would go unnoticed until
    // the deadline. WNOHANG returns at once with 0 while nothing has changed, which lets the loop
    // look at the clock.
    pid_t w = ::waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (w == pid && WIFSTOPPED(status)) {
      r.stopped = true;
      // The child is continued only after the callback returns. A SIGTERM sent by the callback
      // therefore stays pending and takes effect on SIGCONT, before the run gets on to the next
      // entry.
      if (stop) stop->meanwhile(pid);
      ::kill(pid, SIGCONT);
    } else if (w == pid) {
      break;
    } else if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      // The killed child has already been waited for, so no zombie is left; the flag keeps its
      // SIGKILL from being reported as status 137.
      r.hung = true;
      break;
    } else {
      // Waits a little between two looks, so that polling does not keep a processor busy.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // A normal exit gives its own code and a signal gives 128 plus its number, as a shell would:
  // SIGINT (2) becomes 130. A hung run gives -1, which no exit status can equal.
  r.status = r.hung ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Read only after the child has ended, when both files are complete.
  r.out = ReadFile(io / "out");
  r.err = ReadFile(io / "err");
  return r;
}

// Text for a failed expectation: everything the run said, so that a failure can be understood from
// the test log alone.
std::string Describe(const Result& r) {
  return "status " + std::to_string(r.status) + (r.hung ? " (hung: killed)" : "") + "\nstdout:\n" + r.out +
         "stderr:\n" + r.err;
}

// Gives a file a large size without writing its bytes: ftruncate extends it with a hole that reads
// as zeros. A failed ASSERT leaves this helper only; the calling test goes on.
void MakeSparse(const std::string& path, off_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

struct File {
  std::string name;  // UTF-8, as on disk
  // In bytes; the content is not given here but made by MakeFiles.
  std::size_t size;
};

void MakeFiles(const std::string& dir, const std::vector<File>& files) {
  MakeDir(dir);
  // The content depends on the position in the list as well as on the size, so two files of one
  // size can be told apart. A test that rebuilds the bytes needs the same index: the second file
  // of 6 bytes is Pattern(1, 6).
  for (std::size_t i = 0; i < files.size(); ++i) WriteFile(dir + "/" + files[i].name, Pattern(static_cast<int>(i), files[i].size));
}

// create -> verify -> extract gives back the same names and bytes.
void ExpectRoundTrip(const std::vector<File>& files) {
  TempDir t;
  MakeFiles(t / "in", files);
  // --data is needed because the lists passed in hold no launch file, which create otherwise
  // insists on.
  Result c = Adspack({"create", "--data", "-o", t / "a.ads", t / "in"});
  ASSERT_EQ(c.status, 0) << Describe(c);
  // Success is silent when the output is not a terminal, so any text at all is a failure.
  EXPECT_EQ(c.out + c.err, "");
  Result v = Adspack({"verify", "--data", t / "a.ads"});
  EXPECT_EQ(v.status, 0) << Describe(v);
  // out does not exist yet: extract has to create the folder itself.
  Result x = Adspack({"extract", t / "a.ads", t / "out"});
  ASSERT_EQ(x.status, 0) << Describe(x);
  // Comparing whole listings also catches a file too many, such as a leftover temporary one, which
  // the loop below would not notice.
  EXPECT_EQ(ListDir(t / "out"), ListDir(t / "in"));
  for (const File& f : files) EXPECT_EQ(ReadFile(t / "out/" + f.name), ReadFile(t / "in/" + f.name)) << f.name;
}

TEST(AdspackRoundTrip, SizesAroundTheCopyChunkAndJapaneseNames) {
  // The sizes lie at 0 and on both sides of 1024. The last name is 15 double-byte characters and
  // one letter, 15 * 2 + 1 = 31 bytes, which leaves one byte of the 32-byte name field for its
  // NUL. The names with 表 and ソ hold the byte 0x5C, a backslash in ASCII, as second half of a
  // character.
  ExpectRoundTrip({{"empty.bin", 0},
                   {"a1023.bin", 1023},
                   {"a1024.bin", 1024},
                   {"a1025.bin", 1025},
                   {u8"表計算.csv", 3000},
                   {u8"ソース.txt", 7},
                   {u8"ａｂｃ全角.txt", 12},
                   {u8"一二三四五六七八九十一二三四五x", 31}});  // 31 bytes in code page 932
}

TEST(AdspackRoundTrip, ThousandAndOneEntries) {
  std::vector<File> files;
  // 1001 is the largest entry count the format takes. The sizes repeat as 0, 700, 1400, 2100 and
  // 2800, so empty entries and entries above 1024 bytes are spread over the whole table.
  for (int i = 0; i < 1001; ++i) files.push_back({"f" + std::to_string(i) + ".dat", static_cast<std::size_t>(i % 5) * 700});
  ExpectRoundTrip(files);
}

TEST(AdspackCreate, LaysOutTheArchiveSortedByNameBytes) {
  TempDir t;
  MakeDir(t / "in");
  WriteFile(t / u8"in/表.txt", "hyou");
  WriteFile(t / "in/b.txt", "bb");
  WriteFile(t / "in/B2.txt", "");
  // This file has to be there because --launch-file names it; without --data, create refuses a
  // launch file that is not an entry.
  WriteFile(t / "in/Setup.exe", "MZ");
  // The names are passed as UTF-8, while the expected archive is built from plain literals, so
  // this also checks their conversion to code page 932.
  Result c = Adspack({"create", "-o", t / "a.ads", "--display-name", u8"オルヴェナ", "--folder-name", "Orv",
                  "--launch-file", "Setup.exe", t / "in"});
  ASSERT_EQ(c.status, 0) << Describe(c);
  // Code page 932 byte order: "B2" < "Setup" < "b" < 0x95 0x5C.
  std::string expected = ads::BuildArchive(
      {"オルヴェナ", "Orv", "Setup.exe"}, {{"B2.txt", ""}, {"Setup.exe", "MZ"}, {"b.txt", "bb"}, {"表.txt", "hyou"}});
  // Compares the whole file, so header, tables, padding and data must match byte for byte.
  EXPECT_EQ(ReadFile(t / "a.ads"), expected);
}

TEST(AdspackCreate, SameFilesGiveTheSameBytes) {
  TempDir t;
  // The list is deliberately not in sorted order, and its contents are fixed by this one call;
  // both archives below are made from these same files on disk.
  MakeFiles(t / "in", {{"z.txt", 10}, {u8"ソ.txt", 2000}, {"A.bin", 1}, {"m", 0}});
  ASSERT_EQ(Adspack({"create", "--data", "-o", t / "1.ads", t / "in"}).status, 0);
  // The same files named one by one, in another order, into another folder.
  MakeDir(t / "o");
  Result r = Adspack({"create", "--data", "-o", t / "o/2.ads", t / "in/m", t / u8"in/ソ.txt", t / "in/z.txt", t / "in/A.bin"});
  ASSERT_EQ(r.status, 0) << Describe(r);
  // Equal only when neither the order of the arguments nor the folder of the output has any effect
  // on the archive.
  EXPECT_EQ(ReadFile(t / "1.ads"), ReadFile(t / "o/2.ads"));
}

struct Refusal {
  // Names the case in the test's name and in failure messages.
  const char* what;
  std::vector<std::string> files;  // UTF-8 names under in/; "x/" makes a folder
  std::vector<std::string> options;
  // Only a part of the expected error text, so a row can leave out a path that changes from run to
  // run.
  const char* message;
};
// GoogleTest finds this overload by argument lookup and prints the short label; otherwise it would
// dump the bytes of the structure.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

class AdspackRefuses : public ::testing::TestWithParam<Refusal> {};

// Each row tries to create an archive over an older one and must fail with status 1, not 2, which
// stands for a wrong command line. Example: the row "32 bytes" names a file with 16 double-byte
// characters, 16 * 2 = 32 bytes, one more than fits beside the NUL.
TEST_P(AdspackRefuses, WithItsMessageAndNoArchive) {
  const Refusal& c = GetParam();
  TempDir t;
  MakeDir(t / "in");
  for (const std::string& f : c.files) {
    if (f.back() == '/') MakeDir(t / "in/" + f);
    else WriteFile(t / "in/" + f, "data");
  }
  MakeDir(t / "out");
  // An older archive stands at the output path, so the test can tell a refused run from one that
  // had already emptied or replaced the file.
  WriteFile(t / "out/old.ads", "the previous archive");
  std::vector<std::string> args{"create", "-o", t / "out/old.ads"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  args.push_back(t / "in");
  Result r = Adspack(args);
  EXPECT_EQ(r.status, 1) << Describe(r);
  EXPECT_NE(r.err.find(c.message), std::string::npos) << Describe(r);
  // The listing must be just the old archive: a temporary file left next to it would show here.
  EXPECT_EQ(ListDir(t / "out"), "old.ads");
  EXPECT_EQ(ReadFile(t / "out/old.ads"), "the previous archive");
}

INSTANTIATE_TEST_SUITE_P(
    Names, AdspackRefuses,
    ::testing::Values(
        Refusal{"emoji", {u8"😀.txt"}, {}, u8"the name \"😀.txt\" has no code page 932 form"},
        Refusal{"wave dash", {u8"a〜b.txt"}, {}, u8"no exact code page 932 form (Windows would show \"a～b.txt\")"},
        Refusal{"yen sign", {u8"¥100.txt"}, {}, u8"no exact code page 932 form (Windows would show \"\\100.txt\")"},
        Refusal{"32 bytes", {u8"一二三四五六七八九十一二三四五六"}, {}, "is 32 bytes in code page 932; at most 31 fit"},
        Refusal{"backslash", {"a\\b.txt"}, {}, "the name \"a\\b.txt\" is not a plain Windows file name"},
        Refusal{"colon", {"a:b"}, {}, "the name \"a:b\" is not a plain Windows file name"},
        Refusal{"device", {"con.txt"}, {}, "the name \"con.txt\" is not a plain Windows file name"},
        Refusal{"trailing dot", {"readme."}, {}, "the name \"readme.\" is not a plain Windows file name"},
        Refusal{"short name of an entry", {"Orvenna Application.exe", "ORVENN~1.EXE"}, {},
                "in/ORVENN~1.EXE: the name \"ORVENN~1.EXE\" has the form of a short (8.3) name"},
        Refusal{"Wine short name", {"ORVE~JT4.EXE"}, {}, "the name \"ORVE~JT4.EXE\" has the form of a short (8.3) name"},
        Refusal{"double-byte short name", {u8"オルヴ~1.EXE"}, {}, u8"the name \"オルヴ~1.EXE\" has the form of a short"},
        Refusal{"short folder name", {"a.txt"}, {"--folder-name", "COMMON~1"},
                "--folder-name: the name \"COMMON~1\" has the form of a short (8.3) name"},
        Refusal{"not UTF-8", {"\xff.txt"}, {}, "the name is not UTF-8 text"},
        Refusal{"case", {"Data.TXT", "data.txt"}, {}, "\"Data.TXT\" and \"data.txt\" are the same file on Windows"},
        Refusal{"full-width case", {u8"ａ.txt", u8"Ａ.txt"}, {}, u8"\"Ａ.txt\" and \"ａ.txt\" are the same file on Windows"},
        Refusal{"Greek case", {u8"α.txt", u8"Α.txt"}, {}, "are the same file on Windows"},
        Refusal{"subfolder", {"a.txt", "sub/"}, {}, "in/sub: a subfolder; an archive holds no folders"},
        Refusal{"folder name", {"a.txt"}, {"--folder-name", "a\\b"}, "--folder-name: the name \"a\\b\" is not a plain"},
        Refusal{"display name", {"a.txt"}, {"--display-name", u8"一二三四五六七八九十一二三四五六"},
                "--display-name: the name"},
        // The display name by the shortcut's file that it makes.
        Refusal{"display name short", {"a.txt"}, {"--display-name", "ORVENN~1"},
                "--display-name: the shortcut's file name \"ORVENN~1.lnk\" has the form of a short (8.3) name"},
        Refusal{"display name device", {"a.txt"}, {"--display-name", "CON"},
                "--display-name: the shortcut's file name \"CON.lnk\" is not a plain Windows file name"},
        Refusal{"display name separator", {"a.txt"}, {"--display-name", "..\\x"},
                "--display-name: the shortcut's file name \"..\\x.lnk\" is not a plain Windows file name"},
        Refusal{"display name empty", {"a.txt"}, {"--display-name", ""},
                "--display-name: empty; the desktop shortcut would have no name"},
        Refusal{"launch file", {"a.txt"}, {"--launch-file", u8"😀.exe"}, "--launch-file: the name"}),
    [](const ::testing::TestParamInfo<Refusal>& info) {
      // GoogleTest takes only letters, digits and underscores in the name of a parameterized test,
      // so "full-width case" becomes "full_width_case". Two labels that differ only in such
      // characters would give the same name twice, which it rejects.
      std::string n = info.param.what;
      // The cast matters: isalnum is undefined for a negative char, and bytes from 0x80 up are
      // negative where char is signed.
      std::replace_if(n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      return n;
    });

// A tilde outside the short-name form, a trail byte 0x7E, the full-width tilde.
TEST(AdspackCreate, PacksTildesThatNameNoOtherFile) {
  TempDir t;
  MakeDir(t / "in");
  // "ORVENNA~1" has nine characters and no extension, one more than the eight a short name allows
  // before its dot, so it cannot be one. In "README.T~1" the tilde stands in the extension.
  for (const char* name : {"a~b long name.txt", "README.T~1", u8"ミ1.txt", u8"ＯＲ～１.EXE", "ORVENNA~1"})
    WriteFile(t / (std::string("in/") + name), "data");
  // The folder name and the launch file go through the name check as well, so they get a harmless
  // tilde too; the launch file is one of the entries just written.
  Result r = Adspack({"create", "-o", t / "a.ads", "--folder-name", "Orvenna ~1", "--launch-file", "ORVENNA~1",
                      t / "in"});
  ASSERT_EQ(r.status, 0) << Describe(r);
  // verify applies the short-name rule on its own side, so both commands must agree on these
  // names.
  r = Adspack({"verify", t / "a.ads"});
  EXPECT_EQ(r.status, 0) << Describe(r);
}

// A display name ending in a dot or a blank makes a plain shortcut file
// ("Orvenna Inc..lnk"): create packs it, verify passes it. A header display
// name whose shortcut file is not plain is a problem for verify.
TEST(AdspackCreate, DisplayNameIsCheckedByTheShortcutFileItMakes) {
  TempDir t;
  // Orvenna.exe is the launch file create assumes when none is given, so the runs below need no
  // --launch-file.
  MakeFiles(t / "in", {{"Orvenna.exe", 3}});
  for (const char* name : {"Orvenna Inc.", "Orvenna ", "A~B.C"}) {
    SCOPED_TRACE(name);
    Result r = Adspack({"create", "-o", t / "a.ads", "--display-name", name, t / "in"});
    ASSERT_EQ(r.status, 0) << Describe(r);
    // --as-installer makes verify print the paths an installation would write, which is where the
    // shortcut's file name can be seen.
    r = Adspack({"verify", "--as-installer", "C:\\", t / "a.ads"});
    EXPECT_EQ(r.status, 0) << Describe(r);
    // The name must appear unchanged, final dot or blank included: "Orvenna Inc." gives "Orvenna
    // Inc..lnk".
    EXPECT_NE(r.out.find(std::string("shortcut  <desktop>\\") + name + ".lnk -> "), std::string::npos) << Describe(r);
  }
  // Built directly, because create refuses the display names that are put into it below.
  std::string a = ArchiveFrom("Disp|Orvenna|Orvenna.exe; Orvenna.exe:3");
  const std::pair<std::string, std::string> problems[] = {
      {"ORVENN~1", "display name \"ORVENN~1\": the shortcut's file name \"ORVENN~1.lnk\" is a short (8.3) name form"},
      {"CON", "display name \"CON\": the shortcut's file name \"CON.lnk\" is not a plain file name"},
      {"", "display name: empty; the desktop shortcut would have no name"},
  };
  for (const auto& [name, line] : problems) {
    SCOPED_TRACE(name);
    // The whole field is cleared first, since the same archive is reused: writing "CON" over
    // "ORVENN~1" alone would leave "CONENN~1".
    std::memset(&a[ads::kDisplayNamePos], 0, 32);
    std::memcpy(&a[ads::kDisplayNamePos], name.data(), name.size());
    WriteFile(t / "bad.ads", a);
    Result r = Adspack({"verify", t / "bad.ads"});
    EXPECT_EQ(r.status, 1) << Describe(r);
    EXPECT_NE(r.out.find(t / "bad.ads: " + line), std::string::npos) << Describe(r);
  }
}

TEST(AdspackCreate, RefusesLimitsAndOddInputsWithoutWriting) {
  TempDir t;
  MakeDir(t / "out");
  // Runs create on `paths` and expects a refusal that leaves the output folder empty, so neither
  // an archive nor a temporary file may remain.
  auto refuse = [&](std::vector<std::string> paths, const char* message) {
    std::vector<std::string> args{"create", "-o", t / "out/a.ads"};
    args.insert(args.end(), paths.begin(), paths.end());
    Result r = Adspack(args);
    EXPECT_EQ(r.status, 1) << Describe(r);
    EXPECT_NE(r.err.find(message), std::string::npos) << Describe(r);
    EXPECT_EQ(ListDir(t / "out"), "");
  };
  std::vector<File> many;
  // The names are "0" to "1001", one file more than the limit; they are empty because only their
  // number counts.
  for (int i = 0; i < 1002; ++i) many.push_back({std::to_string(i), 0});
  MakeFiles(t / "many", many);
  refuse({t / "many"}, "1002 files: an archive holds at most 1001");

  // One byte more than fits below 2 GiB after the tables of one entry; the
  // sizes are checked before anything is written.
  MakeDir(t / "big");
  // The tables for one entry end at byte 32144 + 2 * 4 = 32152. The file has 2147483647 - 32152 +
  // 1 = 2147451496 bytes, so the archive would be 2147483648 bytes, exactly 2 GiB. The file is
  // sparse and takes almost no disk space.
  MakeSparse(t / "big/huge.bin", 0x7FFFFFFF - ads::DataStart(1) + 1);
  refuse({t / "big"}, "the archive would be 2147483648 bytes; it must be smaller than 2 GiB");

  MakeFiles(t / "in", {{"a.txt", 1}});
  // The same file comes in twice, once by its own name and once through its folder.
  refuse({t / "in/a.txt", t / "in"}, "the same entry name \"a.txt\"");
  refuse({t / "missing"}, "missing: No such file or directory");
  // A device that exists, so this is refused for its kind and not for being absent.
  refuse({"/dev/null"}, "/dev/null: not a file or a folder");
}

TEST(AdspackCreate, NeverPacksItsOwnOutput) {
  TempDir t;
  MakeFiles(t / "in", {{"a.txt", 5}});
  // The first run works, as the output is not yet among the files of the folder. It leaves
  // data.ads there, and the second run then meets its own output as an input.
  ASSERT_EQ(Adspack({"create", "--data", "-o", t / "in/data.ads", t / "in"}).status, 0);
  Result r = Adspack({"create", "--data", "-o", t / "in/data.ads", t / "in"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("in/data.ads: this is the output file"), std::string::npos) << Describe(r);
}

// The desktop shortcut starts the launch file: the program archive must
// hold it (by Windows' rule, case aside). --data packs the data archive,
// whose header names are never read, with the same header as before.
TEST(AdspackCreate, LaunchFileMustBeAnEntryUnlessData) {
  TempDir t;
  MakeFiles(t / "program", {{"Orvenna.exe", 4}, {"readme.txt", 2}});
  MakeFiles(t / "data", {{"table.csv", 3}});
  MakeDir(t / "out");
  // These rows give the full error text, because the message has to list the inputs just as they
  // were typed, joined by a comma.
  const struct {
    std::vector<std::string> args;
    std::string line;
  } refused[] = {
      {{t / "data"}, "adspack create: --launch-file \"Orvenna.exe\": not one of the entries from " + t / "data" +
                         " (the desktop shortcut starts it; --data packs a data archive, which needs none)\n"},
      {{"--launch-file", "Start.exe", t / "program", t / "data/table.csv"},
       "adspack create: --launch-file \"Start.exe\": not one of the entries from " + t / "program" + ", " +
           t / "data/table.csv" + " (the desktop shortcut starts it; --data packs a data archive, which needs none)\n"},
  };
  for (const auto& c : refused) {
    std::vector<std::string> args{"create", "-o", t / "out/a.ads"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Adspack(args);
    EXPECT_EQ(r.status, 1) << Describe(r);
    EXPECT_EQ(r.err, c.line);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ListDir(t / "out"), "");
  }
  // Differs from the file Orvenna.exe only in case and must be accepted, as Windows would open the
  // same file.
  Result r = Adspack({"create", "-o", t / "out/a.ads", "--launch-file", "ORVENNA.EXE", t / "program"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(Adspack({"verify", t / "out/a.ads"}).status, 0);

  r = Adspack({"create", "--data", "-o", t / "out/b.ads", t / "data"});
  ASSERT_EQ(r.status, 0) << Describe(r);
  // The header still names Orvenna.exe, though the only entry is table.csv: --data drops the check
  // and does not change the header. Pattern(0, 3) is what MakeFiles wrote for the first file of
  // that list.
  EXPECT_EQ(ReadFile(t / "out/b.ads"),
            ads::BuildArchive({"Orvenna", "Orvenna", "Orvenna.exe"}, {{"table.csv", Pattern(0, 3)}}));
  EXPECT_EQ(Adspack({"verify", "--data", t / "out/b.ads"}).status, 0);
}

// Hand-made faults: each is found and named, one line each, exit status 1.
struct Fault {
  const char* what;
  // Changes a sound archive in place; it may also cut it short.
  std::function<void(std::string&)> spoil;
  // The start of the problem's text, as it follows the archive's path and ": " on stdout.
  const char* line;
  bool inHeaderNames = false;  // extract does not read them
};
// Prints the label for GoogleTest in place of the raw bytes of a structure that holds a
// std::function.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.what; }

// The text gives three header names, then each entry with its size. With 3 entries the offset
// table holds 4 values and ends at 32144 + 4 * 4 = 32160. The entries then start at 32160, 32170
// and 33195, and the data ends at 33198; the expected messages of the faults rest on these
// numbers.
std::string GoodArchive() { return ArchiveFrom("Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:10; b.txt:1025; c.txt:3"); }
// Overwrites one 32-byte slot of the name table. Clearing it first removes the rest of a longer
// old name. A name of 32 bytes or more fills the slot with no NUL, which one of the faults needs.
void PutName(std::string& a, int index, const std::string& bytes) {
  std::memset(&a[ads::kNameTablePos + 32 * index], 0, 32);
  std::memcpy(&a[ads::kNameTablePos + 32 * index], bytes.data(), std::min<std::size_t>(bytes.size(), 32));
}
// Reads value `i` of the offset table, 4 bytes each. There is one more than there are entries: in
// the archive above, value 3 is the end of the last entry, 33198.
std::int32_t Offset(const std::string& a, int i) {
  return ads::DecodeInt(reinterpret_cast<const unsigned char*>(a.data()) + ads::kOffsetTablePos + 4 * i);
}

class AdspackVerifyFinds : public ::testing::TestWithParam<Fault> {};

// Applies one fault to a fresh archive, so faults do not add up. verify must name it on stdout and
// leave stderr empty; extract must then refuse the same file without even creating its folder.
TEST_P(AdspackVerifyFinds, TheFault) {
  TempDir t;
  std::string a = GoodArchive();
  GetParam().spoil(a);
  WriteFile(t / "bad.ads", a);
  Result r = Adspack({"verify", t / "bad.ads"});
  EXPECT_EQ(r.status, 1) << Describe(r);
  EXPECT_NE(r.out.find(t / "bad.ads: " + GetParam().line), std::string::npos) << Describe(r);
  // The report also closes with a count of problems; only the word is looked for, as one fault may
  // bring more than one problem.
  EXPECT_NE(r.out.find(" problem"), std::string::npos);
  EXPECT_EQ(r.err, "");  // the problems are verify's result
  // extract does not use the three header names, so a fault in them gives it no reason to refuse.
  if (GetParam().inHeaderNames) return;
  // extract refuses it and writes nothing.
  Result x = Adspack({"extract", t / "bad.ads", t / "out"});
  EXPECT_EQ(x.status, 1) << Describe(x);
  EXPECT_FALSE(Exists(t / "out"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, AdspackVerifyFinds,
    ::testing::Values(
        Fault{"truncated_header", [](std::string& a) { a.resize(98); },
              "truncated header: the file is 98 bytes, the entry count ends at byte 100"},
        Fault{"count_1002", [](std::string& a) { PatchInt(a, ads::kCountPos, 1002); },
              "entry count 1002: outside 0 to 1001"},
        Fault{"count_minus_1", [](std::string& a) { PatchInt(a, ads::kCountPos, -1); },
              "entry count -1: outside 0 to 1001"},
        Fault{"decreasing_offsets", [](std::string& a) { PatchInt(a, ads::kOffsetTablePos + 8, Offset(a, 1) - 1); },
              "offset 2 (32169): below offset 1 (32170)"},
        Fault{"negative_offset", [](std::string& a) { PatchInt(a, ads::kOffsetTablePos, -16); },
              "offset 0 (-16): negative"},
        Fault{"offset_past_end",
              [](std::string& a) { PatchInt(a, ads::kOffsetTablePos + 12, static_cast<std::int32_t>(a.size()) + 1); },
              "offset 3 (33199): past the end of the file (33198 bytes)"},
        Fault{"name_without_nul", [](std::string& a) { PutName(a, 1, std::string(32, 'x')); },
              "entry 1: no NUL in its name field"},
        Fault{"name_with_backslash", [](std::string& a) { PutName(a, 1, "..\\evil.dll"); },
              "entry 1 \"..\\evil.dll\": not a plain file name"},
        Fault{"empty_name", [](std::string& a) { PutName(a, 2, ""); }, "entry 2 \"\": not a plain file name"},
        Fault{"short_name_of_an_entry", [](std::string& a) { PutName(a, 2, "ORVENN~1.EXE"); },
              "entry 2 \"ORVENN~1.EXE\": a short (8.3) name form, which Windows may take for another file's"},
        Fault{"wine_short_name", [](std::string& a) { PutName(a, 2, "B~~~~AB1.TXT"); },
              "entry 2 \"B~~~~AB1.TXT\": a short (8.3) name form"},
        Fault{"names_equal_but_for_case", [](std::string& a) { PutName(a, 2, "B.TXT"); },
              "entry 2 \"B.TXT\": the same name on Windows as entry 1 \"b.txt\""},
        Fault{"same_name", [](std::string& a) { PutName(a, 2, "b.txt"); },
              "entry 2 \"b.txt\": the same name as entry 1 \"b.txt\""},
        Fault{"not_cp932_text", [](std::string& a) { PutName(a, 2, "\x81\x20.txt"); },
              "entry 2 \"\\x81\\x20.txt\": not code page 932 text"},
        Fault{"truncated_name_table", [](std::string& a) { a.resize(150); },
              "truncated name table: 3 names end at byte 208, the file is 150 bytes"},
        Fault{"truncated_offset_table", [](std::string& a) { a.resize(ads::kOffsetTablePos + 6); },
              "truncated offset table: it ends at byte 32160, the file is 32150 bytes"},
        Fault{"folder_name", [](std::string& a) { std::memcpy(&a[ads::kFolderNamePos], "..\0", 3); },
              "folder name \"..\": not a plain file name", true},
        Fault{"folder_short_name", [](std::string& a) { std::memcpy(&a[ads::kFolderNamePos], "COMM~CP1\0", 9); },
              "folder name \"COMM~CP1\": a short (8.3) name form", true},
        Fault{"display_name_without_nul", [](std::string& a) { std::memset(&a[ads::kDisplayNamePos], 'D', 32); },
              "display name: no NUL in its 32 bytes", true},
        Fault{"launch_file_missing", [](std::string& a) { std::memcpy(&a[ads::kLaunchFilePos], "Run.exe\0", 8); },
              "launch file \"Run.exe\": not an entry of this archive", true}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.what); });

TEST(AdspackVerify, AcceptsWhatTheFormatAllows) {
  TempDir t;
  // The data archive's header names are never read; an empty archive needs
  // nothing past its count; bytes after a name's NUL do not count.
  std::string data = ArchiveFrom("||; a.txt:3");
  // Fills all three header fields of 32 bytes each, so none of them has a NUL; 96 is also where
  // the entry count begins, which must stay whole.
  std::memset(&data[0], 'x', 96);
  // "a.txt" takes bytes 0 to 4 of its slot and its NUL byte 5, so the junk starts right after the
  // NUL and is not part of the name.
  std::memcpy(&data[ads::kNameTablePos + 6], "junk", 4);
  WriteFile(t / "data.ads", data);
  std::string empty = ArchiveFrom("Orvenna|Orvenna|");
  // 96 bytes of names and the 4-byte count are all that is left: with no entries there is no name
  // or offset to look up.
  empty.resize(100);
  WriteFile(t / "empty.ads", empty);
  for (auto [file, args] : {std::pair<std::string, std::vector<std::string>>{"data.ads", {"--data"}},
                            {"empty.ads", {"--data"}}}) {
    std::vector<std::string> all{"verify"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back(t / file);
    Result r = Adspack(all);
    EXPECT_EQ(r.status, 0) << Describe(r);
  }
  // The same bytes that passed with --data fail without it, which shows that the option and not
  // the file made the difference.
  Result r = Adspack({"verify", t / "data.ads"});  // as a program archive, the header counts
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("display name: no NUL"), std::string::npos) << Describe(r);
}

// A file that cannot be an archive (no header name ended by a NUL and
// zeros, and no entry count within 0 to 1001) gets one line from every
// command that reads one. Little left of a real archive is still one: its
// problems are named.
TEST(AdspackNotAnArchive, OneLineForListVerifyAndExtract) {
  TempDir t;
  // At least 300 bytes, so that the 4 bytes at the place of the entry count exist and are plain
  // text.
  std::string text;
  while (text.size() < 300) text += "Orvenna: release notes. This kit installs the product.\n";
  // The length is passed along because the literal contains NULs; without it the string would end
  // at the first one. The finished file has 134 bytes, so its count field exists and falls into
  // the text of the message.
  std::string program("MZ\x90\0\x03\0\0\0\x04\0\0\0\xff\xff\0\0\xb8\0\0\0\0\0\0\0\x40", 25);
  program.resize(0x3c, '\0');
  program += std::string("\x80\0\0\0\x0e\x1f\xba\x0e\0\xb4\x09\xcd\x21\xb8\x01\x4c\xcd\x21", 18);
  program += "This program cannot be run in DOS mode.\r\r\n$";
  program.resize(0x80, '\0');
  program += std::string("PE\0\0\x4c\x01", 6);
  // Worked out from the bytes themselves, so the expected messages stay right when the sample text
  // is edited.
  const std::int32_t textCount = ads::DecodeInt(reinterpret_cast<const unsigned char*>(text.data()) + ads::kCountPos);
  const std::int32_t programCount =
      ads::DecodeInt(reinterpret_cast<const unsigned char*>(program.data()) + ads::kCountPos);
  const struct {
    const char* what;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"text", text,
       "no NUL-padded name in the header's three fields, and the entry count " + std::to_string(textCount) +
           " is outside 0 to 1001"},
      {"program", program,
       "no NUL-padded name in the header's three fields, and the entry count " + std::to_string(programCount) +
           " is outside 0 to 1001"},
      {"short text", "hello\n", "6 bytes with no NUL-padded name, shorter than the 100-byte header"},
      {"empty", "", "the file is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = t / "file";
    WriteFile(file, c.bytes);
    // Five command lines for each file; args[0] is the command and is used again to build the
    // expected message.
    for (std::vector<std::string> args : {std::vector<std::string>{"list", file}, {"list", "--json", file},
                                          {"verify", file}, {"verify", "--data", file}, {"extract", file, t / "out"}}) {
      Result r = Adspack(args);
      EXPECT_EQ(r.status, 1) << Describe(r);
      // An exact comparison: one line that gives the reason, and no list of single faults after
      // it.
      EXPECT_EQ(r.err, "adspack " + args[0] + ": " + file + ": not a package archive (" + c.reason + ")\n");
      EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(Exists(t / "out"));
  }
  // Real archives: the head of one, and one with a single header name left whole.
  std::string head = GoodArchive().substr(0, 10);
  std::string spoilt = GoodArchive();
  // 64 bytes are the display name and the folder name; the launch file name in the next 32 stays
  // whole. That one name is enough, even with an impossible entry count, to be treated as a
  // damaged archive.
  std::memset(&spoilt[0], 'x', 64);
  PatchInt(spoilt, ads::kCountPos, 5000);
  const std::pair<std::string, std::string> archives[] = {
      {head, "truncated header: the file is 10 bytes, the entry count ends at byte 100"},
      {spoilt, "entry count 5000: outside 0 to 1001"},
  };
  for (const auto& [bytes, line] : archives) {
    WriteFile(t / "a.ads", bytes);
    Result r = Adspack({"verify", "--data", t / "a.ads"});
    EXPECT_EQ(r.status, 1) << Describe(r);
    EXPECT_NE(r.out.find(t / "a.ads: " + line + "\n"), std::string::npos) << Describe(r);
  }
}

TEST(AdspackVerify, PrintsThePathsTheInstallerWrites) {
  TempDir t;
  WriteFile(t / "a.ads", ArchiveFrom("Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:1; 表.txt:2"));
  Result r = Adspack({"verify", "--as-installer", "C:\\", t / "a.ads"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  // Cuts off the last line, which begins with the archive's path and so changes with each run. The
  // root "C:\" keeps its own backslash and gets another one, hence the two in the expected paths.
  EXPECT_EQ(r.out.substr(0, r.out.rfind(t.path())),
            u8"folder    C:\\\\Orvenna\n"
            u8"file      C:\\\\Orvenna\\Orvenna.exe\n"
            u8"file      C:\\\\Orvenna\\表.txt\n"
            u8"shortcut  <desktop>\\Orvenna.lnk -> C:\\\\Orvenna\\Orvenna.exe\n");
  // With --data the same archive goes to another place: a fixed subfolder under the given root,
  // and no shortcut.
  Result d = Adspack({"verify", "--data", "--as-installer", "C:\\ProgramData", t / "a.ads"});
  EXPECT_NE(d.out.find(u8"folder    C:\\ProgramData\\Orvenna D\\kvtemp976\n"
                       u8"file      C:\\ProgramData\\Orvenna D\\kvtemp976\\Orvenna.exe\n"),
            std::string::npos)
      << Describe(d);
  // A root that leaves the entries' paths above 259 bytes is a problem.
  Result l = Adspack({"verify", "--as-installer", "C:\\" + std::string(240, 'r'), t / "a.ads"});
  EXPECT_EQ(l.status, 1);
  EXPECT_NE(l.out.find("entry 0 \"Orvenna.exe\": its path is 263 bytes; the installer takes at most 259"),
            std::string::npos)
      << Describe(l);
}

TEST(AdspackList, ShowsHeaderAndEntries) {
  TempDir t;
  WriteFile(t / "a.ads", ArchiveFrom("Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:10; ソ.txt:0"));
  Result r = Adspack({"list", t / "a.ads"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  // With 2 entries the offset table ends at 32144 + 3 * 4 = 32156, where the first entry starts;
  // the second follows 10 bytes later. An empty entry has an offset like any other.
  EXPECT_EQ(r.out, u8"display name  Orvenna\nfolder name   Orvenna\nlaunch file   Orvenna.exe\nentries       2\n"
                   u8"index       size     offset  name\n"
                   u8"    0         10      32156  Orvenna.exe\n"
                   u8"    1          0      32166  ソ.txt\n");
  Result j = Adspack({"list", "--json", t / "a.ads"});
  EXPECT_EQ(j.status, 0);
  // The name is given twice: as readable text and as the hexadecimal bytes stored in the archive,
  // which keep apart what the text form could blur.
  EXPECT_NE(j.out.find(u8"{\"index\": 1, \"name\": \"ソ.txt\", \"name_cp932\": \"835c2e747874\", \"size\": 0, "
                       u8"\"offset\": 32166}"),
            std::string::npos)
      << j.out;
  EXPECT_NE(j.out.find("\"problems\": []"), std::string::npos);
}

TEST(AdspackExtract, KeepsExistingFilesUnlessAskedAndNeverFollowsLinks) {
  TempDir t;
  WriteFile(t / "a.ads", ArchiveFrom("||; a.txt:5; b.txt:6"));
  MakeDir(t / "out");
  WriteFile(t / "out/a.txt", "mine");
  Result r = Adspack({"extract", t / "a.ads", t / "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("out/a.txt: exists; --overwrite replaces it"), std::string::npos) << Describe(r);
  // b.txt was free to be written, yet it must not be there: one name in the way stops the whole
  // extraction.
  EXPECT_EQ(ListDir(t / "out"), "a.txt");
  EXPECT_EQ(ReadFile(t / "out/a.txt"), "mine");

  WriteFile(t / "elsewhere", "keep");
  // The link points to a file outside the folder; a write through it would change "keep".
  ASSERT_EQ(::symlink((t / "elsewhere").c_str(), (t / "out/b.txt").c_str()), 0);
  r = Adspack({"extract", "--overwrite", t / "a.ads", t / "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("out/b.txt: exists and is not a plain file (a symbolic link); not replaced"), std::string::npos)
      << Describe(r);
  EXPECT_EQ(ReadFile(t / "elsewhere"), "keep");

  ::unlink((t / "out/b.txt").c_str());
  // With the link gone only the plain file a.txt stands in the way, and --overwrite is meant for
  // just that.
  r = Adspack({"extract", "--overwrite", t / "a.ads", t / "out"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(ReadFile(t / "out/a.txt"), Pattern(0, 5));
}

TEST(AdspackExtract, RawNamesKeepTheArchiveBytes) {
  TempDir t;
  WriteFile(t / "a.ads", ArchiveFrom("||; 表.txt:3"));
  Result r = Adspack({"extract", "--raw-names", t / "a.ads", t / "out"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  // With --raw-names the name on disk is the archive's bytes, so it is compared with a plain
  // literal and not a u8 one.
  EXPECT_EQ(ListDir(t / "out"), "表.txt");  // code page 932 bytes
}

TEST(AdspackCommandLine, HelpUsageErrorsAndStatus) {
  for (const char* cmd : {"create", "list", "verify", "extract"}) {
    Result h = Adspack({cmd, "--help"});
    EXPECT_EQ(h.status, 0) << cmd;
    // rfind with position 0 can match only at the very start, so this tests how the text begins.
    EXPECT_EQ(h.out.rfind(std::string("Usage: adspack ") + cmd, 0), 0u) << h.out;
  }
  // Help is a result, so it ends with status 0; the mistakes below end with 2 and print nothing on
  // stdout.
  EXPECT_EQ(Adspack({"--help"}).status, 0);
  struct {
    std::vector<std::string> args;
    const char* message;
  } const cases[] = {
      {{}, "Usage: adspack COMMAND"},
      {{"pack"}, "adspack: unknown command pack"},
      {{"create", "x"}, "adspack create: no output: give -o FILE"},
      {{"list", "--jsn", "a"}, "adspack list: unknown option --jsn"},
      {{"extract", "a.ads"}, "adspack extract: missing operand"},
      {{"verify", "--as-installer"}, "adspack verify: --as-installer needs a value"},
  };
  for (const auto& c : cases) {
    Result r = Adspack(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // A file that cannot be opened is a failure of the run, not of the command line, and so gives 1.
  Result missing = Adspack({"list", "/nonexistent.ads"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "adspack list: /nonexistent.ads: No such file or directory\n");
}

// The result of a command on stdout (list's listing, verify's report with
// its problem lines); every error, and list's and extract's problems, on
// stderr.
TEST(AdspackCommandLine, ResultOnStdoutErrorsOnStderr) {
  TempDir t;
  std::string a = GoodArchive();
  // Sets the third offset one below the second, 32170 - 1 = 32169, so that entry 1 would have a
  // negative size.
  PatchInt(a, ads::kOffsetTablePos + 8, Offset(a, 1) - 1);
  WriteFile(t / "bad.ads", a);
  const std::string problem = t / "bad.ads: offset 2 (32169): below offset 1 (32170)";
  const struct {
    std::vector<std::string> args;
    const char* out;  // how stdout begins; "" for nothing
    std::string err;
  } cases[] = {
      {{"list", t / "bad.ads"}, "display name  Orvenna\n", "adspack list: " + problem + "\n"},
      {{"extract", t / "bad.ads", t / "out"}, "",
       "adspack extract: " + problem + "\nadspack extract: " + t / "bad.ads: not extracted; see adspack verify\n"},
      {{"verify", t / "none.ads"}, "", "adspack verify: " + t / "none.ads: No such file or directory\n"},
      {{"verify", "--as-installer", u8"C:\\😀", t / "bad.ads"}, "",
       u8"adspack verify: --as-installer: \"C:\\😀\" has no exact code page 932 form\n"},
      {{"create", "-o", t / "c.ads", t / "none"}, "", "adspack create: " + t / "none: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Result r = Adspack(c.args);
    EXPECT_EQ(r.status, 1) << Describe(r);
    // rfind at position 0 compares the beginning only, as list's output goes on after its first
    // line; an empty expectation means that nothing at all may be printed.
    if (*c.out) EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << Describe(r);
    else EXPECT_EQ(r.out, "") << Describe(r);
    EXPECT_EQ(r.err, c.err);
  }
  Result v = Adspack({"verify", t / "bad.ads"});
  // One fault gives one line and a closing count in the singular; the whole output is compared.
  EXPECT_EQ(v.out, problem + "\n" + t / "bad.ads: 1 problem\n");
  EXPECT_EQ(v.err, "");
}

// The version of the kit's tools is the project's, from the top CMakeLists.txt.
TEST(AdspackCommandLine, VersionIsTheProjects) {
  const std::string cmake = ReadFile(ORV_SOURCE_DIR "/CMakeLists.txt");
  std::smatch m;
  // The expression starts with a line break, so a project( later in a line, in a comment for
  // example, does not match. It captures the project's name and its version, which must be
  // followed by a blank.
  ASSERT_TRUE(std::regex_search(cmake, m, std::regex(R"(\nproject\((\w+) VERSION ([0-9.]+) )")));
  Result r = Adspack({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "adspack (" + m[1].str() + " kit) " + m[2].str() + "\n");
  EXPECT_EQ(r.err, "");
}

// The manual page that the build makes from the help texts (help2man): a
// section for each command that the main help lists, with every option of
// that command's help, and the version; man renders it.
TEST(AdspackManual, ASectionForEachCommandWithItsOptions) {
  if (std::string(ADSPACK_MANUAL).empty()) GTEST_SKIP() << "help2man was not found when this tree was configured";
  const std::string page = ReadFile(ADSPACK_MANUAL);
  // Writes a hyphen as the page source has it, "\-": "--data" becomes "\-\-data". After each
  // insertion the search moves on by 2, past the backslash and the hyphen; a step of 1 would find
  // the same hyphen again and never end.
  auto roff = [](std::string s) {
    for (std::size_t i = 0; (i = s.find('-', i)) != std::string::npos; i += 2) s.insert(i, "\\");
    return s;
  };
  // "adspack (PACKAGE) VERSION" gives the footer "PACKAGE VERSION".
  const std::string v = Adspack({"--version"}).out;
  // Takes the text between the parentheses, then what follows ") " up to the final line break: the
  // 3 taken off are those two characters and the line break. "adspack (K kit) 1.0" gives "K kit
  // 1.0".
  const std::string source = v.substr(v.find('(') + 1, v.find(')') - v.find('(') - 1) + " " +
                             v.substr(v.find(") ") + 2, v.size() - v.find(") ") - 3);
  EXPECT_EQ(page.find(".TH ADSPACK \"1\" "), page.find(".TH "));
  EXPECT_NE(page.find("\" \"" + source + "\" \"User Commands\"\n"), std::string::npos) << source;
  const std::string help = Adspack({"--help"}).out;
  std::vector<std::string> commands;
  std::string block = help.substr(help.find("Commands:\n"));
  // Keeps the list of commands only, up to the first blank line, so that indented lines further
  // down are not taken for commands.
  block = block.substr(0, block.find("\n\n"));
  // A command stands after a line break and two blanks and is followed by a blank. An option may
  // have a short form before it, as in "-o, "; only the long form is captured.
  const std::regex commandLine(R"(\n  ([a-z]+) )"), optionLine(R"(\n  (?:-., )?(--[a-z-]+))");
  for (auto it = std::sregex_iterator(block.begin(), block.end(), commandLine);
       it != std::sregex_iterator(); ++it)
    commands.push_back((*it)[1]);
  // Guards the loop below: if the help changed its layout and nothing matched, the loop would
  // check nothing and pass.
  EXPECT_EQ(commands, (std::vector<std::string>{"create", "list", "verify", "extract"}));
  for (const std::string& cmd : commands) {
    SCOPED_TRACE(cmd);
    std::string upper = cmd;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const std::size_t at = page.find(".SH \"ADSPACK " + upper + "\"\n");
    ASSERT_NE(at, std::string::npos);
    // The section ends at the next heading. For the last one find gives npos, and the huge length
    // makes substr take everything to the end.
    const std::string section = page.substr(at, page.find("\n.SH ", at + 1) - at);
    // Kept in a variable because the regex iterators point into it; a temporary would be gone
    // before the loop ran.
    const std::string text = Adspack({cmd, "--help"}).out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), optionLine);
         it != std::sregex_iterator(); ++it)
      EXPECT_NE(section.find("\\fB" + roff((*it)[1]) + "\\fR"), std::string::npos) << (*it)[1];
  }
  // Without man only the check of the rendered page is left out; the checks of the source above
  // have been made.
  if (::access("/usr/bin/man", X_OK) != 0) return;
  // The fixed width keeps line breaks the same on every machine, and 2>&1 brings man's own
  // complaints into the failure message.
  std::FILE* man = ::popen(("MANWIDTH=80 man -l '" + std::string(ADSPACK_MANUAL) + "' 2>&1").c_str(), "r");
  ASSERT_NE(man, nullptr);
  std::string shown;
  char buf[4096];
  // Read to the end before pclose, so that man can finish writing and its exit status means what
  // it should.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, man)) > 0;) shown.append(buf, n);
  EXPECT_EQ(::pclose(man), 0) << shown;
  EXPECT_NE(shown.find("\nADSPACK VERIFY\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("--as-installer ROOT"), std::string::npos) << shown;
}

// The progress line: on a terminal for a large job, never into a file.
TEST(AdspackProgress, OnlyOnATerminal) {
  TempDir t;
  MakeDir(t / "in");
  // 80 << 20 is 83886080 bytes, 80 MiB, large enough for the progress line to appear; the input is
  // sparse.
  MakeSparse(t / "in/big.bin", 80 << 20);
  Result quiet = Adspack({"create", "--data", "-o", t / "a.ads", t / "in"});
  ASSERT_EQ(quiet.status, 0) << Describe(quiet);
  EXPECT_EQ(quiet.err, "");

  int master = -1;
  // The child gets a new terminal as its standard streams, which is what makes the packer show
  // progress; the test reads the other end.
  pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::string out = t / "b.ads", in = t / "in";
    ::execl(ADSPACK_PATH, ADSPACK_PATH, "create", "--data", "-o", out.c_str(), in.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string seen;
  char buf[512];
  // The output is drained before waiting, since a child that fills the terminal's buffer would
  // block for ever. On Linux the read fails once the child has closed its end, so the loop stops
  // on errors as well as on 0.
  for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) seen.append(buf, static_cast<std::size_t>(n));
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The last state of the line, with the total reached: 80 MiB of 80.
  EXPECT_NE(seen.find("create: 80.0 of 80.0 MiB (100%)"), std::string::npos) << seen;
  // The progress output must not affect the archive: both runs give the same bytes.
  EXPECT_EQ(ReadFile(t / "a.ads"), ReadFile(t / "b.ads"));
}

// The packer run as root on folders that other users can write
// (docs/bad-input.md, "Packer"): each test is the row of the same id. The
// extract rows unpack a.txt (5 bytes), b.txt (6), c.txt (7); "outside"
// stands for a file the attacker wants written, and must keep its bytes.
const char kThree[] = "||; a.txt:5; b.txt:6; c.txt:7";

// Uses lstat, so a symbolic link is reported as a link and not as what it points to. Gives 0 when
// nothing is there, which equals none of the file types.
mode_t TypeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

void MakeFifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0) << path; }

// bind creates the file, and it stays after the descriptor is closed. The path must be shorter
// than sun_path, 108 bytes on Linux; copying one byte less than its size into the zeroed structure
// keeps the final NUL.
void MakeSocket(const std::string& path) {
  int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
  ::close(s);
}

// Takes the target first, as symlink does; the target need not exist.
void MakeLink(const std::string& target, const std::string& path) {
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
}

// Looks on stderr only, where create and extract report; a message on stdout would not count.
bool Has(const Result& r, const std::string& text) { return r.err.find(text) != std::string::npos; }

class AdspackBadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // Made anew before each test, so a test may damage the archive or expect "keep" without regard
    // to the others.
    WriteFile(t / "a.ads", ArchiveFrom(kThree));
    WriteFile(t / "outside", "keep");
  }
  // Extracts with `options`, planting `plant` under out/b.txt once a.txt is written.
  Result ExtractPlanting(std::vector<std::string> options, const std::function<void()>& plant) {
    MakeDir(t / "out");
    Stop stop{1, [&](pid_t) {
                // a.txt alone in the folder proves that the run really is between two entries, so
                // the planting comes after any check made at the start.
                EXPECT_EQ(ListDir(t / "out"), "a.txt");
                plant();
              }};
    std::vector<std::string> args{"extract"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {t / "a.ads", t / "out"});
    Result r = Adspack(args, &stop);
    // If the run had not halted, nothing would have been planted and the expectations of the
    // caller would mean little.
    EXPECT_TRUE(r.stopped);
    return r;
  }
  // create -o onto `output`: refused, naming `kind`; the output and its folder as they were.
  void ExpectOutputRefused(const std::string& output, const char* kind, mode_t type) {
    MakeFiles(t / "in", {{"a.txt", 5}});
    Result r = Adspack({"create", "-o", output, t / "in"});
    EXPECT_EQ(r.status, 1) << Describe(r);
    EXPECT_TRUE(Has(r, output + ": " + kind + "; -o replaces only a regular file")) << Describe(r);
    EXPECT_EQ(TypeOf(output), type);
    // The path is split at its last slash: the folder must hold the output and nothing else.
    // Callers therefore use a folder with no other file in it.
    EXPECT_EQ(ListDir(output.substr(0, output.rfind('/'))), output.substr(output.rfind('/') + 1));
  }
  TempDir t;
};

TEST_F(AdspackBadInput, A1_LinkUnderAnEntryName) {
  MakeDir(t / "out");
  MakeLink(t / "outside", t / "out/b.txt");
  Result r = Adspack({"extract", t / "a.ads", t / "out"});
  EXPECT_EQ(r.status, 1) << Describe(r);
  EXPECT_TRUE(Has(r, t / "out/b.txt: exists; --overwrite replaces it")) << Describe(r);
  // a.txt comes before b.txt in the archive, so its absence shows that all names are checked
  // before the first file is written.
  EXPECT_EQ(ListDir(t / "out"), "b.txt");
  EXPECT_EQ(TypeOf(t / "out/b.txt"), S_IFLNK);
  EXPECT_EQ(ReadFile(t / "outside"), "keep");
}

TEST_F(AdspackBadInput, A2_LinkUnderAnEntryNameWithOverwrite) {
  MakeDir(t / "out");
  MakeLink(t / "outside", t / "out/b.txt");
  Result r = Adspack({"extract", "--overwrite", t / "a.ads", t / "out"});
  EXPECT_EQ(r.status, 1) << Describe(r);
  EXPECT_TRUE(Has(r, t / "out/b.txt: exists and is not a plain file (a symbolic link); not replaced")) << Describe(r);
  // --overwrite would allow a.txt to be written, but the link further on already stops the run
  // before it starts.
  EXPECT_EQ(ListDir(t / "out"), "b.txt");
  EXPECT_EQ(ReadFile(t / "outside"), "keep");
}

TEST_F(AdspackBadInput, A3_LinkPlantedWhileItRuns) {
  // The same link as in the first row, but placed after the check at the start; only a check at
  // the moment of writing b.txt can notice it.
  Result r = ExtractPlanting({}, [&] { MakeLink(t / "outside", t / "out/b.txt"); });
  EXPECT_EQ(r.status, 1) << Describe(r);
  EXPECT_TRUE(Has(r, t / "out/b.txt: appeared while extracting; not replaced")) << Describe(r);
  EXPECT_TRUE(Has(r, "removed the files this run wrote into " + t / "out")) << Describe(r);
  EXPECT_EQ(ReadFile(t / "outside"), "keep");
  EXPECT_EQ(ListDir(t / "out"), "b.txt");  // a.txt taken back; the planted link is not this run's
  EXPECT_EQ(TypeOf(t / "out/b.txt"), S_IFLNK);
}

TEST_F(AdspackBadInput, A4_LinkPlantedWhileItRunsWithOverwrite) {
  Result r = ExtractPlanting({"--overwrite"}, [&] { MakeLink(t / "outside", t / "out/b.txt"); });
  EXPECT_EQ(r.status, 1) << Describe(r);
  EXPECT_TRUE(Has(r, t / "out/b.txt: exists and is not a plain file (a symbolic link); not replaced")) << Describe(r);
  EXPECT_EQ(ReadFile(t / "outside"), "keep");
  // a.txt had been written before the halt and is removed again; the link belongs to someone else
  // and stays.
  EXPECT_EQ(ListDir(t / "out"), "b.txt");
}

TEST_F(AdspackBadInput, A5_HardLinkUnderAnEntryNameIsReplacedAsAName) {
  MakeDir(t / "out");
  ASSERT_EQ(::link((t / "outside").c_str(), (t / "out/b.txt").c_str()), 0);
  Result r = Adspack({"extract", "--overwrite", t / "a.ads", t / "out"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  // Both names share one file at first. Opening out/b.txt and writing into it would change this
  // content, so the name itself has to be replaced by a new file.
  EXPECT_EQ(ReadFile(t / "outside"), "keep");
  EXPECT_EQ(ReadFile(t / "out/b.txt"), Pattern(1, 6));
  struct stat st;
  ASSERT_EQ(::lstat((t / "outside").c_str(), &st), 0);
  // The count falls from 2 to 1, which shows that out/b.txt no longer refers to the same file.
  EXPECT_EQ(st.st_nlink, 1u);

  // Planted while it runs, without --overwrite: refused like a link.
  TempDir d;
  WriteFile(d / "victim", "keep");
  MakeDir(d / "out");
  // Here the second name appears during the run, when the check at the start has already found
  // b.txt free.
  Stop stop{1, [&](pid_t) { ::link((d / "victim").c_str(), (d / "out/b.txt").c_str()); }};
  r = Adspack({"extract", t / "a.ads", d / "out"}, &stop);
  EXPECT_EQ(r.status, 1) << Describe(r);
  EXPECT_TRUE(Has(r, d / "out/b.txt: appeared while extracting; not replaced")) << Describe(r);
  EXPECT_EQ(ReadFile(d / "victim"), "keep");
}

TEST_F(AdspackBadInput, A6_FolderFifoOrSocketUnderAnEntryName) {
  const struct {
    const char* kind;
    mode_t type;
    std::function<void(const std::string&)> make;
  } cases[] = {{"a folder", S_IFDIR, MakeDir}, {"a FIFO", S_IFIFO, MakeFifo}, {"a socket", S_IFSOCK, MakeSocket}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    TempDir d;
    MakeDir(d / "out");
    // Each kind gets its own folder, so the listing below can expect exactly one name.
    c.make(d / "out/b.txt");
    Result r = Adspack({"extract", "--overwrite", t / "a.ads", d / "out"});
    EXPECT_EQ(r.status, 1) << Describe(r);
    EXPECT_TRUE(Has(r, d / "out/b.txt: exists and is not a plain file (" + c.kind + "); not replaced")) << Describe(r);
    EXPECT_EQ(ListDir(d / "out"), "b.txt");
    EXPECT_EQ(TypeOf(d / "out/b.txt"), c.type);
  }
}

TEST_F(AdspackBadInput, A7_DestinationALinkOrAFile) {
  MakeDir(t / "target");
  MakeLink(t / "target", t / "out");
  // With a trailing slash the system would resolve the link and see a folder; the link must be
  // noticed all the same, and the message gives the path without the slash.
  for (const std::string& dir : {t / "out", t / "out/"}) {
    Result r = Adspack({"extract", t / "a.ads", dir});
    EXPECT_EQ(r.status, 1) << Describe(r);
    EXPECT_TRUE(Has(r, t / "out: a symbolic link; extract does not follow one (name the folder it points to)"))
        << Describe(r);
  }
  // Nothing was written through the link.
  EXPECT_EQ(ListDir(t / "target"), "");
  EXPECT_EQ(TypeOf(t / "out"), S_IFLNK);
  Result r = Adspack({"extract", t / "a.ads", t / "outside"});
  EXPECT_EQ(r.status, 1) << Describe(r);
  EXPECT_TRUE(Has(r, t / "outside: a regular file, not a folder")) << Describe(r);
  EXPECT_EQ(ReadFile(t / "outside"), "keep");
}

TEST_F(AdspackBadInput, A8_DestinationSwappedForALinkWhileItRuns) {
  // The folder is held by descriptor: the entries after the swap still go
  // into it, under its new name, and none through the link.
  MakeDir(t / "out");
  MakeDir(t / "elsewhere");
  Stop stop{1, [&](pid_t) {
              // After this the path given on the command line leads to another folder, while the
              // run still holds the one it opened.
              ASSERT_EQ(::rename((t / "out").c_str(), (t / "moved").c_str()), 0);
              MakeLink(t / "elsewhere", t / "out");
            }};
  Result r = Adspack({"extract", t / "a.ads", t / "out"}, &stop);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(ListDir(t / "elsewhere"), "");
  // b.txt and c.txt were written after the swap, so their presence here shows that the path was
  // not looked up again.
  EXPECT_EQ(ListDir(t / "moved"), "a.txt b.txt c.txt");
  EXPECT_EQ(ReadFile(t / "moved/c.txt"), Pattern(2, 7));
}

TEST_F(AdspackBadInput, A9_InterruptedExtractLeavesNothing) {
  const struct {
    int sig;
    const char* name;
    // Whether the folder existed before the run; this decides if the run may remove it or only its
    // own files.
    bool folderThere;
  } cases[] = {{SIGTERM, "SIGTERM", false}, {SIGINT, "SIGINT", true}, {SIGHUP, "SIGHUP", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    const std::string out = d / "out";
    if (c.folderThere) {
      MakeDir(out);
      WriteFile(out + "/mine", "mine");
    }
    std::string seen;
    // Halts before the third entry, so there are two finished files to clean up.
    Stop stop{2, [&](pid_t pid) {
                seen = ListDir(out);
                ::kill(pid, c.sig);
              }};
    Result r = Adspack({"extract", t / "a.ads", out}, &stop);
    EXPECT_TRUE(r.stopped);
    // Noted while the run was halted: the files really were there, so an empty folder afterwards
    // is the result of a clean-up. Compared here, after the run, with the status at hand.
    EXPECT_EQ(seen, c.folderThere ? "a.txt b.txt mine" : "a.txt b.txt");
    // 143 for SIGTERM, 130 for SIGINT and 129 for SIGHUP: the run ends by the signal itself, or
    // with the status a shell gives for it, after removing its files.
    EXPECT_EQ(r.status, 128 + c.sig) << Describe(r);
    EXPECT_TRUE(Has(r, std::string("adspack extract: interrupted by ") + c.name + "; " +
                           (c.folderThere ? "removed the files it wrote into " + out
                                          : "removed " + out + " and the files it wrote there")))
        << Describe(r);
    // A file that was there before the run must survive the clean-up.
    if (c.folderThere) EXPECT_EQ(ListDir(out), "mine");
    else EXPECT_FALSE(Exists(out));
  }
}

TEST_F(AdspackBadInput, A10_ArchiveCutShortWhileItRuns) {
  // The data starts at 32160, so the archive is cut to 32167 bytes: a.txt is whole, and b.txt has
  // 2 of its 6 bytes. The tables were read before the cut, so only the copying can find the end.
  Stop stop{1, [&](pid_t) { ASSERT_EQ(::truncate((t / "a.ads").c_str(), ads::DataStart(3) + 5 + 2), 0); }};
  Result r = Adspack({"extract", t / "a.ads", t / "out"}, &stop);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.status, 1) << Describe(r);
  EXPECT_TRUE(Has(r, t / "a.ads: unexpected end of file")) << Describe(r);
  EXPECT_TRUE(Has(r, "removed " + t / "out" + " and the files this run wrote there")) << Describe(r);
  EXPECT_FALSE(Exists(t / "out"));
}

TEST_F(AdspackBadInput, A11_OutputAFifo) {
  MakeDir(t / "out");
  // Nobody reads from this FIFO: a run that simply opened it for writing would block until the
  // deadline.
  MakeFifo(t / "out/a.ads");
  ExpectOutputRefused(t / "out/a.ads", "a FIFO", S_IFIFO);
}

TEST_F(AdspackBadInput, A12_OutputASymbolicLink) {
  MakeDir(t / "out");
  MakeLink(t / "outside", t / "out/a.ads");
  ExpectOutputRefused(t / "out/a.ads", "a symbolic link", S_IFLNK);
  // The link must neither be followed nor replaced; the helper has checked that it is still a
  // link, and this checks its target.
  EXPECT_EQ(ReadFile(t / "outside"), "keep");
}

TEST_F(AdspackBadInput, A13_OutputADevice) {
  // A null device of this test's own: a failure here must not cost the
  // machine its /dev/null.
  MakeDir(t / "out");
  // Making a device node needs a privilege that an ordinary user lacks, so the test is skipped
  // there and not failed.
  if (::mknod((t / "out/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
  ExpectOutputRefused(t / "out/null", "a character device", S_IFCHR);
}

TEST_F(AdspackBadInput, A14_OutputASocketOrAFolder) {
  MakeDir(t / "out");
  MakeSocket(t / "out/a.ads");
  ExpectOutputRefused(t / "out/a.ads", "a socket", S_IFSOCK);
  // A second folder, because the helper expects the output to be the only name next to itself.
  MakeDir(t / "dir");
  MakeDir(t / "dir/a.ads");
  ExpectOutputRefused(t / "dir/a.ads", "a folder", S_IFDIR);
}

TEST_F(AdspackBadInput, A15_InterruptedCreateKeepsTheOldArchive) {
  MakeFiles(t / "in", {{"a.txt", 5}, {"b.txt", 6}});
  MakeDir(t / "out");
  WriteFile(t / "out/a.ads", "the previous archive");
  std::string seen;
  Stop stop{1, [&](pid_t pid) {
              // Listed before the signal is sent, to catch the temporary file the run is writing.
              seen = ListDir(t / "out");
              ::kill(pid, SIGINT);
            }};
  Result r = Adspack({"create", "--data", "-o", t / "out/a.ads", t / "in"}, &stop);
  EXPECT_TRUE(r.stopped);
  // The new archive grows in the output's folder under a hidden name with six characters added,
  // while the old one keeps its name. Writing to the output itself would show only one name.
  EXPECT_TRUE(std::regex_match(seen, std::regex(R"(\.a\.ads\.[0-9a-z]{6} a\.ads)"))) << seen;
  EXPECT_EQ(r.status, 128 + SIGINT) << Describe(r);
  EXPECT_TRUE(Has(r, "adspack create: interrupted by SIGINT; no archive written; " + t / "out/a.ads" +
                         " left as it was"))
      << Describe(r);
  // The temporary file is gone and the old archive was never touched.
  EXPECT_EQ(ListDir(t / "out"), "a.ads");
  EXPECT_TRUE(ReadFile(t / "out/a.ads") == "the previous archive");
}

TEST_F(AdspackBadInput, A16_InputAFifoOnTheCommandLine) {
  MakeDir(t / "out");
  // No process writes to it, so a plain open for reading would wait for ever; the kind has to be
  // found out first.
  MakeFifo(t / "pipe");
  Result r = Adspack({"create", "-o", t / "out/a.ads", t / "pipe"});
  EXPECT_EQ(r.status, 1) << Describe(r);
  EXPECT_TRUE(Has(r, t / "pipe: not a file or a folder (a FIFO)")) << Describe(r);
  EXPECT_EQ(ListDir(t / "out"), "");
  // The same FIFO as the archive to read.
  for (std::vector<std::string> args : {std::vector<std::string>{"list", t / "pipe"},
                                        {"verify", t / "pipe"}, {"extract", t / "pipe", t / "out"}}) {
    // The three reading commands must refuse it by its kind, with the message for an archive and
    // not the one for an input.
    r = Adspack(args);
    EXPECT_EQ(r.status, 1) << args[0] << ": " << Describe(r);
    EXPECT_TRUE(Has(r, t / "pipe: a FIFO, not an archive file")) << args[0] << ": " << Describe(r);
  }
  EXPECT_EQ(ListDir(t / "out"), "");
}

TEST_F(AdspackBadInput, A17_FifoSocketOrDeviceInAFolder) {
  MakeFiles(t / "in", {{"a.txt", 5}});
  MakeFifo(t / "in/pipe");
  MakeSocket(t / "in/sock");
  MakeDir(t / "out");
  Result r = Adspack({"create", "-o", t / "out/a.ads", t / "in"});
  EXPECT_EQ(r.status, 1) << Describe(r);
  // Both faults must appear in a single run: create goes through the whole folder and does not
  // stop at the first bad item.
  EXPECT_TRUE(Has(r, t / "in/pipe: not a regular file (a FIFO)")) << Describe(r);
  EXPECT_TRUE(Has(r, t / "in/sock: not a regular file (a socket)")) << Describe(r);
  // Only where device nodes can be made; the rest of the test needs no privilege and has run
  // already.
  if (::mknod((t / "in/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    r = Adspack({"create", "-o", t / "out/a.ads", t / "in"});
    EXPECT_TRUE(Has(r, t / "in/null: not a regular file (a character device)")) << Describe(r);
  }
  EXPECT_EQ(ListDir(t / "out"), "");
}

TEST_F(AdspackBadInput, A18_InputSwappedAfterTheListing) {
  const struct {
    const char* what;
    // Files taken from a folder and files named on the command line are both covered, since a
    // named link is allowed while one in a folder is not.
    bool named;  // the files named one by one, not the folder
    std::function<void(const std::string&)> swapIn;
    const char* line;
  } cases[] = {
      {"FIFO in the folder", false, MakeFifo, "became a FIFO after it was listed; not packed"},
      {"FIFO named", true, MakeFifo, "became a FIFO after it was listed; not packed"},
      {"link in the folder", false, [&](const std::string& p) { MakeLink(t / "outside", p); },
       "became a symbolic link after it was listed; not packed"},
      // A hard link to a file the attacker may not read; of the listed size.
      {"hard link", false, [&](const std::string& p) { ::link((t / "secret").c_str(), p.c_str()); },
       "replaced by another file after it was listed; not packed"},
  };
  // "secret" has 6 bytes, just as b.txt has, so a comparison of sizes cannot tell the two apart;
  // the run has to recognise that it is a different file.
  WriteFile(t / "secret", "secret");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    MakeFiles(d / "in", {{"a.txt", 5}, {"b.txt", 6}});
    MakeDir(d / "out");
    WriteFile(d / "out/old.ads", "the previous archive");
    // a.txt sorts before b.txt, so at entry 1 the second file has been listed but not yet packed.
    Stop stop{1, [&](pid_t) {
                ::unlink((d / "in/b.txt").c_str());
                c.swapIn(d / "in/b.txt");
              }};
    std::vector<std::string> args{"create", "--data", "-o", d / "out/old.ads"};
    if (c.named) args.insert(args.end(), {d / "in/a.txt", d / "in/b.txt"});
    else args.push_back(d / "in");
    Result r = Adspack(args, &stop);
    EXPECT_TRUE(r.stopped);
    // A FIFO opened without care would block the run, and that would show here as a run killed at
    // the deadline.
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.status, 1) << Describe(r);
    EXPECT_TRUE(Has(r, d / "in/b.txt: " + c.line)) << Describe(r);
    EXPECT_EQ(ListDir(d / "out"), "old.ads");
    EXPECT_TRUE(ReadFile(d / "out/old.ads") == "the previous archive");
  }
}

TEST_F(AdspackBadInput, A19_LinkInAFolder) {
  MakeFiles(t / "in", {{"a.txt", 5}});
  MakeLink(t / "outside", t / "in/b.txt");
  MakeDir(t / "out");
  Result r = Adspack({"create", "-o", t / "out/a.ads", t / "in"});
  EXPECT_EQ(r.status, 1) << Describe(r);
  EXPECT_TRUE(Has(r, t / "in/b.txt: a symbolic link; links in a folder are not followed (name the file to pack it)"))
      << Describe(r);
  EXPECT_EQ(ListDir(t / "out"), "");
  // Named on the command line, a link is the user's choice: packed as the file it points to.
  r = Adspack({"create", "--data", "-o", t / "out/a.ads", t / "in/b.txt"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  // The entry has the link's name and the target's content.
  EXPECT_TRUE(ReadFile(t / "out/a.ads") == ads::BuildArchive({"Orvenna", "Orvenna", "Orvenna.exe"}, {{"b.txt", "keep"}}));
}

// --overwrite replaces an old file only once the run has worked: a run
// that fails or is interrupted after an old file's name was taken puts the
// old file back (its other names too), as it does with the files it made.
TEST_F(AdspackBadInput, A20_OverwriteThatFailsKeepsTheOldFiles) {
  // The lambdas below capture this string by reference, so it has to outlive the table.
  const std::string archive = t / "a.ads";
  const struct {
    const char* name;
    int stopAt;
    std::function<void(pid_t)> meanwhile;
    int status;
  } cases[] = {
      {"cut short inside b.txt", 1,
       [&](pid_t) { ASSERT_EQ(::truncate(archive.c_str(), ads::DataStart(3) + 5 + 2), 0); }, 1},
      {"SIGTERM before c.txt", 2, [](pid_t pid) { ::kill(pid, SIGTERM); }, 128 + SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written again for each case, because the first one cuts the archive short.
    WriteFile(archive, ArchiveFrom(kThree));
    TempDir d;
    const std::string out = d / "out";
    MakeDir(out);
    WriteFile(out + "/a.txt", "old a");
    WriteFile(out + "/b.txt", "old b");
    WriteFile(d / "victim", "old c");
    // c.txt is a second name of victim. It is put there to tell the return of the old file from
    // the writing of a copy with the same bytes.
    ASSERT_EQ(::link((d / "victim").c_str(), (out + "/c.txt").c_str()), 0);
    Stop stop{c.stopAt, c.meanwhile};
    Result r = Adspack({"extract", "--overwrite", archive, out}, &stop);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.status, c.status) << Describe(r);
    // Only the three names: old files set aside under other names during the run must not be left
    // behind.
    EXPECT_EQ(ListDir(out), "a.txt b.txt c.txt");
    EXPECT_EQ(ReadFile(out + "/a.txt"), "old a");
    EXPECT_EQ(ReadFile(out + "/b.txt"), "old b");
    EXPECT_EQ(ReadFile(out + "/c.txt"), "old c");
    struct stat st;
    ASSERT_EQ(::lstat((d / "victim").c_str(), &st), 0);
    // Still 2, so c.txt is the very file it was before; a copy would have left victim with a count
    // of 1.
    EXPECT_EQ(st.st_nlink, 2u);
  }
  // The run that works leaves the new files only, and no other name.
  WriteFile(archive, ArchiveFrom(kThree));
  TempDir d;
  MakeDir(d / "out");
  WriteFile(d / "out/a.txt", "old a");
  Result r = Adspack({"extract", "--overwrite", archive, d / "out"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  // After success the set-aside old file is gone as well.
  EXPECT_EQ(ListDir(d / "out"), "a.txt b.txt c.txt");
  EXPECT_EQ(ReadFile(d / "out/a.txt"), Pattern(0, 5));
}

TEST(AdspackBadInputCatalogue, DocumentListsTheseRows) {
  // Collects the ids from the document's table rows, so that a row without a test, or a test
  // without a row, is noticed.
  const std::string ids = DocumentRowIds(ORV_SOURCE_DIR "/docs/bad-input.md", std::regex(R"(^\| (A[0-9]+) \|)"));
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  std::string tests;
  // The total counts include tests left out by a filter, so the result is the same when only this
  // test is run. The tests come in the order of their definition, so they must stand in the
  // document's order.
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
    if (std::string(suite.name()) != "AdspackBadInput") continue;
    std::smatch m;
    for (int j = 0; j < suite.total_test_count(); ++j) {
      const std::string name = suite.GetTestInfo(j)->name();
      // Takes the id before the first underscore, "A10" from "A10_ArchiveCutShortWhileItRuns", and
      // adds a blank after each one, to match the form of the document's list.
      if (std::regex_search(name, m, std::regex("^(A[0-9]+)_"))) tests += m[1].str() + " ";
    }
  }
  EXPECT_EQ(ids, tests);
}

}  // namespace
