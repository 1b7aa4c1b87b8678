// Fuzz target: an archive installed as the install button does it, into a
// scratch tree through the real file layer and the real install command.
// The input's first 368 bytes (the header and eight name slots) lie at 0 in
// the archive, any further bytes from the offset table (32144) on, zeros
// between: short inputs reach the tables and the entries. Bytes 100-104,
// which the installer never reads, choose the install root, the profile
// folder, the Windows version, the data step alone, and the desktop folder.
// The same bytes are the program archive and the data archive.
//
// Every CFileException is an expected outcome, but an independent model of
// the format says which one, naming which file; afterwards the scratch tree
// must hold exactly what the model expects: nothing outside the destination
// folders and the desktop, each output its span's bytes (empty when the
// failure came after its open), nothing else. The wait cursor ends on every
// path and the finishing message comes only after a whole install.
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
#include "installer/install_command.h"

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

Failure Outcome(const std::function<void()>& f) {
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
    pathmap::SetDriveRoot('F', s.At("f"));
    pathmap::SetCurrentDrive('D');
    return true;
  }();
  (void)mapped;
  return s;
}

// The platform of the install command over the scratch tree: folders are
// made for real, the shortcut is a file holding its target's path.
class Platform : public InstallPlatform {
 public:
  explicit Platform(std::string desktop, bool hasDesktop) : desktop_(std::move(desktop)), hasDesktop_(hasDesktop) {}
  void CreateFolder(const char* path) override {
    std::string native;
    if (pathmap::ToPosix(path, &native)) ::mkdir(native.c_str(), 0755);
  }
  bool GetDesktopFolder(char (&path)[kMaxPath]) override {
    if (!hasDesktop_) return false;
    std::strcpy(path, desktop_.c_str());
    return true;
  }
  bool CreateShellLink(const char* linkPath, const char* targetPath) override {
    Require(std::strlen(linkPath) <= 259, "link path past 259 bytes", Escaped(linkPath));
    std::string native;
    if (!pathmap::ToPosix(linkPath, &native)) return false;
    WriteFile(native, targetPath);
    ++links;
    return true;
  }
  void DoWaitCursor(int nCode) override {
    waitDepth += nCode;
    Require(waitDepth == 0 || waitDepth == 1, "wait cursor unbalanced");
  }
  void MessageBox(const char* text, const char* caption, unsigned type) override {
    Require(*text && !*caption && type == 0, "finishing message");
    ++boxes;
  }
  long WriteRegistryKey(const char*, const std::vector<registry::Value>&) override { return 0; }
  int waitDepth = 0, boxes = 0, links = 0;

 private:
  std::string desktop_;
  bool hasDesktop_;
};

// One press of the install button after the dialog's initialisation, or
// (on request) the data step alone, against the model's expectations.
class Install {
 public:
  Install(const std::string& archive, const std::uint8_t* option)
      : s_(TheScratch()), model_(archive, kArchive), dataModel_(archive, kDataArchive), a_(archive),
        desktopName_(option[4] == 0 ? "Desktop" : std::string(option[4] > 240 ? 240 : option[4], 'K')),
        hasDesktop_(option[4] != 255), platform_("F:\\" + desktopName_, hasDesktop_) {
    for (const char* d : {"c", "d", "e", "f"}) Dir(d);
    WriteFile(s_.At("e/dataa.ads"), archive);
    WriteFile(s_.At("e/datab.ads"), archive);
    want_["e/dataa.ads"] = want_["e/datab.ads"] = archive;
    if (option[0] == 1) {
      root_ = "C:\\";
      rootRel_ = "c";
    } else {
      std::string name = option[0] == 0 ? "Root" : std::string(option[0] > 250 ? 250 : option[0], 'R');
      root_ = "C:\\" + name;
      rootRel_ = "c/" + name;
      Dir(rootRel_);
    }
    if (option[1] == 255) {
      profile_ = std::string(300, 'P');  // too long: taken as empty, so "\..." on the current drive
      profileRel_ = "d";
    } else {
      std::string name = option[1] == 0 ? "ProgramData" : std::string(option[1] > 240 ? 240 : option[1], 'P');
      profile_ = "D:\\" + name;
      profileRel_ = "d/" + name;
      Dir(profileRel_);
    }
    version_ = option[2] % 2 ? 5 : 6;
    if (version_ == 5) Dir(profileRel_ + "/Application Data");
    dataOnly_ = option[3] % 2;
    if (hasDesktop_) Dir("f/" + desktopName_);
    context_ = "root " + Escaped(root_) + ", profile " + Escaped(profile_.substr(0, 20)) + ", version " +
               std::to_string(version_) + ", desktop " + std::to_string(option[4]) + (dataOnly_ ? ", data only" : "") +
               ", archive " + std::to_string(a_.size()) + " bytes";
  }

  void Run() {
    InstallCommand cmd;
    cmd.m_bRegister = false;  // the model is of the archives' outputs alone
    // The dialog's initialisation: the names read before a failure stay, the
    // others are empty, and the button then tells the same failure again.
    std::string display, folder, launch;
    Failure want = model_.String(0, &display);
    if (!want.cause) want = model_.String(32, &folder);
    if (!want.cause) want = model_.String(64, &launch);
    Same(Outcome([&] { cmd.Start("E:\\pellisor.exe", version_, profile_.c_str()); }), want, "header names",
         Context());
    std::strcpy(cmd.m_szInstallRoot, root_.c_str());
    if (cmd.m_strDisplayName.str() != display || cmd.m_strFolderName.str() != folder ||
        cmd.m_strLaunchFile.str() != launch)
      Fail("header names differ", Context());

    if (want.cause) {
      Same(Outcome([&] { cmd.OnInstall(platform_); }), want, "install after a failed start", Context());
      Require(platform_.boxes == 0, "finishing message", Context());
    } else if (dataOnly_) {
      want = DataStep();
      Same(Outcome([&] { cmd.InstallData(platform_); }), want, "data step", Context());
    } else {
      want = ProgramStep(display, folder, launch);
      if (!want.cause) want = DataStep();
      Same(Outcome([&] { cmd.OnInstall(platform_); }), want, "install", Context());
      Require(platform_.boxes == (want.cause ? 0 : 1), "finishing message", Context());
    }
    Require(platform_.waitDepth == 0, "wait cursor left on", Context());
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

  // What the program step should do, as the model sees it; its failure.
  Failure ProgramStep(const std::string& display, const std::string& folder, const std::string& launch) {
    const std::string installFolder = root_ + "\\" + folder;
    if (installFolder.size() > 499 || !ads::IsPlainFileName(folder.c_str()))
      return {CFileException::badPath, installFolder};
    want_[rootRel_ + "/" + folder + "/"] = std::string();
    Failure f = Entries(model_, installFolder + "\\", rootRel_ + "/" + folder + "/");
    if (f.cause) return f;
    const std::string target = installFolder + "\\" + launch;
    const std::string link = "F:\\" + desktopName_ + "\\" + display + ".lnk";
    if (target.size() <= 499 && ads::IsShortcutName(display.c_str()) && ads::IsPlainFileName(launch.c_str()) &&
        hasDesktop_ && link.size() <= 259)
      want_["f/" + desktopName_ + "/" + display + ".lnk"] = target;
    return {};
  }

  Failure DataStep() {
    const std::string profile = profile_.size() > 255 ? "" : profile_;
    const std::string suffix = version_ < 6 ? "\\Application Data\\Orvenna D" : "\\Orvenna D";
    const std::string suffixRel = version_ < 6 ? "/Application Data/Orvenna D" : "/Orvenna D";
    want_[profileRel_ + suffixRel + "/"] = std::string();
    want_[profileRel_ + suffixRel + "/kvtemp976/"] = std::string();
    return Entries(dataModel_, profile + suffix + "\\kvtemp976\\", profileRel_ + suffixRel + "/kvtemp976/");
  }

  // The count, then each entry up to the first failure.
  Failure Entries(const Model& model, const std::string& prefix, const std::string& prefixRel) {
    std::int32_t n = 0;
    Failure f = model.Count(&n);
    for (int i = 0; !f.cause && i < n; ++i) {
      Model::Entry e = model.Extract(i, prefix);
      if (e.opened) want_[prefixRel + e.name] = e.bytes;
      f = e.failure;
    }
    return f;
  }

  const std::string& Context() const { return context_; }

  Scratch& s_;
  Model model_, dataModel_;
  const std::string& a_;
  std::string desktopName_;
  bool hasDesktop_;
  Platform platform_;
  std::string root_, rootRel_, profile_, profileRel_, context_;
  unsigned version_ = 6;
  bool dataOnly_ = false;
  std::map<std::string, std::string> want_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string archive = Expand(data, size);
  std::uint8_t option[5] = {};
  for (std::size_t i = 0; i < 5 && 100 + i < size; ++i) option[i] = data[100 + i];
  Install install(archive, option);
  install.Run();
  install.Check();
  return 0;
}
