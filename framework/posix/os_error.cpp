#include "framework/posix/os_error.h"

#include <cerrno>

namespace oserror {
namespace {

// What Windows reports for the same situation. Where several errnos share a
// code, the first is the one its text is taken from.
struct ErrnoCode {
  int err;
  long code;
};
const ErrnoCode kErrnoCodes[] = {
    {ENOENT, 2},        // ERROR_FILE_NOT_FOUND
    {ENOTDIR, 3},       // ERROR_PATH_NOT_FOUND: a folder on the way is missing or a file
    {EMFILE, 4},        // ERROR_TOO_MANY_OPEN_FILES
    {ENFILE, 4},
    {EACCES, 5},        // ERROR_ACCESS_DENIED
    {EPERM, 5},
    {EISDIR, 5},        // a folder opened as a file
    {EBADF, 6},         // ERROR_INVALID_HANDLE: a request on a closed file
    {ENOMEM, 8},        // ERROR_NOT_ENOUGH_MEMORY
    {EROFS, 19},        // ERROR_WRITE_PROTECT
    {ENXIO, 21},        // ERROR_NOT_READY: no device behind the name
    {EIO, 23},          // ERROR_CRC: the medium could not be read or written
    {EWOULDBLOCK, 32},  // ERROR_SHARING_VIOLATION: held by another handle
    {EBUSY, 32},
    {ETXTBSY, 32},      // a program that is running
    {ENOLCK, 33},       // ERROR_LOCK_VIOLATION
    {EDEADLK, 33},
    {EEXIST, 80},       // ERROR_FILE_EXISTS: a create of a new file
    {ENOSPC, 112},      // ERROR_DISK_FULL
    {EDQUOT, 112},      // a quota shows as a full disk
    {EFBIG, 112},
    {EILSEQ, 123},      // ERROR_INVALID_NAME: no such name on this file system
    {EINVAL, 131},      // ERROR_NEGATIVE_SEEK: the file side's only EINVAL is a seek
    {EOVERFLOW, 131},
    {ESPIPE, 132},      // ERROR_SEEK_ON_DEVICE
    {ENOTEMPTY, 145},   // ERROR_DIR_NOT_EMPTY
    {ENAMETOOLONG, 206},  // ERROR_FILENAME_EXCED_RANGE
    {ELOOP, 1921},      // ERROR_CANT_RESOLVE_FILENAME: a loop of links
};

constexpr long kCarriesErrno = 0x20000000;  // Windows leaves bit 29 to applications

}  // namespace

long WindowsCode(int err) {
  if (err == 0) return 0;
  for (const ErrnoCode& row : kErrnoCodes)
    if (row.err == err) return row.code;
  return kCarriesErrno | err;
}

int ErrnoOf(long code) {
  if (code <= 0) return 0;
  if (code & kCarriesErrno) return static_cast<int>(code & ~kCarriesErrno);
  for (const ErrnoCode& row : kErrnoCodes)
    if (row.code == code) return row.err;
  return 0;
}

}  // namespace oserror
