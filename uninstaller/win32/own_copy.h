// A running program's file cannot be removed, and the registered uninstall
// removes the folder it runs from. So it runs from a copy of itself in a
// folder of its own under the user's temp folder; the copy waits for the
// first process to end, removes the install folder, and has the system
// remove its own file and folder at the next start.
#pragma once

#include <string>

namespace owncopy {

// Makes a fresh folder under the temp folder (never one that was there),
// copies the program into it and starts it with `arguments` and the wait
// switch naming this process. True when the copy runs; false leaves no
// folder behind.
bool StartCopy(const std::wstring& arguments);

// In the copy: waits (a minute at most) for the process behind `handle`,
// then closes the handle.
void WaitForStarter(unsigned long handle);

// In the copy: its own file and folder go at the system's next start. Only
// a copy in a folder that StartCopy names is touched.
void RemoveAtRestart();

}  // namespace owncopy
