/*
 * Turns a one-line text description into archive entries with reproducible contents, so a test can
 * rebuild the expected bytes instead of storing them. Both entry points share one parser; one
 * returns the entries, the other passes them with the header names to the archive builder.
 */
#include "tests/support/fixture.h"

#include <cstring>
#include <sstream>

#include "archive/format.h"

// Depends on seed and size alone; with one seed, a shorter result is a prefix of a longer one.
std::string Pattern(int seed, std::size_t size) {
  std::string s(size, '\0');
  unsigned x = 2166136261u ^ static_cast<unsigned>(seed);
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 16777619u + 0x9E3779B9u;
    s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

namespace {
std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}
void Split(const std::string& s, char sep, std::vector<std::string>* out) {
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, sep)) out->push_back(part);
}
void Parse(const std::string& description, ads::HeaderNames* names, std::vector<ads::Entry>* entries) {
  std::vector<std::string> parts;
  Split(description, ';', &parts);
  std::vector<std::string> header;
  Split(parts.empty() ? std::string() : parts[0], '|', &header);
  // Missing header fields become empty, keeping the three indexings below valid.
  header.resize(3);
  *names = {Trim(header[0]), Trim(header[1]), Trim(header[2])};
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::string item = Trim(parts[i]);
    if (item.empty()) continue;
    // The last colon splits, so "C:\a:5" gives name "C:\a" and size 5; without a colon the size is
    // 0.
    std::size_t colon = item.rfind(':');
    std::string name = item.substr(0, colon);
    std::size_t size = colon == std::string::npos ? 0 : std::stoul(item.substr(colon + 1));
    // The seed is the entry's index, not counting skipped blank items.
    entries->push_back({name, Pattern(static_cast<int>(entries->size()), size)});
  }
}
}  // namespace

std::vector<ads::Entry> EntriesOf(const std::string& description) {
  ads::HeaderNames names;
  std::vector<ads::Entry> entries;
  Parse(description, &names, &entries);
  return entries;
}

std::string ArchiveFrom(const std::string& description) {
  ads::HeaderNames names;
  std::vector<ads::Entry> entries;
  Parse(description, &names, &entries);
  return ads::BuildArchive(names, entries);
}

void PatchInt(std::string& archive, std::size_t pos, std::int32_t value) {
  unsigned char b[4];
  ads::EncodeInt(value, b);
  // Writing past the end zero-fills the gap: 10 bytes patched at 8 become 12.
  if (archive.size() < pos + 4) archive.resize(pos + 4, '\0');
  std::memcpy(&archive[pos], b, 4);
}
