// Fuzz target: the path split, the install layout and the entry-name rule
// (short-name forms included), against properties written apart from the
// code. The input is up to three NUL-separated fields: a path (also taken as
// an entry name), a profile folder, and a byte for the Windows major version.
#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "archive/name_rule.h"
#include "framework/exception.h"
#include "framework/posix/path_map.h"
#include "framework/win_path.h"
#include "fuzz/fuzz_support.h"
#include "installer/layout.h"

namespace {

// Code page 932 lead bytes, restated here so that the properties do not lean
// on the code they check.
bool Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool Trail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// The characters of `s` as byte strings of 1 or 2 bytes.
std::vector<std::string> Chars(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = Lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

bool IsSep(const std::string& ch) { return ch == "\\" || ch == "/"; }

bool IsDevice(const std::string& name) {
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

// The short-name form, restated as a pattern over the characters' classes:
// "t" a one-byte "~", "d" a one-byte ".", "c" any other character.
bool ShortFormByDefinition(const std::string& name) {
  std::string shape;
  for (const std::string& ch : Chars(name)) shape += ch == "~" ? 't' : ch == "." ? 'd' : 'c';
  static const std::regex kShort("[ct]*t[ct]*(d[ct]*)?");
  static const std::regex kEightThree("[ct]{1,8}(d[ct]{0,3})?");
  return shape.size() <= 12 && std::regex_match(shape, kShort) && std::regex_match(shape, kEightThree);
}

// The entry-name rule, restated.
bool PlainByDefinition(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  std::vector<std::string> chars = Chars(name);
  for (const std::string& ch : chars) {
    unsigned char c = static_cast<unsigned char>(ch[0]);
    if (ch.size() == 1 && (Lead(c) || c < 0x20 || std::strchr("\\/:*?\"<>|", c))) return false;
    if (ch.size() == 2 && !Trail(static_cast<unsigned char>(ch[1]))) return false;
  }
  const std::string& last = chars.back();
  if (last == "." || last == " ") return false;
  return !IsDevice(name) && !ShortFormByDefinition(name);
}

// The short names that Windows and Wine would make for `name` (measured
// shapes; the hash characters here come from the name's bytes). A file of
// that name may already be in the folder: each must be refused.
std::vector<std::string> AliasesOf(const std::string& name) {
  std::vector<std::string> chars = Chars(name);
  std::size_t dot = chars.size();
  for (std::size_t i = 0; i < chars.size(); ++i)
    if (chars[i] == ".") dot = i;
  // Characters a short name cannot hold become "_"; Wine also replaces
  // everything outside ASCII. Blanks and dots are dropped.
  auto part = [&](std::size_t from, std::size_t to, std::size_t most, bool ascii) {
    std::string out;
    std::size_t n = 0;
    for (std::size_t i = from; i < to && n < most; ++i) {
      const std::string& ch = chars[i];
      if (ch == " " || ch == ".") continue;
      unsigned char c = static_cast<unsigned char>(ch[0]);
      bool bad = ch.size() == 1 ? (Lead(c) || c < 0x20 || c == 0x80 || c == 0xA0 || c >= 0xFD ||
                                   (ascii && c >= 0x80) || std::strchr("\\/:*?\"<>|+,;=[]~", c))
                                : (ascii || !Trail(static_cast<unsigned char>(ch[1])));
      out += bad ? "_" : ch;
      ++n;
    }
    return std::make_pair(out, n);
  };
  unsigned hash = 0;
  for (unsigned char c : name) hash = hash * 31 + c;
  const char kHashChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  std::vector<std::string> out;
  const std::string ext = dot < chars.size() ? part(dot + 1, chars.size(), 3, false).first : "";
  const std::string wineExt = dot < chars.size() ? part(dot + 1, chars.size(), 3, true).first : "";
  // Windows: what fits of the name beside "~" and a number, 8 in all.
  for (unsigned number : {1u, 9u, 10u, 99999u}) {
    const std::string tail = "~" + std::to_string(number);
    auto [base, n] = part(0, dot, 8 - tail.size(), false);
    if (n == 0) base = "_";
    out.push_back(base + tail + (ext.empty() ? "" : "." + ext));
  }
  // Wine: up to 4 characters, "~" up to the fifth, 3 hash characters.
  auto [base, n] = part(0, dot, 4, true);
  base += std::string(5 - n, '~');
  for (int i = 0; i < 3; ++i) base += kHashChars[(hash >> (5 * i)) & 31];
  out.push_back(base + (wineExt.empty() ? "" : "." + wineExt));
  return out;
}

void CheckNameRule(const std::string& name) {
  const bool plain = ads::IsPlainFileName(name.c_str());
  Require(plain == PlainByDefinition(name), plain ? "refusable name passes" : "plain name refused", Escaped(name));
  for (const std::string& alias : AliasesOf(name))
    Require(ads::IsShortNameForm(alias.c_str()) && !ads::IsPlainFileName(alias.c_str()), "short name passes",
            Escaped(name) + " -> " + Escaped(alias));
  if (!plain) return;
  // A plain name is one component inside its folder on the POSIX side too.
  std::string native;
  Require(pathmap::ToPosix(("C:\\Root\\" + name).c_str(), &native), "plain name does not map", Escaped(name));
  const std::string base = "/drive-c/Root/";
  Require(native.compare(0, base.size(), base) == 0, "mapped outside its folder", Escaped(native));
  const std::string component = native.substr(base.size());
  Require(component.find('/') == std::string::npos && component != "." && component != "..",
          "plain name maps to more than one component", Escaped(name) + " -> " + Escaped(native));
}

void CheckSplit(const std::string& path) {
  std::string drive, dir;
  winpath::SplitPath(path.c_str(), &drive, &dir);
  const bool hasDrive = path.size() >= 2 && path[1] == ':';
  Require(drive == (hasDrive ? path.substr(0, 2) : std::string()), "drive", Escaped(path));
  const std::string rest = path.substr(drive.size());
  // The folder runs to just past the last separator character, if any.
  std::size_t end = 0, at = 0;
  for (const std::string& ch : Chars(rest)) {
    at += ch.size();
    if (IsSep(ch)) end = at;
  }
  Require(dir == rest.substr(0, end), "folder part", Escaped(path) + " -> " + Escaped(dir));
}

void CheckLayout(const std::string& exePath, const std::string& profile, unsigned major) {
  std::string drive, dir;
  winpath::SplitPath(exePath.c_str(), &drive, &dir);
  const std::string exeDir = drive + dir;
  InstallLayout l;
  int cause = CFileException::none;
  std::string failedName;
  try {
    ComputeInstallLayout(l, exePath.c_str(), major, profile.c_str());
  } catch (const CFileException& e) {
    cause = e.m_cause;
    failedName = e.m_strFileName.str();
  }
  auto text = [](const char* buf, std::size_t size) {
    Require(std::memchr(buf, '\0', size) != nullptr, "buffer not terminated");
    return std::string(buf);
  };
  const std::string ctx = Escaped(exePath) + " / " + Escaped(profile);
  if (exeDir.size() <= 250) {
    Require(cause == CFileException::none, "layout threw", ctx);
    Require(text(l.m_szExeDir, sizeof l.m_szExeDir) == exeDir, "exe folder", ctx);
    Require(text(l.m_szProgramArchivePath, kMaxPath) == exeDir + "dataa.ads", "program archive path", ctx);
    Require(text(l.m_szDataArchivePath, kMaxPath) == exeDir + "datab.ads", "data archive path", ctx);
  } else {
    Require(cause == CFileException::badPath && failedName == exeDir, "long folder not refused", ctx);
    Require(!l.m_szExeDir[0] && !l.m_szProgramArchivePath[0] && !l.m_szDataArchivePath[0],
            "long folder left paths", ctx);
  }
  Require(text(l.m_szInstallRoot, sizeof l.m_szInstallRoot) == "C:\\Program Files" &&
              l.m_strInstallRoot.str() == "C:\\Program Files",
          "install root", ctx);
  const std::string p = profile.size() <= 255 ? profile : "";
  const std::string root = p + (major < 6 ? "\\Application Data\\Orvenna D" : "\\Orvenna D");
  Require(l.m_strDataRoot.str() == root && l.m_strDataTempDir.str() == root + "\\kvtemp976" &&
              l.m_strDataTempPrefix.str() == root + "\\kvtemp976\\",
          "data folders", ctx);
  Require(l.m_nDisplayNamePos == 0 && l.m_nFolderNamePos == 32 && l.m_nLaunchFilePos == 64 &&
              l.m_nCountPos == 96 && l.m_nNameTablePos == 112 && l.m_nOffsetTablePos == 32144,
          "positions", ctx);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool mapped = [] {
    pathmap::SetDriveRoot('C', "/drive-c");
    return true;
  }();
  (void)mapped;
  std::size_t used = 0;
  const std::string path = CString0(data, size, &used);
  data += used, size -= used;
  const std::string profile = CString0(data, size, &used);
  data += used, size -= used;
  const unsigned major = size ? data[0] % 12 : 6;

  CheckNameRule(path);
  CheckSplit(path);
  CheckLayout(path, profile, major);
  return 0;
}
