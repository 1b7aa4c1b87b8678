// Reading an archive's tables for list and verify: every field the
// installer reads, and every way in which they break the format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace adspack {

struct EntryView {
  std::string name;  // code page 932 bytes up to the NUL (all 32 when there is none)
  std::string utf8;  // the name in UTF-8, when it is code page 932 text
  std::int64_t start = -1, end = -1;  // -1: not in the file
};

struct ArchiveView {
  std::int64_t fileSize = 0;
  std::string displayName, folderName, launchFile;
  bool countRead = false;
  std::int32_t count = 0;
  std::vector<EntryView> entries;  // those whose name field is in the file, at most 1001
  std::vector<std::string> problems;  // one line each, UTF-8
};

enum class ArchiveKind { kProgram, kData };

// Reads the tables of the archive at `path` (never its entries' bytes).
// The program archive's header names must also be usable by the installer;
// the data archive's are never read. False with *error when the file cannot
// be read at all, or cannot be an archive at all (one line for all).
bool ReadArchive(const std::string& path, ArchiveKind kind, ArchiveView* view, std::string* error);

}  // namespace adspack
