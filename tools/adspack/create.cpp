// adspack create: files to an archive, streamed through a temporary file
// beside the output that becomes the output only when everything worked.
// Folders given may be ones other users can write: each input is opened
// without waiting (a FIFO never blocks) and packed only when the open file
// is the regular file that was listed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <random>

#include "archive/format.h"
#include "archive/name_rule.h"
#include "archive/writer.h"
#include "tools/adspack/cli.h"
#include "tools/adspack/disk.h"
#include "tools/adspack/progress.h"
#include "tools/adspack/text.h"

namespace adspack {
namespace {

struct Input {
  std::string path;
  std::string utf8Name, name;  // name: code page 932
  std::int64_t size = 0;
  dev_t dev = 0;
  ino_t ino = 0;
  // Opened as `openName` relative to `dirFd`: in a folder argument, the
  // listed name in the listed folder, never through a link.
  int dirFd = AT_FDCWD;
  std::string openName;
  bool inFolder = false;
};

std::string Errno(const std::string& path) { return path + ": " + std::strerror(errno); }

// Descriptors open for the whole run: the folders listed, the output's folder.
struct Descriptors {
  std::vector<int> fds;
  ~Descriptors() {
    for (int fd : fds) ::close(fd);
  }
  int Keep(int fd) {
    if (fd >= 0) fds.push_back(fd);
    return fd;
  }
};

// The code page 932 form of `utf8` that fits a name field, or a line on
// why there is none.
bool Cp932Form(const std::string& utf8, const std::string& what, std::string* cp932,
               std::vector<std::string>* errors) {
  std::string back;
  switch (ToCp932(utf8, cp932, &back)) {
    case NameForm::kNotUtf8:
      errors->push_back(what + ": the name is not UTF-8 text");
      return false;
    case NameForm::kNoCp932:
      errors->push_back(what + ": the name \"" + utf8 + "\" has no code page 932 form");
      return false;
    case NameForm::kNotExact:
      errors->push_back(what + ": the name \"" + utf8 + "\" has no exact code page 932 form (Windows would show \"" +
                        back + "\")");
      return false;
    case NameForm::kOk:
      break;
  }
  if (cp932->size() >= static_cast<std::size_t>(ads::kStringFieldSize)) {
    errors->push_back(what + ": the name \"" + utf8 + "\" is " + std::to_string(cp932->size()) +
                      " bytes in code page 932; at most 31 fit");
    return false;
  }
  return true;
}

// Whether `cp932` (`utf8` as the user wrote it) is a plain file name, or a
// line on why not; `noun` says which name it is.
bool PlainName(const std::string& cp932, const std::string& utf8, const std::string& what, const char* noun,
               std::vector<std::string>* errors) {
  if (ads::IsShortNameForm(cp932.c_str())) {
    errors->push_back(what + ": " + noun + " \"" + utf8 +
                      "\" has the form of a short (8.3) name, which Windows may take for another file's (a \"~\" "
                      "in at most 8 characters before the only dot)");
    return false;
  }
  if (!ads::IsPlainFileName(cp932.c_str())) {
    errors->push_back(what + ": " + noun + " \"" + utf8 +
                      "\" is not a plain Windows file name (a character of \\/:*?\"<>| or a control "
                      "character, a dot or space at the end, or a device name such as CON)");
    return false;
  }
  return true;
}

// The code page 932 form of a name that becomes a file or folder of its own.
bool Cp932Name(const std::string& utf8, const std::string& what, std::string* cp932, std::vector<std::string>* errors) {
  return Cp932Form(utf8, what, cp932, errors) && PlainName(*cp932, utf8, what, "the name", errors);
}

// The display name gives the desktop shortcut its file, display name +
// ".lnk": the name rule goes by that name, as the installer's does.
bool DisplayName(const std::string& utf8, std::string* cp932, std::vector<std::string>* errors) {
  const std::string what = "--display-name";
  if (!Cp932Form(utf8, what, cp932, errors)) return false;
  if (ads::IsShortcutName(cp932->c_str())) return true;
  if (cp932->empty()) errors->push_back(what + ": empty; the desktop shortcut would have no name");
  else PlainName(*cp932 + ".lnk", utf8 + ".lnk", what, "the shortcut's file name", errors);
  return false;
}

void AddFile(Input in, const std::string& base, const struct stat& st, std::vector<Input>* inputs,
             std::vector<std::string>* errors) {
  in.utf8Name = base;
  in.size = st.st_size;
  in.dev = st.st_dev;
  in.ino = st.st_ino;
  if (Cp932Name(base, in.path, &in.name, errors)) inputs->push_back(in);
}

// A path named on the command line is followed where it is a link: the
// user chose it. What a folder holds is taken as listed, links refused.
void Collect(const std::string& path, Descriptors* open, std::vector<Input>* inputs,
             std::vector<std::string>* errors) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errors->push_back(Errno(path));
  if (S_ISREG(st.st_mode)) {
    std::size_t slash = path.find_last_of('/');
    Input in;
    in.path = in.openName = path;
    return AddFile(in, slash == std::string::npos ? path : path.substr(slash + 1), st, inputs, errors);
  }
  if (!S_ISDIR(st.st_mode))
    return errors->push_back(path + ": not a file or a folder (" + KindOf(st.st_mode) + ")");
  int dirFd = open->Keep(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd < 0) return errors->push_back(Errno(path));
  int listFd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  DIR* dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
  if (!dir) {
    errors->push_back(Errno(path));
    if (listFd >= 0) ::close(listFd);
    return;
  }
  std::vector<std::string> names;
  errno = 0;
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  }
  if (errno) errors->push_back(Errno(path));
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  const std::string prefix = path.back() == '/' ? path : path + "/";
  for (const std::string& n : names) {
    std::string full = prefix + n;
    struct stat es;
    if (::fstatat(dirFd, n.c_str(), &es, AT_SYMLINK_NOFOLLOW) != 0) errors->push_back(Errno(full));
    else if (S_ISDIR(es.st_mode)) errors->push_back(full + ": a subfolder; an archive holds no folders");
    else if (S_ISLNK(es.st_mode))
      errors->push_back(full + ": a symbolic link; links in a folder are not followed (name the file to pack it)");
    else if (!S_ISREG(es.st_mode)) errors->push_back(full + ": not a regular file (" + KindOf(es.st_mode) + ")");
    else {
      Input in;
      in.path = full;
      in.dirFd = dirFd;
      in.openName = n;
      in.inFolder = true;
      AddFile(in, n, es, inputs, errors);
    }
  }
}

// The temporary file, removed on every way out but the commit, also when
// the run is interrupted (by the handler, from these).
int g_tempDirFd = -1;
char g_tempName[256];
struct stat g_tempId;

void RemoveTemp() {
  struct stat st;
  if (g_tempName[0] && ::fstatat(g_tempDirFd, g_tempName, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      st.st_dev == g_tempId.st_dev && st.st_ino == g_tempId.st_ino)
    ::unlinkat(g_tempDirFd, g_tempName, 0);
}

class TempOutput {
 public:
  // `dirFd` is the output's folder, `name` the output's name in it.
  TempOutput(int dirFd, const std::string& name, const std::string& output)
      : output_(output), name_(name), dirFd_(dirFd) {
    if (name.size() + 8 >= sizeof g_tempName) throw Failure(output + ": name too long");
    static const char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device random;
    HoldSignals hold;
    for (int attempt = 0; fd_ < 0; ++attempt) {
      std::string tmp = "." + name + ".";
      for (int i = 0; i < 6; ++i) tmp += kChars[random() % (sizeof kChars - 1)];
      // New, never through a name someone else made.
      fd_ = ::openat(dirFd, tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd_ < 0 && (errno != EEXIST || attempt == 100)) throw Failure(Errno(output));
      if (fd_ >= 0 && ::fstat(fd_, &g_tempId) != 0) {
        std::string line = Errno(output);
        ::close(fd_);
        ::unlinkat(dirFd, tmp.c_str(), 0);
        throw Failure(line);
      }
      tmp_ = tmp;
    }
    std::memcpy(g_tempName, tmp_.c_str(), tmp_.size() + 1);
    g_tempDirFd = dirFd;
    OnInterrupt(RemoveTemp, "create", "no archive written; " + output + " left as it was");
  }
  ~TempOutput() {
    HoldSignals hold;
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) RemoveTemp();
    g_tempName[0] = '\0';
    ClearInterrupt();
  }

  void Write(const char* data, std::size_t size) {
    while (size > 0) {
      ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw Failure(n < 0 ? Errno(output_) : output_ + ": short write");
      data += n;
      size -= static_cast<std::size_t>(n);
    }
  }

  void Commit() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd_, 0666 & ~mask) != 0 || ::fsync(fd_) != 0) throw Failure(Errno(output_));
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw Failure(Errno(output_));
    // Checked when the run began; what came under the name since is refused
    // all the same (the rename would replace it as a name).
    struct stat st;
    if (::fstatat(dirFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
      throw Failure(output_ + ": became " + KindOf(st.st_mode) + " while it was written; -o replaces only a regular file");
    if (::renameat(dirFd_, tmp_.c_str(), dirFd_, name_.c_str()) != 0) throw Failure(Errno(output_));
    committed_ = true;
  }

 private:
  std::string output_, name_, tmp_;
  int dirFd_;
  int fd_ = -1;
  bool committed_ = false;
};

// The input as listed, or a failure: without waiting on a FIFO, without
// following a link that came into a folder since, and only when the open
// file is the regular file that the listing saw.
int OpenInput(const Input& in) {
  int fd = ::openat(in.dirFd, in.openName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (in.inFolder ? O_NOFOLLOW : 0));
  if (fd < 0 && errno == ELOOP && in.inFolder)
    throw Failure(in.path + ": became a symbolic link after it was listed; not packed");
  if (fd < 0) throw Failure(Errno(in.path));
  struct stat st;
  std::string line;
  if (::fstat(fd, &st) != 0) line = Errno(in.path);
  else if (!S_ISREG(st.st_mode)) line = in.path + ": became " + std::string(KindOf(st.st_mode)) + " after it was listed; not packed";
  else if (st.st_dev != in.dev || st.st_ino != in.ino) line = in.path + ": replaced by another file after it was listed; not packed";
  else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) line = Errno(in.path);
  if (!line.empty()) {
    ::close(fd);
    throw Failure(line);
  }
  return fd;
}

void CopyInto(TempOutput& out, const Input& in, Progress& progress) {
  int fd = OpenInput(in);
  static char buffer[1 << 16];
  std::int64_t total = 0;
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string line = Errno(in.path);
      ::close(fd);
      throw Failure(line);
    }
    if (n == 0) break;
    total += n;
    if (total > in.size) break;
    out.Write(buffer, static_cast<std::size_t>(n));
    progress.Add(n);
  }
  ::close(fd);
  if (total != in.size) throw Failure(in.path + ": the file changed while it was packed");
}

}  // namespace

int Create(const Args& args) {
  if (!args.Has("--output")) throw UsageError("no output: give -o FILE");
  const std::string output = args.Get("--output", "");
  if (output.empty() || output.back() == '/') throw UsageError("-o needs a file name");

  std::vector<std::string> errors;
  ads::HeaderNames header;
  DisplayName(args.Get("--display-name", kDefaultDisplayName), &header.displayName, &errors);
  Cp932Name(args.Get("--folder-name", kDefaultFolderName), "--folder-name", &header.folderName, &errors);
  const std::string launchUtf8 = args.Get("--launch-file", kDefaultLaunchFile);
  const bool launchNamed = Cp932Name(launchUtf8, "--launch-file", &header.launchFile, &errors);

  Descriptors open;
  std::vector<Input> inputs;
  const std::size_t errorsBefore = errors.size();
  for (const std::string& path : args.operands) Collect(path, &open, &inputs, &errors);
  const bool collected = errors.size() == errorsBefore;

  // Same bytes for the same files: order by the names' code page 932 bytes.
  std::stable_sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
  std::map<std::u32string, const Input*> seen;
  for (const Input& in : inputs) {
    auto [it, fresh] = seen.emplace(FoldKey(in.name), &in);
    if (!fresh) {
      const Input& other = *it->second;
      errors.push_back(other.path + " and " + in.path + ": " +
                       (other.utf8Name == in.utf8Name ? "the same entry name \"" + in.utf8Name + "\""
                                                      : "\"" + other.utf8Name + "\" and \"" + in.utf8Name +
                                                            "\" are the same file on Windows (case is not told apart)"));
    }
  }
  // The desktop shortcut starts the launch file from the install folder:
  // the program archive must hold it, as verify checks. Not said when an
  // input was refused, as the launch file may be that one.
  if (!args.Has("--data") && launchNamed && collected && !seen.count(FoldKey(header.launchFile))) {
    std::string from;
    for (const std::string& path : args.operands) from += (from.empty() ? "" : ", ") + path;
    errors.push_back("--launch-file \"" + launchUtf8 + "\": not one of the entries from " + from +
                     " (the desktop shortcut starts it; --data packs a data archive, which needs none)");
  }
  // The output's folder is the user's path (a link there is followed); the
  // output itself, when it exists, must be a regular file.
  std::size_t slash = output.find_last_of('/');
  const std::string outName = slash == std::string::npos ? output : output.substr(slash + 1);
  const std::string outDir = slash == std::string::npos ? "." : slash == 0 ? "/" : output.substr(0, slash);
  const int outDirFd = open.Keep(::open(outDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat outSt;
  if (outDirFd < 0) {
    errors.push_back(Errno(output));
  } else if (::fstatat(outDirFd, outName.c_str(), &outSt, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(outSt.st_mode))
      errors.push_back(output + ": " + KindOf(outSt.st_mode) + "; -o replaces only a regular file");
    for (const Input& in : inputs)
      if (in.dev == outSt.st_dev && in.ino == outSt.st_ino) errors.push_back(in.path + ": this is the output file");
  } else if (errno != ENOENT) {
    errors.push_back(Errno(output));
  }
  if (inputs.size() > static_cast<std::size_t>(ads::kMaxEntries))
    errors.push_back(std::to_string(inputs.size()) + " files: an archive holds at most 1001");
  std::int64_t total = ads::DataStart(static_cast<int>(std::min<std::size_t>(inputs.size(), ads::kMaxEntries)));
  std::int64_t dataBytes = 0;
  for (const Input& in : inputs) dataBytes += in.size;
  total += dataBytes;
  if (total > 0x7FFFFFFF)
    errors.push_back("the archive would be " + std::to_string(total) +
                     " bytes; it must be smaller than 2 GiB (at most 2147483647 bytes)");
  if (!errors.empty()) throw Failure(errors);

  std::vector<ads::EntryInfo> infos;
  for (const Input& in : inputs) infos.push_back({in.name, static_cast<std::uint32_t>(in.size)});
  std::string tables;
  try {
    tables = ads::EncodeTables(header, infos);
  } catch (const ads::FormatError& e) {
    throw Failure(output + ": " + e.what());
  }

  TempOutput out(outDirFd, outName, output);
  out.Write(tables.data(), tables.size());
  Progress progress("create", dataBytes);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    StopBeforeEntryForTests(i);
    CopyInto(out, inputs[i], progress);
  }
  out.Commit();
  return 0;
}

}  // namespace adspack
