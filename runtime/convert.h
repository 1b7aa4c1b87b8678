// The run time's conversion of text to a number, as used when text meets a
// number in a comparison.
#pragma once

namespace rt {

// `text` as a double: blanks around it, a sign, decimal digits with an
// optional fraction and exponent (E or D), or "&H"/"&O" followed by hex or
// octal digits. Anything else, the empty text included, raises
// RuntimeError(errTypeMismatch).
double TextToDouble(const char* text);

}  // namespace rt
