#include "framework/file.h"

#include <atomic>
#include <cstring>
#include <new>

#include "framework/file_sys.h"

namespace {

[[noreturn]] void Fail(long err, const char* fileName) {
  throw CFileException(CFileException::OsErrorToException(err), err, fileName);
}

[[noreturn]] void FailWrite(long err, bool shortWrite, const char* fileName) {
  if (shortWrite) throw CFileException(CFileException::diskFull, -1, fileName);
  Fail(err, fileName);
}

std::atomic<char*> g_spareBuffers[2];

char* TakeSpareBuffer() noexcept {
  for (std::atomic<char*>& slot : g_spareBuffers)
    if (char* buffer = slot.exchange(nullptr)) return buffer;
  return new (std::nothrow) char[CFile::kBufferSize];
}

}  // namespace

void CFile::KeepSpare::operator()(char* buffer) const noexcept {
  for (std::atomic<char*>& slot : g_spareBuffers) {
    char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, buffer)) return;
  }
  delete[] buffer;
}

CFile::CFile(const char* fileName, unsigned openFlags)
    : m_hFile(fsys::kInvalidHandle),
      m_bWriting((openFlags & (modeWrite | modeCreate)) == (modeWrite | modeCreate)),
      m_nFill(kFirstReadAhead) {
  fsys::Access access = !m_bWriting                  ? fsys::Access::Read
                        : (openFlags & modeNoTruncate) ? fsys::Access::Append
                                                       : fsys::Access::CreateWrite;
  long err = 0;
  if (!fsys::Open(fileName, access, &m_hFile, &m_nSize, &err)) Fail(err, fileName);
  m_strFileName = fsys::FullPath(fileName);
}

CFile::CFile(std::intptr_t hFile, const char* fileName, unsigned openFlags)
    : m_hFile(hFile),
      m_strFileName(fileName),
      m_bWriting((openFlags & (modeWrite | modeCreate)) == (modeWrite | modeCreate)),
      m_nFill(kFirstReadAhead) {}

CFile::~CFile() {
  if (m_hFile == fsys::kInvalidHandle) return;
  long err = 0;
  bool shortWrite = false;
  FlushPending(&err, &shortWrite);  // nobody to tell of a failure here
  fsys::Close(m_hFile, &err);
}

bool CFile::EnsureBuffer() noexcept {
  if (!m_buffer) m_buffer.reset(TakeSpareBuffer());
  return m_buffer != nullptr;  // without one, every request goes to the system
}

bool CFile::FlushPending(long* err, bool* shortWrite) noexcept {
  if (!m_bWriting || m_nBufLen == 0) return true;
  unsigned count = m_nBufLen;
  m_nBufLen = 0;  // what failed to go out is not tried again
  unsigned written = 0;
  if (!fsys::Write(m_hFile, m_buffer.get(), count, &written, err)) return false;
  *shortWrite = written != count;
  return !*shortWrite;
}

void CFile::Flush() {
  long err = 0;
  bool shortWrite = false;
  if (!FlushPending(&err, &shortWrite)) FailWrite(err, shortWrite, m_strFileName);
}

long CFile::Seek(long offset, unsigned from) {
  if (m_bWriting) {
    Flush();
  } else if (m_nBufLen > 0 && (from == begin || from == current)) {
    // A target inside what was read ahead is served from it: the handle
    // already stands at the end of those bytes, where the buffer needs it.
    std::int64_t bufStart = m_nSysPos - m_nBufLen;
    std::int64_t target = offset + (from == begin ? 0 : bufStart + m_nBufPos);
    if (target >= bufStart && target <= m_nSysPos) {
      m_nBufPos = static_cast<unsigned>(target - bufStart);
      return static_cast<long>(target);
    }
  }
  std::int64_t systemOffset = offset;
  // The handle stands past what was read ahead and not yet handed out.
  if (from == current) systemOffset -= m_nBufLen - m_nBufPos;
  std::int64_t pos = 0;
  long err = 0;
  // A failed seek leaves the handle where it was, and the read-ahead valid.
  if (!fsys::Seek(m_hFile, systemOffset, from, &pos, &err)) Fail(err, nullptr);
  m_nSysPos = pos;
  m_nBufPos = m_nBufLen = 0;
  m_nFill = kFirstReadAhead;
  return static_cast<long>(pos);
}

unsigned CFile::Read(void* buffer, unsigned count) {
  if (count == 0) return 0;
  if (m_bWriting) Flush();  // then the system refuses the read as before
  char* out = static_cast<char*>(buffer);
  unsigned done = 0;
  if (m_nBufPos < m_nBufLen) {
    done = m_nBufLen - m_nBufPos < count ? m_nBufLen - m_nBufPos : count;
    std::memcpy(out, m_buffer.get() + m_nBufPos, done);
    m_nBufPos += done;
    if (done == count) return done;
  }
  // The read-ahead is used up; the rest comes from the system.
  unsigned rest = count - done;
  long err = 0;
  unsigned got = 0;
  if (m_bWriting || rest >= m_nFill || !EnsureBuffer()) {
    m_nBufPos = m_nBufLen = 0;
    if (!fsys::Read(m_hFile, out + done, rest, &got, &err)) Fail(err, nullptr);
    m_nSysPos += got;
    m_nFill = kBufferSize;
    return done + got;
  }
  if (!fsys::Read(m_hFile, m_buffer.get(), m_nFill, &got, &err)) {
    m_nBufPos = m_nBufLen = 0;
    Fail(err, nullptr);
  }
  m_nSysPos += got;
  m_nFill = kBufferSize;
  m_nBufLen = got;
  m_nBufPos = got < rest ? got : rest;
  std::memcpy(out + done, m_buffer.get(), m_nBufPos);
  return done + m_nBufPos;
}

void CFile::Write(const void* buffer, unsigned count) {
  if (count == 0) return;
  if (m_bWriting && m_nBufLen + count > kBufferSize) Flush();
  if (m_bWriting && count < kBufferSize && EnsureBuffer()) {
    std::memcpy(m_buffer.get() + m_nBufLen, buffer, count);
    m_nBufLen += count;
    return;
  }
  // Large, or on a file opened for reading (which the system refuses).
  unsigned written = 0;
  long err = 0;
  if (!fsys::Write(m_hFile, buffer, count, &written, &err)) Fail(err, m_strFileName);
  if (written != count) FailWrite(0, true, m_strFileName);
}

std::int64_t CFile::GetLength() {
  if (m_bWriting) Flush();
  // Nobody can write a file that is open without sharing: its size at the
  // open holds while it is open for reading.
  if (!m_bWriting && m_nSize >= 0 && m_hFile != fsys::kInvalidHandle) return m_nSize;
  std::int64_t size = 0;
  long err = 0;
  if (!fsys::Size(m_hFile, &size, &err)) Fail(err, nullptr);
  return size;
}

void CFile::Close() {
  if (m_hFile == fsys::kInvalidHandle) return;
  long writeErr = 0;
  bool shortWrite = false;
  bool flushed = FlushPending(&writeErr, &shortWrite);
  fsys::Handle h = m_hFile;
  m_hFile = fsys::kInvalidHandle;
  // Closed, it buffers nothing: every request reaches the system, which refuses it.
  m_bWriting = false;
  m_buffer.reset();
  m_nBufPos = m_nBufLen = 0;
  long err = 0;
  bool closed = fsys::Close(h, &err);  // the handle is released either way
  if (!flushed) FailWrite(writeErr, shortWrite, m_strFileName);
  if (!closed) Fail(err, nullptr);
}
