// What a folder tree holds, for checking that a run touched nothing outside
// the places it may write: every path (relative, "/"-separated) with its
// kind, permission bits and contents or link target.
#pragma once

#include <functional>
#include <map>
#include <string>

using TreeSnapshot = std::map<std::string, std::string>;

// `withModes` false leaves the permission bits out, for comparing with an
// expected tree built from DirEntry/FileEntry.
TreeSnapshot SnapshotTree(const std::string& root, bool withModes = true);

// Paths whose state differs between `before` and `after` (added, removed or
// changed) and for which `allowed` gives false, one per line.
std::string ChangesOutside(const TreeSnapshot& before, const TreeSnapshot& after,
                           const std::function<bool(const std::string& path)>& allowed);

// Keeps only the paths for which `keep` gives true.
TreeSnapshot Filter(const TreeSnapshot& tree, const std::function<bool(const std::string& path)>& keep);

// Snapshot entries as SnapshotTree gives them, for building expected trees.
std::string DirEntry();
std::string FileEntry(const std::string& bytes);
