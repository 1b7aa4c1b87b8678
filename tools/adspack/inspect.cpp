// adspack list and adspack verify: what an archive holds and what is wrong
// with it, from its tables alone.
#include <cinttypes>
#include <cstdio>

#include "archive/format.h"
#include "installer/layout.h"
#include "tools/adspack/check.h"
#include "tools/adspack/cli.h"
#include "tools/adspack/text.h"

namespace adspack {
namespace {

// Throws only when ReadArchive returns false. A view with problems is returned as it is, and the
// caller decides how to report them.
ArchiveView Read(const std::string& path, ArchiveKind kind) {
  ArchiveView view;
  std::string error;
  if (!ReadArchive(path, kind, &view, &error)) throw Failure(error);
  return view;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char b[3];
  // The unsigned type matters: where char is signed, byte 0x82 would be widened to ffffff82 and
  // the three-byte buffer would keep just "ff".
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

// Gives -1 when the offsets make no sense: start 100 and end 160 give 60, equal offsets give 0,
// and start 160 with end 100 gives -1.
std::int64_t Size(const EntryView& e) { return e.start >= 0 && e.end >= e.start ? e.end - e.start : -1; }

void PrintText(const ArchiveView& v) {
  std::printf("display name  %s\nfolder name   %s\nlaunch file   %s\n", Shown(v.displayName).c_str(),
              Shown(v.folderName).c_str(), Shown(v.launchFile).c_str());
  // Without a count that could be read there is no table to print, so the listing ends after the
  // header names.
  if (!v.countRead) return;
  std::printf("entries       %" PRId32 "\n", v.count);
  if (v.entries.empty()) return;
  std::printf("%5s %10s %10s  %s\n", "index", "size", "offset", "name");
  for (std::size_t i = 0; i < v.entries.size(); ++i) {
    const EntryView& e = v.entries[i];
    std::string size = Size(e) >= 0 ? std::to_string(Size(e)) : "?";
    std::string offset = e.start >= 0 ? std::to_string(e.start) : "?";
    std::printf("%5zu %10s %10s  %s\n", i, size.c_str(), offset.c_str(), Shown(e.name).c_str());
  }
}

// Unlike PrintText, this keeps unusable numbers as they are: a size that cannot be told is -1, not
// "?", so the field stays a JSON number. The name appears twice because Shown gives readable text,
// while the hex form keeps the exact bytes.
void PrintJson(const ArchiveView& v) {
  std::printf("{\"display_name\": %s, \"folder_name\": %s, \"launch_file\": %s, \"count\": %" PRId32
              ", \"size\": %" PRId64 ",\n \"entries\": [",
              Json(Shown(v.displayName)).c_str(), Json(Shown(v.folderName)).c_str(), Json(Shown(v.launchFile)).c_str(),
              v.count, v.fileSize);
  for (std::size_t i = 0; i < v.entries.size(); ++i) {
    const EntryView& e = v.entries[i];
    std::printf("%s\n  {\"index\": %zu, \"name\": %s, \"name_cp932\": \"%s\", \"size\": %" PRId64 ", \"offset\": %" PRId64
                "}",
                i ? "," : "", i, Json(Shown(e.name)).c_str(), Hex(e.name).c_str(), Size(e), e.start);
  }
  std::printf("],\n \"problems\": [");
  for (std::size_t i = 0; i < v.problems.size(); ++i)
    std::printf("%s\n  %s", i ? "," : "", Json(v.problems[i]).c_str());
  std::printf("]}\n");
}

// The folders and files that the installer writes for this archive, with
// a problem for each path that its MAX_PATH buffers cannot hold.
void PrintInstallerPaths(ArchiveView& v, ArchiveKind kind, const std::string& rootUtf8) {
  std::string root, back;
  // The root must convert exactly, since the lengths below are counted in code page 932 bytes.
  if (ToCp932(rootUtf8, &root, &back) != NameForm::kOk)
    throw Failure("--as-installer: \"" + rootUtf8 + "\" has no exact code page 932 form");
  auto show = [&](const char* what, const std::string& path) {
    std::printf("%-9s %s\n", what, Shown(path).c_str());
  };
  std::string prefix;
  if (kind == ArchiveKind::kProgram) {
    // Joined byte by byte as the installer does: a root ending in "\" keeps both.
    std::string folder = root + "\\" + v.folderName;
    show("folder", folder);
    prefix = folder + "\\";
  } else {
    // The data archive's folders come from ComputeInstallLayout, with the given root passed in, so
    // no path rule is repeated here.
    InstallLayout layout;
    ComputeInstallLayout(layout, "C:\\pellisor.exe", 6, root.c_str());
    show("folder", layout.m_strDataRoot.str());
    show("folder", layout.m_strDataTempDir.str());
    prefix = layout.m_strDataTempPrefix.str();
  }
  for (std::size_t i = 0; i < v.entries.size(); ++i) {
    std::string path = prefix + v.entries[i].name;
    show("file", path);
    // One byte stays reserved for the ending NUL: a path of 259 bytes passes, one of 260 is
    // reported. Bytes are counted, not characters, so ten two-byte characters take 20.
    if (path.size() > static_cast<std::size_t>(kMaxPath - 1))
      v.problems.push_back("entry " + std::to_string(i) + " \"" + Shown(v.entries[i].name) + "\": its path is " +
                           std::to_string(path.size()) + " bytes; the installer takes at most 259");
  }
  // Only a program archive gets a shortcut line; the data archive's launch file is not used here.
  if (kind == ArchiveKind::kProgram)
    std::printf("%-9s <desktop>\\%s.lnk -> %s\n", "shortcut", Shown(v.displayName).c_str(),
                Shown(prefix + v.launchFile).c_str());
}

}  // namespace

// Reads every file as kData, whereas Verify assumes kProgram unless --data is given. Problems do
// not stop the listing; they only turn the exit status into 1.
int List(const Args& args) {
  const std::string& path = args.operands[0];
  ArchiveView v = Read(path, ArchiveKind::kData);
  if (args.Has("--json"))
    PrintJson(v);
  else
    PrintText(v);
  // Empties the stdout buffer before the problems are written, so that the listing comes first
  // when both streams go to the same place.
  std::fflush(stdout);
  for (const std::string& p : v.problems) std::fprintf(stderr, "adspack list: %s: %s\n", path.c_str(), p.c_str());
  return v.problems.empty() ? 0 : 1;
}

int Verify(const Args& args) {
  const std::string& path = args.operands[0];
  const ArchiveKind kind = args.Has("--data") ? ArchiveKind::kData : ArchiveKind::kProgram;
  ArchiveView v = Read(path, kind);
  // Paths are worked out only for an entry count that was read and is in range. This has to come
  // before the loop below, because PrintInstallerPaths may add problems that must be printed and
  // counted in the exit status.
  if (args.Has("--as-installer") && v.countRead && v.count >= 0 && v.count <= ads::kMaxEntries)
    PrintInstallerPaths(v, kind, args.Get("--as-installer", ""));
  for (const std::string& p : v.problems) std::printf("%s: %s\n", path.c_str(), p.c_str());
  if (!v.problems.empty()) {
    std::printf("%s: %zu problem%s\n", path.c_str(), v.problems.size(), v.problems.size() == 1 ? "" : "s");
    return 1;
  }
  std::printf("%s: ok, %" PRId32 " entr%s, %" PRId64 " bytes\n", path.c_str(), v.count, v.count == 1 ? "y" : "ies",
              v.fileSize);
  return 0;
}

}  // namespace adspack
