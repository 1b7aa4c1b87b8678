/*
 * Keeps one process-wide set of version numbers, which the setters replace whole and
 * CallGetVersionEx copies into the caller's record.
 */
#include "uninstaller/posix/version_call.h"

#include "uninstaller/module1.h"

namespace Module1 {
namespace {
struct Reported {
  bool set = false;
  std::uint32_t platformId = 0, major = 0, minor = 0;
};
Reported& R() {
  static Reported r;
  return r;
}
}  // namespace

void SetReportedVersion(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor) {
  R() = Reported{true, platformId, major, minor};
}

void SetVersionCallFails() { R() = Reported(); }

void CallGetVersionEx(OsVersionRecord* record) {
  // Leaving the record untouched is how a failure shows: a cleared one keeps platform 0, which
  // VersionText turns into "Failed".
  if (!R().set || record->dwOSVersionInfoSize != sizeof *record) return;
  record->dwMajorVersion = R().major;
  record->dwMinorVersion = R().minor;
  record->dwBuildNumber = 1;
  record->dwPlatformId = R().platformId;
}

}  // namespace Module1
