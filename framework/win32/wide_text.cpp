/*
 * Converts names between UTF-16 and the code page the A file functions use at the moment, and
 * compares wide names without regard to case. Both conversions call the system twice, first for
 * the length and then for the text.
 */
#include "framework/win32/wide_text.h"

UINT FileCodePage() { return ::AreFileApisANSI() ? CP_ACP : CP_OEMCP; }

bool ToWide(const char* text, std::wstring* out) {
  if (!text) return false;
  // With -1 the count includes the terminating null: "ab" gives 3, and the resize below cuts it to
  // 2.
  const int n = ::MultiByteToWideChar(FileCodePage(), MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (n < 1) return false;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  if (::MultiByteToWideChar(FileCodePage(), MB_ERR_INVALID_CHARS, text, -1, &wide[0], n) != n) return false;
  wide.resize(static_cast<std::size_t>(n) - 1);
  *out = std::move(wide);
  return true;
}

bool FromWide(const wchar_t* wide, int length, std::string* out) {
  out->clear();
  // WideCharToMultiByte fails on a length of 0, so empty text has to succeed here.
  if (length == 0) return true;
  BOOL usedDefault = FALSE;
  const int n = ::WideCharToMultiByte(FileCodePage(), WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, nullptr,
                                      &usedDefault);
  if (n <= 0) return false;
  out->assign(static_cast<std::size_t>(n), '\0');
  if (::WideCharToMultiByte(FileCodePage(), WC_NO_BEST_FIT_CHARS, wide, length, &(*out)[0], n, nullptr,
                            &usedDefault) != n)
    return false;
  return !usedDefault;
}

namespace {
std::wstring UpperCase(const std::wstring& s) {
  std::wstring out(s.size(), L'\0');
  // When the mapping fails the name stays as it is, and SameFileName may then tell case apart.
  if (s.empty() || ::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, s.data(), static_cast<int>(s.size()), &out[0],
                                  static_cast<int>(out.size())) != static_cast<int>(s.size()))
    return s;
  return out;
}
}  // namespace

bool SameFileName(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && (a == b || UpperCase(a) == UpperCase(b));
}
