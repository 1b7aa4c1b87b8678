/*
 * Turns a broken property into an abort and manages a scratch tree that can be read back whole.
 * Listing() walks from the top folder, not from base(), so entries that landed above base() show
 * up too; Clear() empties base() but leaves that folder standing. Trouble while reading the tree
 * aborts through Require, whereas removal ignores errors.
 */
#include "fuzz/fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz property failed: %s\n%s\n", what, detail.c_str());
  std::abort();
}

std::string Escaped(const std::string& bytes) {
  std::string out;
  // Exactly fits "\x", two digits and the NUL; the unsigned loop variable keeps bytes from 0x80 up
  // at two digits.
  char hex[5];
  for (unsigned char c : bytes) {
    // The backslash is escaped as well, so a literal "\x41" in the input cannot be mistaken for an
    // escaped byte.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

namespace {

std::string Contents(const std::string& path, std::size_t size) {
  std::string bytes(size, '\0');
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  Require(fd >= 0, "cannot open", path);
  ssize_t n = ::read(fd, &bytes[0], size);
  ::close(fd);
  Require(n == static_cast<ssize_t>(size), "short read", path);
  return bytes;
}

void Walk(const std::string& path, const std::string& rel, std::map<std::string, std::string>* out) {
  DIR* d = ::opendir(path.c_str());
  Require(d != nullptr, "scratch folder unreadable", path);
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    std::string p = path + "/" + n, r = rel + n;
    if (e->d_type == DT_DIR) {
      (*out)[r + "/"] = std::string();
      Walk(p, r + "/", out);
      continue;
    }
    // A file system may report DT_UNKNOWN in d_type, so lstat settles what is a folder.
    struct stat st;
    Require(::lstat(p.c_str(), &st) == 0, "lstat failed", p);
    if (S_ISDIR(st.st_mode)) {
      (*out)[r + "/"] = std::string();
      Walk(p, r + "/", out);
    } else {
      (*out)[r] = Contents(p, static_cast<std::size_t>(st.st_size));
    }
  }
  ::closedir(d);
}

void RemoveBelow(const std::string& path) {
  DIR* d = ::opendir(path.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    std::string p = path + "/" + n;
    struct stat st;
    // lstat does not follow links, so a link to a folder is itself unlinked and the folder's
    // contents stay.
    if (::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      RemoveBelow(p);
      ::rmdir(p.c_str());
    } else {
      ::unlink(p.c_str());
    }
  }
  ::closedir(d);
}

}  // namespace

// top_ is declared before base_, so it is constructed by the time its path is read here.
Scratch::Scratch(int depth) : base_(top_.path()), depth_(depth) {
  for (int i = 1; i <= depth; ++i) {
    base_ += "/n" + std::to_string(i);
    MakeDir(base_);
  }
}

std::map<std::string, std::string> Scratch::Listing() const {
  std::map<std::string, std::string> all, out;
  Walk(top_.path(), "", &all);
  // Re-root the names at base(): "n1/.../nD/x" becomes "x", anything else
  // is named by how far above base() it lies.
  std::string prefix;
  // With depth 2 the prefix is "n1/n2/": "n1/n2/a" is listed as "a", "n1/x" as "<outside
  // base>/n1/x", while "n1/" and "n1/n2/" themselves are dropped.
  for (int i = 1; i <= depth_; ++i) prefix += "n" + std::to_string(i) + "/";
  for (auto& kv : all) {
    const std::string& name = kv.first;
    if (name.compare(0, prefix.size(), prefix) == 0) {
      if (name.size() > prefix.size()) out[name.substr(prefix.size())] = kv.second;
    } else if (prefix.compare(0, name.size(), name) != 0) {
      out["<outside base>/" + name] = kv.second;  // not one of base()'s ancestors
    }
  }
  return out;
}

void Scratch::Clear() const { RemoveBelow(base_); }
