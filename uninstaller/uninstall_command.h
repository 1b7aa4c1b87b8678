// The uninstall command, run by the form's only button: removes the install
// folder, the shared data folder, the two folders at the root of drive C:
// and the desktop shortcut, each only when it is there. Every failure is a
// rt::RuntimeError that leaves at once; nothing here handles it.
#pragma once

void Command2_Click();
