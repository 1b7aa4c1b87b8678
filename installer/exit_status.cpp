/*
 * Maps how a run ended to an exit code: a finished install attempt outranks a start failure, and a
 * start failure outranks a plain close.
 */
#include "installer/exit_status.h"

#include "framework/exit_code.h"

int ExitCodeForFailure(const CException& e, const InstallState& state, bool administrator) {
  const auto* file = dynamic_cast<const CFileException*>(&e);
  if (!file) return exitcode::kFailed;
  const CString& name = file->m_strFileName;
  // Tested before the access check, so an archive that was denied still counts as an unreadable
  // kit, even without administrator rights.
  if (state.m_startError || name.IsEmpty() || name == state.m_szProgramArchivePath ||
      name == state.m_szDataArchivePath)
    return exitcode::kKitUnreadable;
  if (file->m_cause == CFileException::accessDenied && !administrator) return exitcode::kNotElevated;
  return exitcode::kFileError;
}

int ExitCodeAtClose(const std::optional<int>& lastInstall, const InstallState& state, bool administrator) {
  if (lastInstall) return *lastInstall;
  if (state.m_startError) return ExitCodeForFailure(*state.m_startError, state, administrator);
  return exitcode::kClosedByUser;
}
