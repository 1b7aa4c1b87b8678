/*
 * Turns an already open descriptor into a Handle that keeps its current offset.
 */
#include "framework/posix/descriptor.h"

#include <unistd.h>

namespace fsys {

Handle AdoptDescriptor(int fd) {
  off_t pos = ::lseek(fd, 0, SEEK_CUR);
  return reinterpret_cast<Handle>(new PosixFile{fd, pos < 0 ? 0 : pos});
}

}  // namespace fsys
