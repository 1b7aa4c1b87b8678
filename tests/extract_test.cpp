// Entry extraction into the install folder and the data temp folder: the
// paths as built, refused names, and what stays on disk after a failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "framework/file.h"
#include "framework/posix/faults.h"
#include "framework/posix/path_map.h"
#include "archive/format.h"
#include "archive/reader.h"
#include "installer/install_state.h"
#include "tests/support/fixture.h"
#include "tests/support/failure.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/temp_dir.h"

namespace {

class ExtractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDir(dir_ / "c");
    MakeDir(dir_ / "e");
    pathmap::SetDriveRoot('C', dir_ / "c");
    pathmap::SetDriveRoot('E', dir_ / "e");
    faults::Clear();
    ComputeInstallLayout(s_, "E:\\pellisor.exe", 6, "C:\\ProgramData");
    std::strcpy(s_.m_szInstallRoot, "C:\\Root");
    MakeDir(dir_ / "c/Root");
  }
  void TearDown() override {
    pathmap::ClearDrives();
    faults::Clear();
  }
  void Program(const std::string& archive, const std::string& folder = "Orvenna") {
    WriteFile(dir_ / "e/dataa.ads", archive);
    s_.ReadHeaderNames();
    MakeDir(dir_ / ("c/Root/" + folder));
  }
  TempDir dir_;
  InstallState s_;
};

TEST_F(ExtractTest, ProgramEntriesLandInRootFolderName) {
  const char* desc = "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:1500; ソフト表.txt:7";
  Program(ArchiveFrom(desc));
  EXPECT_EQ(s_.m_strDisplayName.str(), "Orvenna");
  EXPECT_EQ(s_.m_strLaunchFile.str(), "Orvenna.exe");
  s_.ExtractProgramEntry(0);
  s_.ExtractProgramEntry(1);
  EXPECT_STREQ(s_.m_szTargetPath, "C:\\Root\\Orvenna\\ソフト表.txt");
  EXPECT_EQ(ReadFile(dir_ / "c/Root/Orvenna/Orvenna.exe"), EntriesOf(desc)[0].data);
  EXPECT_EQ(ReadFile(dir_ / "c/Root/Orvenna/ソフト表.txt"), EntriesOf(desc)[1].data);
}

TEST_F(ExtractTest, DriveTopFolderGivesTheDoubledSeparator) {
  Program(ArchiveFrom("D|Orvenna|L; a.txt:3"));
  std::strcpy(s_.m_szInstallRoot, "C:\\");
  MakeDir(dir_ / "c/Orvenna");
  s_.ExtractProgramEntry(0);
  EXPECT_STREQ(s_.m_szTargetPath, "C:\\\\Orvenna\\a.txt");
  EXPECT_EQ(ReadFile(dir_ / "c/Orvenna/a.txt").size(), 3u);
}

TEST_F(ExtractTest, DataEntriesLandInTheTempFolder) {
  const char* desc = "x|y|z; 表示.dat:2049";
  WriteFile(dir_ / "e/datab.ads", ArchiveFrom(desc));
  MakeDir(dir_ / "c/ProgramData");
  MakeDir(dir_ / "c/ProgramData/Orvenna D");
  MakeDir(dir_ / "c/ProgramData/Orvenna D/kvtemp976");
  s_.ExtractDataEntry(0);
  EXPECT_EQ(ReadFile(dir_ / "c/ProgramData/Orvenna D/kvtemp976/表示.dat"), EntriesOf(desc)[0].data);
}

TEST_F(ExtractTest, ExistingOutputIsEmptiedAndRewritten) {
  Program(ArchiveFrom("D|Orvenna|L; a.txt:5"));
  WriteFile(dir_ / "c/Root/Orvenna/a.txt", std::string(5000, 'x'));
  s_.ExtractProgramEntry(0);
  EXPECT_EQ(ReadFile(dir_ / "c/Root/Orvenna/a.txt"), EntriesOf("D|F|L; a.txt:5")[0].data);
}

TEST_F(ExtractTest, RefusedNamesCreateNothingAndNameTheWouldBePath) {
  struct {
    std::string name;
    const char* path;
  } cases[] = {
      {"..\\..\\evil.dll", "C:\\Root\\Orvenna\\..\\..\\evil.dll"},
      {"sub/x", "C:\\Root\\Orvenna\\sub/x"},
      {"", "C:\\Root\\Orvenna\\"},
      {"CON", "C:\\Root\\Orvenna\\CON"},
      {"C:x", "C:\\Root\\Orvenna\\C:x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Program(ads::BuildArchive({"D", "Orvenna", "L"}, {{c.name, "payload"}}));
    CFileException e = FileFailureOf([&] { s_.ExtractProgramEntry(0); });
    EXPECT_EQ(e.m_cause, CFileException::badPath);
    EXPECT_EQ(e.m_strFileName.str(), c.path);
    EXPECT_EQ(ListDir(dir_ / "c/Root/Orvenna"), "");
    EXPECT_EQ(ListDir(dir_ / "c/Root"), "Orvenna");
  }
}

TEST_F(ExtractTest, OutputPathsBeyondMaxPathAreRefusedWhole) {
  // "C:\Root\Orvenna\" is 16 bytes; 243 more make 259, the most that fits.
  std::string folder(31, 'F');
  std::strcpy(s_.m_szInstallRoot, ("C:\\" + std::string(200, 'r')).c_str());
  MakeDir(dir_ / ("c/" + std::string(200, 'r')));
  WriteFile(dir_ / "e/dataa.ads", ads::BuildArchive({"D", folder, "L"}, {{std::string(23, 'n'), "ok"},
                                                                           {std::string(24, 'n'), "no"}}));
  s_.ReadHeaderNames();
  MakeDir(dir_ / ("c/" + std::string(200, 'r') + "/" + folder));
  s_.ExtractProgramEntry(0);
  EXPECT_EQ(std::strlen(s_.m_szTargetPath), 259u);
  CFileException e = FileFailureOf([&] { s_.ExtractProgramEntry(1); });
  EXPECT_EQ(e.m_cause, CFileException::badPath);
  EXPECT_EQ(e.m_strFileName.GetLength(), 260);
}

TEST_F(ExtractTest, MissingDestinationFolderFailsAtTheOutputOpen) {
  Program(ArchiveFrom("D|Orvenna|L; a.txt:5"));
  std::strcpy(s_.m_szInstallRoot, "C:\\NoSuchRoot");
  CFileException e = FileFailureOf([&] { s_.ExtractProgramEntry(0); });
  EXPECT_EQ(e.m_cause, CFileException::badPath);
  EXPECT_EQ(e.m_strFileName.str(), "C:\\NoSuchRoot\\Orvenna\\a.txt");
}

TEST_F(ExtractTest, InjectedFaultsLeaveTheOutputAsFarAsItGot) {
  // The file layer reads ahead and writes behind: a data read fails when a
  // read-ahead does, and a write when the pending chunks go out (64 KiB at a
  // time, the rest at the close). Whole chunks written before a failure stay.
  // The entry lies far from the tables, so that no read-ahead spans both.
  const char* desc = "D|Orvenna|L; pad.bin:70000; big.bin:100000";
  const std::string data = EntriesOf(desc)[1].data;
  const long kBuf = CFile::kBufferSize;
  struct {
    const char* what;
    faults::Op op;
    int nth;
    int err;
    int cause;
    const char* name;            // in the message
    long kept;                   // bytes of the output left on disk; -1: no output
  } cases[] = {
      {"archive open", faults::Op::Open, 1, EACCES, CFileException::accessDenied, "E:\\dataa.ads", -1},
      {"output open", faults::Op::Open, 2, EACCES, CFileException::accessDenied, "C:\\Root\\Orvenna\\big.bin", -1},
      {"name read", faults::Op::Read, 1, EIO, CFileException::hardIO, "", -1},
      {"offset read", faults::Op::Read, 2, EIO, CFileException::hardIO, "", 0},
      {"first data read", faults::Op::Read, 3, EIO, CFileException::hardIO, "", 0},
      {"second data read", faults::Op::Read, 4, EIO, CFileException::hardIO, "", CFile::kFirstReadAhead},
      {"first flush", faults::Op::Write, 1, ENOSPC, CFileException::diskFull, "C:\\Root\\Orvenna\\big.bin", 0},
      {"short write", faults::Op::Write, 1, 0, CFileException::diskFull, "C:\\Root\\Orvenna\\big.bin", 100},
      {"flush at the close", faults::Op::Write, 2, ENOSPC, CFileException::diskFull, "C:\\Root\\Orvenna\\big.bin", kBuf},
      // The second offset lies in the read-ahead of the first: no seek of its own.
      {"data seek", faults::Op::Seek, 3, EINVAL, CFileException::badSeek, "", 0},
      {"archive close", faults::Op::Close, 1, EIO, CFileException::hardIO, "", 100000},
  };
  // The same from there on: the clean-up after the first failure meets the
  // failing disk and changes neither what is reported nor what is kept.
  for (SweepMode mode : kSweepModes) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " " + NameOf(mode));
      Program(ArchiveFrom(desc));
      std::remove((dir_ / "c/Root/Orvenna/big.bin").c_str());
      faults::Clear();
      InjectFor(mode, c.op, c.nth, c.err, 100);
      CFileException e = FileFailureOf([&] { s_.ExtractProgramEntry(1); });
      EXPECT_TRUE(faults::Fired());
      faults::Clear();
      EXPECT_EQ(e.m_cause, c.cause);
      EXPECT_EQ(e.m_strFileName.str(), c.name);
      if (c.kept < 0) {
        EXPECT_FALSE(Exists(dir_ / "c/Root/Orvenna/big.bin"));
      } else {
        EXPECT_EQ(ReadFile(dir_ / "c/Root/Orvenna/big.bin"), data.substr(0, static_cast<std::size_t>(c.kept)));
      }
    }
  }
}

// At the end of an entry the archive is closed first, then the output,
// whose close writes out what it still holds. Counted from the last file
// operation of a clean run, a fault in the third-last is the archive's
// close (a close names no file; the output is still written whole as it is
// closed), in the second-last the output's last write (naming it).
TEST_F(ExtractTest, TheArchiveIsClosedBeforeTheOutput) {
  const char* desc = "D|Orvenna|L; a.txt:5";
  Program(ArchiveFrom(desc));
  faults::Clear();
  s_.ExtractProgramEntry(0);
  const int ops = faults::Count(faults::Op::Any);
  ASSERT_EQ(faults::Count(faults::Op::Close), 2);
  struct {
    int fromEnd;
    int cause;
    const char* name;
    std::size_t kept;
  } cases[] = {
      {2, CFileException::hardIO, "", 5},
      {1, CFileException::hardIO, "C:\\Root\\Orvenna\\a.txt", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fromEnd);
    std::remove((dir_ / "c/Root/Orvenna/a.txt").c_str());
    faults::Clear();
    faults::Inject(faults::Op::Any, ops - c.fromEnd, EIO);
    CFileException e = FileFailureOf([&] { s_.ExtractProgramEntry(0); });
    EXPECT_TRUE(faults::Fired());
    EXPECT_EQ(e.m_cause, c.cause);
    EXPECT_EQ(e.m_strFileName.str(), c.name);
    EXPECT_EQ(ReadFile(dir_ / "c/Root/Orvenna/a.txt"), EntriesOf(desc)[0].data.substr(0, c.kept));
    EXPECT_EQ(faults::Count(faults::Op::Close), 2);  // both closed all the same
  }
}

// The reads that open an archive for a few fields and close it again (the
// header names as the dialog starts, the entry count at each step): every
// fault of theirs, once or from there on, comes out as an error with its
// cause, a failed close of the archive they only read included; a short
// read of a field is the end of the file. A run the fault missed reads
// the fields; no descriptor stays open.
TEST_F(ExtractTest, HeaderAndCountReadsReportEveryFault) {
  WriteFile(dir_ / "e/dataa.ads", ArchiveFrom("Disp|Orvenna|Orvenna.exe; a.txt:5; b.txt:3"));
  const struct {
    const char* what;
    std::function<void()> read;
  } reads[] = {
      {"header names",
       [&] {
         s_.ReadHeaderNames();
         EXPECT_EQ(s_.m_strDisplayName.str() + "|" + s_.m_strFolderName.str() + "|" + s_.m_strLaunchFile.str(),
                   "Disp|Orvenna|Orvenna.exe");
       }},
      {"entry count", [] { EXPECT_EQ(ads::ReadEntryCount("E:\\dataa.ads", ads::kCountPos), 2); }},
  };
  for (const auto& r : reads)
    for (const SweepKind& kind : kSweepKinds)
      for (SweepMode mode : kSweepModes)
        for (int n = 1;; ++n) {
          SCOPED_TRACE(std::string(r.what) + " " + kind.what + " " + NameOf(mode) + " " + std::to_string(n));
          const int descriptors = OpenDescriptorCount();
          faults::Clear();
          InjectFor(mode, kind.op, n, kind.err, 3);
          std::optional<CFileException> e;
          try {
            r.read();
          } catch (const CFileException& caught) {
            e = caught;
          }
          const bool fired = faults::Fired();
          faults::Clear();
          EXPECT_EQ(OpenDescriptorCount(), descriptors);
          if (!fired) {
            EXPECT_FALSE(e) << e->m_cause;
            break;
          }
          ASSERT_TRUE(e) << "the fault fired and no error came out";
          EXPECT_EQ(e->m_cause, kind.cause);
          ASSERT_LT(n, 20);
        }
}

}  // namespace
