// The Windows error code that the POSIX sides report for an errno, so that
// the host runs the tables that ship: CFileException's causes for the file
// side, the run time's error numbers for its file-system services.
#pragma once

namespace oserror {

// The code Windows gives for what `err` says. An errno Windows has no code
// for comes back as an application-defined code (bit 29) that carries it.
long WindowsCode(int err);
// The errno a code of WindowsCode stands for (the first of several), for a
// text in the host's words; 0 for a code no errno gives.
int ErrnoOf(long code);

}  // namespace oserror
