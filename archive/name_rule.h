// Which names may become a file of their own directly inside a folder.
#pragma once

namespace ads {

// A plain file name: not empty, ".", or ".."; no "\" "/" ":" "*" "?" '"' "<"
// ">" "|" or control character; not ending in "." or " "; not a device name
// (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension, any case); no
// double-byte character cut short or with a second byte that cannot follow
// its lead byte; not a short-name form (below). Scanned by code page 932
// characters.
bool IsPlainFileName(const char* name);

// Whether a display name gives the desktop shortcut a file of its own: the
// name made, display name + ".lnk", is a plain file name, and the display
// name is not empty (a shortcut named ".lnk" would have no name to show).
// The rule goes by the name made: "Orvenna Inc." gives "Orvenna Inc..lnk",
// a plain name; "ORVENN~1" gives "ORVENN~1.lnk", a short-name form.
bool IsShortcutName(const char* displayName);

// A name that the file system may take for the short (8.3) name of another
// file in the same folder: opening it would open that file, creating it as a
// folder would find that folder. "COMMON~1" is "Common Files" on Windows;
// Wine makes its own short names, "COMM~CP1" for the same folder.
//
// The form refused: at most 8 characters before the only ".", at most 3
// after it, and a "~" among the first part. Every short name that Windows or
// Wine makes has that shape: Windows ends the first part with "~" and digits
// ("ORVENN~1", "OR1A2B~1" once names collide); Wine writes 8 characters, up
// to 4 of the long name, "~" up to the fifth and 3 hash letters or digits
// ("ORVE~JT4", "_~~~~AEF"). A name of any other shape is never looked up as a
// short name, so a tilde is safe in a longer name ("a~b long name.txt") or in
// the part after the dot. Characters are counted, not bytes: a short name
// made in another code page may hold 8 characters that take more than 8 bytes
// here. The "~" is the one-byte character: a trail byte 0x7E ("ミ" 0x83 0x7E)
// or the full-width "～" is no tilde to the file system.
bool IsShortNameForm(const char* name);

}  // namespace ads
