// adspack create: files to an archive, streamed through a temporary file
// beside the output that becomes the output only when everything worked.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>

#include "archive/format.h"
#include "archive/name_rule.h"
#include "archive/writer.h"
#include "tools/adspack/cli.h"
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
};

std::string Errno(const std::string& path) { return path + ": " + std::strerror(errno); }

// The code page 932 form of `utf8`, or a line on why there is none.
bool Cp932Name(const std::string& utf8, const std::string& what, std::string* cp932, std::vector<std::string>* errors) {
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
  if (ads::IsShortNameForm(cp932->c_str())) {
    errors->push_back(what + ": the name \"" + utf8 +
                      "\" has the form of a short (8.3) name, which Windows may take for another file's (a \"~\" "
                      "in at most 8 characters before the only dot)");
    return false;
  }
  if (!ads::IsPlainFileName(cp932->c_str())) {
    errors->push_back(what + ": the name \"" + utf8 +
                      "\" is not a plain Windows file name (a character of \\/:*?\"<>| or a control "
                      "character, a dot or space at the end, or a device name such as CON)");
    return false;
  }
  return true;
}

void AddFile(const std::string& path, const std::string& base, const struct stat& st, std::vector<Input>* inputs,
             std::vector<std::string>* errors) {
  Input in;
  in.path = path;
  in.utf8Name = base;
  in.size = st.st_size;
  in.dev = st.st_dev;
  in.ino = st.st_ino;
  if (Cp932Name(base, path, &in.name, errors)) inputs->push_back(in);
}

void Collect(const std::string& path, std::vector<Input>* inputs, std::vector<std::string>* errors) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errors->push_back(Errno(path));
  if (S_ISREG(st.st_mode)) {
    std::size_t slash = path.find_last_of('/');
    return AddFile(path, slash == std::string::npos ? path : path.substr(slash + 1), st, inputs, errors);
  }
  if (!S_ISDIR(st.st_mode)) return errors->push_back(path + ": not a file or a folder");
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return errors->push_back(Errno(path));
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
    if (::stat(full.c_str(), &es) != 0) errors->push_back(Errno(full));
    else if (S_ISDIR(es.st_mode)) errors->push_back(full + ": a subfolder; an archive holds no folders");
    else if (!S_ISREG(es.st_mode)) errors->push_back(full + ": not a regular file");
    else AddFile(full, n, es, inputs, errors);
  }
}

// The temporary file, removed on every way out but the commit, also when
// the run is interrupted.
char g_tempPath[4096];

void RemoveTempAndDie(int sig) {
  if (g_tempPath[0]) ::unlink(g_tempPath);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

class TempOutput {
 public:
  explicit TempOutput(const std::string& output) : output_(output) {
    std::size_t slash = output.find_last_of('/');
    std::string dir = slash == std::string::npos ? "" : output.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? output : output.substr(slash + 1);
    path_ = dir + "." + base + ".XXXXXX";
    if (path_.size() >= sizeof g_tempPath) throw Failure(output + ": path too long");
    std::vector<char> buf(path_.begin(), path_.end());
    buf.push_back('\0');
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, RemoveTempAndDie);
    fd_ = ::mkstemp(buf.data());
    if (fd_ < 0) throw Failure(Errno(output));
    path_ = buf.data();
    std::memcpy(g_tempPath, path_.c_str(), path_.size() + 1);
  }
  ~TempOutput() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(path_.c_str());
    g_tempPath[0] = '\0';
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
    if (::rename(path_.c_str(), output_.c_str()) != 0) throw Failure(Errno(output_));
    committed_ = true;
  }

 private:
  std::string output_, path_;
  int fd_ = -1;
  bool committed_ = false;
};

void CopyInto(TempOutput& out, const Input& in, Progress& progress) {
  int fd = ::open(in.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure(Errno(in.path));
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
  Cp932Name(args.Get("--display-name", kDefaultDisplayName), "--display-name", &header.displayName, &errors);
  Cp932Name(args.Get("--folder-name", kDefaultFolderName), "--folder-name", &header.folderName, &errors);
  Cp932Name(args.Get("--launch-file", kDefaultLaunchFile), "--launch-file", &header.launchFile, &errors);

  std::vector<Input> inputs;
  for (const std::string& path : args.operands) Collect(path, &inputs, &errors);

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
  struct stat outSt;
  if (::stat(output.c_str(), &outSt) == 0) {
    if (S_ISDIR(outSt.st_mode)) errors.push_back(output + ": a folder");
    for (const Input& in : inputs)
      if (in.dev == outSt.st_dev && in.ino == outSt.st_ino) errors.push_back(in.path + ": this is the output file");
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

  TempOutput out(output);
  out.Write(tables.data(), tables.size());
  Progress progress("create", dataBytes);
  for (const Input& in : inputs) CopyInto(out, in, progress);
  out.Commit();
  return 0;
}

}  // namespace adspack
