// CFile on the POSIX side: Windows paths mapped to test folders, the
// exclusive open, errno causes, and injected faults.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "framework/file.h"
#include "framework/posix/descriptor.h"
#include "framework/posix/faults.h"
#include "framework/posix/path_map.h"
#include "tests/support/failure.h"
#include "tests/support/handle_requests.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_snapshot.h"

namespace {

// Runs each test against a temporary folder mapped as drive C:. The drive map and the armed faults
// are global to the process, so both are reset around every test, or one test's setup would leak
// into the next.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pathmap::SetDriveRoot('C', dir_.path());
    faults::Clear();
  }
  // Runs before dir_ is destroyed, so no drive still points at the folder when it goes.
  void TearDown() override {
    pathmap::ClearDrives();
    faults::Clear();
  }
  TempDir dir_;
};


// Uses no fixture, so it maps its own drives and clears them at the end. Only strings are
// translated here; the /t folders need not exist. Drive letters match in either case: the root set
// for 'c' also serves "C:\".
TEST(PathMapTest, MapsDrivesSeparatorsAndKeepsTrailBytes) {
  pathmap::SetDriveRoot('c', "/t/c");
  pathmap::SetDriveRoot('D', "/t/d");
  // Separators are translated one for one and never merged, which is why "D:\\Orvenna" with two
  // backslashes keeps two slashes.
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
  // Has to follow the loop: with a current drive set, a leading separator means the top of that
  // drive, while the "/native/path" row expects such a path to pass through unchanged.
  pathmap::SetCurrentDrive('C');
  std::string out;
  ASSERT_TRUE(pathmap::ToPosix("\\Orvenna D\\", &out));
  EXPECT_EQ(out, "/t/c/Orvenna D/");
  pathmap::ClearDrives();
}

TEST_F(FileTest, OpenFailuresGiveTheCauseAndThePathAsPassed) {
  MakeDir(dir_ / "sub");
  // A missing file in an existing folder is fileNotFound, but a missing parent folder is badPath.
  // A folder is accessDenied whether opened for reading or creating, and a drive without a root
  // counts as fileNotFound.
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
    // The name is the Windows path the caller gave, not the mapped path below the temporary
    // folder.
    EXPECT_STREQ(e.m_strFileName, c.path);
  }
}

// The lock holds even between two objects in one process, and even when both only read. The
// creating open is the critical one: it has to be refused before it empties the file, which the
// surviving "keep" shows.
TEST_F(FileTest, SecondOpenIsASharingViolationAndLeavesTheContent) {
  WriteFile(dir_ / "a.bin", "keep");
  CFile first("C:\\a.bin", CFile::modeRead);
  for (unsigned flags : {unsigned(CFile::modeRead), unsigned(CFile::modeCreate | CFile::modeWrite)}) {
    CFileException e = FileFailureOf([&] { CFile second("C:\\a.bin", flags); });
    EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
  }
  EXPECT_EQ(ReadFile(dir_ / "a.bin"), "keep");
  // Closing alone frees the file; the object itself stays in scope.
  first.Close();
  CFile again("C:\\a.bin", CFile::modeRead);  // free again once closed
}

// What another user may have planted under an output's name, and what the
// output's open must make of it: write the plain file of one link in place,
// replace any other name (the link goes, never what it points to), refuse a
// folder behind a link as a folder. "C:\victim" and "C:\vdir" stand for what
// lies outside the destination.
struct Planted {
  // Also becomes the test's name suffix, so it must be unique and made of letters, digits or
  // underscores.
  const char* what;
  // Receives the temporary folder and the full path of out.bin. It may skip or fail fatally, which
  // ends only the callable itself, so the test has to check for both afterwards.
  std::function<void(const std::string& dir, const std::string& out)> plant;
  int cause;      // none: the open succeeds
  bool replaced;  // a new file under the name (not the planted inode)
};

// Found by GoogleTest when it prints a parameter; without it the struct would be shown as raw
// bytes.
void PrintTo(const Planted& p, std::ostream* os) { *os << p.what; }

class PlantedOutput : public FileTest, public ::testing::WithParamInterface<Planted> {};

// Plants something under the output's name, records it and its surroundings, writes through CFile,
// then compares. Surroundings must be unchanged in every case; the checks on the output itself
// apply only where the open should succeed.
TEST_P(PlantedOutput, NothingBehindTheNameIsWrittenThrough) {
  const Planted& c = GetParam();
  const std::string out = dir_ / "out.bin";
  WriteFile(dir_ / "victim", "keep");
  MakeDir(dir_ / "vdir");
  WriteFile(dir_ / "vdir/canary", "keep");
  c.plant(dir_.path(), out);
  if (IsSkipped() || HasFatalFailure()) return;
  // Held (without opening it for anything) so that a replacement cannot
  // reuse its inode number.
  const int planted = ::open(out.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  struct stat before;
  // O_PATH with O_NOFOLLOW refers to the link itself, so even a dangling one yields an inode.
  // "before" is filled only when this is true, hence the assertion ahead of its use below.
  const bool existed = planted >= 0 && ::fstat(planted, &before) == 0;
  // The output is left out because it is meant to change. Anything else counts, including new
  // names: writing through the dangling link would create "made" and show up as a difference.
  const TreeSnapshot victims = Filter(SnapshotTree(dir_.path()), [](const std::string& p) { return p != "out.bin"; });

  // Caught by hand because most cases expect no exception at all.
  std::optional<CFileException> e;
  try {
    CFile f("C:\\out.bin", CFile::modeCreate | CFile::modeWrite);
    f.Write("new bytes", 9);
    f.Close();
  } catch (const CFileException& caught) {
    e = caught;
  }
  // Released only after the new file exists and has its own inode number.
  if (planted >= 0) ::close(planted);
  EXPECT_EQ(Filter(SnapshotTree(dir_.path()), [](const std::string& p) { return p != "out.bin"; }), victims);
  if (c.cause != CFileException::none) {
    ASSERT_TRUE(e);
    EXPECT_EQ(e->m_cause, c.cause);
    EXPECT_STREQ(e->m_strFileName, "C:\\out.bin");
    return;
  }
  ASSERT_FALSE(e) << e->m_cause;
  struct stat after;
  // lstat does not follow a link, so one left under the name would fail the regular file check
  // instead of passing for its target.
  ASSERT_EQ(::lstat(out.c_str(), &after), 0);
  EXPECT_TRUE(S_ISREG(after.st_mode));
  EXPECT_EQ(after.st_nlink, 1u);
  EXPECT_EQ(after.st_uid, ::geteuid());
  EXPECT_EQ(ReadFile(out), "new bytes");
  ASSERT_TRUE(existed);
  // Writing in place keeps the inode and replacing the name gives a new one. For PlainFileOfOurs
  // both sides are false, for HardLinkToAnotherFile both are true.
  EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
}

// The target is stored as text and need not exist, which the dangling case relies on.
void SymlinkTo(const std::string& target, const std::string& at) {
  if (::symlink(target.c_str(), at.c_str()) != 0) ADD_FAILURE() << "symlink " << at;
}

// Only our own plain file is written in place. Its old content is longer than the nine new bytes,
// so a missing truncation would leave a visible tail. A FIFO without a reader would block an
// ordinary open for writing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedOutput,
    ::testing::Values(
        Planted{"PlainFileOfOurs",
                [](const std::string&, const std::string& out) { WriteFile(out, "older and longer bytes"); },
                CFileException::none, false},
        Planted{"HardLinkToAnotherFile",
                [](const std::string& d, const std::string& out) { ASSERT_EQ(::link((d + "/victim").c_str(), out.c_str()), 0); },
                CFileException::none, true},
        Planted{"SymlinkToAFile", [](const std::string& d, const std::string& out) { SymlinkTo(d + "/victim", out); },
                CFileException::none, true},
        Planted{"DanglingSymlink", [](const std::string& d, const std::string& out) { SymlinkTo(d + "/made", out); },
                CFileException::none, true},
        Planted{"FifoNobodyReads",
                [](const std::string&, const std::string& out) { ASSERT_EQ(::mkfifo(out.c_str(), 0666), 0); },
                CFileException::none, true},
        Planted{"PlainFileOfAnotherUser",
                [](const std::string&, const std::string& out) {
                  // The skip returns from this lambda only; the test body sees it through
                  // IsSkipped().
                  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's file";
                  WriteFile(out, "theirs");
                  ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
                },
                CFileException::none, true},
        Planted{"SymlinkToAFolder", [](const std::string& d, const std::string& out) { SymlinkTo(d + "/vdir", out); },
                CFileException::accessDenied, false},
        Planted{"Folder", [](const std::string&, const std::string& out) { MakeDir(out); },
                CFileException::accessDenied, false}),
    [](const ::testing::TestParamInfo<Planted>& info) { return std::string(info.param.what); });

// Each step of an output's replacement can fail: the open of what is there,
// the removal of the name, the new file's creation. The failure names the
// output and has its own cause; the other name's file keeps its bytes.
TEST_F(FileTest, EachStepOfAReplacementFailsWithItsCause) {
  // The nth open tells the steps apart: 1 is the attempt to create, 2 opens what is there, 3
  // creates the new file after the removal. So nameLeft is true up to a failed removal and false
  // once the third open is reached.
  struct {
    const char* what;
    faults::Op op;
    int nth;
    int err;
    long osError;  // the Windows code, as the Win32 side reports it
    int cause;
    bool nameLeft;  // the planted link still under the name
  } cases[] = {
      {"create", faults::Op::Open, 1, EMFILE, 4, CFileException::tooManyOpenFiles, true},
      {"existing open held", faults::Op::Open, 2, EWOULDBLOCK, 32, CFileException::sharingViolation, true},
      {"existing open denied", faults::Op::Open, 2, EACCES, 5, CFileException::accessDenied, true},
      {"removal denied", faults::Op::Remove, 1, EACCES, 5, CFileException::accessDenied, true},
      {"removal failed", faults::Op::Remove, 1, EIO, 23, CFileException::hardIO, true},
      {"name taken again", faults::Op::Open, 3, EEXIST, 80, CFileException::accessDenied, false},
      {"new file", faults::Op::Open, 3, ENOSPC, 112, CFileException::diskFull, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink((dir_ / "out.bin").c_str());
    WriteFile(dir_ / "victim", "keep");
    // Makes out.bin a second name of victim, so the open has to replace it, and a write in place
    // would alter victim.
    ASSERT_EQ(::link((dir_ / "victim").c_str(), (dir_ / "out.bin").c_str()), 0);
    // Armed after the files are set up, so that nth counts the operations of the CFile below.
    faults::Clear();
    faults::Inject(c.op, c.nth, c.err);
    CFileException e = FileFailureOf([&] { CFile out("C:\\out.bin", CFile::modeCreate | CFile::modeWrite); });
    EXPECT_TRUE(faults::Fired());
    EXPECT_EQ(e.m_cause, c.cause);
    EXPECT_EQ(e.m_lOsError, c.osError);
    EXPECT_STREQ(e.m_strFileName, "C:\\out.bin");
    EXPECT_EQ(ReadFile(dir_ / "victim"), "keep");
    EXPECT_EQ(Exists(dir_ / "out.bin"), c.nameLeft);
  }
}

TEST_F(FileTest, CreateEmptiesSeekReadsFromThereAndShortReadAtEnd) {
  WriteFile(dir_ / "a.bin", "old contents that are longer");
  {
    // Never closed explicitly: the end of the block releases the file before it is read back and
    // reopened.
    CFile out("C:\\a.bin", CFile::modeCreate | CFile::modeWrite);
    out.Write("0123456789", 10);
    out.Write("", 0);
  }
  EXPECT_EQ(ReadFile(dir_ / "a.bin"), "0123456789");
  CFile in("C:\\a.bin", CFile::modeRead);
  EXPECT_EQ(in.GetLength(), 10);
  char buf[16] = {};
  // Ten bytes less seven leaves three, so the 16-byte read returns "789". The next read returns 0
  // at the end instead of throwing.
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
  // An err of 0 stands for a write that takes only part of the bytes without an errno; it is
  // reported as diskFull.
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
  // Once, and from there on: what fails after the first failure (the
  // closes as the exception leaves) changes nothing that is reported.
  for (SweepMode mode : kSweepModes) {
    for (const auto& c : cases) {
      SCOPED_TRACE(static_cast<int>(c.op));
      SCOPED_TRACE(c.err);
      SCOPED_TRACE(NameOf(mode));
      faults::Clear();
      InjectFor(mode, c.op, 1, c.err, 2);
      CFileException e = FileFailureOf([&] {
        // Opened before the input, so the first open to fail is the output's, and that is the name
        // expected for open faults.
        CFile out("C:\\out.bin", CFile::modeCreate | CFile::modeWrite);
        CFile in("C:\\in.bin", CFile::modeRead);
        char buf[8];
        // Moves nowhere; it gives the seek fault a call to hit.
        in.Seek(0, CFile::begin);
        unsigned n = in.Read(buf, sizeof buf);
        out.Write(buf, n);
        // Closed explicitly so that a failing close is thrown from here and can be checked.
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
}

// The codes Windows gives (tests/win/file_test.cpp checks the same under Wine).
TEST_F(FileTest, RequestsTheHandleCannotServeGetTheWindowsCodes) {
  WriteFile(dir_ / "in.bin", "abc");
  ExpectRequestsTheHandleCannotServeGetTheirCodes("C:\\in.bin", "C:\\out.bin");
}

// A descriptor opened elsewhere (as adspack opens its outputs) behind the
// same CFile: it goes on from where the descriptor stands, names the file
// it was given in errors, and is closed with the CFile.
TEST(FileFromDescriptorTest, GoesOnWhereItStandsNamesTheFileAndClosesIt) {
  TempDir dir;
  int fd = ::open((dir / "f").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  // Leaves the descriptor at offset 2. The next write makes "abcdef", and the X at offset 1 then
  // gives "aXcdef".
  ASSERT_EQ(::write(fd, "ab", 2), 2);
  CFile out(fsys::AdoptDescriptor(fd), "out name", CFile::modeCreate | CFile::modeWrite);
  out.Write("cdef", 4);
  EXPECT_EQ(out.GetLength(), 6);
  out.Seek(1, CFile::begin);
  out.Write("X", 1);
  out.Close();
  // The number must be invalid once CFile has closed it. Checked before the file is read back,
  // since a later open could reuse the number.
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(ReadFile(dir / "f"), "aXcdef");

  int rfd = ::open((dir / "f").c_str(), O_RDONLY);
  // Reading starts at offset 2 and yields "cdef", while the length still covers all six bytes.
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
  // Several codes share a cause, such as 112 and 39 for diskFull. Codes without a cause of their
  // own, -1 included, become genericException.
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
  // Without a file name, the message puts a placeholder for an untitled file in its place.
  CFileException unnamed(CFileException::endOfFile);
  ASSERT_TRUE(unnamed.GetErrorMessage(text, sizeof text));
  EXPECT_STREQ(text, "無題のﾌｧｲﾙ の末尾以降にｱｸｾｽしようとしました。");
  // A short buffer never cuts a double-byte character in two.
  CFileException jp(CFileException::fileNotFound, 2, "ソ");
  // Room for three bytes and the terminator: the two-byte character and the space after it fit
  // exactly.
  char small[4];
  ASSERT_TRUE(jp.GetErrorMessage(small, sizeof small));
  EXPECT_STREQ(small, "ソ ");
  // One byte and the terminator could hold only half the character, so the text is empty, yet the
  // call still succeeds.
  ASSERT_TRUE(jp.GetErrorMessage(small, 2));
  EXPECT_STREQ(small, "");
}

}  // namespace
