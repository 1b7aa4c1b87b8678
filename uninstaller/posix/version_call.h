// What the version probe reports on the POSIX side, set by the tests: the
// platform id and version numbers a Windows system would put in the record.
#pragma once

#include <cstdint>

namespace Module1 {

// Makes the next probes see these numbers.
void SetReportedVersion(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor);
// Makes the next probes fail as the system call can (the record unchanged).
void SetVersionCallFails();

}  // namespace Module1
