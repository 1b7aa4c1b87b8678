#include "runtime/error.h"

#include <string>

namespace rt {
namespace {

struct Description {
  int number;
  const char* text;
};

const Description kDescriptions[] = {
    {errInvalidCall, "プロシージャの呼び出しまたは引数が正しくありません。"},
    {errOutOfMemory, "メモリが不足しています。"},
    {errTypeMismatch, "型が一致しません。"},
    {errInternal, "内部エラーが発生しました。"},
    {errBadFileName, "ファイル名が正しくありません。"},
    {errFileNotFound, "ファイルが見つかりません。"},
    {errDeviceIO, "デバイスの入出力でエラーが発生しました。"},
    {errDiskFull, "ディスクに空きがありません。"},
    {errPermissionDenied, "アクセスが拒否されました。"},
    {errDiskNotReady, "ディスクの準備ができていません。"},
    {errPathFileAccess, "パスまたはファイルにアクセスできません。"},
    {errPathNotFound, "パスが見つかりません。"},
};
const char kUnknownDescription[] = "アプリケーションまたはオブジェクトで定義されたエラーです。";

// Windows error codes and the numbers each operation raises for them. The
// file-system object reports a file that is in use or protected as "access
// denied"; file deletion reports it as a path/file access error, except a
// sharing or lock conflict.
struct OsErrorRow {
  unsigned long osError;
  int deleteFolder;
  int killFile;
};
const OsErrorRow kOsErrors[] = {
    {2, errPathNotFound, errFileNotFound},         // file not found
    {3, errPathNotFound, errPathNotFound},         // path not found
    {5, errPermissionDenied, errPathFileAccess},   // access denied
    {8, errOutOfMemory, errOutOfMemory},           // not enough memory
    {14, errOutOfMemory, errOutOfMemory},          // out of memory
    {15, errPathNotFound, errPathNotFound},        // invalid drive
    {19, errPermissionDenied, errPathFileAccess},  // write protected
    {21, errDiskNotReady, errDiskNotReady},        // not ready
    {23, errDeviceIO, errDeviceIO},                // data error (CRC): the medium failed
    {32, errPermissionDenied, errPermissionDenied},  // sharing violation
    {33, errPermissionDenied, errPermissionDenied},  // lock violation
    {112, errDiskFull, errDiskFull},               // disk full
    {123, errPathNotFound, errBadFileName},        // invalid name
    {145, errPathFileAccess, errPathFileAccess},   // folder not empty
    {161, errPathNotFound, errBadFileName},        // bad path name
    {206, errPathNotFound, errBadFileName},        // name too long
    {1117, errDeviceIO, errDeviceIO},              // I/O device error
};

}  // namespace

const char* ErrorDescription(int number) {
  for (const Description& d : kDescriptions)
    if (d.number == number) return d.text;
  return kUnknownDescription;
}

const char* RuntimeError::Description() const { return ErrorDescription(m_nNumber); }

CString ErrorReportText(const RuntimeError& error) {
  return CString("実行時エラー '" + std::to_string(error.Number()) + "':\n\n" + error.Description());
}

int ErrorNumberFor(FileOp op, unsigned long osError) {
  for (const OsErrorRow& row : kOsErrors)
    if (row.osError == osError) return op == FileOp::DeleteFolder ? row.deleteFolder : row.killFile;
  return errPathFileAccess;
}

}  // namespace rt
