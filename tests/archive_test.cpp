// The package archive reader: fields, counts, spans, the copy loop, the
// entry-name rule.
#include <gtest/gtest.h>

#include "archive/format.h"
#include "archive/name_rule.h"
#include "archive/reader.h"
#include "framework/posix/faults.h"
#include "framework/posix/path_map.h"
#include "tests/support/fixture.h"
#include "tests/support/failure.h"
#include "tests/support/temp_dir.h"

namespace {

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pathmap::SetDriveRoot('E', dir_.path());
    faults::Clear();
  }
  void TearDown() override {
    pathmap::ClearDrives();
    faults::Clear();
  }
  // Extracts entry `index` of `archive` (stored as E:\a.ads) to E:\out\<name>.
  void Extract(const std::string& archive, int index) {
    WriteFile(dir_ / "a.ads", archive);
    MakeDir(dir_ / "out");
    ads::ExtractEntry("E:\\a.ads", index, ads::kNameTablePos, ads::kOffsetTablePos,
                      [](const CString& name) { return CString("E:\\out\\") + name; });
  }
  TempDir dir_;
};

TEST(ArchiveFormatTest, IntegerFieldsAreLittleEndianAndSigned) {
  const unsigned char one[] = {1, 0, 0, 0}, table[] = {0x90, 0x7D, 0, 0}, minus[] = {0xFF, 0xFF, 0xFF, 0xFF},
                      top[] = {0, 0, 0, 0x80};
  EXPECT_EQ(ads::DecodeInt(one), 1);
  EXPECT_EQ(ads::DecodeInt(table), 32144);
  EXPECT_EQ(ads::DecodeInt(minus), -1);
  EXPECT_EQ(ads::DecodeInt(top), INT32_MIN);
}

TEST_F(ArchiveTest, CopyWritesExactlyTheEntryInKilobyteReads) {
  // Each size in the middle of an archive (the last read may take bytes of
  // the next entry) and as the last entry, ending at the end of the file.
  for (std::size_t size : {0u, 1u, 1023u, 1024u, 1025u, 2048u}) {
    for (bool last : {false, true}) {
      SCOPED_TRACE(testing::Message() << size << (last ? " last" : " middle"));
      std::string desc = "D|F|L; first:" + std::to_string(size) + (last ? "" : "; next:3000");
      Extract(ArchiveFrom(desc), 0);
      EXPECT_EQ(ReadFile(dir_ / "out/first"), EntriesOf(desc)[0].data);

      // Where the copy leaves the archive tells its requests (the file layer
      // buffers, so the system's reads do not): 1024 bytes each, one for an
      // empty entry and none after a multiple of 1024.
      CFile archive("E:\\a.ads", CFile::modeRead);
      CFile output("E:\\out\\again", CFile::modeCreate | CFile::modeWrite);
      const long start = static_cast<long>(ads::DataStart(last ? 1 : 2));
      archive.Seek(start, CFile::begin);
      ads::CopyEntryBytes(archive, output, static_cast<std::int32_t>(size));
      output.Close();
      EXPECT_EQ(ReadFile(dir_ / "out/again"), EntriesOf(desc)[0].data);
      long chunks = size == 0 ? 1 : static_cast<long>((size + 1023) / 1024);
      long end = static_cast<long>(archive.GetLength());
      EXPECT_EQ(archive.Seek(0, CFile::current), std::min(start + 1024 * chunks, end));
    }
  }
}

TEST_F(ArchiveTest, EntryCounts) {
  struct {
    std::int32_t count;
    std::int32_t read;   // what ReadEntryCount gives
    bool refused;
  } cases[] = {{0, 0, false}, {-1, -1, false}, {INT32_MIN, INT32_MIN, false}, {1001, 1001, false}, {1002, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::string archive(100, '\0');  // nothing past the count is needed
    PatchInt(archive, ads::kCountPos, c.count);
    WriteFile(dir_ / "c.ads", archive);
    if (c.refused) {
      CFileException e = FileFailureOf([] { ads::ReadEntryCount("E:\\c.ads", ads::kCountPos); });
      EXPECT_EQ(e.m_cause, CFileException::invalidFile);
      EXPECT_STREQ(e.m_strFileName, "E:\\c.ads");
    } else {
      EXPECT_EQ(ads::ReadEntryCount("E:\\c.ads", ads::kCountPos), c.read);
    }
  }
  WriteFile(dir_ / "short.ads", std::string(98, '\0'));
  CFileException e = FileFailureOf([] { ads::ReadEntryCount("E:\\short.ads", ads::kCountPos); });
  EXPECT_EQ(e.m_cause, CFileException::endOfFile);
  EXPECT_STREQ(e.m_strFileName, "E:\\short.ads");
}

TEST_F(ArchiveTest, ThousandAndFirstSlotEndsAtTheOffsetTable) {
  std::vector<ads::Entry> entries;
  for (int i = 0; i < 1001; ++i) entries.push_back({"e" + std::to_string(i), std::string(1, char('a' + i % 26))});
  std::string archive = ads::BuildArchive({"D", "F", "L"}, entries);
  EXPECT_EQ(ads::kNameTablePos + 32 * 1001, ads::kOffsetTablePos);
  Extract(archive, 1000);
  EXPECT_EQ(ReadFile(dir_ / "out/e1000"), "m");
}

TEST_F(ArchiveTest, StringFields) {
  std::string archive = ArchiveFrom("D|F|L; x:4");
  // 31 bytes and its NUL fill the field; bytes after the NUL are ignored.
  std::string name31(31, 'n');
  archive.replace(ads::kNameTablePos, 32, name31 + '\0');
  std::string leftOver("Fo\0garbage\xff\x01", 12);
  leftOver.resize(32, '\x7f');
  archive.replace(ads::kFolderNamePos, 32, leftOver);
  WriteFile(dir_ / "s.ads", archive);
  CFile f("E:\\s.ads", CFile::modeRead);
  EXPECT_EQ(ads::ReadStringField(f, ads::kNameTablePos).str(), name31);
  EXPECT_EQ(ads::ReadStringField(f, ads::kFolderNamePos).str(), "Fo");
  EXPECT_EQ(ads::ReadStringField(f, ads::kDisplayNamePos).str(), "D");
  f.Close();

  archive.replace(ads::kNameTablePos, 32, std::string(32, 'z'));  // no NUL
  CFileException e = FileFailureOf([&] { Extract(archive, 0); });
  EXPECT_EQ(e.m_cause, CFileException::invalidFile);
  EXPECT_STREQ(e.m_strFileName, "E:\\a.ads");
  EXPECT_EQ(ListDir(dir_ / "out"), "");
}

TEST_F(ArchiveTest, MalformedSpansAreRefusedNamingTheArchive) {
  const std::string good = ArchiveFrom("D|F|L; a:10; b:10");
  const std::int32_t start0 = static_cast<std::int32_t>(ads::DataStart(2));
  struct {
    const char* what;
    int index;
    std::size_t pos;
    std::int32_t value;
  } cases[] = {
      {"decreasing offsets", 0, ads::kOffsetTablePos + 4, start0 - 1},
      {"negative start", 0, ads::kOffsetTablePos, -5},
      {"end past the file", 1, ads::kOffsetTablePos + 8, start0 + 21},
      {"span starting past the file", 1, ads::kOffsetTablePos + 4, start0 + 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = good;
    PatchInt(bad, c.pos, c.value);
    CFileException e = FileFailureOf([&] { Extract(bad, c.index); });
    EXPECT_EQ(e.m_cause, CFileException::invalidFile);
    EXPECT_STREQ(e.m_strFileName, "E:\\a.ads");
    // The output was created (as always before the span is read) and stays empty.
    EXPECT_EQ(ReadFile(dir_ / (c.index ? "out/b" : "out/a")), "");
  }
  // An archive cut inside the offset table.
  CFileException e = FileFailureOf([&] { Extract(good.substr(0, ads::kOffsetTablePos + 2), 0); });
  EXPECT_EQ(e.m_cause, CFileException::endOfFile);
}

TEST_F(ArchiveTest, CopyMeetingTheEndOfFileStopsWithWhatItHad) {
  WriteFile(dir_ / "t.bin", Pattern(1, 1500));
  MakeDir(dir_ / "out");
  CFile in("E:\\t.bin", CFile::modeRead);
  CFile out("E:\\out\\t", CFile::modeCreate | CFile::modeWrite);
  in.Seek(100, CFile::begin);
  CFileException e = FileFailureOf([&] { ads::CopyEntryBytes(in, out, 5000); });
  EXPECT_EQ(e.m_cause, CFileException::endOfFile);
  EXPECT_STREQ(e.m_strFileName, "E:\\t.bin");
  out.Close();
  EXPECT_EQ(ReadFile(dir_ / "out/t"), Pattern(1, 1500).substr(100));

  CFile out2("E:\\out\\u", CFile::modeCreate | CFile::modeWrite);
  EXPECT_EQ(FileFailureOf([&] { ads::CopyEntryBytes(in, out2, -1); }).m_cause, CFileException::invalidFile);
}

TEST(NameRuleTest, PlainNamesPassAndEverythingElseIsRefused) {
  const char* good[] = {"Orvenna.exe", "a", "ソフト.txt", "表.dat", "ソ", "データ－１", "a.b.c", "CONSOLE.txt",
                        "COM10", "LPT0.txt", "nullify", "..a", "x y", "全角　スペース",
                        "\x81\x40", "\x81\x80", "\x9F\xFC"};
  for (const char* name : good) EXPECT_TRUE(ads::IsPlainFileName(name)) << name;
  const char* bad[] = {"", ".", "..", "a\\b", "a/b", "..\\x", "c:x", "a*", "a?", "a\"", "a<", "a>", "a|b",
                       "tab\there", "nl\n", "ends.", "ends ", "CON", "con.txt", "Prn",
                       "AUX.dat", "NUL", "nul.tar.gz", "COM1", "com9.log", "LPT1", "lpt9", "CON .txt",
                       "\x83" /* lead byte alone */, "ok\x95",
                       // a lead byte before a byte that cannot end the character
                       "\x83/x", "\x97/..", "a\x81\x20" "b", "\x83\x7F", "\xFC\xFD", "\x81\x1F" "a"};
  for (const char* name : bad) EXPECT_FALSE(ads::IsPlainFileName(name)) << name;
}

// Names the file system may take for another file's short name: Windows'
// "~digits" (with its hashed form once names collide), Wine's hashed shape,
// any "~" in a name of 8.3 shape. Long names and tildes elsewhere pass.
TEST(NameRuleTest, ShortNameFormsAreRefused) {
  const char* refused[] = {
      "INTERN~1", "COMMON~1", "COMMO~12", "AB12C~1.TXT", "ORVENN~1.EXE", "orvenn~1.exe", "PR1A2B~1",  // Windows
      "COMM~CP1", "ORVE~JT4.EXE", "_~~~~AEF.DAT", "AB_C~HKE", "comm~cp1",                             // Wine
      "~", "~1", "~.txt", "~$doc.doc", "ABCDEFG~", "A~B.TXT", "AB~1.T", "AB~1.TX~",  // "~" at the start or end
      "オルヴ~1.EXE",     // double-byte characters in the first part, 8 bytes
      "オルヴェンナ~1",   // 8 characters in 14 bytes
      "AB~１", "ミ~1", "×~1.dat"};
  for (const char* name : refused) {
    EXPECT_TRUE(ads::IsShortNameForm(name)) << name;
    EXPECT_FALSE(ads::IsPlainFileName(name)) << name;
  }
  const char* plain[] = {
      "a~b long name.txt", "Orvenna ~1", "ORVENNA~1",
      "COMMON~12",  // 9 characters: Windows shortens the first part for a second digit ("COMMO~12")
      "ORVENN~1.EXEX", "AB~1.B.C", "README.T~1", ".~1",
      "オルヴェンナア~1",  // 9 characters
      "ＯＲ～１.EXE", "AB～1", "～",  // the full-width tilde
      "ミ1.txt", "×1.dat", "ミミミ", "ミ",   // trail byte 0x7E before a digit
      "Orvenna Application.exe", "ORVENN.EXE", "COMMON1"};
  for (const char* name : plain) {
    EXPECT_FALSE(ads::IsShortNameForm(name)) << name;
    EXPECT_TRUE(ads::IsPlainFileName(name)) << name;
  }
}

// The shortcut's file is display name + ".lnk": the name rule goes by that
// name, so a display name ending in a dot or a blank gives a plain file
// name, and one whose ".lnk" makes a short-name form does not.
TEST(NameRuleTest, ShortcutNameIsTheNameRuleOnTheNameMade) {
  const char* pass[] = {"Orvenna", "Orvenna Inc.", "Orvenna ", "Orvenna...", "A~B.C", "ABCDEFGH~", "ＯＲ～１",
                        "CONSOLE", "ソ", "表示"};
  for (const char* name : pass) EXPECT_TRUE(ads::IsShortcutName(name)) << name;
  const char* refused[] = {"", "ORVENN~1", "ORVE~JT4", "~", "AB~1", "CON", "nul.txt", "COM1", "a\\b", "..\\..\\x",
                           "a/b", "a:b", "a*", "\x83" /* a lead byte before the dot */};
  for (const char* name : refused) EXPECT_FALSE(ads::IsShortcutName(name)) << name;
}

}  // namespace
