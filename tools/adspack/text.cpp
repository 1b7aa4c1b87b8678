/*
 * Every conversion of a name goes through Convert, which takes the whole string through iconv and
 * fails rather than accept a substituted character. ToCp932 and ToUtf8 convert whole names with
 * it, while Shown and FoldKey walk a code page 932 name character by character, so that a bad byte
 * spoils only its own place. The converters are static state shared without a lock, so calls must
 * come from one thread at a time. Json stands apart and only escapes.
 */
#include "tools/adspack/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <utility>

#include "framework/cp932.h"

namespace adspack {
namespace {

// One converter for each direction, kept: names are converted a character
// at a time when they are compared.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

struct Converters {
  std::map<std::pair<std::string, std::string>, iconv_t> open;
  ~Converters() {
    for (const auto& c : open)
      if (c.second != kNoConverter) ::iconv_close(c.second);
  }
};

// A failed iconv_open is stored too, as kNoConverter, so an unsupported pair fails on every later
// call without another attempt.
iconv_t Converter(const char* to, const char* from) {
  static Converters converters;
  auto [it, fresh] = converters.open.try_emplace({to, from}, kNoConverter);
  if (fresh) it->second = ::iconv_open(to, from);
  return it->second;
}

// One whole conversion; false on any invalid or unconvertible input.
bool Convert(const char* to, const char* from, const std::string& in, std::string* out) {
  iconv_t cd = Converter(to, from);
  if (cd == kNoConverter) return false;
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);  // from the initial state
  out->clear();
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  bool ok = true;
  char buffer[256];
  // Each round writes at most 256 bytes; E2BIG only means that the buffer is full, and src and
  // srcLeft already stand at the rest. 100 ASCII characters to UTF-32LE, 400 bytes, take a round
  // of 256, one of 144 and a last one that flushes, writes nothing and ends the loop.
  while (ok) {
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    std::size_t r = srcLeft ? ::iconv(cd, &src, &srcLeft, &dst, &dstLeft)
                            : ::iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out->append(buffer, static_cast<std::size_t>(dst - buffer));
    if (r == static_cast<std::size_t>(-1)) {
      if (errno != E2BIG) ok = false;
      continue;
    }
    // iconv counts characters it converted "non-reversibly" (best fit).
    if (r != 0) ok = false;
    if (srcLeft == 0 && dst == buffer) break;
  }
  return ok;
}

}  // namespace

NameForm ToCp932(const std::string& utf8, std::string* cp932, std::string* back) {
  std::string check;
  // Tried first only to tell bad UTF-8 from a character that code page 932 lacks; the UTF-32 text
  // is not used.
  if (!Convert("UTF-32LE", "UTF-8", utf8, &check)) return NameForm::kNotUtf8;
  if (!Convert("CP932", "UTF-8", utf8, cp932)) return NameForm::kNoCp932;
  if (!Convert("UTF-8", "CP932", *cp932, back)) return NameForm::kNoCp932;
  return *back == utf8 ? NameForm::kOk : NameForm::kNotExact;
}

bool ToUtf8(const std::string& cp932, std::string* utf8) { return Convert("UTF-8", "CP932", cp932, utf8); }

std::string Shown(const std::string& cp932) {
  std::string out, piece;
  for (std::size_t i = 0; i < cp932.size();) {
    std::size_t n = cp932::CharLength(cp932.c_str() + i);
    std::string ch = cp932.substr(i, n);
    if (ch.find('\0') == std::string::npos && ToUtf8(ch, &piece)) {
      out += piece;
    } else {
      for (unsigned char c : ch) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
      }
    }
    i += n;
  }
  return out;
}

std::u32string FoldKey(const std::string& cp932) {
  std::u32string key;
  std::string bytes;
  for (std::size_t i = 0; i < cp932.size();) {
    std::size_t n = cp932::CharLength(cp932.c_str() + i);
    if (!Convert("UTF-32LE", "CP932", cp932.substr(i, n), &bytes) || bytes.size() != 4) {
      // Not text: keep each byte distinct from every character.
      for (std::size_t k = 0; k < n; ++k)
        key += static_cast<char32_t>(0x110000 + static_cast<unsigned char>(cp932[i + k]));
      i += n;
      continue;
    }
    char32_t c = 0;
    // UTF-32LE puts the low byte first, so the bytes are joined from the last: 61 00 00 00 gives
    // 0x61, which then folds to 0x41.
    for (int k = 3; k >= 0; --k) c = (c << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(k)]);
    // The lower-case letters of code page 932's repertoire, as Windows upcases them.
    if ((c >= U'a' && c <= U'z') || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F) ||
        (c >= 0xFF41 && c <= 0xFF5A))
      c -= 0x20;
    else if (c >= 0x2170 && c <= 0x2179)
      c -= 0x10;
    else if (c == 0x451)
      c = 0x401;
    key += c;
    i += n;
  }
  return key;
}

std::string Json(const std::string& utf8) {
  std::string out = "\"";
  // Unsigned, or where char is signed the UTF-8 bytes from 0x80 up would count as below 0x20 and
  // be escaped.
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace adspack
