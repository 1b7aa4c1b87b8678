// Names between the Linux side (UTF-8) and the archive (code page 932),
// and how Windows compares them.
#pragma once

#include <string>

namespace adspack {

enum class NameForm {
  kOk,
  kNotUtf8,   // the input is not UTF-8 text
  kNoCp932,   // some character has no code page 932 form
  kNotExact,  // it converts, but comes back as other text (e.g. U+00A5 becomes "\")
};

// UTF-8 to code page 932. Only an exact form is kOk; for kNotExact, *back
// holds the UTF-8 that Windows would show for *cp932.
NameForm ToCp932(const std::string& utf8, std::string* cp932, std::string* back);

// Code page 932 to UTF-8; false when the bytes are not code page 932 text.
bool ToUtf8(const std::string& cp932, std::string* utf8);

// For messages and listings: the UTF-8 form, with \xNN for bytes that are
// not code page 932 text.
std::string Shown(const std::string& cp932);

// Two names are the same file on Windows when their keys are equal: the
// names as Unicode with the letters that Windows' file systems take as
// equal folded (ASCII, full-width Latin, Greek, Cyrillic, Roman numerals).
std::u32string FoldKey(const std::string& cp932);

// A JSON string literal for UTF-8 text.
std::string Json(const std::string& utf8);

}  // namespace adspack
