// Small archives from a one-line description:
//   "Display|Folder|Launch.exe; a.txt:5; b.bin:1025"
// header names, then entries as name:size whose bytes are Pattern(index, size).
#pragma once

#include <string>

#include "archive/writer.h"

std::string Pattern(int seed, std::size_t size);
std::string ArchiveFrom(const std::string& description);
// The entries that ArchiveFrom(description) holds.
std::vector<ads::Entry> EntriesOf(const std::string& description);
// Overwrites the 4-byte integer field at `pos` of `archive`.
void PatchInt(std::string& archive, std::size_t pos, std::int32_t value);
