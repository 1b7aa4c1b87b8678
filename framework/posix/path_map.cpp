/*
 * Translates Windows paths through a process-wide table of drive roots. SetDriveRoot and
 * SetCurrentDrive fill the state that ToPosix reads, so they must run before the paths that depend
 * on them. Drive letters are stored and looked up in upper case.
 */
#include "framework/posix/path_map.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>

#include "framework/cp932.h"

namespace pathmap {
namespace {
std::map<char, std::string>& Drives() {
  static std::map<char, std::string> drives;
  return drives;
}
char& CurrentDrive() {
  static char drive = 0;
  return drive;
}
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
}  // namespace

void SetDriveRoot(char letter, const std::string& root) {
  if (root.empty())
    Drives().erase(Upper(letter));
  else
    Drives()[Upper(letter)] = root;
}

void SetCurrentDrive(char letter) { CurrentDrive() = letter ? Upper(letter) : 0; }

void ClearDrives() {
  Drives().clear();
  CurrentDrive() = 0;
}

// `path` must not be null. `out` is written only on success, so a refused path leaves the caller's
// string as it was.
bool ToPosix(const char* path, std::string* out) {
  std::string result;
  const char* p = path;
  if (p[0] && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
    auto it = Drives().find(Upper(p[0]));
    if (it == Drives().end()) return false;
    p += 2;
    result.reserve(it->second.size() + 1 + std::strlen(p));
    result = it->second;
    // With D mapped to /mnt/d, "D:\a" keeps its own separator and "D:a" gets one here; both give
    // /mnt/d/a.
    if (!cp932::IsSeparator(*p)) result += '/';  // "C:x" is relative to the drive's root here
  } else if (cp932::IsSeparator(p[0]) && cp932::IsSeparator(p[1])) {
    return false;  // UNC share
  } else if (cp932::IsSeparator(p[0]) && CurrentDrive()) {
    // p stays on the leading separator, which then joins the root to the rest.
    auto it = Drives().find(CurrentDrive());
    if (it == Drives().end()) return false;
    result.reserve(it->second.size() + std::strlen(p));
    result = it->second;
  }
  for (; *p;) {
    std::size_t n = cp932::CharLength(p);
    // Only a one-byte character can be a separator; a two-byte one is copied whole, even when its
    // second byte is 0x5C.
    if (n == 1 && *p == '\\')
      result += '/';
    else
      result.append(p, n);
    p += n;
  }
  *out = std::move(result);
  return true;
}

int NotFoundErrno(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  // With no slash, or only the leading one, the parent is the working folder or the root, so no
  // check is made.
  if (slash == std::string::npos || slash == 0) return ENOENT;
  struct stat st;
  if (::stat(path.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ENOTDIR;
  return ENOENT;
}

}  // namespace pathmap
