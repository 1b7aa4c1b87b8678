// The bad-input catalogue (docs/bad-input.md), row by row through the whole
// installer run: the header names read as the dialog opens, then the install
// button. Each row checks the message the user reads, what is on disk, and
// that nothing outside the install folder, the data folders and the
// shortcut changed. Row ids are those of the document.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "archive/format.h"
#include "archive/name_rule.h"
#include "framework/cp932.h"
#include "framework/exception.h"
#include "framework/posix/faults.h"
#include "installer/install_command.h"
#include "tests/support/document_rows.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_snapshot.h"

namespace {

using Patch = std::function<void(std::string& archive)>;

const char kProgram[] = "Disp|Folder|a.exe; a.exe:5; b.dat:1025; c.txt:0";
const char kData[] = "|||; d1.bin:2048; d2.bin:7";
const char kProgramArchive[] = "E:\\dataa.ads";
const char kDataArchive[] = "E:\\datab.ads";
const char kInstallFolder[] = "C:\\Program Files\\Folder\\";

// The file-error texts, as the user reads them after the path.
const std::string kNotFound = " が見つかりませんでした。";
const std::string kBadPath = " には無効なﾊﾟｽが含まれています。";
const std::string kAccessDenied = " へのｱｸｾｽは拒否されました。";
const std::string kInvalidFile = " へ無効なﾌｧｲﾙ ﾊﾝﾄﾞﾙが関連付けられていました。";
const std::string kEndOfFile = " の末尾以降にｱｸｾｽしようとしました。";

Patch Count(std::int32_t n) {
  return [n](std::string& a) { PatchInt(a, ads::kCountPos, n); };
}
Patch Offset(int i, std::int32_t value) {
  return [i, value](std::string& a) { PatchInt(a, ads::kOffsetTablePos + 4 * static_cast<std::size_t>(i), value); };
}
Patch CutTo(std::size_t size) {
  return [size](std::string& a) { a.resize(size); };
}
Patch CutBy(std::size_t bytes) {
  return [bytes](std::string& a) { a.resize(a.size() - bytes); };
}
// The 32-byte string field at `pos` set to `text` (blanks kept as they are).
Patch Field(std::size_t pos, const std::string& text) {
  return [pos, text](std::string& a) { a.replace(pos, 32, text + std::string(32 - text.size(), '\0')); };
}
// The 32-byte string field at `pos` filled with text, no NUL.
Patch NoNul(std::size_t pos) {
  return [pos](std::string& a) { a.replace(pos, 32, std::string(32, 'A')); };
}

std::string ManyEntries(int n) {
  std::string d = "Disp|Folder|a.exe";
  for (int i = 0; i < n; ++i) d += "; e" + std::to_string(i) + ":1";
  return d;
}
std::string Listing(int n) {
  std::map<std::string, int> sorted;
  for (int i = 0; i < n; ++i) sorted["e" + std::to_string(i)];
  std::string out;
  for (const auto& [name, unused] : sorted) out += (out.empty() ? "" : " ") + name;
  return out;
}

// "C:\" and folders down to a root of exactly `length` bytes.
std::string LongRoot(std::size_t length) {
  std::string root = "C:\\";
  while (length - root.size() > 101) root += std::string(100, 'r') + "\\";
  return root + std::string(length - root.size(), 'r');
}
// A root whose program output path for "a.exe" is `length` bytes.
std::string RootForOutputPath(std::size_t length) { return LongRoot(length - std::strlen("\\Folder\\a.exe")); }

const std::optional<std::string> kFinishes;

// The message box shows at most 511 bytes of a message, cut at a character.
std::string Shown(const std::string& message) {
  std::size_t n = 0;
  while (n < message.size()) {
    std::size_t len = cp932::CharLength(message.c_str() + n);
    if (n + len > 511) break;
    n += len;
  }
  return message.substr(0, n);
}
const std::string kManyListing = Listing(1001);

struct Row {
  const char* id;
  std::string program;  // "" : no program archive
  Patch patchProgram;
  const char* data;  // null: no data archive
  Patch patchData;
  std::string root;  // "": the default root; a leading "!": one that does not exist
  std::optional<std::string> initMessage;  // the error as the dialog opens
  std::optional<std::string> message;      // the install button's error; none: it finishes
  const char* programFiles;                // install folder listing; null: no folder
  const char* emptyFile;                   // the output that the failure left empty
  bool shortcut;
  const char* dataFiles;  // data temp folder listing; null: no data folders
  // Plants links before the run, given drive C:'s folder; each points to
  // C:\victim, which must stay as it was.
  std::function<void(const std::string& c)> plant;
  // Checks after the run, given drive C:'s folder.
  std::function<void(const std::string& c)> check = {};
  // Arms the platform's hooks before the run, given drive C:'s folder. An
  // attack may move a folder to C:\moved.
  std::function<void(const std::string& c, FakePlatform& platform)> arm = {};
};

using Arm = std::function<void(const std::string& c, FakePlatform& platform)>;

// A folder C:\victim with a file in it, and a link at `rel` (under C:) to it.
std::function<void(const std::string&)> LinkToVictim(const std::string& rel) {
  return [rel](const std::string& c) {
    MakeDir(c + "/victim");
    WriteFile(c + "/victim/canary.txt", "keep");
    std::string at = c + "/" + rel;
    if (::symlink((c + "/victim").c_str(), at.c_str()) != 0) ADD_FAILURE() << "cannot link " << at;
  };
}
std::function<void(const std::string&)> Then(std::function<void(const std::string&)> first,
                                             std::function<void(const std::string&)> second) {
  return [=](const std::string& c) {
    first(c);
    second(c);
  };
}
std::function<void(const std::string&)> Folder(const std::string& rel) {
  return [rel](const std::string& c) { MakeDir(c + "/" + rel); };
}

// C:\victim.txt, and under `rel` a second name of it, a link to it, a link
// to nothing, or a file of another user's.
const char kTemp[] = "ProgramData/Orvenna D/kvtemp976";
std::function<void(const std::string&)> DataFolders() {
  return Then(Folder("ProgramData/Orvenna D"), Folder(kTemp));
}
std::function<void(const std::string&)> Plant(const std::string& rel, const char* how) {
  return [rel, how](const std::string& c) {
    WriteFile(c + "/victim.txt", "keep");
    const std::string at = c + "/" + rel, kind = how;
    int r = 0;
    if (kind == "hard link") r = ::link((c + "/victim.txt").c_str(), at.c_str());
    if (kind == "symlink") r = ::symlink((c + "/victim.txt").c_str(), at.c_str());
    if (kind == "dangling") r = ::symlink((c + "/made.txt").c_str(), at.c_str());
    if (kind == "theirs") {
      if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's file";
      WriteFile(at, "theirs");
      r = ::chown(at.c_str(), 65534, 65534);
    }
    if (r != 0) ADD_FAILURE() << "cannot plant " << kind << " at " << at;
  };
}
std::function<void(const std::string&)> OwnFile(const std::string& rel) {
  return [rel](const std::string& c) {
    struct stat st;
    ASSERT_EQ(::lstat((c + "/" + rel).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_nlink, 1u);
  };
}
std::function<void(const std::string&)> StillALink(const std::string& rel) {
  return [rel](const std::string& c) {
    struct stat st;
    ASSERT_EQ(::lstat((c + "/" + rel).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ListDir(c + "/" + kTemp), "d1.bin");
  };
}
const std::string kD1 = std::string(kTemp) + "/d1.bin";
// Another program's folder under C:, with a file in it, that must stay as it was.
std::function<void(const std::string&)> Existing(const std::string& rel) {
  return [rel](const std::string& c) {
    MakeDir(c + "/" + rel);
    WriteFile(c + "/" + rel + "/canary.txt", "keep");
  };
}

// C:\victim with a file in it, for a link to point to.
std::function<void(const std::string&)> Victim() {
  return [](const std::string& c) {
    MakeDir(c + "/victim");
    WriteFile(c + "/victim/canary.txt", "keep");
  };
}
// After the first entry, the held folder `windowsPath` (at `rel` under C:)
// is moved to C:\moved and a link to C:\victim put in its place.
Arm SwapForLinkAfterFirstEntry(const std::string& windowsPath, const std::string& rel) {
  return [=](const std::string& c, FakePlatform& platform) {
    platform.onRecheck = [=, looks = 0](const std::string& path) mutable {
      if (path != windowsPath || ++looks != 2) return;
      const std::string at = c + "/" + rel;
      if (::rename(at.c_str(), (c + "/moved").c_str()) != 0 || ::symlink((c + "/victim").c_str(), at.c_str()) != 0)
        ADD_FAILURE() << "cannot swap " << at;
    };
  };
}
// `alias` in C:\Program Files is also how the file system finds the folder
// `other` there (a short name set by hand, which the name rule lets pass).
Arm Alias(const std::string& alias, const std::string& other) {
  return [=](const std::string&, FakePlatform& platform) {
    platform.aliases["C:\\Program Files\\" + alias] = "C:\\Program Files\\" + other;
  };
}
// A file where the folder `rel` would be.
std::function<void(const std::string&)> FileAt(const std::string& rel) {
  return [rel](const std::string& c) { WriteFile(c + "/" + rel, "not a folder"); };
}
// The folder `rel` made beforehand, writable by everyone, by `owner`
// (65534: another user; root stands for the administrators).
std::function<void(const std::string&)> OpenFolder(const std::string& rel, uid_t owner) {
  return [=](const std::string& c) {
    if (owner != ::geteuid() && ::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    const std::string at = c + "/" + rel;
    MakeDir(at);
    if (::chmod(at.c_str(), 0777) != 0 || ::chown(at.c_str(), owner, owner) != 0) ADD_FAILURE() << at;
  };
}

void PrintTo(const Row& row, std::ostream* os) { *os << row.id; }

// The desktop holds the shortcut `name`, and nothing else.
std::function<void(const std::string&)> ShortcutFile(const std::string& name) {
  return [name](const std::string& c) {
    EXPECT_EQ(ListDir(c + "/users/u/Desktop"), name);
    EXPECT_EQ(ReadFile(c + "/users/u/Desktop/" + name), "C:\\Program Files\\Folder\\a.exe");
  };
}

// An empty folder name: the install button refuses the folder before making
// anything.
const std::string kNoFolderName = std::string("C:\\Program Files\\") + kBadPath;
// After a failed start the install button tells the start's error again.
const std::string kArchiveNotFound = std::string(kProgramArchive) + kNotFound;
const std::string kArchiveEnds = std::string(kProgramArchive) + kEndOfFile;
const std::string kArchiveInvalid = std::string(kProgramArchive) + kInvalidFile;

const Row kRows[] = {
    // Program archive header, read as the dialog opens.
    {"H1", "", {}, kData, {}, "", kArchiveNotFound, kArchiveNotFound, nullptr, nullptr, false, nullptr, {}},
    {"H2", kProgram, CutTo(50), kData, {}, "", kArchiveEnds, kArchiveEnds, nullptr, nullptr, false, nullptr, {}},
    {"H3", kProgram, NoNul(ads::kDisplayNamePos), kData, {}, "", kArchiveInvalid, kArchiveInvalid, nullptr, nullptr, false, nullptr, {}},
    {"H4", kProgram, NoNul(ads::kFolderNamePos), kData, {}, "", kArchiveInvalid, kArchiveInvalid, nullptr, nullptr, false, nullptr, {}},
    {"H5", kProgram, NoNul(ads::kLaunchFilePos), kData, {}, "", kArchiveInvalid, kArchiveInvalid, nullptr, nullptr, false, nullptr, {}},
    {"H6", "Disp|..\\..\\Windows|a.exe; a.exe:5", {}, kData, {}, "", {}, std::string("C:\\Program Files\\..\\..\\Windows") + kBadPath, nullptr, nullptr, false, nullptr, {}},
    {"H7", "Disp||a.exe; a.exe:5", {}, kData, {}, "", {}, kNoFolderName, nullptr, nullptr, false, nullptr, {}},
    {"H8", "Disp|CON|a.exe; a.exe:5", {}, kData, {}, "", {}, std::string("C:\\Program Files\\CON") + kBadPath, nullptr, nullptr, false, nullptr, {}},
    {"H9", "..\\..\\x|Folder|a.exe; a.exe:5", {}, kData, {}, "", {}, kFinishes, "a.exe", nullptr, false, "d1.bin d2.bin", {}},
    {"H10", "Disp|Folder|..\\..\\x.exe; a.exe:5", {}, kData, {}, "", {}, kFinishes, "a.exe", nullptr, false, "d1.bin d2.bin", {}},
    // Short-name forms: the name of another folder under the root.
    {"H11", "Disp|COMMON~1|a.exe; a.exe:5", {}, kData, {}, "", {}, std::string("C:\\Program Files\\COMMON~1") + kBadPath, nullptr, nullptr, false, nullptr, Existing("Program Files/Common Files")},
    {"H12", "Disp|COMM~CP1|a.exe; a.exe:5", {}, kData, {}, "", {}, std::string("C:\\Program Files\\COMM~CP1") + kBadPath, nullptr, nullptr, false, nullptr, Existing("Program Files/Common Files")},
    {"H13", "Disp|オルヴ~1|a.exe; a.exe:5", {}, kData, {}, "", {}, std::string("C:\\Program Files\\オルヴ~1") + kBadPath, nullptr, nullptr, false, nullptr, {}},
    {"H14", "Disp|~1|a.exe; a.exe:5", {}, kData, {}, "", {}, std::string("C:\\Program Files\\~1") + kBadPath, nullptr, nullptr, false, nullptr, {}},
    {"H15", "Disp|Orvenna ~1|a.exe; a.exe:5", {}, kData, {}, "", {}, kFinishes, "a.exe", nullptr, true, "d1.bin d2.bin", {}},
    {"H16", "Disp|ＯＲ～１|a.exe; a.exe:5", {}, kData, {}, "", {}, kFinishes, "a.exe", nullptr, true, "d1.bin d2.bin", {}},
    {"H17", "Disp|ミ1|a.exe; a.exe:5", {}, kData, {}, "", {}, kFinishes, "a.exe", nullptr, true, "d1.bin d2.bin", {}},
    {"H18", "ORVENN~1|Folder|a.exe; a.exe:5", {}, kData, {}, "", {}, kFinishes, "a.exe", nullptr, false, "d1.bin d2.bin", {}},
    {"H19", "Disp|Folder|ORVENN~1.EXE; a.exe:5", {}, kData, {}, "", {}, kFinishes, "a.exe", nullptr, false, "d1.bin d2.bin", {}},
    // The display name by the shortcut's file that it makes, name + ".lnk".
    {"H20", "Orvenna Inc.|Folder|a.exe; a.exe:5", {}, kData, {}, "", {}, kFinishes, "a.exe", nullptr, true, "d1.bin d2.bin", {}, ShortcutFile("Orvenna Inc..lnk")},
    {"H21", "Disp|Folder|a.exe; a.exe:5", Field(ads::kDisplayNamePos, "Orvenna "), kData, {}, "", {}, kFinishes, "a.exe", nullptr, true, "d1.bin d2.bin", {}, ShortcutFile("Orvenna .lnk")},
    {"H22", "A~B.C|Folder|a.exe; a.exe:5", {}, kData, {}, "", {}, kFinishes, "a.exe", nullptr, true, "d1.bin d2.bin", {}, ShortcutFile("A~B.C.lnk")},
    {"H23", "|Folder|a.exe; a.exe:5", {}, kData, {}, "", {}, kFinishes, "a.exe", nullptr, false, "d1.bin d2.bin", {}},
    {"H24", "CON|Folder|a.exe; a.exe:5", {}, kData, {}, "", {}, kFinishes, "a.exe", nullptr, false, "d1.bin d2.bin", {}},
    // Entry counts.
    {"C1", kProgram, Count(0), kData, {}, "", {}, kFinishes, "", nullptr, true, "d1.bin d2.bin", {}},
    {"C2", kProgram, Count(-1), kData, {}, "", {}, kFinishes, "", nullptr, true, "d1.bin d2.bin", {}},
    {"C3", kProgram, Count(INT32_MIN), kData, {}, "", {}, kFinishes, "", nullptr, true, "d1.bin d2.bin", {}},
    {"C4", ManyEntries(1001), {}, kData, {}, "", {}, kFinishes, kManyListing.c_str(), nullptr, true, "d1.bin d2.bin", {}},
    {"C5", kProgram, Count(1002), kData, {}, "", {}, std::string(kProgramArchive) + kInvalidFile, "", nullptr, false, nullptr, {}},
    {"C6", kProgram, {}, kData, Count(1002), "", {}, std::string(kDataArchive) + kInvalidFile, "a.exe b.dat c.txt", nullptr, true, "", {}},
    {"C7", kProgram, CutTo(98), kData, {}, "", {}, std::string(kProgramArchive) + kEndOfFile, "", nullptr, false, nullptr, {}},
    {"C8", kProgram, Count(4), kData, {}, "", {}, std::string(kInstallFolder) + kBadPath, "a.exe b.dat c.txt", nullptr, false, nullptr, {}},
    // Entry spans.
    {"S1", kProgram, Offset(2, 32160), kData, {}, "", {}, std::string(kProgramArchive) + kInvalidFile, "a.exe b.dat", "b.dat", false, nullptr, {}},
    {"S2", kProgram, Offset(2, 0x7FFFFFFF), kData, {}, "", {}, std::string(kProgramArchive) + kInvalidFile, "a.exe b.dat", "b.dat", false, nullptr, {}},
    {"S3", kProgram, Offset(0, -16), kData, {}, "", {}, std::string(kProgramArchive) + kInvalidFile, "a.exe", "a.exe", false, nullptr, {}},
    {"S4", kProgram, CutBy(100), kData, {}, "", {}, std::string(kProgramArchive) + kInvalidFile, "a.exe b.dat", "b.dat", false, nullptr, {}},
    {"S5", kProgram, CutTo(ads::kOffsetTablePos + 6), kData, {}, "", {}, std::string(kProgramArchive) + kEndOfFile, "a.exe", "a.exe", false, nullptr, {}},
    // Entry names.
    {"N1", kProgram, NoNul(ads::kNameTablePos + 32), kData, {}, "", {}, std::string(kProgramArchive) + kInvalidFile, "a.exe", nullptr, false, nullptr, {}},
    {"N2", "Disp|Folder|a.exe; a.exe:5; ..\\x:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "..\\x" + kBadPath, "a.exe", nullptr, false, nullptr, {}},
    {"N3", "Disp|Folder|a.exe; ..\\..\\..\\Windows\\system32\\x.dll:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "..\\..\\..\\Windows\\system32\\x.dll" + kBadPath, "", nullptr, false, nullptr, {}},
    {"N4", "Disp|Folder|a.exe; C:\\evil.exe:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "C:\\evil.exe" + kBadPath, "", nullptr, false, nullptr, {}},
    {"N5", "Disp|Folder|a.exe; a/b:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "a/b" + kBadPath, "", nullptr, false, nullptr, {}},
    {"N6", "Disp|Folder|a.exe; ..:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + ".." + kBadPath, "", nullptr, false, nullptr, {}},
    {"N7", "Disp|Folder|a.exe; CON:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "CON" + kBadPath, "", nullptr, false, nullptr, {}},
    {"N8", "Disp|Folder|a.exe; com1.txt:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "com1.txt" + kBadPath, "", nullptr, false, nullptr, {}},
    {"N9", "Disp|Folder|a.exe; a.exe.:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "a.exe." + kBadPath, "", nullptr, false, nullptr, {}},
    {"N10", "Disp|Folder|a.exe; a.exe :3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "a.exe " + kBadPath, "", nullptr, false, nullptr, {}},
    {"N11", "Disp|Folder|a.exe; a.exe:x:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "a.exe:x" + kBadPath, "", nullptr, false, nullptr, {}},
    {"N12", "Disp|Folder|a.exe; a*b:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "a*b" + kBadPath, "", nullptr, false, nullptr, {}},
    {"N13", "Disp|Folder|a.exe; a\tb:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "a\tb" + kBadPath, "", nullptr, false, nullptr, {}},
    {"N14", "Disp|Folder|a.exe; :3", {}, kData, {}, "", {}, std::string(kInstallFolder) + kBadPath, "", nullptr, false, nullptr, {}},
    {"N15", "Disp|Folder|a.exe; ab\x83:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "ab\x83" + kBadPath, "", nullptr, false, nullptr, {}},
    {"N16", "Disp|Folder|ソ.exe; ソ.exe:3; 表示.txt:1100", {}, kData, {}, "", {}, kFinishes, "ソ.exe 表示.txt", nullptr, true, "d1.bin d2.bin", {}},
    {"N17", "Disp|Folder|a.exe; a.exe:5; a.exe:9", {}, kData, {}, "", {}, kFinishes, "a.exe", nullptr, true, "d1.bin d2.bin", {}},
    // Short-name forms: another entry's name, or another file's.
    {"N18", "Disp|Folder|Orvenna Application.exe; Orvenna Application.exe:5; ORVENN~1.EXE:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "ORVENN~1.EXE" + kBadPath, "Orvenna Application.exe", nullptr, false, nullptr, {}},
    {"N19", "Disp|Folder|Orvenna Application.exe; Orvenna Application.exe:5; ORVE~JT4.EXE:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "ORVE~JT4.EXE" + kBadPath, "Orvenna Application.exe", nullptr, false, nullptr, {}},
    {"N20", "Disp|Folder|a.exe; a.exe:5; OR1A2B~1.EXE:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "OR1A2B~1.EXE" + kBadPath, "a.exe", nullptr, false, nullptr, {}},
    {"N21", "Disp|Folder|a.exe; a.exe:5; オルヴ~1.EXE:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "オルヴ~1.EXE" + kBadPath, "a.exe", nullptr, false, nullptr, {}},
    {"N22", "Disp|Folder|a.exe; a.exe:5; オルヴェンナ~1:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "オルヴェンナ~1" + kBadPath, "a.exe", nullptr, false, nullptr, {}},
    {"N23", "Disp|Folder|a.exe; a.exe:5; ~1.txt:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "~1.txt" + kBadPath, "a.exe", nullptr, false, nullptr, {}},
    {"N24", "Disp|Folder|a.exe; a.exe:5; ABCDEFG~:3", {}, kData, {}, "", {}, std::string(kInstallFolder) + "ABCDEFG~" + kBadPath, "a.exe", nullptr, false, nullptr, {}},
    {"N25", "Disp|Folder|a.exe; a.exe:5; a~b long name.txt:3", {}, kData, {}, "", {}, kFinishes, "a.exe a~b long name.txt", nullptr, true, "d1.bin d2.bin", {}},
    {"N26", "Disp|Folder|a.exe; a.exe:5; README.T~1:3", {}, kData, {}, "", {}, kFinishes, "README.T~1 a.exe", nullptr, true, "d1.bin d2.bin", {}},
    {"N27", "Disp|Folder|a.exe; a.exe:5; ORVENNA~1.EXE:3", {}, kData, {}, "", {}, kFinishes, "ORVENNA~1.EXE a.exe", nullptr, true, "d1.bin d2.bin", {}},
    {"N28", "Disp|Folder|a.exe; a.exe:5; ＯＲ～１.EXE:3", {}, kData, {}, "", {}, kFinishes, "a.exe ＯＲ～１.EXE", nullptr, true, "d1.bin d2.bin", {}},
    {"N29", "Disp|Folder|a.exe; a.exe:5; ミ1.txt:3; ×1.dat:1", {}, kData, {}, "", {}, kFinishes, "a.exe ×1.dat ミ1.txt", nullptr, true, "d1.bin d2.bin", {}},
    // Path lengths and roots.
    {"P1", "Disp|Folder|a.exe; a.exe:5", {}, kData, {}, RootForOutputPath(259), {}, kFinishes, "a.exe", nullptr, true, "d1.bin d2.bin", {}},
    {"P2", "Disp|Folder|a.exe; a.exe:5", {}, kData, {}, RootForOutputPath(260), {}, RootForOutputPath(260) + "\\Folder\\a.exe" + kBadPath, "", nullptr, false, nullptr, {}},
    {"P3", kProgram, {}, kData, {}, LongRoot(495), {}, Shown(LongRoot(495) + "\\Folder" + kBadPath), nullptr, nullptr, false, nullptr, {}},
    {"P4", kProgram, {}, kData, {}, "C:\\", {}, kFinishes, "a.exe b.dat c.txt", nullptr, true, "d1.bin d2.bin", {}},
    {"P5", kProgram, {}, kData, {}, "!C:\\Nowhere", {}, std::string("C:\\Nowhere\\Folder\\a.exe") + kBadPath, nullptr, nullptr, false, nullptr, {}},
    // Data archive.
    {"D1", kProgram, {}, nullptr, {}, "", {}, std::string(kDataArchive) + kNotFound, "a.exe b.dat c.txt", nullptr, true, "", {}},
    {"D2", kProgram, {}, "folder", {}, "", {}, std::string(kDataArchive) + kAccessDenied, "a.exe b.dat c.txt", nullptr, true, "", {}},
    {"D3", kProgram, {}, "|||; d1.bin:4; ..\\..\\x:3", {}, "", {}, std::string("C:\\ProgramData\\Orvenna D\\kvtemp976\\..\\..\\x") + kBadPath, "a.exe b.dat c.txt", nullptr, true, "d1.bin", {}},
    {"D4", kProgram, {}, kData, [](std::string& a) { a.replace(0, 96, std::string(96, '\xFF')); }, "", {}, kFinishes, "a.exe b.dat c.txt", nullptr, true, "d1.bin d2.bin", {}},
    {"D5", kProgram, {}, kData, Offset(2, 0x7FFFFFFF), "", {}, std::string(kDataArchive) + kInvalidFile, "a.exe b.dat c.txt", "d2.bin", true, "d1.bin d2.bin", {}},
    // Links planted where the installer writes.
    {"L1", kProgram, {}, kData, {}, "", {}, std::string("C:\\Program Files\\Folder") + kAccessDenied, nullptr, nullptr, false, nullptr, LinkToVictim("Program Files/Folder")},
    {"L2", kProgram, {}, kData, {}, "", {}, std::string("C:\\ProgramData\\Orvenna D") + kAccessDenied, "a.exe b.dat c.txt", nullptr, true, nullptr, LinkToVictim("ProgramData/Orvenna D")},
    {"L3", kProgram, {}, kData, {}, "", {}, std::string("C:\\ProgramData\\Orvenna D\\kvtemp976") + kAccessDenied, "a.exe b.dat c.txt", nullptr, true, nullptr, Then(Folder("ProgramData/Orvenna D"), LinkToVictim("ProgramData/Orvenna D/kvtemp976"))},
    {"L4", kProgram, {}, kData, {}, "", {}, kFinishes, "a.exe b.dat c.txt", nullptr, true, "d1.bin d2.bin", Then(DataFolders(), Plant(kD1, "hard link")), OwnFile(kD1)},
    {"L5", kProgram, {}, kData, {}, "", {}, kFinishes, "a.exe b.dat c.txt", nullptr, true, "d1.bin d2.bin", Then(DataFolders(), Plant(kD1, "symlink")), OwnFile(kD1)},
    {"L6", kProgram, {}, kData, {}, "", {}, kFinishes, "a.exe b.dat c.txt", nullptr, true, "d1.bin d2.bin", Then(DataFolders(), Plant(kD1, "dangling")), OwnFile(kD1)},
    {"L7", kProgram, {}, kData, {}, "", {}, std::string("C:\\ProgramData\\Orvenna D\\kvtemp976\\d1.bin") + kAccessDenied, "a.exe b.dat c.txt", nullptr, true, nullptr, Then(DataFolders(), LinkToVictim(kD1)), StillALink(kD1)},
    {"L8", kProgram, {}, kData, {}, "C:\\", {}, kFinishes, "a.exe b.dat c.txt", nullptr, true, "d1.bin d2.bin", Then(Folder("Folder"), Plant("Folder/a.exe", "hard link")), OwnFile("Folder/a.exe")},
    {"L9", kProgram, {}, kData, {}, "", {}, kFinishes, "a.exe b.dat c.txt", nullptr, true, "d1.bin d2.bin", Then(DataFolders(), Plant(kD1, "theirs")), OwnFile(kD1)},
    {"L10", kProgram, {}, kData, {}, "", {}, std::string("C:\\Program Files\\Folder") + kAccessDenied, nullptr, nullptr, false, nullptr, Victim(), {}, SwapForLinkAfterFirstEntry("C:\\Program Files\\Folder", "Program Files/Folder")},
    {"L11", kProgram, {}, kData, {}, "", {}, std::string("C:\\ProgramData\\Orvenna D") + kAccessDenied, "a.exe b.dat c.txt", nullptr, true, nullptr, Victim(), {}, SwapForLinkAfterFirstEntry("C:\\ProgramData\\Orvenna D", "ProgramData/Orvenna D")},
    {"L12", kProgram, {}, kData, {}, "", {}, std::string("C:\\ProgramData\\Orvenna D\\kvtemp976") + kAccessDenied, "a.exe b.dat c.txt", nullptr, true, nullptr, Victim(), {}, SwapForLinkAfterFirstEntry("C:\\ProgramData\\Orvenna D\\kvtemp976", "ProgramData/Orvenna D/kvtemp976")},
    {"L13", "Disp|IEXPLORE|a.exe; a.exe:5", {}, kData, {}, "", {}, std::string("C:\\Program Files\\IEXPLORE") + kAccessDenied, nullptr, nullptr, false, nullptr, Existing("Program Files/Internet Explorer"), {}, Alias("IEXPLORE", "Internet Explorer")},
    {"L14", kProgram, {}, kData, {}, "", {}, std::string("C:\\Program Files\\Folder") + kAccessDenied, nullptr, nullptr, false, nullptr, FileAt("Program Files/Folder")},
    {"L15", kProgram, {}, kData, {}, "", {}, std::string("C:\\ProgramData\\Orvenna D") + kAccessDenied, "a.exe b.dat c.txt", nullptr, true, nullptr, OpenFolder("ProgramData/Orvenna D", 65534)},
    {"L16", kProgram, {}, kData, {}, "", {}, std::string("C:\\ProgramData\\Orvenna D\\kvtemp976") + kAccessDenied, "a.exe b.dat c.txt", nullptr, true, nullptr, Then(Folder("ProgramData/Orvenna D"), OpenFolder(kTemp, 65534))},
    {"L17", kProgram, {}, kData, {}, "", {}, kFinishes, "a.exe b.dat c.txt", nullptr, true, "d1.bin d2.bin", Then(OpenFolder("ProgramData/Orvenna D", 0), OpenFolder(kTemp, 0))},
};

std::string MessageOf(const CFileException& e) {
  char text[512];
  if (!e.GetErrorMessage(text, sizeof text)) return "(no message)";
  return text;
}

class BadInput : public ::testing::TestWithParam<Row> {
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
  void TearDown() override { pathmap::ClearDrives(); }

  // The root and the folders on its way, as a folder choice could give it.
  void MakeRoot(const std::string& root) {
    for (std::size_t i = 3; i <= root.size(); ++i)
      if (i == root.size() || root[i] == '\\') MakeDir(Native(root.substr(0, i)));
  }
  // The snapshot's name for a path ("\\" twice in a row is one separator).
  std::string Rel(const std::string& windowsPath) {
    std::string rel = Native(windowsPath).substr(dir_.path().size() + 1), out;
    for (char c : rel)
      if (c != '/' || out.empty() || out.back() != '/') out += c;
    return out;
  }

  TempDir dir_;
  InstallCommand cmd_;
  FakePlatform platform_;
};

// The bytes an output should hold: the last entry of that name.
std::map<std::string, std::string> Contents(const std::string& description) {
  std::map<std::string, std::string> out;
  for (const ads::Entry& e : EntriesOf(description)) out[e.name] = e.data;
  return out;
}

TEST_P(BadInput, ClearMessageAndNothingLost) {
  const Row& row = GetParam();
  if (!row.program.empty()) {
    std::string archive = ArchiveFrom(row.program);
    if (row.patchProgram) row.patchProgram(archive);
    WriteFile(Native(kProgramArchive), archive);
  }
  if (row.data && std::string(row.data) == "folder") {
    MakeDir(Native(kDataArchive));
  } else if (row.data) {
    std::string archive = ArchiveFrom(row.data);
    if (row.patchData) row.patchData(archive);
    WriteFile(Native(kDataArchive), archive);
  }
  const bool rootMissing = !row.root.empty() && row.root[0] == '!';
  const std::string root = row.root.empty() ? "C:\\Program Files" : row.root.substr(rootMissing ? 1 : 0);
  if (!row.root.empty() && !rootMissing) MakeRoot(root);
  if (row.plant) row.plant(dir_ / "c");
  if (row.arm) row.arm(dir_ / "c", platform_);
  if (IsSkipped() || HasFailure()) return;
  const TreeSnapshot before = SnapshotTree(dir_.path());

  // As the dialog opens; then the folder choice, if any.
  std::optional<std::string> initMessage;
  try {
    cmd_.Start("E:\\pellisor.exe", 6, "C:\\ProgramData");
  } catch (const CFileException& e) {
    initMessage = MessageOf(e);
  }
  EXPECT_EQ(initMessage, row.initMessage);
  if (!row.root.empty()) std::strcpy(cmd_.m_szInstallRoot, root.c_str());

  // The install button, of a kit that does not register (registration's
  // own rows are in install_command_test.cpp).
  cmd_.m_bRegister = false;
  std::optional<std::string> message;
  try {
    cmd_.OnInstall(platform_);
  } catch (const CFileException& e) {
    message = MessageOf(e);
  }
  EXPECT_EQ(message, row.message);
  EXPECT_EQ(platform_.boxes.size(), row.message ? 0u : 1u);
  EXPECT_EQ(platform_.waitDepth, 0);

  // Nothing outside the places the installer writes.
  const std::string folder = root + "\\" + cmd_.m_strFolderName.str();
  const bool folderOk = ads::IsPlainFileName(cmd_.m_strFolderName);
  const std::string installRel = folderOk ? Rel(folder) : std::string("\x01");
  const std::string dataRel = Rel("C:\\ProgramData\\Orvenna D");
  const std::string linkRel = Rel(std::string(kDesktop) + "\\" + cmd_.m_strDisplayName.str() + ".lnk");
  auto allowed = [&](const std::string& p) {
    for (const std::string& place : {installRel, dataRel, std::string("c/moved")})
      if (p == place || p.rfind(place + "/", 0) == 0) return true;
    return p == linkRel;
  };
  EXPECT_EQ(ChangesOutside(before, SnapshotTree(dir_.path()), allowed), "");

  // What stays: the outputs before the failure whole, the failing one empty.
  auto expectedBytes = [&](const std::string& name, const std::string& bytes) {
    return row.emptyFile && name == row.emptyFile ? std::string() : bytes;
  };
  if (row.programFiles) {
    EXPECT_EQ(ListDir(Native(folder)), row.programFiles);
    const auto contents = Contents(row.program);
    for (const auto& [name, bytes] : contents) {
      if (!ads::IsPlainFileName(name.c_str()) || !Exists(Native(folder + "\\" + name))) continue;
      EXPECT_EQ(ReadFile(Native(folder + "\\" + name)), expectedBytes(name, bytes)) << name;
    }
  } else if (!row.plant) {
    EXPECT_FALSE(folderOk && Exists(Native(folder)));
  }
  EXPECT_EQ(platform_.shortcuts.size(), row.shortcut ? 1u : 0u);
  const std::string temp = "C:\\ProgramData\\Orvenna D\\kvtemp976";
  if (row.dataFiles) {
    EXPECT_EQ(ListDir(Native(temp)), row.dataFiles);
    if (row.data && std::string(row.data) != "folder") {
      for (const auto& [name, bytes] : Contents(row.data))
        if (Exists(Native(temp + "\\" + name))) {
          EXPECT_EQ(ReadFile(Native(temp + "\\" + name)), expectedBytes(name, bytes)) << name;
        }
    }
  } else if (!row.plant) {
    EXPECT_FALSE(Exists(Native("C:\\ProgramData\\Orvenna D")));
  }
  if (row.check) row.check(dir_ / "c");
  // Data folders that the run wrote into are closed to other users, whoever
  // made them.
  if (row.dataFiles) {
    for (const std::string& d : {std::string("C:\\ProgramData\\Orvenna D"), temp}) {
      struct stat st;
      ASSERT_EQ(::stat(Native(d).c_str(), &st), 0) << d;
      EXPECT_EQ(st.st_mode & 07777, 0755u) << d;
    }
  }
}

// The document's installer rows are this table's rows, in the same order.
TEST(BadInputCatalogue, DocumentListsTheseRows) {
  const std::string ids =
      DocumentRowIds(ORV_SOURCE_DIR "/docs/bad-input.md", std::regex(R"(^\| ([HCSNPDL][0-9]+) \|)"));
  std::string expected;
  for (const Row& r : kRows) expected += std::string(r.id) + " ";
  EXPECT_EQ(ids, expected);
}

// Every row that the threat model names as a guarantee's test is a row of
// the catalogue.
TEST(BadInputCatalogue, ThreatModelNamesRowsThatExist) {
  const std::string rows = " " + DocumentRowIds(ORV_SOURCE_DIR "/docs/bad-input.md", std::regex(R"(^\| ([A-Z][0-9]+) \|)"));
  std::ifstream doc(ORV_SOURCE_DIR "/docs/threat-model.md");
  ASSERT_TRUE(doc) << "cannot read docs/threat-model.md";
  const std::string text((std::istreambuf_iterator<char>(doc)), std::istreambuf_iterator<char>());
  // "[L4]" and ranges "[N18]" EN DASH "[N24]" (the document is UTF-8).
  const std::regex ref(R"(\[([A-Z])([0-9]+)\](?:)" "\xE2\x80\x93" R"(\[[A-Z]([0-9]+)\])?)");
  int named = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), ref), end; it != end; ++it) {
    const int first = std::stoi((*it)[2]), last = (*it)[3].matched ? std::stoi((*it)[3]) : first;
    for (int n = first; n <= last; ++n, ++named) {
      const std::string id = (*it)[1].str() + std::to_string(n);
      EXPECT_NE(rows.find(" " + id + " "), std::string::npos) << id << " is not a row of docs/bad-input.md";
    }
  }
  EXPECT_GT(named, 0);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, BadInput, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.id); });

}  // namespace
