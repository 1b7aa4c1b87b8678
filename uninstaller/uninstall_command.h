// The uninstall command, run by the form's only button: removes the install
// folder, the shared data folder, the two folders at the root of drive C:
// and the desktop shortcut, each only when it is there. Every failure is a
// rt::RuntimeError that leaves at once; nothing here handles it.
#pragma once

#include <functional>

#include "framework/cstring.h"

void Command2_Click();

// The targets in their order, with `installFolder` as the first: each
// removed when it is there. `*current` (when given) names the target being
// removed, so that a caller that handles the error can say which one.
// `removed` (when given) is told each target that was there and went.
void RemoveTargets(const CString& installFolder, CString* current,
                   const std::function<void(const CString&)>& removed = nullptr);

// With registration compiled in: the product's entry goes when the folder
// it names is gone, so that no entry outlives its files. Asks and tells
// nothing; a registry that cannot be read or written is left as it is.
void RemoveEntryWithoutFiles();
