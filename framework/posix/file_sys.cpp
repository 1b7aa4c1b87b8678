#include "framework/file_sys.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "framework/exception.h"
#include "framework/posix/descriptor.h"
#include "framework/posix/faults.h"
#include "framework/posix/os_error.h"
#include "framework/posix/path_map.h"

namespace fsys {
namespace {

// A descriptor and the file position, kept here so that every read and
// write is one positional call and a seek costs no system call at all.
struct PosixFile {
  int fd;
  std::int64_t pos;
};
PosixFile* F(Handle h) { return reinterpret_cast<PosixFile*>(h); }

// Errors leave this side as the Windows codes of their errno, as the Win32
// side's do, so that CFileException's table decides the cause on both.
bool Failed(long* err, int e) {
  *err = oserror::WindowsCode(e);
  return false;
}

// Every open(2) and unlink(2) of a name passes the fault injector first, so
// that a sweep fails each step of an output's open in turn. -1 or false
// with errno set on failure.
int OpenName(const std::string& native, int flags) {
  faults::Hit hit = faults::Check(faults::Op::Open);
  if (hit.fail) {
    errno = hit.err ? hit.err : EIO;  // an open has no short form
    return -1;
  }
  return ::open(native.c_str(), flags | O_CLOEXEC, 0666);
}
bool RemoveName(const std::string& native) {
  faults::Hit hit = faults::Check(faults::Op::Remove);
  if (hit.fail) {
    errno = hit.err ? hit.err : EIO;
    return false;
  }
  return ::unlink(native.c_str()) == 0 || errno == ENOENT;  // gone already: as good
}

// EBADF on a handle of ours: it is open, but not for this request, which
// Windows refuses as access denied.
int NotOpenFor(int e) { return e == EBADF ? EACCES : e; }

bool FailedOpen(long* err, int e, const std::string& native) {
  return Failed(err, e == ENOENT ? pathmap::NotFoundErrno(native) : e);
}

// Whether an existing output is written in place: only a regular file of one
// link that this user or root owns. Anything else under the name (another
// file's second name, a file another user planted and could write again
// later) is replaced as a name.
bool WriteInPlace(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_nlink == 1 && (st.st_uid == ::geteuid() || st.st_uid == 0);
}

// The output's open, never through a link: a new file where the name is
// free; where it is taken, the file under it when WriteInPlace allows, else
// a new file in place of the name (unlink removes a link, never what it
// points to). A folder, or a link to one, is refused as a folder is (the
// Windows side cannot remove a folder link safely under Wine); so is a
// name that is taken again after its removal.
bool OpenOutput(const std::string& native, int* out, struct stat* st, bool* created, long* err) {
  const int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  int fd = OpenName(native, kCreate);
  *created = fd >= 0;
  if (fd < 0 && errno != EEXIST) return FailedOpen(err, errno, native);
  if (fd < 0) {
    // Not blocking: a FIFO under the name must not stop the install.
    fd = OpenName(native, O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
    bool replace = fd < 0;
    if (fd < 0) {
      int e = errno;
      struct stat target;
      if (e == ENOENT) return Failed(err, EEXIST);  // there for the create, gone for the open
      if (e == ELOOP && ::stat(native.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) return Failed(err, EISDIR);
      if (e != ELOOP && e != ENXIO) return Failed(err, e);  // ENXIO: a FIFO nobody reads, a socket
    } else {
      // Held elsewhere is a sharing violation before anything else, as under Windows.
      if (::fstat(fd, st) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        ::close(fd);
        return Failed(err, e);
      }
      replace = !WriteInPlace(*st);
      if (replace) ::close(fd);
    }
    if (replace) {
      if (!RemoveName(native)) return Failed(err, errno);
      fd = OpenName(native, kCreate);
      if (fd < 0) return FailedOpen(err, errno, native);
      *created = true;
    }
  }
  if (*created && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(fd);
    return Failed(err, e);
  }
  *out = fd;
  return true;
}

// An appended output: the file under the name when it is a regular file of
// one link (a second name would be written through to another file), else
// refused as access denied; a free name gets a new file. Never a link.
bool OpenAppend(const std::string& native, int* out, std::int64_t* end, long* err) {
  for (int tries = 0; tries < 2; ++tries) {
    int fd = OpenName(native, O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) {
      fd = OpenName(native, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
      if (fd < 0 && errno == EEXIST) continue;  // made meanwhile: open it as existing
      if (fd < 0) return FailedOpen(err, errno, native);
    } else if (fd < 0) {
      const int e = errno;
      return Failed(err, e == ELOOP || e == ENXIO ? EACCES : e);
    }
    struct stat st;
    int e = 0;
    if (::fstat(fd, &st) != 0)
      e = errno;
    else if (!S_ISREG(st.st_mode) || st.st_nlink != 1)
      e = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
      e = errno;  // held elsewhere: a sharing violation
    if (e != 0) {
      ::close(fd);
      return Failed(err, e);
    }
    *out = fd;
    *end = st.st_size;
    return true;
  }
  return Failed(err, EACCES);
}

}  // namespace

Handle AdoptDescriptor(int fd) {
  off_t pos = ::lseek(fd, 0, SEEK_CUR);
  return reinterpret_cast<Handle>(new PosixFile{fd, pos < 0 ? 0 : pos});
}

bool Open(const char* path, Access access, Handle* h, std::int64_t* size, long* err) {
  std::string native;
  if (!pathmap::ToPosix(path, &native)) return Failed(err, ENOENT);
  struct stat st;
  int fd;
  if (access == Access::Append) {
    std::int64_t end = 0;
    if (!OpenAppend(native, &fd, &end, err)) return false;
    *h = reinterpret_cast<Handle>(new PosixFile{fd, end});
    *size = end;
    return true;
  }
  if (access == Access::CreateWrite) {
    bool created;
    if (!OpenOutput(native, &fd, &st, &created, err)) return false;
    // Emptied only once the lock is held: a file that another handle holds
    // keeps its contents, as it does under Windows' sharing rules. An empty
    // file is left alone: truncating it changes nothing, yet makes ext4
    // write the new contents out at the close (its replace-by-truncate
    // guard), which costs more than the copy.
    if (!created && st.st_size != 0 && ::ftruncate(fd, 0) != 0) {
      int e = errno;
      ::close(fd);
      return Failed(err, e);
    }
  } else {
    fd = OpenName(native, O_RDONLY);
    if (fd < 0) return FailedOpen(err, errno, native);
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      ::close(fd);
      return Failed(err, EISDIR);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int e = errno;
      ::close(fd);
      return Failed(err, e);
    }
  }
  *h = reinterpret_cast<Handle>(new PosixFile{fd, 0});
  *size = access == Access::Read ? st.st_size : 0;
  return true;
}

bool Read(Handle h, void* buffer, unsigned count, unsigned* got, long* err) {
  if (h == kInvalidHandle) return Failed(err, EBADF);
  faults::Hit hit = faults::Check(faults::Op::Read);
  if (hit.fail && !hit.shortTransfer) return Failed(err, hit.err);
  if (hit.shortTransfer && hit.shortCount < count) count = hit.shortCount;
  unsigned total = 0;
  while (total < count) {
    ssize_t n = ::pread(F(h)->fd, static_cast<char*>(buffer) + total, count - total, F(h)->pos);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failed(err, NotOpenFor(errno));
    }
    if (n == 0) break;
    total += static_cast<unsigned>(n);
    F(h)->pos += n;
  }
  *got = total;
  return true;
}

bool Write(Handle h, const void* buffer, unsigned count, unsigned* written, long* err) {
  if (h == kInvalidHandle) return Failed(err, EBADF);
  faults::Hit hit = faults::Check(faults::Op::Write);
  if (hit.fail && !hit.shortTransfer) return Failed(err, hit.err);
  if (hit.shortTransfer && hit.shortCount < count) count = hit.shortCount;
  unsigned total = 0;
  while (total < count) {
    ssize_t n = ::pwrite(F(h)->fd, static_cast<const char*>(buffer) + total, count - total, F(h)->pos);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (total > 0) break;  // report the short write; the next one gives the error
      return Failed(err, NotOpenFor(errno));
    }
    total += static_cast<unsigned>(n);
    F(h)->pos += n;
  }
  *written = total;
  return true;
}

bool Seek(Handle h, std::int64_t offset, unsigned from, std::int64_t* pos, long* err) {
  if (h == kInvalidHandle) return Failed(err, EBADF);
  faults::Hit hit = faults::Check(faults::Op::Seek);
  if (hit.fail) return Failed(err, hit.err ? hit.err : EINVAL);
  std::int64_t base = 0;
  if (from == 1) {
    base = F(h)->pos;
  } else if (from == 2) {
    if (!Size(h, &base, err)) return false;
  } else if (from != 0) {
    return Failed(err, EINVAL);
  }
  if (offset < -base) return Failed(err, EINVAL);  // before the start, as lseek refuses it
  F(h)->pos = base + offset;
  *pos = F(h)->pos;
  return true;
}

bool Size(Handle h, std::int64_t* size, long* err) {
  if (h == kInvalidHandle) return Failed(err, EBADF);
  struct stat st;
  if (::fstat(F(h)->fd, &st) != 0) return Failed(err, errno);
  *size = st.st_size;
  return true;
}

bool Close(Handle h, long* err) {
  if (h == kInvalidHandle) return Failed(err, EBADF);
  faults::Hit hit = faults::Check(faults::Op::Close);
  PosixFile* f = F(h);
  int r = ::close(f->fd);  // the descriptor is released either way
  delete f;
  if (hit.fail) return Failed(err, hit.err ? hit.err : EIO);
  if (r != 0) return Failed(err, errno);
  return true;
}

CString FullPath(const char* path) { return CString(path); }

}  // namespace fsys
