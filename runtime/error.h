// Run-time errors: the numbered error that every failing run-time operation
// raises, its Japanese description, and the text of the report shown when
// nothing handles it.
#pragma once

#include "framework/cstring.h"

namespace rt {

// Error numbers as the run time's users know them.
enum ErrorNumber : int {
  errInvalidCall = 5,
  errOutOfMemory = 7,
  errTypeMismatch = 13,
  errInternal = 51,
  errBadFileName = 52,
  errFileNotFound = 53,
  errDeviceIO = 57,
  errDiskFull = 61,
  errPermissionDenied = 70,
  errDiskNotReady = 71,
  errPathFileAccess = 75,
  errPathNotFound = 76,
};

class RuntimeError {
 public:
  explicit RuntimeError(int number) : m_nNumber(number) {}
  int Number() const { return m_nNumber; }
  // The description in code page 932.
  const char* Description() const;

 private:
  int m_nNumber;
};

// The description of error `number` (code page 932); a general text for a
// number the table does not hold.
const char* ErrorDescription(int number);

// The report's text: "実行時エラー '13':", a blank line, the description.
CString ErrorReportText(const RuntimeError& error);

// Which run-time operation failed: the same OS error reaches the user under a
// different number from the file-system object than from file deletion.
enum class FileOp { DeleteFolder, KillFile };

// The run-time error number for Windows error `osError` of `op`.
int ErrorNumberFor(FileOp op, unsigned long osError);

}  // namespace rt
