// CFile reads ahead and writes behind; these tests hold it to the results of
// unbuffered requests, and show where a failure of a buffered write surfaces.
#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <string>

#include "archive/format.h"
#include "archive/reader.h"
#include "framework/file.h"
#include "framework/posix/faults.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/fixture.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr unsigned kBuf = CFile::kBufferSize;

class FileBufferTest : public ::testing::Test {
 protected:
  void SetUp() override { faults::Clear(); }
  void TearDown() override { faults::Clear(); }
  TempDir dir_;
};

// The file's bytes, a model of the position, and CFile side by side.
struct ReadModel {
  const std::string& bytes;
  CFile& file;
  long pos = 0;

  void Seek(long offset, unsigned from) {
    long base = from == CFile::begin ? 0 : from == CFile::current ? pos : static_cast<long>(bytes.size());
    pos = base + offset;
    ASSERT_EQ(file.Seek(offset, from), pos);
  }
  void Read(unsigned count) {
    std::string got(count, '\0');
    unsigned n = file.Read(&got[0], count);
    std::size_t want = pos >= static_cast<long>(bytes.size()) ? 0 : std::min<std::size_t>(count, bytes.size() - pos);
    ASSERT_EQ(n, want) << "read of " << count << " at " << pos;
    if (n) {
      ASSERT_EQ(got.substr(0, n), bytes.substr(static_cast<std::size_t>(pos), n)) << "at " << pos;
    }
    pos += static_cast<long>(n);
  }
};

TEST_F(FileBufferTest, ReadsGiveTheBytesAtThePositionWhateverWasReadAhead) {
  const std::string bytes = Pattern(1, 3 * kBuf + 123);
  WriteFile(dir_ / "in.bin", bytes);
  CFile file((dir_ / "in.bin").c_str(), CFile::modeRead);
  ReadModel m{bytes, file};
  const long size = static_cast<long>(bytes.size());

  m.Read(32);                   // reads ahead
  m.Seek(32144, CFile::begin);  // a seek past the read-ahead
  m.Read(4);
  m.Seek(-2, CFile::current);   // back into what was read ahead
  m.Read(4);
  m.Seek(1, CFile::current);
  for (int i = 0; i < 80; ++i) m.Read(1024);  // across several read-aheads
  m.Read(2 * kBuf);                           // larger than the buffer
  m.Seek(-10, CFile::end);
  m.Read(1024);  // short: the last 10 bytes
  m.Read(1024);  // 0 at the end
  m.Seek(size + 50, CFile::begin);
  m.Read(16);  // beyond the end: 0
  m.Seek(0, CFile::begin);
  m.Read(0);
  m.Read(kBuf + 7);
  EXPECT_EQ(file.GetLength(), size);

  // Seeks around the ends of read-aheads of every size, from the start and
  // from the current position.
  for (long end : {1L, 1024L, 4096L, 4096L + kBuf, 4096L + 2 * kBuf}) {
    for (long d = end > 1 ? -2 : -1; d <= 2 && !HasFatalFailure(); ++d) {
      for (unsigned from : {CFile::begin, CFile::current}) {
        m.Seek(0, CFile::begin);
        while (m.pos < end - 1) m.Read(static_cast<unsigned>(std::min<long>(end - 1 - m.pos, 1024)));
        m.Read(1);
        m.Seek(from == CFile::begin ? end + d : d, from);
        m.Read(8);
      }
    }
  }

  // A random walk of seeks and reads of every size, against the model.
  std::mt19937 rng(7);
  for (int step = 0; step < 3000 && !HasFatalFailure(); ++step) {
    switch (rng() % 4) {
      case 0: m.Seek(static_cast<long>(rng() % (size + 100)), CFile::begin); break;
      case 1: m.Seek(static_cast<long>(rng() % 4001) - std::min<long>(m.pos, 2000), CFile::current); break;
      case 2: m.Seek(-static_cast<long>(rng() % size), CFile::end); break;
      default: m.Read(rng() % 3 == 0 ? rng() % (2 * kBuf + 10) : rng() % 1100); break;
    }
  }
}

TEST_F(FileBufferTest, FailedSeekOrReadThrowsWithoutANameAndAFailedSeekMovesNothing) {
  const std::string bytes = Pattern(2, 10000);
  WriteFile(dir_ / "in.bin", bytes);
  CFile file((dir_ / "in.bin").c_str(), CFile::modeRead);
  char buf[100];
  ASSERT_EQ(file.Read(buf, 10), 10u);

  faults::Inject(faults::Op::Seek, 1, EINVAL);
  try {
    file.Seek(5000, CFile::begin);
    FAIL() << "the seek succeeded";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::badSeek);
    EXPECT_TRUE(e.m_strFileName.IsEmpty());
  }
  ASSERT_EQ(file.Read(buf, 10), 10u);
  EXPECT_EQ(std::string(buf, 10), bytes.substr(10, 10));
  EXPECT_EQ(file.Seek(0, CFile::current), 20);
  // An unknown origin is refused by the system, read-ahead or not.
  EXPECT_THROW(file.Seek(0, 7), CFileException);

  // The read ahead so far holds bytes up to 4096; the next read reaches the system.
  ASSERT_EQ(file.Seek(4096, CFile::begin), 4096);
  faults::Inject(faults::Op::Read, 1, EIO);
  try {
    file.Read(buf, 100);
    FAIL() << "the read succeeded";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::hardIO);
    EXPECT_EQ(e.m_lOsError, 23);  // ERROR_CRC
    EXPECT_TRUE(e.m_strFileName.IsEmpty());
  }

  faults::Inject(faults::Op::Close, 1, EIO);
  try {
    file.Close();
    FAIL() << "the close succeeded";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::hardIO);
    EXPECT_TRUE(e.m_strFileName.IsEmpty());
  }
}

TEST_F(FileBufferTest, WritesOfEverySizeLandInOrderAndSeekAndLengthSeeThem) {
  const std::string path = dir_ / "out.bin";
  const std::string bytes = Pattern(3, 6 * kBuf);
  const unsigned sizes[] = {1, 1023, 1024, kBuf - 1, kBuf, kBuf + 1, 3, 2 * kBuf, 1024};
  std::size_t at = 0;
  {
    CFile out(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    for (unsigned n : sizes) {
      out.Write(bytes.data() + at, n);
      at += n;
    }
    EXPECT_EQ(out.GetLength(), static_cast<std::int64_t>(at));
    out.Write(bytes.data() + at, 10);
    at += 10;
    EXPECT_EQ(out.Seek(0, CFile::current), static_cast<long>(at));
    EXPECT_EQ(out.Seek(5, CFile::begin), 5);
    out.Write("XY", 2);
    EXPECT_EQ(out.Seek(0, CFile::end), static_cast<long>(at));
    out.Write(bytes.data() + at, 1);
    at += 1;
    out.Close();
  }
  std::string want = bytes.substr(0, at);
  want.replace(5, 2, "XY");
  EXPECT_EQ(ReadFile(path), want);
}

struct FlushCase {
  const char* where;
  int err;             // injected on the first system write; 0: a short write
  unsigned shortCount;
  int cause;
  long osError;        // the Windows code; -1 for a short write
  std::size_t kept;    // bytes on disk afterwards
};

// 64 writes of 1024 bytes fill the buffer exactly; the system sees no write
// until the buffer goes out, and the failure of that write surfaces there.
TEST_F(FileBufferTest, WriteFailureSurfacesAtTheFlushWithTheFileNameAndCause) {
  const std::string bytes = Pattern(4, kBuf + 1024);
  const FlushCase cases[] = {
      {"write", ENOSPC, 0, CFileException::diskFull, 112, 0},
      {"write", EIO, 0, CFileException::hardIO, 23, 0},
      {"write", 0, 100, CFileException::diskFull, -1, 100},
      {"seek", EDQUOT, 0, CFileException::diskFull, 112, 0},
      {"length", ENOSPC, 0, CFileException::diskFull, 112, 0},
      {"close", ENOSPC, 0, CFileException::diskFull, 112, 0},
      {"close", 0, 7, CFileException::diskFull, -1, 7},
  };
  for (const FlushCase& c : cases) {
    SCOPED_TRACE(std::string(c.where) + " err " + std::to_string(c.err));
    faults::Clear();
    const std::string path = dir_ / "out.bin";
    CFile out(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    faults::Inject(faults::Op::Write, 1, c.err, c.shortCount);
    for (int i = 0; i < 64; ++i) out.Write(bytes.data() + 1024 * i, 1024);
    EXPECT_EQ(faults::Count(faults::Op::Write), 0);
    std::string what = c.where;
    try {
      if (what == "write") out.Write(bytes.data() + kBuf, 1024);
      if (what == "seek") out.Seek(0, CFile::begin);
      if (what == "length") out.GetLength();
      if (what == "close") out.Close();
      ADD_FAILURE() << "no failure";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_cause, c.cause);
      EXPECT_EQ(e.m_lOsError, c.osError);
      EXPECT_STREQ(e.m_strFileName, path.c_str());
    }
    EXPECT_EQ(faults::Count(faults::Op::Write), 1);
    // What failed to go out is dropped, not written again by Close or the destructor.
    out.Close();
    EXPECT_EQ(faults::Count(faults::Op::Write), 1);
    EXPECT_EQ(faults::Count(faults::Op::Close), 1) << "closed once, also after a failed flush";
    EXPECT_EQ(ReadFile(path), bytes.substr(0, c.kept));
  }
}

TEST_F(FileBufferTest, DestructorWritesOutWhatIsPendingAndSwallowsItsFailure) {
  const std::string bytes = Pattern(5, 3000);
  const std::string path = dir_ / "out.bin";
  {
    CFile out(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    out.Write(bytes.data(), 3000);
  }
  EXPECT_EQ(ReadFile(path), bytes);

  faults::Clear();
  faults::Inject(faults::Op::Write, 1, ENOSPC);
  EXPECT_NO_THROW({
    CFile out(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    out.Write(bytes.data(), 3000);
  });
  EXPECT_TRUE(faults::Fired());
  EXPECT_EQ(faults::Count(faults::Op::Close), 1);
  EXPECT_EQ(ReadFile(path), "");

  // Closed files refuse further requests instead of buffering them.
  CFile out(path.c_str(), CFile::modeCreate | CFile::modeWrite);
  out.Close();
  EXPECT_THROW(out.Write("x", 1), CFileException);
}

// Creation tries a new file first; an existing one is emptied only once held.
TEST_F(FileBufferTest, CreatingMakesNewFilesAndEmptiesExistingOnesOnlyWhenFree) {
  const std::string path = dir_ / "out.bin";
  for (const char* old : {"", "older and longer contents"}) {
    WriteFile(path, old);
    CFile out(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(out.GetLength(), 0);
    out.Write("new", 3);
    out.Close();
    EXPECT_EQ(ReadFile(path), "new");
  }
  {
    CFile holder(path.c_str(), CFile::modeRead);
    EXPECT_EQ(holder.GetLength(), 3);
    try {
      CFile out(path.c_str(), CFile::modeCreate | CFile::modeWrite);
      ADD_FAILURE() << "a held file was opened";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
    }
  }
  EXPECT_EQ(ReadFile(path), "new");

  MakeDir(dir_ / "sub");
  const struct {
    std::string path;
    int cause;
  } refused[] = {
      {dir_ / "sub", CFileException::accessDenied},
      {dir_ / "missing/x.bin", CFileException::badPath},
  };
  for (const auto& c : refused) {
    try {
      CFile out(c.path.c_str(), CFile::modeCreate | CFile::modeWrite);
      ADD_FAILURE() << c.path << " was opened";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_cause, c.cause) << c.path;
      EXPECT_STREQ(e.m_strFileName, c.path.c_str());
    }
  }
}

// Entry extraction through the buffered layer, one entry before and after.
class ExtractBufferTest : public FileBufferTest {
 protected:
  std::string Archive(std::size_t size) {
    return ArchiveFrom("D|F|L; before:3; entry:" + std::to_string(size) + "; after:1500");
  }
  void Extract(int index) {
    ads::ExtractEntry(archive_.c_str(), index, ads::kNameTablePos, ads::kOffsetTablePos,
                      [this](const CString& name) { return CString(dir_ / name.str()); });
  }
  std::string archive_ = dir_ / "a.ads";
};

TEST_F(ExtractBufferTest, ExactlyTheEntrysBytesReachTheOutput) {
  for (std::size_t size : {0u, 1u, 1023u, 1024u, 1025u, 4096u, kBuf - 1, kBuf, kBuf + 1, 200000u}) {
    SCOPED_TRACE(size);
    WriteFile(archive_, Archive(size));
    std::vector<ads::Entry> entries = EntriesOf("D|F|L; before:3; entry:" + std::to_string(size) + "; after:1500");
    for (int i = 0; i < 3; ++i) {
      Extract(i);
      EXPECT_EQ(ReadFile(dir_ / entries[i].name), entries[i].data) << entries[i].name;
    }
  }
}

// The n-th system read failing, for every n, once and from there on: the
// failure comes out, and the output holds exactly the whole 1024-byte
// chunks that the copy had written before it.
TEST_F(ExtractBufferTest, ReadFailureLeavesEveryChunkWrittenBeforeIt) {
  const std::size_t size = 3 * kBuf + 500;
  WriteFile(archive_, Archive(size));
  const std::string data = EntriesOf("D|F|L; before:3; entry:" + std::to_string(size))[1].data;
  for (SweepMode mode : kSweepModes) {
    std::size_t last = 0;
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(NameOf(mode)) + " " + std::to_string(nth));
      ::unlink((dir_ / "entry").c_str());
      faults::Clear();
      InjectFor(mode, faults::Op::Read, nth, EIO);
      bool threw = false;
      try {
        Extract(1);
      } catch (const CFileException& e) {
        threw = true;
        EXPECT_EQ(e.m_cause, CFileException::hardIO);
        EXPECT_TRUE(e.m_strFileName.IsEmpty());
      }
      if (!faults::Fired()) {
        EXPECT_FALSE(threw);
        EXPECT_EQ(ReadFile(dir_ / "entry"), data);
        break;
      }
      EXPECT_TRUE(threw) << "the fault fired and no error came out";
      if (!Exists(dir_ / "entry")) continue;  // failed at the name, before the output
      std::string got = ReadFile(dir_ / "entry");
      EXPECT_EQ(got.size() % 1024, 0u);
      EXPECT_GE(got.size(), last);
      EXPECT_EQ(got, data.substr(0, got.size()));
      last = got.size();
      ASSERT_LT(nth, 100);
    }
    EXPECT_GT(last, kBuf) << "late failures keep what was copied";
  }
}

// The output's first system write happens when 64 chunks are pending: the
// failure of the n-th surfaces at the Write that flushes, or at the Close.
TEST_F(ExtractBufferTest, WriteFailureSurfacesAtTheFlushNamingTheOutput) {
  const std::size_t size = 2 * kBuf + 700;
  WriteFile(archive_, Archive(size));
  const std::string data = EntriesOf("D|F|L; before:3; entry:" + std::to_string(size))[1].data;
  const std::string output = dir_ / "entry";
  struct {
    int nth, err;
    unsigned shortCount;
    long osError;
    std::size_t kept;
  } cases[] = {
      {1, ENOSPC, 0, 112, 0},
      {2, ENOSPC, 0, 112, kBuf},
      {3, ENOSPC, 0, 112, 2 * kBuf},  // the last 700 bytes go out at the Close
      {2, 0, 10, -1, kBuf + 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nth);
    faults::Clear();
    faults::Inject(faults::Op::Write, c.nth, c.err, c.shortCount);
    try {
      Extract(1);
      ADD_FAILURE() << "no failure";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_cause, CFileException::diskFull);
      EXPECT_EQ(e.m_lOsError, c.osError);
      EXPECT_STREQ(e.m_strFileName, output.c_str());
    }
    EXPECT_EQ(faults::Count(faults::Op::Write), c.nth);
    EXPECT_EQ(ReadFile(output), data.substr(0, c.kept));
  }
}

}  // namespace
