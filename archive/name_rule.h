// Which names may become a file of their own directly inside a folder.
#pragma once

namespace ads {

// A plain file name: not empty, ".", or ".."; no "\" "/" ":" "*" "?" '"' "<"
// ">" "|" or control character; not ending in "." or " "; not a device name
// (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension, any case); no
// double-byte character cut short or with a second byte that cannot follow
// its lead byte. Scanned by code page 932 characters.
bool IsPlainFileName(const char* name);

}  // namespace ads
