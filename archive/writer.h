// Making package archives: the header and tables for a list of entries,
// with the entries' bytes packed right after the offset table.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ads {

struct HeaderNames {
  std::string displayName, folderName, launchFile;  // code page 932 bytes, at most 31 each
};

struct EntryInfo {
  std::string name;  // code page 932 bytes, at most 31
  std::uint32_t size = 0;
};

class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Header, name table and offset table (DataStart(n) bytes) for `entries`,
// whose bytes follow in order. Throws FormatError when the names, the count
// or the total size do not fit the format.
std::string EncodeTables(const HeaderNames& names, const std::vector<EntryInfo>& entries);

struct Entry {
  std::string name;
  std::string data;
};
// A whole archive in memory, for small archives (tests, fixtures).
std::string BuildArchive(const HeaderNames& names, const std::vector<Entry>& entries);

}  // namespace ads
