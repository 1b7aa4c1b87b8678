// Each key is one file in the folder the tests set, named by the key's bytes
// in hex; one value a line: "T name text" or "N name number", the name and
// the text in hex, so that any byte survives.
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/posix/os_error.h"
#include "framework/registry.h"

namespace registry {

namespace {

// Empty means no store: WriteKey, ReadKey and DeleteKey then return 5 without touching a file.
std::string g_root;

// Two lower-case digits a byte, high half first: "A\" gives 415c. The result holds no space,
// newline or separator, so it can serve as a field of a line or as a file name.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Accepts only what Hex writes: an odd length or an upper-case digit fails. An empty input
// succeeds with an empty result. After a failure on a bad digit, `out` holds the bytes decoded so
// far.
bool Unhex(const std::string& hex, std::string* out) {
  auto nibble = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  if (hex.size() % 2) return false;
  out->clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    *out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

std::string KeyFile(const char* subkey) { return g_root + "/" + Hex(subkey) + ".key"; }

}  // namespace

void SetRootFolder(const char* folder) { g_root = folder ? folder : ""; }

long WriteKey(const char* subkey, const std::vector<Value>& values) {
  if (g_root.empty()) return 5;
  // The values go to a second file that then takes the key's name, so a failed write leaves the
  // old key whole, and a successful one replaces all its values.
  const std::string file = KeyFile(subkey), temp = file + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (const Value& v : values) {
      if (v.type == Value::Type::Number)
        out << "N " << Hex(v.name.str()) << ' ' << v.number << '\n';
      else
        out << "T " << Hex(v.name.str()) << ' ' << Hex(v.text.str()) << '\n';
    }
    // Flushing here brings out errors still held in the buffer. A file that could not be opened
    // ends here too, as the stream stays failed. The block then closes the file before the rename.
    if (!out.flush()) return 29;  // ERROR_WRITE_FAULT
  }
  if (std::rename(temp.c_str(), file.c_str()) != 0) return oserror::WindowsCode(errno);
  return 0;
}

long ReadKey(const char* subkey, std::vector<Value>* values) {
  values->clear();
  if (g_root.empty()) return 5;
  std::ifstream in(KeyFile(subkey), std::ios::binary);
  // Any failure to open the file counts as a missing key.
  if (!in) return 2;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string type, name, data;
    // A line without both a type and a name is skipped, and reading goes on with the next one.
    if (!(fields >> type >> name)) continue;
    // The failed read leaves data empty, which Unhex turns into an empty text.
    fields >> data;  // an empty text has none
    Value v;
    std::string bytes;
    if (!Unhex(name, &bytes)) continue;
    v.name = bytes;
    if (type == "N") {
      v.type = Value::Type::Number;
      v.number = static_cast<std::uint32_t>(std::stoul(data.empty() ? "0" : data));
    } else if (type == "T" && Unhex(data, &bytes)) {
      v.type = Value::Type::Text;
      v.text = bytes;
    } else {
      // An unknown type or a text that is not valid hex drops this value only.
      continue;
    }
    values->push_back(std::move(v));
  }
  return 0;
}

long DeleteKey(const char* subkey) {
  if (g_root.empty()) return 5;
  if (std::remove(KeyFile(subkey).c_str()) != 0) return errno == ENOENT ? 2 : oserror::WindowsCode(errno);
  return 0;
}

}  // namespace registry
