/*
 * Judges a name in one pass over its code page 932 characters, stopping at the first byte that
 * breaks the rule. The tests for device names and short-name forms need the whole name and run
 * after that pass. The shortcut test builds the final name first and puts it through the same
 * checks.
 */
#include "archive/name_rule.h"

#include <cctype>
#include <cstring>
#include <string>

#include "framework/cp932.h"

namespace ads {
namespace {

bool IsDeviceName(const char* name) {
  // The device part is what comes before the first ".", trailing blanks dropped.
  std::string stem(name, std::strcspn(name, "."));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  // The unsigned cast keeps toupper defined for bytes from 0x80 up.
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  for (const char* d : kDevices)
    if (stem == d) return true;
  // COM0 and COM10 pass: the stem must be four bytes long and end in 1 to 9.
  if (stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
      stem[3] >= '1' && stem[3] <= '9')
    return true;
  return false;
}

}  // namespace

bool IsShortNameForm(const char* name) {
  int base = 0, ext = 0, dots = 0;
  bool tilde = false;
  for (const char* p = name; *p; p += cp932::CharLength(p)) {
    const bool single = cp932::CharLength(p) == 1;
    if (single && *p == '.') {
      if (++dots > 1) return false;
    } else if (dots == 0) {
      ++base;
      tilde = tilde || (single && *p == '~');
    } else {
      ++ext;
    }
  }
  // "COMMON~1.TXT" counts 8 and 3 with a tilde, so it matches.
  return tilde && base <= 8 && ext <= 3;
}

bool IsPlainFileName(const char* name) {
  if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  char last = 0;
  for (const char* p = name; *p;) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (cp932::IsLeadByte(c)) {
      // A lead byte without its trail byte, or with one that cannot follow it.
      if (!cp932::IsTrailByte(static_cast<unsigned char>(p[1]))) return false;
      // A dot or blank before this character is no longer the last one. The trail byte is stepped
      // over untested, since it may equal "\" (0x5C).
      last = 0;
      p += 2;
      continue;
    }
    if (c < 0x20 || std::strchr("\\/:*?\"<>|", c)) return false;
    last = static_cast<char>(c);
    ++p;
  }
  if (last == '.' || last == ' ') return false;
  return !IsDeviceName(name) && !IsShortNameForm(name);
}

bool IsShortcutName(const char* displayName) {
  return displayName && *displayName && IsPlainFileName((std::string(displayName) + ".lnk").c_str());
}

}  // namespace ads
