// What the fuzz targets share: a failed property ends the run loudly (a
// crash for libFuzzer, a failure for the replay), and a scratch tree whose
// every file can be listed after each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "tests/support/temp_dir.h"

// Prints `what` and `detail`, then aborts.
[[noreturn]] void Fail(const char* what, const std::string& detail = std::string());
inline void Require(bool ok, const char* what, const std::string& detail = std::string()) {
  if (!ok) Fail(what, detail);
}

// A fresh temporary folder with the drive folders `depth` levels below it,
// so that a path climbing out of a drive folder by ".." still lands inside
// the tree, where Listing() sees it.
class Scratch {
 public:
  explicit Scratch(int depth);
  // The POSIX folder where drive folders go ("<top>/n1/.../nDEPTH").
  const std::string& base() const { return base_; }
  // base() + "/" + rel.
  std::string At(const std::string& rel) const { return base_ + "/" + rel; }
  // Everything under the top folder, by path relative to base() (ancestors of
  // base() appear as "../..."): folders with a trailing "/", files with their
  // bytes.
  std::map<std::string, std::string> Listing() const;
  // Removes everything below base().
  void Clear() const;

 private:
  TempDir top_;
  std::string base_;
  int depth_;
};

// The input as a string, cut at its first NUL.
inline std::string CString0(const std::uint8_t* data, std::size_t size, std::size_t* used) {
  std::size_t n = 0;
  while (n < size && data[n] != 0) ++n;
  *used = n < size ? n + 1 : n;
  return std::string(reinterpret_cast<const char*>(data), n);
}

// Printable form of a byte string for failure messages.
std::string Escaped(const std::string& bytes);
