// CFile on the POSIX side: Windows paths mapped to test folders, the
// exclusive open, errno causes, and injected faults.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "framework/file.h"
#include "framework/posix/descriptor.h"
#include "framework/posix/faults.h"
#include "framework/posix/path_map.h"
#include "tests/support/failure.h"
#include "tests/support/temp_dir.h"

namespace {

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pathmap::SetDriveRoot('C', dir_.path());
    faults::Clear();
  }
  void TearDown() override {
    pathmap::ClearDrives();
    faults::Clear();
  }
  TempDir dir_;
};


TEST(PathMapTest, MapsDrivesSeparatorsAndKeepsTrailBytes) {
  pathmap::SetDriveRoot('c', "/t/c");
  pathmap::SetDriveRoot('D', "/t/d");
  struct {
    const char* in;
    const char* out;  // null: not mappable
  } cases[] = {
      {"C:\\Program Files\\Orvenna\\a.txt", "/t/c/Program Files/Orvenna/a.txt"},
      {"c:/x/y", "/t/c/x/y"},
      {"D:\\\\Orvenna", "/t/d//Orvenna"},
      {"D:\\ソフト\\表示\\", "/t/d/ソフト/表示/"},  // 0x5C trail bytes stay in their characters
      {"E:\\nowhere", nullptr},
      {"\\\\srv\\share\\kit", nullptr},
      {"relative\\name", "relative/name"},
      {"/native/path", "/native/path"},  // no current drive: a POSIX path
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string out;
    ASSERT_EQ(pathmap::ToPosix(c.in, &out), c.out != nullptr);
    if (c.out) {
      EXPECT_EQ(out, c.out);
    }
  }
  pathmap::SetCurrentDrive('C');
  std::string out;
  ASSERT_TRUE(pathmap::ToPosix("\\Orvenna D\\", &out));
  EXPECT_EQ(out, "/t/c/Orvenna D/");
  pathmap::ClearDrives();
}

TEST_F(FileTest, OpenFailuresGiveTheCauseAndThePathAsPassed) {
  MakeDir(dir_ / "sub");
  struct {
    const char* path;
    unsigned flags;
    int cause;
  } cases[] = {
      {"C:\\missing.bin", CFile::modeRead, CFileException::fileNotFound},
      {"C:\\nofolder\\x.bin", CFile::modeCreate | CFile::modeWrite, CFileException::badPath},
      {"C:\\sub", CFile::modeRead, CFileException::accessDenied},
      {"C:\\sub", CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied},
      {"Q:\\x.bin", CFile::modeRead, CFileException::fileNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    CFileException e = FileFailureOf([&] { CFile f(c.path, c.flags); });
    EXPECT_EQ(e.m_cause, c.cause);
    EXPECT_STREQ(e.m_strFileName, c.path);
  }
}

TEST_F(FileTest, SecondOpenIsASharingViolationAndLeavesTheContent) {
  WriteFile(dir_ / "a.bin", "keep");
  CFile first("C:\\a.bin", CFile::modeRead);
  for (unsigned flags : {unsigned(CFile::modeRead), unsigned(CFile::modeCreate | CFile::modeWrite)}) {
    CFileException e = FileFailureOf([&] { CFile second("C:\\a.bin", flags); });
    EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
  }
  EXPECT_EQ(ReadFile(dir_ / "a.bin"), "keep");
  first.Close();
  CFile again("C:\\a.bin", CFile::modeRead);  // free again once closed
}

TEST_F(FileTest, CreateEmptiesSeekReadsFromThereAndShortReadAtEnd) {
  WriteFile(dir_ / "a.bin", "old contents that are longer");
  {
    CFile out("C:\\a.bin", CFile::modeCreate | CFile::modeWrite);
    out.Write("0123456789", 10);
    out.Write("", 0);
  }
  EXPECT_EQ(ReadFile(dir_ / "a.bin"), "0123456789");
  CFile in("C:\\a.bin", CFile::modeRead);
  EXPECT_EQ(in.GetLength(), 10);
  char buf[16] = {};
  EXPECT_EQ(in.Seek(7, CFile::begin), 7);
  EXPECT_EQ(in.Read(buf, sizeof buf), 3u);
  EXPECT_EQ(std::string(buf, 3), "789");
  EXPECT_EQ(in.Read(buf, sizeof buf), 0u);
  CFileException e = FileFailureOf([&] { in.Seek(-1, CFile::begin); });
  EXPECT_EQ(e.m_cause, CFileException::badSeek);
  EXPECT_TRUE(e.m_strFileName.IsEmpty());
}

TEST_F(FileTest, InjectedFaultsNameTheFileOnlyForOpensAndWrites) {
  WriteFile(dir_ / "in.bin", "abcdef");
  struct {
    faults::Op op;
    int err;
    int cause;
    bool named;
  } cases[] = {
      {faults::Op::Open, EACCES, CFileException::accessDenied, true},
      {faults::Op::Open, EMFILE, CFileException::tooManyOpenFiles, true},
      {faults::Op::Write, ENOSPC, CFileException::diskFull, true},
      {faults::Op::Write, 0, CFileException::diskFull, true},  // short write
      {faults::Op::Write, EIO, CFileException::hardIO, true},
      {faults::Op::Read, EIO, CFileException::hardIO, false},
      {faults::Op::Seek, EINVAL, CFileException::badSeek, false},
      {faults::Op::Close, EIO, CFileException::hardIO, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.op));
    SCOPED_TRACE(c.err);
    faults::Clear();
    faults::Inject(c.op, 1, c.err, 2);
    CFileException e = FileFailureOf([&] {
      CFile out("C:\\out.bin", CFile::modeCreate | CFile::modeWrite);
      CFile in("C:\\in.bin", CFile::modeRead);
      char buf[8];
      in.Seek(0, CFile::begin);
      unsigned n = in.Read(buf, sizeof buf);
      out.Write(buf, n);
      in.Close();
      out.Close();
    });
    EXPECT_TRUE(faults::Fired());
    EXPECT_EQ(e.m_cause, c.cause);
    EXPECT_EQ(e.m_strFileName.IsEmpty(), !c.named);
    if (c.named) {
      EXPECT_STREQ(e.m_strFileName, "C:\\out.bin");
    }
  }
}

// A descriptor opened elsewhere (as adspack opens its outputs) behind the
// same CFile: it goes on from where the descriptor stands, names the file
// it was given in errors, and is closed with the CFile.
TEST(FileFromDescriptorTest, GoesOnWhereItStandsNamesTheFileAndClosesIt) {
  TempDir dir;
  int fd = ::open((dir / "f").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_EQ(::write(fd, "ab", 2), 2);
  CFile out(fsys::AdoptDescriptor(fd), "out name", CFile::modeCreate | CFile::modeWrite);
  out.Write("cdef", 4);
  EXPECT_EQ(out.GetLength(), 6);
  out.Seek(1, CFile::begin);
  out.Write("X", 1);
  out.Close();
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(ReadFile(dir / "f"), "aXcdef");

  int rfd = ::open((dir / "f").c_str(), O_RDONLY);
  ASSERT_EQ(::lseek(rfd, 2, SEEK_SET), 2);
  CFile in(fsys::AdoptDescriptor(rfd), "in name", CFile::modeRead);
  char buf[8];
  EXPECT_EQ(in.Read(buf, sizeof buf), 4u);
  EXPECT_EQ(std::string(buf, 4), "cdef");
  EXPECT_EQ(in.GetLength(), 6);
  try {
    in.Write("x", 1);
    ADD_FAILURE() << "a write to a file opened for reading went through";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_strFileName, "in name");
  }
}

TEST(FileExceptionTest, OsErrorTableAndMessages) {
  struct {
    long os;
    int cause;
  } cases[] = {{0, CFileException::none},        {2, CFileException::fileNotFound},
               {3, CFileException::badPath},      {123, CFileException::badPath},
               {4, CFileException::tooManyOpenFiles}, {5, CFileException::accessDenied},
               {183, CFileException::accessDenied}, {193, CFileException::invalidFile},
               {145, CFileException::removeCurrentDir}, {62, CFileException::directoryFull},
               {131, CFileException::badSeek},    {23, CFileException::hardIO},
               {32, CFileException::sharingViolation}, {33, CFileException::lockViolation},
               {112, CFileException::diskFull},   {39, CFileException::diskFull},
               {38, CFileException::endOfFile},   {1, CFileException::genericException},
               {87, CFileException::genericException}, {-1, CFileException::genericException}};
  for (const auto& c : cases) EXPECT_EQ(CFileException::OsErrorToException(c.os), c.cause) << c.os;

  char text[512];
  CFileException named(CFileException::fileNotFound, 2, "E:\\dataa.ads");
  ASSERT_TRUE(named.GetErrorMessage(text, sizeof text));
  EXPECT_STREQ(text, "E:\\dataa.ads が見つかりませんでした。");
  CFileException unnamed(CFileException::endOfFile);
  ASSERT_TRUE(unnamed.GetErrorMessage(text, sizeof text));
  EXPECT_STREQ(text, "無題のﾌｧｲﾙ の末尾以降にｱｸｾｽしようとしました。");
  // A short buffer never cuts a double-byte character in two.
  CFileException jp(CFileException::fileNotFound, 2, "ソ");
  char small[4];
  ASSERT_TRUE(jp.GetErrorMessage(small, sizeof small));
  EXPECT_STREQ(small, "ソ ");
  ASSERT_TRUE(jp.GetErrorMessage(small, 2));
  EXPECT_STREQ(small, "");
}

}  // namespace
