#include "uninstaller/install_location.h"

#include <string>

#include "framework/cp932.h"

namespace location {

namespace {

// One character as the file system's upper-case table has it: the letters
// of code page 932 that have a case are ASCII, full-width Latin, Greek and
// Cyrillic.
unsigned Upper(const char* p, std::size_t length) {
  const unsigned char a = static_cast<unsigned char>(p[0]);
  if (length == 1) return a >= 'a' && a <= 'z' ? a - 32 : a;
  unsigned c = a << 8 | static_cast<unsigned char>(p[1]);
  if (c >= 0x8281 && c <= 0x829A) return c - 0x21;  // ａ-ｚ
  if (c >= 0x83BF && c <= 0x83D6) return c - 0x20;  // α-ω
  if (c >= 0x8470 && c <= 0x8491 && c != 0x847F) {  // а-я
    return 0x8440 + (c - 0x8470) - (c > 0x847F ? 1 : 0);
  }
  return c;
}

struct Component {
  std::string name;
  bool ok;
};

// Whether `name` can be a folder's own name, as it stands: Windows would
// drop a final "." or blank and read ":" as a stream, so such a name would
// open another folder than the one compared.
bool PlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.back() == '.' || name.back() == ' ') return false;
  for (std::size_t i = 0; i < name.size(); i += cp932::CharLength(name.c_str() + i)) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (cp932::CharLength(name.c_str() + i) == 2) continue;
    if (c < 0x20 || c == 0x7F || std::string("<>:\"/|?*").find(static_cast<char>(c)) != std::string::npos)
      return false;
  }
  return true;
}

bool ValidText(const char* s) {
  if (!cp932::IsWellFormed(s)) return false;
  for (const char* p = s; *p; p += cp932::CharLength(p)) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == 0x80 || c == 0xA0 || c >= 0xFD) return false;  // no character of the code page
  }
  return true;
}

// "X:\a\b" split into "X:" and its components; false when it is not of
// that form.
bool Split(const char* path, std::string* drive, std::vector<std::string>* names) {
  const char d = path[0];
  if (!((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z')) || path[1] != ':' || path[2] != '\\') return false;
  *drive = std::string(1, static_cast<char>(d & ~0x20)) + ":";
  names->clear();
  std::string name;
  const char* p = path + 3;
  if (!*p) return true;
  for (;; p += cp932::CharLength(p)) {
    if (!*p || (cp932::CharLength(p) == 1 && *p == '\\')) {
      names->push_back(name);
      name.clear();
      if (!*p) return true;
      continue;
    }
    name.append(p, cp932::CharLength(p));
  }
}

// Whether `inner` is `outer` or lies inside it, name by name.
bool Within(const std::string& innerDrive, const std::vector<std::string>& inner, const std::string& outerDrive,
            const std::vector<std::string>& outer) {
  if (innerDrive != outerDrive || inner.size() < outer.size()) return false;
  for (std::size_t i = 0; i < outer.size(); ++i)
    if (!SameName(inner[i].c_str(), outer[i].c_str())) return false;
  return true;
}

}  // namespace

bool SameName(const char* a, const char* b) {
  while (*a && *b) {
    const std::size_t la = cp932::CharLength(a), lb = cp932::CharLength(b);
    if (Upper(a, la) != Upper(b, lb)) return false;
    a += la;
    b += lb;
  }
  return *a == *b;
}

Verdict Check(const char* path, const char* folderName, const std::vector<CString>& systemFolders, CString* which) {
  if (!path || !*path) return Verdict::NotAbsolute;
  if (!ValidText(path)) return Verdict::NotText;
  if (cp932::IsSeparator(path[0]) && cp932::IsSeparator(path[1])) return Verdict::Network;
  if (cp932::FindLast(path, [](char c) { return c == '/'; })) return Verdict::NotAbsolute;
  std::string drive;
  std::vector<std::string> names;
  if (!Split(path, &drive, &names)) return Verdict::NotAbsolute;
  if (names.empty()) return Verdict::DriveRoot;
  for (const std::string& n : names)
    if (!PlainName(n)) return Verdict::BadName;
  if (!SameName(names.back().c_str(), folderName)) return Verdict::OtherName;
  // A system folder itself, or one of the folders above it: removing that
  // would take the system folder along.
  for (const CString& f : systemFolders) {
    std::string sysDrive;
    std::vector<std::string> sysNames;
    std::string text = f.str();
    while (text.size() > 3 && text.back() == '\\' && cp932::FindLast(text.c_str(), cp932::IsSeparator) == &text.back())
      text.pop_back();
    if (!Split(text.c_str(), &sysDrive, &sysNames)) continue;
    if (Within(sysDrive, sysNames, drive, names)) {
      if (which) *which = f;
      return Verdict::SystemFolder;
    }
  }
  return Verdict::Ok;
}

const char* Reason(Verdict v) {
  switch (v) {
    case Verdict::Ok: return "";
    case Verdict::NotAbsolute: return "ドライブ名と「\\」で始まるフォルダの名前ではありません";
    case Verdict::Network: return "ネットワークまたはデバイスの名前です";
    case Verdict::BadName: return "空の名前、「.」、「..」またはフォルダの名前に使えない文字を含みます";
    case Verdict::NotText: return "文字として読めないバイトを含みます";
    case Verdict::DriveRoot: return "ドライブのルートです";
    case Verdict::OtherName: return "この製品のインストールフォルダの名前ではありません";
    case Verdict::SystemFolder: return "システムのフォルダか、それを含むフォルダです";
  }
  return "";
}

}  // namespace location
