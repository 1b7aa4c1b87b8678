/*
 * Turns text into a double in two ways: prefixed hex or octal is summed digit by digit, while
 * decimal text is checked and copied into a plain form for strtod. Whatever fits neither form ends
 * in Mismatch.
 */
#include "runtime/convert.h"

#include <cstdlib>
#include <string>

#include "runtime/error.h"

namespace rt {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  // A digit too large for the base is refused as well: '9' in base 8 gives -1.
  return v < base ? v : -1;
}

[[noreturn]] void Mismatch() { throw RuntimeError(errTypeMismatch); }

}  // namespace

double TextToDouble(const char* text) {
  std::string s = text ? text : "";
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  s = s.substr(b, e - b);
  if (s.empty()) Mismatch();

  // A bare "&H" is too short for this branch and fails below for lack of digits.
  if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
    double v = 0;
    for (std::size_t i = 2; i < s.size(); ++i) {
      int d = DigitValue(s[i], base);
      if (d < 0) Mismatch();
      // "&H1F" gives 1 * 16 + 15 = 31. Summing in a double means that long input loses precision
      // instead of wrapping round.
      v = v * base + d;
    }
    return v;
  }

  // Checked by hand so that strtod sees only the plain form it reads the
  // same everywhere: no "inf", "nan", hex floats or locale separators.
  std::string plain;
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') plain += s[i++];
  std::size_t digits = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i, ++digits) plain += s[i];
  if (i < s.size() && s[i] == '.') {
    plain += s[i++];
    for (; i < s.size() && IsDigit(s[i]); ++i, ++digits) plain += s[i];
  }
  // The count covers both sides of the point, so "5." and ".5" pass but "." does not.
  if (digits == 0) Mismatch();
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    // strtod does not know the D exponent: "1.5D3" becomes "1.5e3", which is 1500.
    plain += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    std::size_t expDigits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i, ++expDigits) plain += s[i];
    if (expDigits == 0) Mismatch();
  }
  // Leftover text such as the comma in "1,000" is refused.
  if (i != s.size()) Mismatch();
  return std::strtod(plain.c_str(), nullptr);
}

}  // namespace rt
