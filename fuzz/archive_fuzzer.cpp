// Fuzz target: an archive installed as the installer does it, into a
// scratch tree through the real file layer. The input's first 368 bytes (the
// header and eight name slots) lie at 0 in the archive, any further bytes from
// the offset table (32144) on, zeros between: short inputs reach the tables
// and the entries. Bytes 100-102, which the installer never reads, choose the
// install root, the profile folder and the Windows version. The same bytes
// are the program archive and the data archive.
//
// Every CFileException is an expected outcome, but an independent model of
// the format says which one, at which entry, naming which file; afterwards
// the scratch tree must hold exactly what the model expects: nothing outside
// the destination folders, each output its span's bytes (empty when the
// failure came after its open), nothing else.
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "archive/format.h"
#include "archive/name_rule.h"
#include "archive/reader.h"
#include "framework/posix/path_map.h"
#include "fuzz/fuzz_support.h"
#include "installer/install_state.h"

namespace {

constexpr std::size_t kHead = ads::kNameTablePos + 8 * ads::kStringFieldSize;
constexpr char kArchive[] = "E:\\dataa.ads";
constexpr char kDataArchive[] = "E:\\datab.ads";

std::string Expand(const std::uint8_t* data, std::size_t size) {
  const char* p = reinterpret_cast<const char*>(data);
  std::string a(p, size < kHead ? size : kHead);
  if (size > kHead) {
    a.resize(ads::kOffsetTablePos, '\0');
    a.append(p + kHead, size - kHead);
  }
  return a;
}

struct Failure {
  int cause = CFileException::none;
  std::string fileName;
};

Failure Run(const std::function<void()>& f) {
  try {
    f();
  } catch (const CFileException& e) {
    return {e.m_cause, e.m_strFileName.str()};
  }
  return {};
}

// The format as the reader should take it, written apart from the reader.
class Model {
 public:
  Model(const std::string& bytes, const char* path) : a_(bytes), path_(path) {}

  Failure String(long pos, std::string* out) const {
    if (pos + 32 > Size()) return Fail(CFileException::endOfFile);
    const char* f = a_.data() + pos;
    std::size_t n = 0;
    while (n < 32 && f[n] != '\0') ++n;
    if (n == 32) return Fail(CFileException::invalidFile);
    out->assign(f, n);
    return {};
  }
  Failure Int(long pos, std::int32_t* out) const {
    if (pos + 4 > Size()) return Fail(CFileException::endOfFile);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(a_.data()) + pos;
    *out = static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24);
    return {};
  }
  Failure Count(std::int32_t* n) const {
    Failure f = Int(96, n);
    if (!f.cause && *n > 1001) return Fail(CFileException::invalidFile);
    return f;
  }

  struct Entry {
    Failure failure;
    bool opened = false;  // the output was created or emptied
    std::string name, bytes;
  };
  Entry Extract(int i, const std::string& prefix) const {
    Entry e;
    if ((e.failure = String(112 + 32L * i, &e.name)).cause) return e;
    const std::string path = prefix + e.name;
    if (path.size() > 259 || !ads::IsPlainFileName(e.name.c_str())) {
      e.failure = {CFileException::badPath, path};
      return e;
    }
    e.opened = true;
    std::int32_t start = 0, end = 0;
    if ((e.failure = Int(32144 + 4L * i, &start)).cause || (e.failure = Int(32144 + 4L * i + 4, &end)).cause)
      return e;
    if (start < 0 || end < start || end > Size()) {
      e.failure = Fail(CFileException::invalidFile);
      return e;
    }
    e.bytes = a_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    return e;
  }

 private:
  long Size() const { return static_cast<long>(a_.size()); }
  Failure Fail(int cause) const { return {cause, path_}; }
  const std::string& a_;
  const char* path_;
};

void Same(const Failure& got, const Failure& want, const char* what, const std::string& context, int entry = -1) {
  if (got.cause != want.cause || (got.cause && got.fileName != want.fileName))
    Fail(what, context + (entry < 0 ? "" : ", entry " + std::to_string(entry)) + "\ngot cause " + std::to_string(got.cause) + " on " + Escaped(got.fileName) +
                   "\nwant cause " + std::to_string(want.cause) + " on " + Escaped(want.fileName));
}

Scratch& TheScratch() {
  // A 31-byte name climbs at most 10 levels ("..\\" ten times) and outputs
  // lie at least 2 levels below base(), so a climb out stays in the tree;
  // folder names are confined before any output. Every level costs each
  // path walk.
  static Scratch s(8);
  static const bool mapped = [] {
    pathmap::SetDriveRoot('C', s.At("c"));
    pathmap::SetDriveRoot('D', s.At("d"));
    pathmap::SetDriveRoot('E', s.At("e"));
    pathmap::SetCurrentDrive('D');
    return true;
  }();
  (void)mapped;
  return s;
}

// What the install command does for a folder: one level, result ignored.
void CreateFolder(const char* path) {
  std::string native;
  if (pathmap::ToPosix(path, &native)) ::mkdir(native.c_str(), 0755);
}

class Install {
 public:
  Install(const std::string& archive, unsigned char rootChoice, unsigned char profileChoice, unsigned char version)
      : s_(TheScratch()), model_(archive, kArchive), dataModel_(archive, kDataArchive), a_(archive) {
    for (const char* d : {"c", "d", "e"}) Dir(d);
    WriteFile(s_.At("e/dataa.ads"), archive);
    WriteFile(s_.At("e/datab.ads"), archive);
    want_["e/dataa.ads"] = want_["e/datab.ads"] = archive;
    if (rootChoice == 1) {
      root_ = "C:\\";
      rootRel_ = "c";
    } else {
      std::string name = rootChoice == 0 ? "Root" : std::string(rootChoice > 250 ? 250 : rootChoice, 'R');
      root_ = "C:\\" + name;
      rootRel_ = "c/" + name;
      Dir(rootRel_);
    }
    if (profileChoice == 255) {
      profile_ = std::string(300, 'P');  // too long: taken as empty, so "\..." on the current drive
      profileRel_ = "d";
    } else {
      std::string name = profileChoice == 0 ? "ProgramData" : std::string(profileChoice > 240 ? 240 : profileChoice, 'P');
      profile_ = "D:\\" + name;
      profileRel_ = "d/" + name;
      Dir(profileRel_);
    }
    version_ = version % 2 ? 5 : 6;
    if (version_ == 5) Dir(profileRel_ + "/Application Data");
    context_ = "root " + Escaped(root_) + ", profile " + Escaped(profile_.substr(0, 20)) + ", version " +
               std::to_string(version_) + ", archive " + std::to_string(a_.size()) + " bytes";
  }

  void ProgramStep() {
    InstallState st;
    ComputeInstallLayout(st, "E:\\pellisor.exe", version_, profile_.c_str());
    std::strcpy(st.m_szInstallRoot, root_.c_str());

    std::string display, folder, launch;
    Failure want = model_.String(0, &display);
    if (!want.cause) want = model_.String(32, &folder);
    if (!want.cause) want = model_.String(64, &launch);
    Same(Run([&] { st.ReadHeaderNames(); }), want, "header names", Context());
    if (want.cause) return;
    Require(st.m_strDisplayName.str() == display && st.m_strFolderName.str() == folder &&
                st.m_strLaunchFile.str() == launch,
            "header names differ", Context());

    // The install command's rule: the folder is one plain name under the root.
    if (!ads::IsPlainFileName(folder.c_str())) return;
    const std::string installFolder = root_ + "\\" + folder;
    CreateFolder(installFolder.c_str());
    const std::string installRel = rootRel_ + "/" + folder;
    Dir(installRel);
    Entries(model_, st.m_szProgramArchivePath, installFolder + "\\", installRel + "/",
            [&](int i) { st.ExtractProgramEntry(i); },
            [&](const std::string& path) {
              if (path != st.m_szTargetPath) Fail("target path", Context() + "\n" + Escaped(st.m_szTargetPath));
            });
  }

  void DataStep() {
    InstallState st;
    ComputeInstallLayout(st, "E:\\pellisor.exe", version_, profile_.c_str());
    const std::string profile = profile_.size() > 255 ? "" : profile_;
    const std::string suffix = version_ < 6 ? "\\Application Data\\Orvenna D" : "\\Orvenna D";
    const std::string suffixRel = version_ < 6 ? "/Application Data/Orvenna D" : "/Orvenna D";
    CreateFolder(st.m_strDataRoot);
    CreateFolder(st.m_strDataTempDir);
    Dir(profileRel_ + suffixRel);
    Dir(profileRel_ + suffixRel + "/kvtemp976");
    Entries(dataModel_, st.m_szDataArchivePath, profile + suffix + "\\kvtemp976\\",
            profileRel_ + suffixRel + "/kvtemp976/", [&](int i) { st.ExtractDataEntry(i); },
            [](const std::string&) {});
  }

  // The scratch tree holds exactly what the model expects.
  void Check() {
    std::map<std::string, std::string> got = s_.Listing();
    for (const auto& kv : want_) {
      auto it = got.find(kv.first);
      if (it == got.end()) Fail("missing from the scratch tree", Context() + "\n" + Escaped(kv.first));
      if (it->second != kv.second)
        Fail("contents differ", Context() + "\n" + Escaped(kv.first) + ": " + std::to_string(it->second.size()) +
                                    " bytes, want " + std::to_string(kv.second.size()));
      got.erase(it);
    }
    if (!got.empty()) Fail("written outside the destination folders", Context() + "\n" + Escaped(got.begin()->first));
    s_.Clear();
  }

 private:
  void Dir(const std::string& rel) {
    MakeDir(s_.At(rel));
    want_[rel + "/"] = std::string();
  }

  void Entries(const Model& model, const char* archivePath, const std::string& prefix, const std::string& prefixRel,
               const std::function<void(int)>& extract, const std::function<void(const std::string&)>& checkTarget) {
    std::int32_t n = 0;
    Failure want = model.Count(&n);
    std::int32_t got = 0;
    Same(Run([&] { got = ads::ReadEntryCount(archivePath, ads::kCountPos); }), want, "entry count", Context());
    if (want.cause) return;
    Require(got == n, "entry count differs", Context());
    for (int i = 0; i < n; ++i) {
      Model::Entry e = model.Extract(i, prefix);
      Same(Run([&] { extract(i); }), e.failure, "entry", Context(), i);
      if (e.opened) want_[prefixRel + e.name] = e.bytes;
      if (e.opened) checkTarget(prefix + e.name);
      if (e.failure.cause) return;
    }
  }

  const std::string& Context() const { return context_; }

  Scratch& s_;
  Model model_, dataModel_;
  const std::string& a_;
  std::string root_, rootRel_, profile_, profileRel_, context_;
  unsigned version_ = 6;
  std::map<std::string, std::string> want_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string archive = Expand(data, size);
  auto at = [&](std::size_t i) { return i < size ? data[i] : static_cast<std::uint8_t>(0); };
  Install install(archive, at(100), at(101), at(102));
  install.ProgramStep();
  install.DataStep();
  install.Check();
  return 0;
}
