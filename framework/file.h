// Files as the class library opens them: exclusive (no sharing), read-only
// or created/emptied write-only, every failure thrown as CFileException.
//
// A file opened for reading reads ahead into a buffer and one opened for
// writing collects small writes in one, so that many small requests cost few
// system calls. Results are those of unbuffered requests. A seek to a byte
// that was read ahead moves within the buffer (such a seek cannot fail);
// any other drops what was read ahead. A seek first writes out what is
// pending. A write that fails when the pending bytes go out (at a later
// Write, a Seek, GetLength or Close) throws as the failing write would have,
// naming the file. The destructor writes out what is pending too, but
// cannot report a failure: call Close to learn of it.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/cstring.h"
#include "framework/exception.h"

class CFile {
 public:
  enum OpenFlags : unsigned {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeCreate = 0x1000,
    // With modeCreate | modeWrite: an existing file is kept and written on
    // from its end (framework/file_sys.h, Access::Append).
    modeNoTruncate = 0x2000,
  };
  enum SeekPosition : unsigned { begin = 0, current = 1, end = 2 };

  // Opens the file; throws CFileException naming `fileName` on failure.
  CFile(const char* fileName, unsigned openFlags);
  // Takes a file that is open already: a handle of framework/file_sys.h,
  // opened as `openFlags` say, named `fileName` in errors. The CFile owns
  // it from here and closes it.
  CFile(std::intptr_t hFile, const char* fileName, unsigned openFlags);
  ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  long Seek(long offset, unsigned from);
  // Bytes read: fewer than asked only at the end of the file.
  unsigned Read(void* buffer, unsigned count);
  // Writes all bytes or throws (diskFull for a short write).
  void Write(const void* buffer, unsigned count);
  // Size of the file in bytes.
  std::int64_t GetLength();
  // Writes out what is pending; throws as the failing write would.
  void Flush();
  // Writes out what is pending and closes; the file is closed also when
  // that fails.
  void Close();

  const CString& GetFilePath() const { return m_strFileName; }

  // Size of the read-ahead and write-behind buffer.
  static constexpr unsigned kBufferSize = 64 * 1024;
  // The first read ahead after an open or a seek is smaller: the reader
  // seeks to fields of a few bytes and reads them, where a full buffer
  // would be waste. The next ones fill the buffer.
  static constexpr unsigned kFirstReadAhead = 4096;

 private:
  // Writes out the pending bytes; false with the failure in *err, *shortWrite.
  bool FlushPending(long* err, bool* shortWrite) noexcept;
  bool EnsureBuffer() noexcept;
  // Gives a closed file's buffer to the next file opened, where an install
  // opens two for every entry; frees it when two are kept already.
  struct KeepSpare {
    void operator()(char* buffer) const noexcept;
  };

  std::intptr_t m_hFile;
  CString m_strFileName;  // full path, as resolved at the open
  bool m_bWriting;        // opened for writing: the buffer holds pending bytes
  std::unique_ptr<char[], KeepSpare> m_buffer;  // taken at the first small request
  unsigned m_nBufPos = 0;  // reading: next byte to hand out
  unsigned m_nBufLen = 0;  // reading: bytes read ahead; writing: bytes pending
  unsigned m_nFill;        // reading: the size of the next read ahead
  std::int64_t m_nSysPos = 0;  // reading: where the handle stands
  std::int64_t m_nSize = -1;   // reading: the size, when the open told it
};
