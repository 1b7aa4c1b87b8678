// Which exit code (framework/exit_code.h) an installer run ends with.
#pragma once

#include <optional>

#include "framework/exception.h"
#include "installer/install_state.h"

// The code of an install (or a start) that `e` stopped. The kit is not
// readable when the start failed or the report names one of the archives
// or no file at all (a read inside an archive); an access denied without
// administrator rights is the want of them; any other file error is one.
int ExitCodeForFailure(const CException& e, const InstallState& state, bool administrator);

// The code when the dialog closes: the outcome of its last install; with
// none, the start's failure, else closed without installing.
int ExitCodeAtClose(const std::optional<int>& lastInstall, const InstallState& state, bool administrator);
