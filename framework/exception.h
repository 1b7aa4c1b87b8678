// The exceptions of the class library: file errors with their cause, file
// name and OS error; memory and user exceptions for the dispatch's report.
#pragma once

#include "framework/cstring.h"

class CException {
 public:
  virtual ~CException() = default;
  // The message for the user; false when the exception has none.
  virtual bool GetErrorMessage(char* buffer, unsigned maxLength) const;
  void Delete() { delete this; }
};

class CMemoryException : public CException {
 public:
  // String 61475, the out-of-memory message.
  bool GetErrorMessage(char* buffer, unsigned maxLength) const override;
};
class CUserException : public CException {};

class CFileException : public CException {
 public:
  enum {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  explicit CFileException(int cause = none, long osError = -1, const char* fileName = nullptr)
      : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

  // Windows error code to cause, by the class library's table.
  static int OsErrorToException(long osError);

  bool GetErrorMessage(char* buffer, unsigned maxLength) const override;

  int m_cause;
  long m_lOsError;
  CString m_strFileName;
};

// Text of string resource `id` in this program (code page 932), or empty.
// Each side supplies it: the Win32 side from the program's string table.
CString LoadFrameworkString(unsigned id);
