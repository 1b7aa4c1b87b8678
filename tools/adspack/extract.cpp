// adspack extract: an archive's entries into a folder, through the copy
// code of the installer. The folder may be one that other users can write:
// it is opened once without following a link, and every output is made new
// in it (O_EXCL | O_NOFOLLOW), so that nothing planted there, before or
// during the run, is written through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "archive/format.h"
#include "archive/reader.h"
#include "framework/file.h"
#include "framework/posix/descriptor.h"
#include "framework/posix/os_error.h"
#include "tools/adspack/check.h"
#include "tools/adspack/cli.h"
#include "tools/adspack/disk.h"
#include "tools/adspack/progress.h"
#include "tools/adspack/text.h"

namespace adspack {
namespace {

const char* const kCauseText[] = {
    "no error", "error", "not found", "invalid path", "too many open files", "access denied",
    "not a valid file", "cannot remove the current folder", "folder full", "seek failed", "I/O error",
    "in use elsewhere", "locked", "disk full", "unexpected end of file",
};

std::string Describe(const CFileException& e, const std::string& fallbackName) {
  std::string name = e.m_strFileName.IsEmpty() ? fallbackName : e.m_strFileName.str();
  std::string text = name + ": ";
  text += e.m_cause >= 0 && e.m_cause < static_cast<int>(sizeof kCauseText / sizeof *kCauseText)
              ? kCauseText[e.m_cause]
              : "error";
  // The OS error is the Windows code the file side gives; its text is the errno's.
  if (int err = oserror::ErrnoOf(e.m_lOsError)) text += std::string(" (") + std::strerror(err) + ")";
  return text;
}

std::string Errno(const std::string& path) { return path + ": " + std::strerror(errno); }

struct FileId {
  bool made = false;
  dev_t dev = 0;
  ino_t ino = 0;
};

FileId IdOf(const struct stat& st) { return {true, st.st_dev, st.st_ino}; }

// What this run made, for the take-back on an error or an interrupt: set
// up before the interrupt handler can read it, and each file recorded with
// the interrupts held off.
struct Made {
  int dirFd = -1;
  int parentFd = -1;  // when this run made the folder: its parent, and its name there
  std::string dirName;
  FileId dir;
  std::vector<std::string> names;  // entry i's name in the folder
  std::vector<FileId> files;       // entry i's file, once this run made it
  // --overwrite: the old file under entry i's name, moved aside to `asides[i]`
  // until the run has worked, and put back when it has not.
  std::vector<std::string> asides;
  std::vector<FileId> olds;
};
Made g_made;

bool Same(int at, const char* name, const FileId& id) {
  struct stat st;
  return id.made && ::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == id.dev &&
         st.st_ino == id.ino;
}

// Removes what this run made and only that: a name that now holds another
// file stays. An old file moved aside goes back under its name. Async-signal-
// safe (fstatat, unlinkat, renameat2).
void TakeBack() {
  Made& m = g_made;
  for (std::size_t i = 0; i < m.files.size(); ++i) {
    if (Same(m.dirFd, m.names[i].c_str(), m.files[i])) ::unlinkat(m.dirFd, m.names[i].c_str(), 0);
    if (Same(m.dirFd, m.asides[i].c_str(), m.olds[i]))
      ::renameat2(m.dirFd, m.asides[i].c_str(), m.dirFd, m.names[i].c_str(), RENAME_NOREPLACE);
  }
  if (m.parentFd >= 0 && Same(m.parentFd, m.dirName.c_str(), m.dir))
    ::unlinkat(m.parentFd, m.dirName.c_str(), AT_REMOVEDIR);
}

std::string NotAFolder(const std::string& dir) {
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0) return Errno(dir);
  if (S_ISLNK(st.st_mode)) return dir + ": a symbolic link; extract does not follow one (name the folder it points to)";
  return dir + ": " + KindOf(st.st_mode) + ", not a folder";
}

// The destination, opened once and never by name again; made when missing,
// and then recorded for the take-back.
int OpenDestination(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return fd;
  if (errno != ENOENT) throw Failure(NotAFolder(dir));
  std::size_t slash = dir.find_last_of('/');
  std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
  std::string name = slash == std::string::npos ? dir : dir.substr(slash + 1);
  int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0) throw Failure(Errno(dir));
  HoldSignals hold;
  if (::mkdirat(parentFd, name.c_str(), 0777) != 0) {
    std::string line = Errno(dir);
    ::close(parentFd);
    throw Failure(line);
  }
  // Between the two calls another user may put their own folder (or a link)
  // under the name: only the folder this run made, owned by it, is taken.
  fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
    if (fd >= 0) ::close(fd);
    ::close(parentFd);
    throw Failure(dir + ": replaced by another user's folder or link while it was made; nothing extracted");
  }
  g_made.parentFd = parentFd;
  g_made.dirName = name;
  g_made.dir = IdOf(st);
  return fd;
}

// The archive, opened without waiting on a FIFO and read through one descriptor.
int OpenArchive(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw Failure(Errno(path));
  struct stat st;
  std::string line;
  if (::fstat(fd, &st) != 0) line = Errno(path);
  else if (!S_ISREG(st.st_mode)) line = path + ": " + KindOf(st.st_mode) + ", not an archive file";
  if (!line.empty()) {
    ::close(fd);
    throw Failure(line);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Moves the old file under entry `i`'s name to a new hidden name beside
// it (never over another name), recorded for the take-back.
void MoveAside(std::size_t i, const std::string& path) {
  const int dirFd = g_made.dirFd;
  const char* name = g_made.names[i].c_str();
  static const char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  HoldSignals hold;
  for (int attempt = 0;; ++attempt) {
    std::string aside = "." + g_made.names[i] + ".old-";
    for (int k = 0; k < 6; ++k) aside += kChars[random() % (sizeof kChars - 1)];
    if (::renameat2(dirFd, name, dirFd, aside.c_str(), RENAME_NOREPLACE) == 0) {
      struct stat st;
      if (::fstatat(dirFd, aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) g_made.olds[i] = IdOf(st);
      g_made.asides[i] = aside;
      return;
    }
    if (errno == ENOENT) return;  // gone since it was seen: nothing to keep
    if (errno != EEXIST || attempt == 100) throw Failure(Errno(path));
  }
}

// Once every entry is written: the old files moved aside are dropped.
void DropAsides() {
  Made& m = g_made;
  for (std::size_t i = 0; i < m.asides.size(); ++i)
    if (Same(m.dirFd, m.asides[i].c_str(), m.olds[i])) ::unlinkat(m.dirFd, m.asides[i].c_str(), 0);
}

// Makes entry `i`'s file new under its name: an old regular file is
// replaced as a name (--overwrite), anything else there is refused.
int CreateOutput(std::size_t i, const std::string& path, bool overwrite) {
  const int dirFd = g_made.dirFd;
  const char* name = g_made.names[i].c_str();
  struct stat st;
  if (overwrite && ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(st.st_mode))
      throw Failure(path + ": exists and is not a plain file (" + KindOf(st.st_mode) + "); not replaced");
    MoveAside(i, path);
  }
  HoldSignals hold;
  int fd = ::openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) throw Failure(errno == EEXIST ? path + ": appeared while extracting; not replaced" : Errno(path));
  if (::fstat(fd, &st) != 0) {
    std::string line = Errno(path);
    ::close(fd);
    ::unlinkat(dirFd, name, 0);
    throw Failure(line);
  }
  g_made.files[i] = IdOf(st);
  return fd;
}

}  // namespace

int Extract(const Args& args) {
  const std::string& archivePath = args.operands[0];
  std::string dir = args.operands[1];
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();  // "out/" would follow a link named out
  const bool rawNames = args.Has("--raw-names");
  const bool overwrite = args.Has("--overwrite");

  ArchiveView view;
  std::string error;
  if (!ReadArchive(archivePath, ArchiveKind::kData, &view, &error)) throw Failure(error);
  if (!view.problems.empty()) {
    std::vector<std::string> lines;
    for (const std::string& p : view.problems) lines.push_back(archivePath + ": " + p);
    lines.push_back(archivePath + ": not extracted; see adspack verify");
    throw Failure(lines);
  }
  CFile archive(fsys::AdoptDescriptor(OpenArchive(archivePath)), archivePath.c_str(), CFile::modeRead);

  // From the folder's making on, an interrupt takes back what the run made.
  OnInterrupt(TakeBack, "extract", "removed the files it wrote into " + dir);
  g_made.dirFd = OpenDestination(dir);
  const bool madeDir = g_made.parentFd >= 0;
  if (madeDir) OnInterrupt(TakeBack, "extract", "removed " + dir + " and the files it wrote there");
  std::vector<std::string> names, paths, errors;
  std::int64_t total = 0;
  for (const EntryView& e : view.entries) {
    // Refused above unless every name is a plain file name in code page 932 text.
    const std::string& name = rawNames ? e.name : e.utf8;
    std::string path = dir + "/" + name;
    struct stat st;
    if (::fstatat(g_made.dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!overwrite) errors.push_back(path + ": exists; --overwrite replaces it");
      else if (!S_ISREG(st.st_mode))
        errors.push_back(path + ": exists and is not a plain file (" + KindOf(st.st_mode) + "); not replaced");
    } else if (errno != ENOENT) {
      errors.push_back(Errno(path));
    }
    names.push_back(name);
    paths.push_back(path);
    total += e.end - e.start;
  }
  {
    HoldSignals hold;  // the interrupt reads these
    g_made.names = std::move(names);
    g_made.files.resize(g_made.names.size());
    g_made.asides.resize(g_made.names.size());
    g_made.olds.resize(g_made.names.size());
  }
  if (!errors.empty()) {
    HoldSignals hold;
    TakeBack();
    throw Failure(errors);
  }

  Progress progress("extract", total);
  std::vector<std::string> failure;
  try {
    for (std::size_t i = 0; i < view.entries.size(); ++i) {
      const EntryView& e = view.entries[i];
      StopBeforeEntryForTests(i);
      CFile output(fsys::AdoptDescriptor(CreateOutput(i, paths[i], overwrite)), paths[i].c_str(),
                   CFile::modeCreate | CFile::modeWrite);
      archive.Seek(static_cast<long>(e.start), CFile::begin);
      ads::CopyEntryBytes(archive, output, static_cast<std::int32_t>(e.end - e.start));
      output.Close();
      progress.Add(e.end - e.start);
    }
  } catch (const CFileException& e) {
    failure.push_back(Describe(e, archivePath));
  } catch (const Failure& f) {
    failure = f.lines;
  }
  if (!failure.empty()) {
    HoldSignals hold;
    TakeBack();
    failure.push_back(madeDir ? "removed " + dir + " and the files this run wrote there"
                              : "removed the files this run wrote into " + dir);
    throw Failure(failure);
  }
  HoldSignals hold;
  DropAsides();
  ClearInterrupt();
  return 0;
}

}  // namespace adspack
