// mkads: a package archive for the end-to-end scenarios, and the files it
// should install.
//   mkads ARCHIVE EXPECT_DIR "Display|Folder|Launch.exe; name:size; ..."
// The description is UTF-8 (names become code page 932 in the archive);
// entry bytes are Pattern(index, size). Each entry is also written to
// EXPECT_DIR under its UTF-8 name, which is how Wine names the installed file.
#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/writer.h"
#include "tests/support/fixture.h"

namespace {

std::string ToCp932(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 converter");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size(), outLeft = out.size();
  char* o = &out[0];
  size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) throw std::runtime_error("not convertible to CP932: " + utf8);
  out.resize(out.size() - outLeft);
  return out;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, sep)) parts.push_back(part);
  return parts;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: mkads ARCHIVE EXPECT_DIR DESCRIPTION\n");
    return 2;
  }
  try {
    // Split in UTF-8: '|' is a trail byte in code page 932.
    std::vector<std::string> parts = Split(argv[3], ';');
    std::vector<std::string> header = Split(parts.empty() ? std::string() : parts[0], '|');
    header.resize(3);
    ads::HeaderNames names{ToCp932(Trim(header[0])), ToCp932(Trim(header[1])), ToCp932(Trim(header[2]))};
    std::vector<ads::Entry> entries;
    for (size_t i = 1; i < parts.size(); ++i) {
      std::string item = Trim(parts[i]);
      if (item.empty()) continue;
      size_t colon = item.rfind(':');
      std::string name = item.substr(0, colon);
      size_t size = colon == std::string::npos ? 0 : std::stoul(item.substr(colon + 1));
      std::string data = Pattern(static_cast<int>(entries.size()), size);
      WriteFile(std::string(argv[2]) + "/" + name, data);
      entries.push_back({ToCp932(name), data});
    }
    WriteFile(argv[1], ads::BuildArchive(names, entries));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkads: %s\n", e.what());
    return 1;
  }
  return 0;
}
