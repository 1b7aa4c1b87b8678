// Start-up hardening of the shipped programs: the kit runs elevated from
// removable media and the Downloads folder, where anybody can put a DLL
// beside the exe. Call first thing in the entry, before anything can load a
// library.
#pragma once

// Restricts the DLL search of every later load to the system folder where
// the system allows it (SetDefaultDllDirectories, looked up at run time:
// Windows 8, or 7 and Vista with the loader update); elsewhere runs
// HardenDllSearchFallback. True when the search is limited to the system
// folder.
bool HardenDllSearch();

// Where the search cannot be limited: takes the current folder out of it
// (SetDllDirectoryA("")) and loads, from the system folder by full path,
// every library that the programs, the shell and the common controls load
// by name after start, so that those later loads find the copy already
// loaded and never look beside the exe. Public so that a test can run it on
// a system that has SetDefaultDllDirectories.
void HardenDllSearchFallback();

// The names HardenDllSearchFallback loads, null-terminated.
extern const char* const kLateLoadedLibraries[];
