/*
 * Holds what a SIGINT, SIGTERM or SIGHUP handler needs to undo a run and report it. OnInterrupt
 * stores a callback and a message in globals and installs the handler, which runs the callback,
 * writes the message and ends the process by the same signal. HoldSignals blocks these signals for
 * a scope, and ClearInterrupt ends the arrangement. The remaining functions name a file's kind and
 * stop the process for tests.
 */
#include "tools/adspack/disk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace adspack {
namespace {

const int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

void (*g_takeBack)() = nullptr;
const char* g_command = "";
// A fixed array, so that the handler touches no std::string; OnInterrupt cuts longer text to 511
// bytes.
char g_done[512];

// Uses write because stdio is not async-signal-safe, and loops because one write may take only
// part.
void Put(const char* s) {
  for (std::size_t n = std::strlen(s); n > 0;) {
    ssize_t w = ::write(STDERR_FILENO, s, n);
    if (w <= 0) return;
    s += w;
    n -= static_cast<std::size_t>(w);
  }
}

void Interrupted(int sig) {
  if (g_takeBack) g_takeBack();
  Put("adspack ");
  Put(g_command);
  Put(sig == SIGINT ? ": interrupted by SIGINT; " : sig == SIGTERM ? ": interrupted by SIGTERM; " : ": interrupted by SIGHUP; ");
  Put(g_done);
  Put("\n");
  ::signal(sig, SIG_DFL);
  ::raise(sig);  // delivered when the handler returns: the end by that signal
}

}  // namespace

const char* KindOf(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFREG: return "a regular file";
    case S_IFDIR: return "a folder";
    case S_IFLNK: return "a symbolic link";
    case S_IFIFO: return "a FIFO";
    case S_IFSOCK: return "a socket";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    default: return "an unknown kind of file";
  }
}

HoldSignals::HoldSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kInterrupts) sigaddset(&set, sig);
  ::sigprocmask(SIG_BLOCK, &set, &old_);
}

// Restores the saved mask instead of unblocking, so an inner hold does not end an outer one.
HoldSignals::~HoldSignals() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

void OnInterrupt(void (*takeBack)(), const char* command, const std::string& done) {
  HoldSignals hold;
  g_takeBack = takeBack;
  g_command = command;
  std::size_t n = std::min(done.size(), sizeof g_done - 1);
  std::memcpy(g_done, done.data(), n);
  g_done[n] = '\0';
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = Interrupted;
  sigemptyset(&sa.sa_mask);
  for (int sig : kInterrupts) sigaddset(&sa.sa_mask, sig);  // one take-back at a time
  for (int sig : kInterrupts) ::sigaction(sig, &sa, nullptr);
}

void ClearInterrupt() {
  for (int sig : kInterrupts) ::signal(sig, SIG_DFL);
  g_takeBack = nullptr;
}

void StopBeforeEntryForTests(std::size_t index) {
  static const char* stopAt = std::getenv("ADSPACK_STOP_BEFORE_ENTRY");
  if (stopAt && *stopAt && std::strtoul(stopAt, nullptr, 10) == index) ::raise(SIGSTOP);
}

}  // namespace adspack
