// A fresh folder per test, removed afterwards, with helpers to read and
// write whole files by POSIX path.
#pragma once

#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
bool IsDir(const std::string& path);
void MakeDir(const std::string& path);
// Names in a folder, sorted.
std::string ListDir(const std::string& path);
// Descriptors this process holds: a sweep compares them around each run.
int OpenDescriptorCount();
