// The install command's platform as the dialog provides it, on real folders
// of a host test: folders are made, a shortcut file holds its target's path,
// the wait cursor and the message boxes are noted.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/cp932.h"
#include "framework/posix/faults.h"
#include "framework/posix/path_map.h"
#include "installer/install_command.h"
#include "tests/support/temp_dir.h"

inline constexpr char kDesktop[] = "C:\\users\\u\\Desktop";

// The POSIX path of a mapped Windows path.
inline std::string Native(const std::string& windowsPath) {
  std::string out;
  if (!pathmap::ToPosix(windowsPath.c_str(), &out)) ADD_FAILURE() << "unmapped " << windowsPath;
  return out;
}

// A scratch machine in `dir`: drive C: with the folders a machine has (and
// `more`), and the installer's drive E:.
inline void MapScratchMachine(const TempDir& dir, std::initializer_list<const char*> more = {}) {
  pathmap::ClearDrives();
  MakeDir(dir / "c");
  MakeDir(dir / "e");
  pathmap::SetDriveRoot('C', dir / "c");
  pathmap::SetDriveRoot('E', dir / "e");
  for (const char* p : {"C:\\Program Files", "C:\\ProgramData", "C:\\users", "C:\\users\\u", kDesktop})
    MakeDir(Native(p));
  for (const char* p : more) MakeDir(Native(p));
}

struct Shortcut {
  std::string link, target;
};

// A destination folder held as POSIX can: opened without following a link
// and checked by its descriptor. POSIX cannot keep the path from being
// renamed while it is held, so before each entry the path must still lead
// to the held folder.
class FakeHold : public FolderHold {
 public:
  FakeHold(int fd, std::string path, std::function<void(const std::string&)>* onRecheck)
      : fd_(fd), path_(std::move(path)), onRecheck_(onRecheck) {}
  ~FakeHold() override { ::close(fd_); }
  bool StillNamed() override {
    if (*onRecheck_) (*onRecheck_)(path_);
    struct stat held, named;
    return ::fstat(fd_, &held) == 0 && ::lstat(Native(path_).c_str(), &named) == 0 && S_ISDIR(named.st_mode) &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
  }

 private:
  int fd_;
  std::string path_;
  std::function<void(const std::string&)>* onRecheck_;
};

// The platform as the dialog provides it, on real folders: a shortcut file
// holds its target's path.
class FakePlatform : public InstallPlatform {
 public:
  std::optional<std::string> desktop = std::string(kDesktop);
  std::vector<std::string> folders;
  // Folders that the hold made the administrators' (here: writable by their
  // owner alone, mode 0755).
  std::vector<std::string> secured;
  // A Windows path that the file system also takes as another folder (a
  // short alias): the hold opens that folder and reads its own name.
  std::map<std::string, std::string> aliases;
  // Run with the held folder's path each time it is looked at before an entry.
  std::function<void(const std::string&)> onRecheck;
  std::vector<Shortcut> shortcuts;
  std::vector<int> waits;
  int waitDepth = 0;
  // The file operations done so far (the fault injector's count, since its
  // last Clear) at each wait cursor call: what ran under the cursor.
  std::vector<int> fileOpsAtWait;
  struct Box {
    std::string text, caption;
    unsigned type;
  };
  std::vector<Box> boxes;
  // The registry as the writes left it: each key with the values of its
  // last write (a write replaces them all). Nonzero registryError fails
  // every write with that Windows code and changes nothing.
  std::map<std::string, std::vector<registry::Value>> registry;
  int registryWrites = 0;
  long registryError = 0;

  void CreateFolder(const char* path) override {
    folders.push_back(path);
    if (aliases.count(path) == 0) ::mkdir(Native(path).c_str(), 0755);
  }
  std::unique_ptr<FolderHold> HoldFolder(const char* path, const char* longName, bool secure, bool* absent) override {
    *absent = false;
    auto alias = aliases.find(path);
    const std::string opened = alias == aliases.end() ? std::string(path) : alias->second;
    const int fd = ::open(Native(opened).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      *absent = errno == ENOENT || errno == ENAMETOOLONG;
      return nullptr;
    }
    auto hold = std::make_unique<FakeHold>(fd, path, &onRecheck);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    const char* slash = cp932::FindLast(opened.c_str(), [](char c) { return c == '\\'; });
    const std::string ownName = slash ? slash + 1 : opened;
    if (longName && ::strcasecmp(ownName.c_str(), longName) != 0) return nullptr;
    // Root stands for the administrators, the running user for the one who
    // runs the installer: a folder of any other user is refused.
    if (secure) {
      if ((st.st_uid != 0 && st.st_uid != ::geteuid()) || ::fchmod(fd, 0755) != 0) return nullptr;
      secured.push_back(path);
    }
    return hold;
  }
  bool GetDesktopFolder(char (&path)[kMaxPath]) override {
    if (!desktop) return false;
    std::strncpy(path, desktop->c_str(), kMaxPath - 1);
    path[kMaxPath - 1] = '\0';
    return true;
  }
  bool CreateShellLink(const char* linkPath, const char* targetPath) override {
    EXPECT_LE(std::strlen(linkPath), 259u);
    shortcuts.push_back({linkPath, targetPath});
    try {
      WriteFile(Native(linkPath), targetPath);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  void DoWaitCursor(int nCode) override {
    waits.push_back(nCode);
    fileOpsAtWait.push_back(faults::Count(faults::Op::Any));
    waitDepth += nCode;
  }
  void MessageBox(const char* text, const char* caption, unsigned type) override {
    EXPECT_EQ(waitDepth, 0) << "message shown under the wait cursor";
    boxes.push_back({text, caption, type});
  }
  long WriteRegistryKey(const char* subkey, const std::vector<registry::Value>& values) override {
    ++registryWrites;
    if (registryError) return registryError;
    registry[subkey] = values;
    return 0;
  }
};
