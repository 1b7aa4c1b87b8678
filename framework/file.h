// Files as the class library opens them: exclusive (no sharing), read-only
// or created/emptied write-only, every failure thrown as CFileException.
#pragma once

#include <cstdint>

#include "framework/cstring.h"
#include "framework/exception.h"

class CFile {
 public:
  enum OpenFlags : unsigned {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeCreate = 0x1000,
  };
  enum SeekPosition : unsigned { begin = 0, current = 1, end = 2 };

  // Opens the file; throws CFileException naming `fileName` on failure.
  CFile(const char* fileName, unsigned openFlags);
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
  void Close();

  const CString& GetFilePath() const { return m_strFileName; }

 private:
  std::intptr_t m_hFile;
  CString m_strFileName;  // full path, as resolved at the open
};
