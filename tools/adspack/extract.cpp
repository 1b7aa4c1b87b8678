// adspack extract: an archive's entries into a folder, through the copy
// code of the installer.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "archive/format.h"
#include "archive/reader.h"
#include "tools/adspack/check.h"
#include "tools/adspack/cli.h"
#include "tools/adspack/progress.h"
#include "tools/adspack/text.h"

namespace adspack {
namespace {

const char* const kCauseText[] = {
    "no error", "error", "not found", "invalid path", "too many open files", "access denied",
    "not a valid file", "cannot remove the current folder", "folder full", "seek failed", "I/O error",
    "in use elsewhere", "locked", "disk full", "unexpected end of file",
};

std::string Describe(const CFileException& e, const std::string& fallbackName) {
  std::string name = e.m_strFileName.IsEmpty() ? fallbackName : e.m_strFileName.str();
  std::string text = name + ": ";
  text += e.m_cause >= 0 && e.m_cause < static_cast<int>(sizeof kCauseText / sizeof *kCauseText)
              ? kCauseText[e.m_cause]
              : "error";
  if (e.m_lOsError > 0) text += std::string(" (") + std::strerror(static_cast<int>(e.m_lOsError)) + ")";
  return text;
}

// CFile maps Windows paths on this side; a native absolute path without "\"
// passes through it unchanged.
std::string NativeAbsolute(const std::string& path) {
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) throw Failure(path + ": " + std::strerror(errno));
  std::string out = resolved;
  if (out.find('\\') != std::string::npos) throw Failure(path + ": paths with \"\\\" are not supported here");
  return out;
}

}  // namespace

int Extract(const Args& args) {
  const std::string& archiveArg = args.operands[0];
  const std::string& dirArg = args.operands[1];
  const bool rawNames = args.Has("--raw-names");

  ArchiveView view;
  std::string error;
  if (!ReadArchive(archiveArg, ArchiveKind::kData, &view, &error)) throw Failure(error);
  if (!view.problems.empty()) {
    std::vector<std::string> lines;
    for (const std::string& p : view.problems) lines.push_back(archiveArg + ": " + p);
    lines.push_back(archiveArg + ": not extracted; see adspack verify");
    throw Failure(lines);
  }
  const std::string archive = NativeAbsolute(archiveArg);

  bool madeDir = false;
  struct stat st;
  if (::stat(dirArg.c_str(), &st) != 0) {
    if (errno != ENOENT || ::mkdir(dirArg.c_str(), 0777) != 0) throw Failure(dirArg + ": " + std::strerror(errno));
    madeDir = true;
  } else if (!S_ISDIR(st.st_mode)) {
    throw Failure(dirArg + ": not a folder");
  }
  const std::string dir = NativeAbsolute(dirArg);

  std::vector<std::string> outputs, errors;
  std::vector<bool> existed;
  std::int64_t total = 0;
  for (const EntryView& e : view.entries) {
    // Refused above unless every name is code page 932 text.
    const std::string& name = rawNames ? e.name : e.utf8;
    std::string path = dir + "/" + name;
    struct stat es;
    bool exists = ::lstat(path.c_str(), &es) == 0;
    if (exists && !args.Has("--overwrite")) errors.push_back(path + ": exists; --overwrite replaces it");
    else if (exists && !S_ISREG(es.st_mode)) errors.push_back(path + ": exists and is not a plain file; not replaced");
    outputs.push_back(path);
    existed.push_back(exists);
    total += e.end - e.start;
  }
  if (!errors.empty()) {
    if (madeDir) ::rmdir(dir.c_str());
    throw Failure(errors);
  }

  Progress progress("extract", total);
  std::size_t done = 0;
  try {
    for (; done < view.entries.size(); ++done) {
      const std::string& path = outputs[done];
      ads::ExtractEntry(archive.c_str(), static_cast<int>(done), ads::kNameTablePos, ads::kOffsetTablePos,
                        [&path](const CString&) { return CString(path); });
      progress.Add(view.entries[done].end - view.entries[done].start);
    }
  } catch (const CFileException& e) {
    // Take back what this run made; files it replaced are lost either way.
    for (std::size_t i = 0; i <= done && i < outputs.size(); ++i)
      if (!existed[i]) ::unlink(outputs[i].c_str());
    if (madeDir) ::rmdir(dir.c_str());
    throw Failure(Describe(e, archive));
  }
  return 0;
}

}  // namespace adspack
