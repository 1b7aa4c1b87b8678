// What create and extract share on a disk that other users can write: the
// kind of a file for messages, signals held off while a name is made and
// recorded, the interrupt that takes back what the run made, and a stop for
// tests.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace adspack {

// "a FIFO", "a symbolic link", "a folder" ...: for "X: <kind>" messages.
const char* KindOf(mode_t mode);

// Holds off SIGINT, SIGTERM and SIGHUP for its lifetime, so that a name
// the run makes is recorded for the removal before an interrupt can come.
class HoldSignals {
 public:
  HoldSignals();
  ~HoldSignals();
  HoldSignals(const HoldSignals&) = delete;
  HoldSignals& operator=(const HoldSignals&) = delete;

 private:
  sigset_t old_;
};

// From here on, SIGINT, SIGTERM and SIGHUP call `takeBack` (which must be
// async-signal-safe), report "adspack COMMAND: interrupted by SIGx; DONE"
// on stderr and end the process by that signal. `done` is copied.
void OnInterrupt(void (*takeBack)(), const char* command, const std::string& done);
// Back to the default action.
void ClearInterrupt();

// For tests: when ADSPACK_STOP_BEFORE_ENTRY is `index`, the process stops
// itself (SIGSTOP) before it writes that entry, so that a test can change
// the disk at that point and then let it go on.
void StopBeforeEntryForTests(std::size_t index);

}  // namespace adspack
