#include "framework/posix/path_map.h"

#include <cctype>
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

bool ToPosix(const char* path, std::string* out) {
  std::string rest;
  std::string base;
  const char* p = path;
  if (p[0] && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
    auto it = Drives().find(Upper(p[0]));
    if (it == Drives().end()) return false;
    base = it->second;
    p += 2;
    if (!cp932::IsSeparator(*p)) base += '/';  // "C:x" is relative to the drive's root here
  } else if (cp932::IsSeparator(p[0]) && cp932::IsSeparator(p[1])) {
    return false;  // UNC share
  } else if (cp932::IsSeparator(p[0]) && CurrentDrive()) {
    base = Drives().count(CurrentDrive()) ? Drives()[CurrentDrive()] : std::string();
    if (base.empty()) return false;
  }
  for (; *p;) {
    std::size_t n = cp932::CharLength(p);
    if (n == 1 && *p == '\\')
      rest += '/';
    else
      rest.append(p, n);
    p += n;
  }
  *out = base + rest;
  return true;
}

}  // namespace pathmap
