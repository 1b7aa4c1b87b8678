// CFile on the Win32 side, under Wine: each OS error reaches the right cause
// and the message names the path as it was passed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/file.h"
#include "framework/log.h"
#include "framework/win32/win32.h"
#include "tests/support/handle_requests.h"
#include "tests/win/temp_folder.h"

namespace {

// The tests create real files in a temporary folder and compare the bytes, positions and
// exceptions that CFile and CLogFile give. Path builds a name in that folder and remembers it, so
// that TearDown can delete the file later. Small helpers write a file, read one back, or turn a
// failed open into a returned exception. Several tests close one object before opening the same
// path again, because a file still open for writing makes the next open fail with a sharing
// violation.
class WinFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TestTempFolder("orvfile");
    ::CreateDirectoryA(dir_.c_str(), nullptr);
  }
  // The order matters: RemoveDirectoryA takes only an empty folder, so the files go first, then
  // sub, then the folder itself. Names that were never created just make their call fail, which is
  // ignored.
  void TearDown() override {
    for (const std::string& f : made_) ::DeleteFileA(f.c_str());
    ::RemoveDirectoryA((dir_ + "\\sub").c_str());
    ::RemoveDirectoryA(dir_.c_str());
  }
  // Creates nothing on disk. A file made under a path put together by hand from dir_ would not be
  // deleted and would keep the folder from being removed.
  std::string Path(const char* name) {
    std::string p = dir_ + "\\" + name;
    made_.push_back(p);
    return p;
  }
  std::string dir_;
  std::vector<std::string> made_;
};

struct OpenCase {
  const char* what;
  long osError;
  int cause;
};

CFileException OpenFailure(const std::string& path, unsigned flags) {
  try {
    CFile f(path.c_str(), flags);
  } catch (const CFileException& e) {
    return e;
  }
  // FAIL would return without a value, which this function cannot do. The default exception lets
  // the caller's comparisons go on and fail as well.
  ADD_FAILURE() << "open of " << path << " succeeded";
  return CFileException();
}

TEST_F(WinFileTest, OpenErrorsMapToTheirCausesAndNameThePath) {
  ::CreateDirectoryA((dir_ + "\\sub").c_str(), nullptr);
  std::string held = Path("held.bin");
  // Stays open to the end of the test; the two sharing cases below depend on it.
  CFile holder(held.c_str(), CFile::modeCreate | CFile::modeWrite);

  // A missing last name gives 2, but a missing folder before it gives 3. The existing folder sub
  // cannot be opened as an output file and gives 5.
  struct {
    std::string path;
    unsigned flags;
    long osError;
    int cause;
  } cases[] = {
      {Path("missing.bin"), CFile::modeRead, 2, CFileException::fileNotFound},
      {dir_ + "\\nofolder\\x.bin", CFile::modeCreate | CFile::modeWrite, 3, CFileException::badPath},
      {dir_ + "\\sub", CFile::modeCreate | CFile::modeWrite, 5, CFileException::accessDenied},
      {held, CFile::modeRead, 32, CFileException::sharingViolation},
      {held, CFile::modeCreate | CFile::modeWrite, 32, CFileException::sharingViolation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    CFileException e = OpenFailure(c.path, c.flags);
    EXPECT_EQ(e.m_lOsError, c.osError);
    EXPECT_EQ(e.m_cause, c.cause);
    EXPECT_STREQ(e.m_strFileName, c.path.c_str());
  }
}

// Reads at most 64 bytes, so longer contents would be cut without notice.
std::string Contents(const std::string& path) {
  CFile in(path.c_str(), CFile::modeRead);
  char buf[64];
  // Both arguments are evaluated before the string copies the buffer, so Read has filled it by
  // then.
  return std::string(buf, in.Read(buf, sizeof buf));
}

// The length comes from strlen, so the bytes cannot contain a zero.
void WriteOutput(const std::string& path, const char* bytes) {
  CFile out(path.c_str(), CFile::modeCreate | CFile::modeWrite);
  out.Write(bytes, static_cast<unsigned>(std::strlen(bytes)));
  out.Close();
}

// A second name of another file under the output's name: the output becomes
// a file of its own, and the other name keeps its bytes.
TEST_F(WinFileTest, HardLinkUnderTheOutputsNameIsReplacedAsAName) {
  std::string other = Path("other.bin"), out = Path("out.bin");
  WriteOutput(other, "keep");
  // From here both names lead to one file. Were the output emptied and written in place, other.bin
  // would read "new bytes" too.
  ASSERT_TRUE(::CreateHardLinkA(out.c_str(), other.c_str(), nullptr)) << ::GetLastError();
  WriteOutput(out, "new bytes");
  EXPECT_EQ(Contents(other), "keep");
  EXPECT_EQ(Contents(out), "new bytes");
  for (const std::string& name : {other, out}) {
    ScopedFileHandle h(::CreateFileA(name.c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(::GetFileInformationByHandle(h.get(), &info));
    // The count would still be 2 if the names shared one file. An access of 0 is enough to ask for
    // it.
    EXPECT_EQ(info.nNumberOfLinks, 1u) << name;
  }
}

// The log's open on the Win32 side: appended in place, a second name of
// another file and a folder refused as access denied, each kept as it was.
TEST_F(WinFileTest, LogIsAppendedAndNeverASecondName) {
  const std::string log = Path("run.log"), other = Path("other.log"), hard = Path("hard.log");
  WriteOutput(log, "earlier\r\n");
  {
    // The clock is passed in, so the expected text can be exact: a last field of 6 becomes .006.
    // The scope closes the first log before the second one opens the same file.
    CLogFile first(log.c_str(), [] { return LogTime{2026, 1, 2, 3, 4, 5, 6}; });
    first.Write("start", "x");
  }
  {
    CLogFile again(log.c_str(), [] { return LogTime{2026, 1, 2, 3, 4, 5, 7}; });
    again.Write("exit", "y");
  }
  CFile in(log.c_str(), CFile::modeRead);
  // The expected text is 76 bytes long, so 200 leaves room for anything extra to be seen.
  std::string text(200, '\0');
  text.resize(in.Read(&text[0], 200));
  in.Close();
  EXPECT_EQ(text, "earlier\r\n2026-01-02 03:04:05.006 start: x\r\n2026-01-02 03:04:05.007 exit: y\r\n");

  WriteOutput(other, "keep");
  ASSERT_TRUE(::CreateHardLinkA(hard.c_str(), other.c_str(), nullptr)) << ::GetLastError();
  ::CreateDirectoryA((dir_ + "\\sub").c_str(), nullptr);
  for (const std::string& path : {hard, dir_ + "\\sub"}) {
    SCOPED_TRACE(path);
    try {
      CLogFile refused(path.c_str());
      ADD_FAILURE() << "opened";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_cause, CFileException::accessDenied);
      EXPECT_STREQ(e.m_strFileName, path.c_str());
    }
  }
  // The refused open must not have emptied or extended the file behind the second name.
  EXPECT_EQ(Contents(other), "keep");
}

// What tests/win/planted_outputs.sh plants from the Unix side in the folder
// that ORV_PLANTED names, and what the output's open makes of each.
TEST(WinPlantedOutput, UnixPlantsUnderOutputNames) {
  // There is no fixture here: the script makes the folder and its files, and the test deletes none
  // of them.
  const char* dir = std::getenv("ORV_PLANTED");
  if (!dir) GTEST_SKIP() << "run by planted_outputs.sh";
  struct {
    const char* name;
    long osError;  // 0: written
  } cases[] = {
      {"theirs.bin", 0},       // another user's file: replaced by one of ours
      {"hard.bin", 0},         // a second name of an outside file
      {"dangling.bin", 80},    // a link to nothing: Wine cannot open it as itself
      {"folderlink.bin", 5},   // a link to a folder: as a folder
  };
  for (const auto& c : cases) {
    std::string path = std::string(dir) + "\\" + c.name;
    SCOPED_TRACE(path);
    if (c.osError == 0) {
      WriteOutput(path, "new bytes");
      EXPECT_EQ(Contents(path), "new bytes");
      continue;
    }
    CFileException e = OpenFailure(path, CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(e.m_lOsError, c.osError);
    // Error 80 says that the name exists, yet it is given the same cause as error 5; only
    // m_lOsError tells the two apart.
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    EXPECT_STREQ(e.m_strFileName, path.c_str());
  }
}

TEST_F(WinFileTest, MessageNamesTheFileOrTheUntitledFile) {
  std::string missing = Path("missing.bin");
  CFileException e = OpenFailure(missing, CFile::modeRead);
  char text[512];
  ASSERT_TRUE(e.GetErrorMessage(text, sizeof text));
  EXPECT_EQ(std::string(text), missing + " が見つかりませんでした。");

  // Without a file name the message begins with a fixed text for an untitled file.
  CFileException unnamed(CFileException::badSeek, 131);
  ASSERT_TRUE(unnamed.GetErrorMessage(text, sizeof text));
  EXPECT_STREQ(text, "無題のﾌｧｲﾙ のｼｰｸに失敗しました。");
}

TEST_F(WinFileTest, WriteSeekReadRoundTripAndShortReadAtEnd) {
  std::string path = Path("data.bin");
  {
    CFile out(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    out.Write("0123456789", 10);
    out.Close();
  }
  CFile in(path.c_str(), CFile::modeRead);
  EXPECT_EQ(in.GetLength(), 10);
  EXPECT_EQ(in.Seek(6, CFile::begin), 6);
  char buf[16] = {};
  // The file has 10 bytes and the position is 6, so 4 are left. A short read is not an error, and
  // at the end Read returns 0 instead of throwing.
  EXPECT_EQ(in.Read(buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "6789");
  EXPECT_EQ(in.Read(buf, sizeof buf), 0u);

  // Creating an existing file empties it.
  in.Close();
  CFile again(path.c_str(), CFile::modeCreate | CFile::modeWrite);
  EXPECT_EQ(again.GetLength(), 0);
}

// Through the read-ahead and write-behind buffers, on the Win32 side.
TEST_F(WinFileTest, BufferedWritesAndReadsKeepPositionsAcrossTheBuffer) {
  std::string path = Path("big.bin");
  std::string bytes;
  // i * 7 alone would repeat every 256 bytes. Adding i / 251 shifts the pattern, so a block put in
  // the wrong place is noticed: byte 0 is 0, byte 256 is 1.
  for (unsigned i = 0; i < 3 * CFile::kBufferSize; ++i) bytes += static_cast<char>(i * 7 + i / 251);
  // The sizes fall just under, on and over the buffer's edge. They add up to 2 * kBufferSize +
  // 2052, which has to stay within the 3 * kBufferSize bytes made above.
  const unsigned sizes[] = {1, 1023, 1024, CFile::kBufferSize - 1, CFile::kBufferSize, 5};
  std::size_t at = 0;
  {
    CFile out(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    for (unsigned n : sizes) {
      out.Write(bytes.data() + at, n);
      at += n;
    }
    // The length has to include bytes that are still waiting in the buffer.
    EXPECT_EQ(out.GetLength(), static_cast<std::int64_t>(at));
    EXPECT_EQ(out.Seek(3, CFile::begin), 3);
    out.Write("XY", 2);
    out.Close();
  }
  std::string want = bytes.substr(0, at);
  // The same change is made to the expected bytes: two are overwritten at offset 3 and the length
  // stays as it was.
  want.replace(3, 2, "XY");

  CFile in(path.c_str(), CFile::modeRead);
  char buf[2048];
  ASSERT_EQ(in.Read(buf, 1024), 1024u);
  EXPECT_EQ(std::string(buf, 1024), want.substr(0, 1024));
  EXPECT_EQ(in.Seek(-2, CFile::current), 1022);  // back into what was read ahead
  // Bytes 1022 to 1025: two already read once and two beyond the end of the first read.
  ASSERT_EQ(in.Read(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), want.substr(1022, 4));
  EXPECT_EQ(in.Seek(-10, CFile::end), static_cast<long>(at) - 10);
  // 2048 bytes are asked for, but only the last 10 are there.
  EXPECT_EQ(in.Read(buf, sizeof buf), 10u);
  EXPECT_EQ(std::string(buf, 10), want.substr(at - 10));
  EXPECT_EQ(in.Read(buf, sizeof buf), 0u);
  try {
    in.Write("z", 1);
    FAIL() << "a write to a file opened for reading succeeded";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    EXPECT_STREQ(e.m_strFileName, path.c_str());
  }
}

TEST_F(WinFileTest, NegativeSeekIsABadSeekWithoutAName) {
  std::string path = Path("seek.bin");
  CFile out(path.c_str(), CFile::modeCreate | CFile::modeWrite);
  try {
    // Unlike a failed open or write, this exception carries no file name, although the file has
    // one.
    out.Seek(-5, CFile::begin);
    FAIL() << "negative seek succeeded";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::badSeek);
    EXPECT_TRUE(e.m_strFileName.IsEmpty());
  }
}

// The same codes as the host's file side gives (tests/file_test.cpp).
TEST_F(WinFileTest, RequestsTheHandleCannotServeGetTheirCodes) {
  // Only in.bin is written here. Path notes both names, so out.bin is deleted too if the shared
  // check creates it.
  std::string inPath = Path("in.bin"), outPath = Path("out.bin");
  WriteOutput(inPath, "abc");
  ExpectRequestsTheHandleCannotServeGetTheirCodes(inPath.c_str(), outPath.c_str());
}

}  // namespace
