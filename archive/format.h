// The package archive: a 112-byte header (three 32-byte names, the entry
// count at 96), 1001 name slots from 112, the offset table at 32144, then the
// entries' bytes back to back.
#pragma once

#include <cstdint>

namespace ads {

constexpr int kStringFieldSize = 32;
constexpr int kIntFieldSize = 4;
constexpr int kMaxEntries = 1001;

constexpr int kDisplayNamePos = 0;
constexpr int kFolderNamePos = 32;
constexpr int kLaunchFilePos = 64;
constexpr int kCountPos = 96;
constexpr int kNameTablePos = 112;
constexpr int kOffsetTablePos = 32144;

// Where the entries' bytes start when the producer packs them right after
// the offset table of an archive of `count` entries.
constexpr std::int64_t DataStart(int count) { return kOffsetTablePos + 4LL * (count + 1); }

// A little-endian integer field, assembled byte by byte, taken as signed.
inline std::int32_t DecodeInt(const unsigned char* b) {
  std::uint32_t v = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                    (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return static_cast<std::int32_t>(v);
}

inline void EncodeInt(std::int32_t value, unsigned char* b) {
  std::uint32_t v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace ads
