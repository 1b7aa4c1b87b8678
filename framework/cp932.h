// Code page 932 (Shift-JIS) character structure: the one place that knows
// which bytes start a double-byte character. Path splits, the entry-name rule
// and the POSIX path mapping all scan through here, so a trail byte 0x5C
// (as in "ソ" 0x83 0x5C or "表" 0x95 0x5C) is never taken for "\".
#pragma once

#include <cstddef>

namespace cp932 {

inline bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Whether `c` can follow a lead byte. Windows takes a lead byte and the
// next byte as one character whatever that byte is; a name whose second
// byte is none of these is not text, and the POSIX side would see a "/" in it.
inline bool IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Length in bytes of the character starting at s (1 or 2; a lead byte
// followed by the terminator counts as 1 so that a scan never runs past it).
inline std::size_t CharLength(const char* s) {
  return IsLeadByte(static_cast<unsigned char>(s[0])) && s[1] != '\0' ? 2 : 1;
}

inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Whether `s` is code page 932 text: no lead byte without its trail byte.
inline bool IsWellFormed(const char* s) {
  for (const char* p = s; *p; p += CharLength(p))
    if (IsLeadByte(static_cast<unsigned char>(*p)) && !IsTrailByte(static_cast<unsigned char>(p[1]))) return false;
  return true;
}

// The last one-byte character of s for which pred holds, or null.
template <typename Pred>
const char* FindLast(const char* s, Pred pred) {
  const char* found = nullptr;
  for (const char* p = s; *p; p += CharLength(p))
    if (CharLength(p) == 1 && pred(*p)) found = p;
  return found;
}

}  // namespace cp932
