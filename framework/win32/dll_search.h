// Start-up hardening of the shipped programs: the kit runs elevated from
// removable media and the Downloads folder, where anybody can put a DLL
// beside the exe. Call first thing in the entry, before anything can load a
// library.
#pragma once

// Restricts the DLL search of every later load to the system folder where
// the system allows it (SetDefaultDllDirectories, looked up at run time:
// Windows 8, or 7 and Vista with the loader update); elsewhere takes the
// current folder out of the search (SetDllDirectoryA("")). True when the
// search is limited to the system folder.
bool HardenDllSearch();
