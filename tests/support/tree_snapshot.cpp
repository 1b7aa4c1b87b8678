/*
 * Flattens a folder tree into a sorted map from relative path to one string of kind, mode and
 * contents, so two states of a disk compare by string equality. SnapshotTree fills the map by a
 * recursive walk; ChangesOutside and Filter then work on finished maps without touching the disk.
 */
#include "tests/support/tree_snapshot.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace {

void Walk(const std::string& root, const std::string& rel, bool withModes, TreeSnapshot* out) {
  // The mode is written in decimal with a trailing space: a 0755 folder becomes "dir 493 ".
  auto Mode = [withModes](const struct stat& st) {
    return withModes ? std::to_string(st.st_mode & 0777) + " " : std::string();
  };
  std::string path = rel.empty() ? root : root + "/" + rel;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    // readlink adds no NUL, so the text's length comes from n; a failed call leaves an empty
    // target.
    ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    (*out)[rel] = "link " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
  } else if (S_ISDIR(st.st_mode)) {
    (*out)[rel] = "dir " + Mode(st);
    if (DIR* d = ::opendir(path.c_str())) {
      while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") Walk(root, rel.empty() ? n : rel + "/" + n, withModes, out);
      }
      ::closedir(d);
    }
  } else if (S_ISREG(st.st_mode)) {
    std::string bytes;
    // A file its owner may not read is recorded without contents, since ReadFile would throw; root
    // can read it anyway.
    if ((st.st_mode & S_IRUSR) || ::getuid() == 0) bytes = ReadFile(path);
    (*out)[rel] = "file " + Mode(st) + bytes;
  } else {
    (*out)[rel] = "other " + Mode(st);
  }
}

}  // namespace

TreeSnapshot SnapshotTree(const std::string& root, bool withModes) {
  TreeSnapshot out;
  Walk(root, "", withModes, &out);
  // The walk stores the root itself under the empty path, and dropping it leaves only what lies
  // below.
  out.erase("");
  return out;
}

std::string ChangesOutside(const TreeSnapshot& before, const TreeSnapshot& after,
                           const std::function<bool(const std::string& path)>& allowed) {
  std::string changes;
  for (const auto& [path, state] : before) {
    auto it = after.find(path);
    if (allowed(path)) continue;
    if (it == after.end())
      changes += "removed " + path + "\n";
    else if (it->second != state)
      changes += "changed " + path + "\n";
  }
  // The first pass cannot see paths that exist only in `after`, so they are collected here.
  for (const auto& [path, state] : after)
    if (!before.count(path) && !allowed(path)) changes += "added " + path + "\n";
  return changes;
}

TreeSnapshot Filter(const TreeSnapshot& tree, const std::function<bool(const std::string& path)>& keep) {
  TreeSnapshot out;
  for (const auto& [path, state] : tree)
    if (keep(path)) out[path] = state;
  return out;
}

std::string DirEntry() { return "dir "; }
std::string FileEntry(const std::string& bytes) { return "file " + bytes; }
