/*
 * Add sums the bytes copied and, when the constructor has decided that the line is shown, redraws
 * it through Draw at most every 200 ms until the total is reached; the destructor wipes it.
 */
#include "tools/adspack/progress.h"

#include <unistd.h>

#include <cstdio>

namespace adspack {
namespace {
constexpr std::int64_t kShownFrom = 64LL << 20;  // smaller jobs end before a line would help
constexpr double kMiB = 1024.0 * 1024.0;
}  // namespace

Progress::Progress(const char* verb, std::int64_t total)
    : verb_(verb), total_(total), shown_(total >= kShownFrom && ::isatty(STDERR_FILENO)) {
  start_ = last_ = std::chrono::steady_clock::now();
}

Progress::~Progress() {
  if (shown_) std::fputs("\r\033[K", stderr);
}

void Progress::Add(std::int64_t bytes) {
  done_ += bytes;
  if (!shown_) return;
  auto now = std::chrono::steady_clock::now();
  // The call that reaches the total draws even inside the 200 ms, so the line ends on 100% and not
  // on a stale figure.
  if (now - last_ < std::chrono::milliseconds(200) && done_ < total_) return;
  last_ = now;
  Draw();
}

void Progress::Draw() {
  double seconds = std::chrono::duration<double>(last_ - start_).count();
  double rate = seconds > 0 ? done_ / kMiB / seconds : 0;
  std::fprintf(stderr, "\r\033[K%s: %.1f of %.1f MiB (%.0f%%), %.1f MiB/s", verb_.c_str(), done_ / kMiB,
               total_ / kMiB, total_ ? 100.0 * done_ / total_ : 100.0, rate);
  std::fflush(stderr);
}

}  // namespace adspack
