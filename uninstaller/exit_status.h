// Which exit code (framework/exit_code.h) an uninstaller run ends with.
#pragma once

namespace registered {

enum class Outcome;

// The code of a registered run that ended so; a refusal of access is the
// want of rights only without them.
int ExitCode(Outcome outcome, bool denied, bool administrator);

// The code of a run-time error (its number) that stopped the window's
// uninstall.
int ExitCodeForError(int number, bool administrator);

}  // namespace registered
