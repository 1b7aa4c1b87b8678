#include "uninstaller/exit_status.h"

#include "framework/exit_code.h"
#include "runtime/error.h"
#include "uninstaller/registered_uninstall.h"

namespace registered {

int ExitCode(Outcome outcome, bool denied, bool administrator) {
  switch (outcome) {
    case Outcome::Done: return exitcode::kDone;
    case Outcome::Declined: return exitcode::kClosedByUser;
    case Outcome::Refused: return exitcode::kRefused;
    case Outcome::Failed: break;
  }
  return denied && !administrator ? exitcode::kNotElevated : exitcode::kFileError;
}

int ExitCodeForError(int number, bool administrator) {
  if (number == rt::errPermissionDenied) return administrator ? exitcode::kFileError : exitcode::kNotElevated;
  // The file and path errors; a version text that is no number, memory or
  // anything else is no file's fault.
  if (number >= rt::errBadFileName && number <= rt::errPathNotFound) return exitcode::kFileError;
  return exitcode::kFailed;
}

}  // namespace registered
