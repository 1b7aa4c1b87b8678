// A running program's file cannot be removed, and the registered uninstall
// removes the folder it runs from. So it runs from a copy of itself in a
// folder of its own under the user's temp folder. The first process waits
// for the copy and ends with its exit code, so that whoever started it
// learns the outcome. Its file, held while it runs, is moved into the
// copy's folder before the install folder goes (a running program's file
// may be renamed, not deleted); where it cannot be (another volume), the
// copy lets the first process end early and waits for it. The copy has
// the system remove its own folder at the next start.
#pragma once

#include <string>

namespace owncopy {

// Makes a fresh folder under the temp folder (never one that was there),
// copies the program into it and starts it with `arguments` and the
// switches that hand it this process and a release event, then waits for
// it. True when the copy ran: `*exitCode` is its code, or -1 when it let
// this process go before its end. False leaves no folder behind.
bool RunCopy(const std::wstring& arguments, int* exitCode);

// In the copy, before the install folder `folder` goes: moves the first
// process's file there, when it is a plain file, into the copy's folder;
// if it cannot be moved, releases the first process and waits (a minute at
// most) for it to end.
void MoveStarterAside(const std::wstring& folder, unsigned long starter, unsigned long release);

// In the copy, when the run is over: a file moved aside goes at the next
// start when the uninstall was done, else back where it was, so that the
// entry left behind still starts it.
void SettleStarter(bool done);

// In the copy: its own file and folder go at the system's next start. Only
// a copy in a folder that StartCopy names is touched.
void RemoveAtRestart();

}  // namespace owncopy
