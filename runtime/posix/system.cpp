// The run time over POSIX, for host tests. Windows paths are mapped to
// folders by framework/posix/path_map. A file held open by the framework's
// file side (which takes an exclusive lock, as Windows opens without sharing)
// cannot be deleted, as under Windows. A file or folder without the owner's
// write permission counts as read-only.
#include "runtime/system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/cp932.h"
#include "framework/posix/faults.h"
#include "framework/posix/os_error.h"
#include "framework/posix/path_map.h"
#include "runtime/posix/settings.h"

namespace rt {
namespace {

int g_pointer = vbDefault;
std::string g_desktop;

// The Windows code of the errno, and the number the run time gives for it.
[[noreturn]] void Raise(FileOp op, int err) {
  throw RuntimeError(ErrorNumberFor(op, static_cast<unsigned long>(oserror::WindowsCode(err))));
}

// The path with "." and ".." resolved by name, as Windows makes a path full
// before it opens anything: ".." at the root stays at the root, and a path
// that ends up at the root has no name of its own (`named` false).
std::string Resolved(const char* path, bool* named) {
  std::string root;
  const char* p = path;
  if (cp932::IsSeparator(p[0]) && cp932::IsSeparator(p[1])) {  // a UNC share: left to the mapping
    *named = true;
    return path;
  }
  if (p[0] && p[1] == ':') {
    root.assign(p, 2);
    p += 2;
  }
  if (cp932::IsSeparator(*p)) root += '\\';
  std::vector<std::string> names;
  while (*p) {
    while (cp932::IsSeparator(*p)) ++p;
    std::string name;
    for (; *p && !cp932::IsSeparator(*p); p += cp932::CharLength(p)) name.append(p, cp932::CharLength(p));
    if (name.empty() || name == ".") continue;
    if (name == ".." && !names.empty() && names.back() != "..")
      names.pop_back();
    else if (name != ".." || root.empty())
      names.push_back(name);
  }
  *named = !names.empty() && names.back() != "..";
  std::string out = root;
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? "\\" : "") + names[i];
  return out;
}

bool Native(const char* path, std::string* out) { return path && pathmap::ToPosix(path, out); }

bool ReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// Whether another handle holds the file (the framework's file side locks
// every file it opens). Only regular files are asked.
bool InUse(int dirFd, const char* name) {
  int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// unlinkat with the fault hook; 0 or an errno.
int RemoveAt(int dirFd, const char* name, int flags) {
  faults::Hit hit = faults::Check(faults::Op::Remove);
  if (hit.fail) return hit.err ? hit.err : EACCES;
  return ::unlinkat(dirFd, name, flags) == 0 ? 0 : errno;
}

// Removes entry `name` of the open folder dirFd, never following a link:
// every step works on descriptors opened with O_NOFOLLOW, so a folder that is
// swapped for a link during the run is not entered either. 0 or an errno.
int RemoveEntry(int dirFd, const char* name, bool force);

int RemoveContents(int fd, bool force) {
  DIR* d = ::fdopendir(fd);
  if (!d) {
    int e = errno;
    ::close(fd);
    return e;
  }
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  int result = 0;
  for (const std::string& n : names)
    if ((result = RemoveEntry(::dirfd(d), n.c_str(), force)) != 0) break;
  ::closedir(d);
  return result;
}

// A file or a link (a link is removed itself, whatever it points to); 0 or
// an errno.
int RemoveNonFolder(int dirFd, const char* name, const struct stat& st, bool force) {
  if (!S_ISLNK(st.st_mode)) {
    if (ReadOnly(st) && !force) return EACCES;
    if (S_ISREG(st.st_mode) && InUse(dirFd, name)) return EWOULDBLOCK;
  }
  return RemoveAt(dirFd, name, 0);
}

// A folder's own read-only mark, cleared through its descriptor.
int ClearReadOnly(int fd, const struct stat& st, bool force) {
  if (!ReadOnly(st)) return 0;
  if (!force) return EACCES;
  return ::fchmod(fd, st.st_mode | S_IWUSR) == 0 ? 0 : errno;
}

int RemoveEntry(int dirFd, const char* name, bool force) {
  struct stat st;
  if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return RemoveNonFolder(dirFd, name, st, force);
  faults::Hit hit = faults::Check(faults::Op::Open);  // the folder's listing
  if (hit.fail) return hit.err ? hit.err : EACCES;
  int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP || errno == ENOTDIR ? RemoveAt(dirFd, name, 0) : errno;
  struct stat held;
  int r = ::fstat(fd, &held) == 0 ? ClearReadOnly(fd, held, force) : errno;
  if (r != 0) {
    ::close(fd);
    return r;
  }
  if ((r = RemoveContents(fd, force)) != 0) return r;
  return RemoveAt(dirFd, name, AT_REMOVEDIR);
}

}  // namespace

namespace Screen {
void SetMousePointer(int shape) { g_pointer = shape; }
int MousePointer() { return g_pointer; }
bool ShowPointer() { return g_pointer != vbDefault; }
}  // namespace Screen

bool FileSystemObject::FolderExists(const char* path) const {
  std::string native;
  struct stat st;
  return Native(path, &native) && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileSystemObject::FileExists(const char* path) const {
  std::string native;
  struct stat st;
  return Native(path, &native) && ::stat(native.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void FileSystemObject::DeleteFolder(const char* path, bool force) {
  std::string native;
  bool named = false;
  const std::string resolved = path ? Resolved(path, &named) : std::string();
  if (!Native(resolved.c_str(), &native)) Raise(FileOp::DeleteFolder, ENOENT);
  if (!named) Raise(FileOp::DeleteFolder, EILSEQ);  // a drive's root is no folder's item
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  struct stat st;
  if (::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) Raise(FileOp::DeleteFolder, ENOENT);

  // Split into the parent, held open, and the folder's own name.
  std::string::size_type slash = native.find_last_of('/');
  std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
  std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  int dirFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) Raise(FileOp::DeleteFolder, errno);
  int r = RemoveEntry(dirFd, name.c_str(), force);
  ::close(dirFd);
  if (r != 0) Raise(FileOp::DeleteFolder, r);
}

CString Environ(const char* name) {
  const char* value = std::getenv(name);
  return CString(value ? value : "");
}

CString DesktopFolder() { return CString(g_desktop); }

void Kill(const char* path) {
  std::string native;
  if (!Native(path, &native)) Raise(FileOp::KillFile, ENOENT);
  struct stat st;
  if (::lstat(native.c_str(), &st) != 0) {
    int e = errno;
    Raise(FileOp::KillFile, e == ENOENT ? pathmap::NotFoundErrno(native) : e);
  }
  if (S_ISDIR(st.st_mode)) Raise(FileOp::KillFile, ENOENT);  // deletion matches files only
  if (int r = RemoveNonFolder(AT_FDCWD, native.c_str(), st, false)) Raise(FileOp::KillFile, r);
}

void ReportUnhandledError(const RuntimeError& error) { ReportUnhandledError(error, error.Number() & 0xFF); }

void ReportUnhandledError(const RuntimeError& error, unsigned exitCode) {
  CString text = ErrorReportText(error);
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  std::_Exit(static_cast<int>(exitCode & 0xFF));
}

}  // namespace rt

namespace rtposix {
void SetDesktopFolder(const char* path) { rt::g_desktop = path ? path : ""; }
}  // namespace rtposix
