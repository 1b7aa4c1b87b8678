// Reads the version resource of a Windows program on the host, from the
// file's own bytes (no Windows API), and prints it as UTF-8 lines:
//   FILEVERSION 1.0.0.1
//   PRODUCTVERSION 1.0.0.1
//   041104b0 CompanyName=...        (each text, in the file's order)
//   Translation 0411 1200
// The kit tests compare these lines with what the kit build was given.
// usage: verinfo PROGRAM.exe; exit status 1 when the file has no readable
// version resource.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

struct Bad : std::runtime_error {
  using std::runtime_error::runtime_error;
};

uint32_t U16(const Bytes& b, size_t at) {
  if (at + 2 > b.size()) throw Bad("truncated");
  return b[at] | b[at + 1] << 8;
}

uint32_t U32(const Bytes& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

size_t Align4(size_t at) { return (at + 3) & ~size_t{3}; }

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The UTF-16 text at `at`, up to its NUL or `end`; `*next` is past the NUL.
std::string Utf16(const Bytes& b, size_t at, size_t end, size_t* next = nullptr) {
  std::string out;
  while (at + 2 <= end) {
    uint32_t c = U16(b, at);
    at += 2;
    if (c == 0) break;
    if (c >= 0xD800 && c < 0xDC00 && at + 2 <= end) {
      uint32_t low = U16(b, at);
      if (low < 0xDC00 || low >= 0xE000) throw Bad("a lone surrogate");
      at += 2;
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      throw Bad("a lone surrogate");
    }
    AppendUtf8(out, c);
  }
  if (next != nullptr) *next = at;
  return out;
}

// One node of the version tree: length, value length, type, key, value.
struct Node {
  size_t begin, end;     // the whole node
  std::string key;
  size_t value;          // where the value starts
  uint32_t valueLength;  // in bytes for binary values, in characters for texts
  bool text;
  size_t children;       // where the first child starts
};

Node ReadNode(const Bytes& b, size_t at, size_t limit) {
  Node n;
  n.begin = at;
  uint32_t length = U16(b, at);
  if (length < 6 || at + length > limit) throw Bad("a node's length leaves its parent");
  n.end = at + length;
  n.valueLength = U16(b, at + 2);
  n.text = U16(b, at + 4) == 1;
  size_t keyEnd = 0;
  n.key = Utf16(b, at + 6, n.end, &keyEnd);
  n.value = Align4(keyEnd);
  size_t valueBytes = n.text ? n.valueLength * 2 : n.valueLength;
  if (n.value + valueBytes > n.end) throw Bad("a value leaves its node");
  n.children = Align4(n.value + valueBytes);
  return n;
}

std::vector<Node> Children(const Bytes& b, const Node& parent) {
  std::vector<Node> out;
  for (size_t at = parent.children; at < parent.end; at = Align4(out.back().end)) {
    out.push_back(ReadNode(b, at, parent.end));
  }
  return out;
}

std::string Version(uint32_t ms, uint32_t ls) {
  return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." + std::to_string(ls >> 16) + "." +
         std::to_string(ls & 0xFFFF);
}

// The file offset of the bytes at `rva`, through the section table.
struct Sections {
  const Bytes& b;
  size_t table;
  unsigned count;
  size_t Offset(uint32_t rva, uint32_t size) const {
    for (unsigned i = 0; i < count; ++i) {
      size_t s = table + 40 * i;
      uint32_t va = U32(b, s + 12), raw = U32(b, s + 16), pointer = U32(b, s + 20);
      if (rva >= va && uint64_t{rva} + size <= uint64_t{va} + raw) {
        size_t at = pointer + (rva - va);
        if (at + size > b.size()) throw Bad("a section leaves the file");
        return at;
      }
    }
    throw Bad("an address in no section");
  }
};

// The first entry of the resource directory at `dir` (relative to `base`)
// whose id is `id`, or its first entry when `id` is negative.
uint32_t DirectoryEntry(const Bytes& b, size_t base, uint32_t dir, long id) {
  size_t at = base + dir;
  unsigned named = U16(b, at + 12), ids = U16(b, at + 14);
  for (unsigned i = 0; i < named + ids; ++i) {
    size_t e = at + 16 + 8 * i;
    uint32_t name = U32(b, e), target = U32(b, e + 4);
    if (id < 0 || (!(name & 0x80000000u) && name == static_cast<uint32_t>(id))) return target;
  }
  throw Bad(id == 16 ? "no version resource" : "an empty resource directory");
}

void Print(const Bytes& b) {
  if (U16(b, 0) != 0x5A4D) throw Bad("not a Windows program (no MZ)");
  size_t pe = U32(b, 0x3C);
  if (U32(b, pe) != 0x4550) throw Bad("not a PE file");
  unsigned sections = U16(b, pe + 6), optionalSize = U16(b, pe + 20);
  size_t optional = pe + 24;
  size_t directories = optional + (U16(b, optional) == 0x20B ? 112 : 96);
  Sections table{b, optional + optionalSize, sections};
  uint32_t resourceRva = U32(b, directories + 2 * 8), resourceSize = U32(b, directories + 2 * 8 + 4);
  size_t base = table.Offset(resourceRva, resourceSize);

  uint32_t dir = DirectoryEntry(b, base, 0, 16);  // RT_VERSION
  if (!(dir & 0x80000000u)) throw Bad("a leaf where the names should be");
  dir = DirectoryEntry(b, base, dir & 0x7FFFFFFFu, 1);
  if (!(dir & 0x80000000u)) throw Bad("a leaf where the languages should be");
  uint32_t leaf = DirectoryEntry(b, base, dir & 0x7FFFFFFFu, -1);
  if (leaf & 0x80000000u) throw Bad("a directory where the data should be");
  uint32_t dataRva = U32(b, base + leaf), dataSize = U32(b, base + leaf + 4);
  size_t data = table.Offset(dataRva, dataSize);

  Node root = ReadNode(b, data, data + dataSize);
  if (root.key != "VS_VERSION_INFO" || root.valueLength != 52 || U32(b, root.value) != 0xFEEF04BDu) {
    throw Bad("no VS_VERSION_INFO with a fixed part");
  }
  std::printf("FILEVERSION %s\n", Version(U32(b, root.value + 8), U32(b, root.value + 12)).c_str());
  std::printf("PRODUCTVERSION %s\n", Version(U32(b, root.value + 16), U32(b, root.value + 20)).c_str());
  for (const Node& info : Children(b, root)) {
    for (const Node& table : Children(b, info)) {
      if (info.key == "StringFileInfo") {
        for (const Node& s : Children(b, table)) {
          std::string value = s.valueLength == 0 ? "" : Utf16(b, s.value, s.value + s.valueLength * 2);
          std::printf("%s %s=%s\n", table.key.c_str(), s.key.c_str(), value.c_str());
        }
      } else if (info.key == "VarFileInfo") {
        std::printf("%s", table.key.c_str());
        for (size_t at = table.value; at + 4 <= table.value + table.valueLength; at += 4) {
          std::printf(" %04x %u", static_cast<unsigned>(U16(b, at)), static_cast<unsigned>(U16(b, at + 2)));
        }
        std::printf("\n");
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: verinfo PROGRAM.exe\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "verinfo: cannot open %s\n", argv[1]);
    return 1;
  }
  Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    Print(b);
  } catch (const Bad& e) {
    std::fprintf(stderr, "verinfo: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
