// The install command's platform as the dialog provides it, on real folders
// of a host test: folders are made, a shortcut file holds its target's path,
// the wait cursor and the message boxes are noted.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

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

struct Shortcut {
  std::string link, target;
};

// The platform as the dialog provides it, on real folders: a shortcut file
// holds its target's path.
class FakePlatform : public InstallPlatform {
 public:
  std::optional<std::string> desktop = std::string(kDesktop);
  std::vector<std::string> folders;
  std::vector<Shortcut> shortcuts;
  std::vector<int> waits;
  int waitDepth = 0;
  struct Box {
    std::string text, caption;
    unsigned type;
  };
  std::vector<Box> boxes;

  void CreateFolder(const char* path) override {
    folders.push_back(path);
    ::mkdir(Native(path).c_str(), 0755);
  }
  bool IsLink(const char* path) override {
    struct stat st;
    return ::lstat(Native(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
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
    waitDepth += nCode;
  }
  void MessageBox(const char* text, const char* caption, unsigned type) override {
    EXPECT_EQ(waitDepth, 0) << "message shown under the wait cursor";
    boxes.push_back({text, caption, type});
  }
};
