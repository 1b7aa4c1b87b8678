/*
 * Lays out the header and both tables in one zero-filled string, to which the entries' bytes are
 * then appended in list order. A running 64-bit offset starts at the end of the tables and grows
 * by each entry's size, so the table is right only for data that follows in that order without
 * gaps.
 */
#include "archive/writer.h"

#include <cstring>

#include "archive/format.h"

namespace ads {
namespace {

// The buffer is already zeroed, so a text of up to 31 bytes keeps a NUL after it.
void PutString(std::string& out, std::size_t pos, const std::string& text, const char* what) {
  if (text.size() >= static_cast<std::size_t>(kStringFieldSize))
    throw FormatError(std::string(what) + " is longer than 31 bytes");
  if (text.find('\0') != std::string::npos) throw FormatError(std::string(what) + " contains a NUL byte");
  std::memcpy(&out[pos], text.data(), text.size());
}

void PutInt(std::string& out, std::size_t pos, std::int64_t value) {
  unsigned char b[4];
  EncodeInt(static_cast<std::int32_t>(value), b);
  std::memcpy(&out[pos], b, 4);
}

}  // namespace

std::string EncodeTables(const HeaderNames& names, const std::vector<EntryInfo>& entries) {
  if (entries.size() > static_cast<std::size_t>(kMaxEntries))
    throw FormatError("more than 1001 entries");
  const int count = static_cast<int>(entries.size());
  std::string out(static_cast<std::size_t>(DataStart(count)), '\0');
  PutString(out, kDisplayNamePos, names.displayName, "the display name");
  PutString(out, kFolderNamePos, names.folderName, "the folder name");
  PutString(out, kLaunchFilePos, names.launchFile, "the launch file name");
  PutInt(out, kCountPos, count);
  std::int64_t offset = DataStart(count);
  for (int i = 0; i < count; ++i) {
    PutString(out, kNameTablePos + kStringFieldSize * i, entries[i].name, "an entry name");
    PutInt(out, kOffsetTablePos + 4 * i, offset);
    offset += entries[i].size;
    // Tested before the next PutInt narrows the offset to 32 bits.
    if (offset > 0x7FFFFFFF) throw FormatError("the archive would reach 2 GiB");
  }
  // One offset more than there are entries gives the last entry its end; with no entries it is
  // 32148.
  PutInt(out, kOffsetTablePos + 4 * count, offset);
  return out;
}

std::string BuildArchive(const HeaderNames& names, const std::vector<Entry>& entries) {
  std::vector<EntryInfo> infos;
  for (const Entry& e : entries) infos.push_back({e.name, static_cast<std::uint32_t>(e.data.size())});
  std::string out = EncodeTables(names, infos);
  for (const Entry& e : entries) out += e.data;
  return out;
}

}  // namespace ads
