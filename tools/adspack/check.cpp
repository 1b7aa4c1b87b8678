#include "tools/adspack/check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "archive/format.h"
#include "archive/name_rule.h"
#include "tools/adspack/disk.h"
#include "tools/adspack/text.h"

namespace adspack {
namespace {

std::string Quoted(const std::string& cp932) { return "\"" + Shown(cp932) + "\""; }

// The problem with a name that the name rule refuses.
std::string NotPlain(const std::string& cp932) {
  return ads::IsShortNameForm(cp932.c_str()) ? "a short (8.3) name form, which Windows may take for another file's"
                                             : "not a plain file name";
}

std::string Field(const std::string& tables, std::size_t pos, bool* hasNul) {
  const char* f = tables.data() + pos;
  const void* nul = std::memchr(f, '\0', ads::kStringFieldSize);
  *hasNul = nul != nullptr;
  return std::string(f, nul ? static_cast<const char*>(nul) - f : ads::kStringFieldSize);
}

void CheckHeaderName(ArchiveView* v, const std::string& tables, int pos, const char* what, std::string* out) {
  bool hasNul = false;
  *out = Field(tables, static_cast<std::size_t>(pos), &hasNul);
  if (!hasNul) v->problems.push_back(std::string(what) + ": no NUL in its 32 bytes");
  else if (!ads::IsPlainFileName(out->c_str()))
    v->problems.push_back(std::string(what) + " " + Quoted(*out) + ": " + NotPlain(*out));
}

// The display name is checked by the shortcut file it gives, name + ".lnk".
void CheckDisplayName(ArchiveView* v, const std::string& tables) {
  bool hasNul = false;
  std::string& name = v->displayName;
  name = Field(tables, static_cast<std::size_t>(ads::kDisplayNamePos), &hasNul);
  const std::string what = "display name " + Quoted(name);
  if (!hasNul) v->problems.push_back("display name: no NUL in its 32 bytes");
  else if (name.empty()) v->problems.push_back("display name: empty; the desktop shortcut would have no name");
  else if (!ads::IsShortcutName(name.c_str()))
    v->problems.push_back(what + ": the shortcut's file name " + Quoted(name + ".lnk") + " is " +
                          NotPlain(name + ".lnk"));
}

// Why the head of a file cannot be an archive's, or "" when it can. Every
// producer writes each header name as text ended by a NUL and padded with
// zeros, and the count within 0 to 1001: a file with none of these marks is
// some other file given by mistake (a text file, a program), not an
// archive with faults, and one line saying so is more use than a problem
// for each field. One mark is enough to read it as an archive, so that an
// archive cut short or spoilt in a field still gets its problems named.
std::string NotAnArchive(const std::string& head, std::int64_t size) {
  if (size == 0) return "the file is empty";
  for (int pos : {ads::kDisplayNamePos, ads::kFolderNamePos, ads::kLaunchFilePos}) {
    if (head.size() <= static_cast<std::size_t>(pos)) break;
    const std::size_t n = std::min<std::size_t>(ads::kStringFieldSize, head.size() - static_cast<std::size_t>(pos));
    const std::string field = head.substr(static_cast<std::size_t>(pos), n);
    const std::size_t nul = field.find('\0');
    if (nul != std::string::npos && field.find_first_not_of('\0', nul) == std::string::npos) return "";
  }
  if (head.size() < static_cast<std::size_t>(ads::kCountPos + ads::kIntFieldSize))
    return std::to_string(size) + " bytes with no NUL-padded name, shorter than the 100-byte header";
  const std::int32_t n = ads::DecodeInt(reinterpret_cast<const unsigned char*>(head.data()) + ads::kCountPos);
  if (n >= 0 && n <= ads::kMaxEntries) return "";
  return "no NUL-padded name in the header's three fields, and the entry count " + std::to_string(n) +
         " is outside 0 to 1001";
}

}  // namespace

bool ReadArchive(const std::string& path, ArchiveKind kind, ArchiveView* v, std::string* error) {
  *v = ArchiveView();
  // Opened without waiting, so that a FIFO given as the archive is refused
  // and never waited on.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    *error = path + ": " + KindOf(st.st_mode) + ", not an archive file";
    return false;
  }
  std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "rb");
  if (!f) {
    *error = path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  // The tables are at most 32148 bytes; the entries' bytes are never read.
  std::string tables(static_cast<std::size_t>(ads::DataStart(ads::kMaxEntries)), '\0');
  std::size_t got = std::fread(&tables[0], 1, tables.size(), f);
  bool readError = std::ferror(f) != 0;
  if (!readError && fseeko(f, 0, SEEK_END) == 0) {
    long long end = ftello(f);
    if (end >= 0) v->fileSize = end;
    else readError = true;
  }
  int err = errno;
  std::fclose(f);
  if (readError) {
    *error = path + ": " + std::strerror(err);
    return false;
  }
  tables.resize(got);
  const std::string notAnArchive = NotAnArchive(tables, v->fileSize);
  if (!notAnArchive.empty()) {
    *error = path + ": not a package archive (" + notAnArchive + ")";
    return false;
  }
  auto& problems = v->problems;
  const std::int64_t size = v->fileSize;

  if (size > 0x7FFFFFFF)
    problems.push_back("the file is " + std::to_string(size) + " bytes: an archive must be smaller than 2 GiB");
  if (got < static_cast<std::size_t>(ads::kCountPos + ads::kIntFieldSize)) {
    problems.push_back("truncated header: the file is " + std::to_string(size) +
                       " bytes, the entry count ends at byte 100");
    return true;
  }
  if (kind == ArchiveKind::kProgram) {
    CheckDisplayName(v, tables);
    CheckHeaderName(v, tables, ads::kFolderNamePos, "folder name", &v->folderName);
    CheckHeaderName(v, tables, ads::kLaunchFilePos, "launch file", &v->launchFile);
  } else {
    bool unused;
    v->displayName = Field(tables, ads::kDisplayNamePos, &unused);
    v->folderName = Field(tables, ads::kFolderNamePos, &unused);
    v->launchFile = Field(tables, ads::kLaunchFilePos, &unused);
  }
  v->countRead = true;
  v->count = ads::DecodeInt(reinterpret_cast<const unsigned char*>(tables.data()) + ads::kCountPos);
  const std::int32_t n = v->count;
  if (n < 0 || n > ads::kMaxEntries) {
    problems.push_back("entry count " + std::to_string(n) + ": outside 0 to 1001");
    return true;
  }

  // Names: each field that is in the file.
  const std::int64_t namesEnd = ads::kNameTablePos + std::int64_t{ads::kStringFieldSize} * n;
  if (n > 0 && static_cast<std::int64_t>(got) < namesEnd)
    problems.push_back("truncated name table: " + std::to_string(n) + " names end at byte " +
                       std::to_string(namesEnd) + ", the file is " + std::to_string(size) + " bytes");
  std::map<std::u32string, int> seen;
  for (int i = 0; i < n; ++i) {
    std::size_t pos = static_cast<std::size_t>(ads::kNameTablePos + ads::kStringFieldSize * i);
    if (pos + ads::kStringFieldSize > got) break;
    EntryView e;
    bool hasNul = false;
    e.name = Field(tables, pos, &hasNul);
    const std::string label = "entry " + std::to_string(i) + " " + Quoted(e.name);
    if (!hasNul) problems.push_back("entry " + std::to_string(i) + ": no NUL in its name field");
    // Text that is not code page 932 also fails the name rule; say the more telling of the two.
    else if (!ToUtf8(e.name, &e.utf8)) problems.push_back(label + ": not code page 932 text");
    else if (!ads::IsPlainFileName(e.name.c_str())) problems.push_back(label + ": " + NotPlain(e.name));
    auto [it, fresh] = seen.emplace(FoldKey(e.name), i);
    if (!fresh) {
      const std::string& other = v->entries[static_cast<std::size_t>(it->second)].name;
      problems.push_back(label + ": " + (other == e.name ? "the same name as" : "the same name on Windows as") +
                         " entry " + std::to_string(it->second) + " " + Quoted(other));
    }
    v->entries.push_back(e);
  }

  if (kind == ArchiveKind::kProgram && !v->launchFile.empty() && !seen.count(FoldKey(v->launchFile)))
    problems.push_back("launch file " + Quoted(v->launchFile) + ": not an entry of this archive");

  // Offsets: read only when there are entries.
  if (n == 0) return true;
  const std::int64_t offsetsEnd = ads::DataStart(n);
  if (static_cast<std::int64_t>(got) < offsetsEnd) {
    problems.push_back("truncated offset table: it ends at byte " + std::to_string(offsetsEnd) + ", the file is " +
                       std::to_string(size) + " bytes");
  }
  std::int64_t previous = 0;
  for (int i = 0; i <= n; ++i) {
    std::size_t pos = static_cast<std::size_t>(ads::kOffsetTablePos + 4 * i);
    if (pos + 4 > got) break;
    std::int32_t off = ads::DecodeInt(reinterpret_cast<const unsigned char*>(tables.data()) + pos);
    const std::string label = "offset " + std::to_string(i) + " (" + std::to_string(off) + ")";
    if (off < 0) problems.push_back(label + ": negative");
    else if (off > size) problems.push_back(label + ": past the end of the file (" + std::to_string(size) + " bytes)");
    else if (i > 0 && off < previous)
      problems.push_back(label + ": below offset " + std::to_string(i - 1) + " (" + std::to_string(previous) + ")");
    if (i < n && static_cast<std::size_t>(i) < v->entries.size()) v->entries[static_cast<std::size_t>(i)].start = off;
    if (i > 0 && static_cast<std::size_t>(i - 1) < v->entries.size())
      v->entries[static_cast<std::size_t>(i - 1)].end = off;
    previous = off;
  }
  return true;
}

}  // namespace adspack
