/*
 * GetOSVersion has CallGetVersionEx fill a version record and VersionText reduces it to one
 * number: NT 6.1 gives "6", platform 1 with 4.10 gives "10".
 */
#include "uninstaller/module1.h"

#include <cstring>
#include <string>

namespace Module1 {

CString VersionText(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor) {
  if (platformId == kPlatformWindows) return CString(std::to_string(minor));
  if (platformId == kPlatformNT) return CString(std::to_string(major));
  return CString("Failed");
}

CString GetOSVersion() {
  OsVersionRecord record;
  std::memset(&record, 0, sizeof record);
  // Set before the call, which checks it to know the record's layout.
  record.dwOSVersionInfoSize = sizeof record;
  std::memset(record.szCSDVersion, ' ', sizeof record.szCSDVersion);
  CallGetVersionEx(&record);
  return VersionText(record.dwPlatformId, record.dwMajorVersion, record.dwMinorVersion);
}

}  // namespace Module1
