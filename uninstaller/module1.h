// Module1: the Windows version as one number in text, which the uninstall
// command compares with 6 to choose the form of the shared data folder.
#pragma once

#include <cstdint>

#include "framework/cstring.h"

namespace Module1 {

constexpr std::uint32_t kPlatformWindows = 1;  // VER_PLATFORM_WIN32_WINDOWS
constexpr std::uint32_t kPlatformNT = 2;  // VER_PLATFORM_WIN32_NT

// The system's version record, in the 148-byte layout of OSVERSIONINFOA.
struct OsVersionRecord {
  std::uint32_t dwOSVersionInfoSize;
  std::uint32_t dwMajorVersion;
  std::uint32_t dwMinorVersion;
  std::uint32_t dwBuildNumber;
  std::uint32_t dwPlatformId;
  char szCSDVersion[128];
};
static_assert(sizeof(OsVersionRecord) == 148, "the record the system fills is 148 bytes");

// Platform 1 (the 9x family): the minor number; platform 2 (NT): the major
// number; any other: "Failed". Plain decimal digits.
CString VersionText(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor);

// Asks the system (GetVersionExA) and decides by VersionText. A failed call
// leaves the cleared record, so it gives "Failed".
CString GetOSVersion();

// The platform's GetVersionExA: one per side (win32/, posix/). The result is
// not looked at.
void CallGetVersionEx(OsVersionRecord* record);

}  // namespace Module1
