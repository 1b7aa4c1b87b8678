// A progress line on the terminal for long copies: bytes done and the rate,
// redrawn a few times a second on stderr, erased at the end. Nothing at all
// when stderr is not a terminal or the job is small.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace adspack {

class Progress {
 public:
  Progress(const char* verb, std::int64_t total);
  ~Progress();
  void Add(std::int64_t bytes);

 private:
  void Draw();
  std::string verb_;
  std::int64_t total_, done_ = 0;
  bool shown_;
  std::chrono::steady_clock::time_point start_, last_;
};

}  // namespace adspack
