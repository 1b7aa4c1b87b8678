/*
 * Finds the parts of a Windows path from its last separator and the last dot behind it, and copies
 * the text on one side of that place. The program's own names share two helpers for this; the
 * other functions scan the path themselves.
 */
#include "framework/win_path.h"

#include <cstring>

#include "framework/cp932.h"

namespace winpath {
namespace {

// Start of the file name: behind the last "\", "/" or ":" that is not a trail byte.
const char* FileNameStart(const char* path) {
  const char* sep = cp932::FindLast(path, [](char c) { return cp932::IsSeparator(c) || c == ':'; });
  return sep ? sep + 1 : path;
}

const char* LastDot(const char* from) {
  return cp932::FindLast(from, [](char c) { return c == '.'; });
}

}  // namespace

void SplitPath(const char* path, std::string* drive, std::string* directory) {
  drive->clear();
  directory->clear();
  const char* p = path;
  // Testing the first byte keeps an empty path from being read past its end. "C:\a\b.txt" gives
  // "C:" and "\a\".
  if (p[0] && p[1] == ':') {
    drive->assign(p, 2);
    p += 2;
  }
  const char* separator = cp932::FindLast(p, cp932::IsSeparator);
  const char* dirEnd = separator ? separator + 1 : p;
  directory->assign(p, static_cast<std::size_t>(dirEnd - p));
}

CString AppNameFromModulePath(const char* path) {
  if (!path) return CString();
  const char* name = FileNameStart(path);
  const char* dot = LastDot(name);
  return dot ? CString(name, static_cast<int>(dot - name)) : CString(name);
}

CString HelpPathFromModulePath(const char* path) {
  if (!path) return CString();
  // Only a dot in the file name counts: "C:\v1.2\app" becomes "C:\v1.2\app.HLP".
  const char* dot = LastDot(FileNameStart(path));
  CString base = dot ? CString(path, static_cast<int>(dot - path)) : CString(path);
  return base + ".HLP";
}

CString WithoutTrailingSeparator(const char* folder) {
  if (!folder) return CString();
  const char* last = nullptr;
  // Only a scan from the front can tell where the last character begins. "C:\" becomes "C:".
  for (const char* p = folder; *p; p += cp932::CharLength(p)) last = p;
  if (last && cp932::CharLength(last) == 1 && *last == '\\')
    return CString(folder, static_cast<int>(last - folder));
  return CString(folder);
}

bool HasForbiddenCharacter(const char* path) {
  for (const char* p = path; *p; p += cp932::CharLength(p)) {
    if (cp932::CharLength(p) != 1) continue;
    const unsigned char c = static_cast<unsigned char>(*p);
    // The colon passes at index 1 alone: "C:\a" is accepted, "\a:b" is not.
    if (c < 0x20 || std::strchr("<>\"|?*", c) || (c == ':' && p - path != 1)) return true;
  }
  // The loop steps over double-byte characters, so their form is judged here.
  return !cp932::IsWellFormed(path);
}

}  // namespace winpath
