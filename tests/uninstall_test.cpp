// The uninstall command over the POSIX run time: drive C: is a fresh folder
// with the targets an installation leaves, the version and the desktop are
// set per test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "framework/file.h"
#include "framework/posix/faults.h"
#include "framework/posix/path_map.h"
#include "runtime/posix/settings.h"
#include "runtime/system.h"
#include "tests/support/document_rows.h"
#include "tests/support/error_of.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_snapshot.h"
#include "uninstaller/module1.h"
#include "uninstaller/posix/version_call.h"
#include "uninstaller/uninstall_command.h"

namespace {

// The run's error number; 0 when it ends normally.
int Uninstall() { return ErrorOf(Command2_Click); }

TEST(GetOSVersionTest, PlatformChoosesTheNumberAndOnlyTheNumbersCount) {
  struct {
    std::uint32_t platform, major, minor;
    const char* text;
  } cases[] = {
      {1, 4, 0, "0"},    {1, 4, 10, "10"}, {1, 4, 90, "90"},   {2, 4, 0, "4"},
      {2, 5, 1, "5"},    {2, 6, 3, "6"},   {2, 10, 0, "10"},   {2, 4294967295u, 0, "4294967295"},
      {0, 4, 10, "Failed"}, {3, 6, 1, "Failed"}, {4294967295u, 6, 1, "Failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Module1::VersionText(c.platform, c.major, c.minor), CString(c.text));
    Module1::SetReportedVersion(c.platform, c.major, c.minor);
    EXPECT_EQ(Module1::GetOSVersion(), CString(c.text));
  }
  Module1::SetVersionCallFails();
  EXPECT_EQ(Module1::GetOSVersion(), CString("Failed"));
}

class UninstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pathmap::SetDriveRoot('C', c_.path());
    pathmap::SetCurrentDrive('C');
    faults::Clear();
    for (const char* d : {"Program Files", "ProgramData", "ProgramData/Application Data", "Users", "Users/u",
                          "Users/u/Desktop"})
      MakeDir(C(d));
    ::setenv("ALLUSERSPROFILE", "C:\\ProgramData", 1);
    rtposix::SetDesktopFolder("C:\\Users\\u\\Desktop");
    Module1::SetReportedVersion(Module1::kPlatformNT, 6, 1);
    rt::Screen::SetMousePointer(rt::vbDefault);
  }
  void TearDown() override {
    faults::Clear();
    pathmap::ClearDrives();
    ::unsetenv("ALLUSERSPROFILE");
    rtposix::SetDesktopFolder("");
    Module1::SetVersionCallFails();
  }

  std::string C(const std::string& rel) const { return c_ / rel; }
  void Folder(const std::string& rel) {
    MakeDir(C(rel));
    WriteFile(C(rel + "/file.txt"), rel);
  }
  // What an installation leaves, with both forms of the data folder.
  void InstallAll() {
    Folder("Program Files/Orvenna");
    MakeDir(C("Program Files/Orvenna/sub"));
    WriteFile(C("Program Files/Orvenna/sub/Launch.exe"), "exe");
    Folder("ProgramData/Orvenna D");
    Folder("ProgramData/Orvenna D/kvtemp976");
    Folder("ProgramData/Application Data/Orvenna D");
    Folder("kvtemp977");
    Folder("kvtemp976");
    WriteFile(C("Users/u/Desktop/Orvenna.lnk"), "lnk");
  }
  bool Has(const std::string& rel) const { return Exists(C(rel)); }

  TempDir c_;
};

TEST_F(UninstallTest, NothingInstalledRemovesNothing) {
  WriteFile(C("Program Files/other.txt"), "x");
  WriteFile(C("Users/u/Desktop/Other.lnk"), "x");
  EXPECT_EQ(Uninstall(), 0);
  EXPECT_EQ(rt::Screen::MousePointer(), rt::vbDefault);
  EXPECT_EQ(ListDir(C("")), "Program Files ProgramData Users");
  EXPECT_EQ(ListDir(C("Program Files")), "other.txt");
  EXPECT_EQ(ListDir(C("ProgramData")), "Application Data");
  EXPECT_EQ(ListDir(C("Users/u/Desktop")), "Other.lnk");
}

TEST_F(UninstallTest, OnlyTheInstallFolderPresent) {
  Folder("Program Files/Orvenna");
  Folder("Program Files/Orvenna2");
  EXPECT_EQ(Uninstall(), 0);
  EXPECT_EQ(ListDir(C("Program Files")), "Orvenna2");
  EXPECT_EQ(rt::Screen::MousePointer(), rt::vbDefault);
}

TEST_F(UninstallTest, RemovesEverythingAndASecondRunFindsNothing) {
  InstallAll();
  Module1::SetReportedVersion(Module1::kPlatformNT, 6, 1);
  EXPECT_EQ(Uninstall(), 0);
  EXPECT_FALSE(Has("Program Files/Orvenna"));
  EXPECT_FALSE(Has("ProgramData/Orvenna D"));
  EXPECT_TRUE(Has("ProgramData/Application Data/Orvenna D"));  // the other form: not this version's
  EXPECT_FALSE(Has("kvtemp977") || Has("kvtemp976"));
  EXPECT_EQ(ListDir(C("Users/u/Desktop")), "");
  EXPECT_EQ(Uninstall(), 0);
  EXPECT_EQ(rt::Screen::MousePointer(), rt::vbDefault);
}

// Only the text "6" takes the data folder without "\Application Data".
TEST_F(UninstallTest, VersionTextChoosesTheDataFolder) {
  struct {
    std::uint32_t platform, major, minor;
    const char* text;
    bool withoutAppData;
  } cases[] = {
      {Module1::kPlatformNT, 6, 1, "6", true},     {Module1::kPlatformNT, 6, 2, "6", true},
      {Module1::kPlatformNT, 5, 1, "5", false},    {Module1::kPlatformNT, 4, 0, "4", false},
      {Module1::kPlatformNT, 10, 0, "10", false},  {Module1::kPlatformWindows, 4, 0, "0", false},
      {Module1::kPlatformWindows, 4, 90, "90", false}, {Module1::kPlatformWindows, 4, 10, "10", false},
      {Module1::kPlatformWindows, 6, 6, "6", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Folder("ProgramData/Orvenna D");
    Folder("ProgramData/Application Data/Orvenna D");
    Module1::SetReportedVersion(c.platform, c.major, c.minor);
    ASSERT_EQ(Module1::GetOSVersion(), CString(c.text));
    EXPECT_EQ(Uninstall(), 0);
    EXPECT_EQ(Has("ProgramData/Orvenna D"), !c.withoutAppData);
    EXPECT_EQ(Has("ProgramData/Application Data/Orvenna D"), c.withoutAppData);
    std::filesystem::remove_all(C("ProgramData/Orvenna D"));
    std::filesystem::remove_all(C("ProgramData/Application Data/Orvenna D"));
  }
}

TEST_F(UninstallTest, FailedVersionStopsAfterTheInstallFolderWithTypeMismatch) {
  InstallAll();
  Module1::SetVersionCallFails();
  ASSERT_EQ(Module1::GetOSVersion(), CString("Failed"));
  EXPECT_EQ(Uninstall(), rt::errTypeMismatch);
  EXPECT_FALSE(Has("Program Files/Orvenna"));
  EXPECT_TRUE(Has("ProgramData/Orvenna D/kvtemp976/file.txt"));
  EXPECT_TRUE(Has("ProgramData/Application Data/Orvenna D/file.txt"));
  EXPECT_TRUE(Has("kvtemp977/file.txt") && Has("kvtemp976/file.txt"));
  EXPECT_TRUE(Has("Users/u/Desktop/Orvenna.lnk"));
  EXPECT_EQ(rt::Screen::MousePointer(), rt::vbHourglass);  // not set back
}

TEST_F(UninstallTest, UnsetProfileGivesPathsAtTheRootOfTheCurrentDrive) {
  ::unsetenv("ALLUSERSPROFILE");
  Folder("ProgramData/Orvenna D");
  Folder("Orvenna D");
  Folder("Application Data");
  Folder("Application Data/Orvenna D");
  Module1::SetReportedVersion(Module1::kPlatformNT, 5, 1);
  EXPECT_EQ(Uninstall(), 0);
  EXPECT_FALSE(Has("Application Data/Orvenna D"));
  EXPECT_TRUE(Has("Application Data/file.txt") && Has("Orvenna D") && Has("ProgramData/Orvenna D"));
  Module1::SetReportedVersion(Module1::kPlatformNT, 6, 0);
  EXPECT_EQ(Uninstall(), 0);
  EXPECT_FALSE(Has("Orvenna D"));
  EXPECT_TRUE(Has("ProgramData/Orvenna D"));
}

TEST_F(UninstallTest, DesktopShortcutCases) {
  // A folder of that name is no shortcut.
  Folder("Users/u/Desktop/Orvenna.lnk");
  EXPECT_EQ(Uninstall(), 0);
  EXPECT_TRUE(Has("Users/u/Desktop/Orvenna.lnk/file.txt"));

  // An empty desktop answer: the root of the current drive.
  rtposix::SetDesktopFolder("");
  WriteFile(C("Orvenna.lnk"), "lnk");
  EXPECT_EQ(Uninstall(), 0);
  EXPECT_FALSE(Has("Orvenna.lnk"));

  // A desktop whose name has a 0x5C trail byte ("ソ" is 0x83 0x5C).
  MakeDir(C("Users/ソフト"));
  MakeDir(C("Users/ソフト/Desktop"));
  WriteFile(C("Users/ソフト/Desktop/Orvenna.lnk"), "lnk");
  rtposix::SetDesktopFolder("C:\\Users\\ソフト\\Desktop");
  EXPECT_EQ(Uninstall(), 0);
  EXPECT_EQ(ListDir(C("Users/ソフト/Desktop")), "");
}

TEST_F(UninstallTest, AFileInUseInTheInstallFolderEndsTheRunThere) {
  InstallAll();
  CFile held("C:\\Program Files\\Orvenna\\sub\\Launch.exe", CFile::modeRead);
  EXPECT_EQ(Uninstall(), rt::errPermissionDenied);
  EXPECT_TRUE(Has("Program Files/Orvenna/sub/Launch.exe"));
  EXPECT_TRUE(Has("ProgramData/Orvenna D/kvtemp976/file.txt"));
  EXPECT_TRUE(Has("kvtemp977/file.txt") && Has("kvtemp976/file.txt"));
  EXPECT_TRUE(Has("Users/u/Desktop/Orvenna.lnk"));
  EXPECT_EQ(rt::Screen::MousePointer(), rt::vbHourglass);
}

// How the sweep fails a removal: the OS error and the run-time error that
// the user then reads, from the file-system object and from file deletion.
struct RemovalFault {
  const char* what;
  faults::Op op;  // a removal, or the opening of a folder to list it
  int err;
  int folderNumber, fileNumber;
};

void PrintTo(const RemovalFault& f, std::ostream* os) { *os << f.what; }

const RemovalFault kRemovalFaults[] = {
    {"AccessDenied", faults::Op::Remove, EACCES, rt::errPermissionDenied, rt::errPathFileAccess},
    {"InUse", faults::Op::Remove, EWOULDBLOCK, rt::errPermissionDenied, rt::errPermissionDenied},
    {"NotEmpty", faults::Op::Remove, ENOTEMPTY, rt::errPathFileAccess, rt::errPathFileAccess},
    {"DeviceError", faults::Op::Remove, EIO, rt::errDeviceIO, rt::errDeviceIO},
    {"FolderUnreadable", faults::Op::Open, EACCES, rt::errPermissionDenied, rt::errPathFileAccess},
    {"AnyOperation", faults::Op::Any, EIO, rt::errDeviceIO, rt::errDeviceIO},
};

// The report's description for each number the sweep meets, as the user reads it.
std::string ReportFor(int number) {
  const char* text = number == rt::errPermissionDenied ? "アクセスが拒否されました。"
                     : number == rt::errPathFileAccess ? "パスまたはファイルにアクセスできません。"
                                                       : "デバイスの入出力でエラーが発生しました。";
  return "実行時エラー '" + std::to_string(number) + "':\n\n" + text;
}

class UninstallFaultSweep : public UninstallTest, public ::testing::WithParamInterface<RemovalFault> {};

// Fails the 1st, 2nd, ... removal (or folder opening) of a whole uninstall
// in turn until a run completes; once, and from there on. Each failure ends
// the run with its error report; what earlier steps removed stays removed,
// the failing target has lost only some of its items (the rest unchanged),
// later targets and everything else on the drive are as they were; no
// descriptor of the walk stays open; a second run then removes the rest.
TEST_P(UninstallFaultSweep, EveryRemovalFailsCleanly) {
  const RemovalFault& fault = GetParam();
  // Targets in the order the command handles them, under C:.
  const std::vector<std::string> targets = {"Program Files/Orvenna", "ProgramData/Orvenna D", "kvtemp977",
                                            "kvtemp976", "Users/u/Desktop/Orvenna.lnk"};
  auto under = [](const std::string& path, const std::string& target) {
    return path == target || path.rfind(target + "/", 0) == 0;
  };
  auto targetOf = [&](const std::string& path) {
    for (std::size_t t = 0; t < targets.size(); ++t)
      if (under(path, targets[t])) return static_cast<int>(t);
    return -1;
  };
  for (SweepMode mode : kSweepModes) {
    int runs = 0, removals = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(fault.what) + " " + NameOf(mode) + " " + std::to_string(n));
      std::filesystem::remove_all(c_.path());
      MakeDir(c_.path());
      SetUp();
      InstallAll();
      // Neighbours with names close to the targets' own.
      Folder("Program Files/Orvenna2");
      Folder("kvtemp9770");
      WriteFile(C("Users/u/Desktop/Orvenna.lnk.txt"), "other");
      const TreeSnapshot before = SnapshotTree(c_.path());
      const int descriptors = OpenDescriptorCount();
      faults::Clear();
      InjectFor(mode, fault.op, n, fault.err);
      ++runs;
      int number = 0;
      std::string report;
      try {
        Command2_Click();
      } catch (const rt::RuntimeError& e) {
        number = e.Number();
        report = rt::ErrorReportText(e).str();
      }
      const bool fired = faults::Fired();
      const TreeSnapshot after = SnapshotTree(c_.path());
      faults::Clear();

      EXPECT_EQ(OpenDescriptorCount(), descriptors);
      EXPECT_EQ(ChangesOutside(before, after, [&](const std::string& p) { return targetOf(p) >= 0; }), "");
      if (!fired) {
        EXPECT_EQ(number, 0);
        for (const auto& [path, state] : after) EXPECT_LT(targetOf(path), 0) << path;
        removals = n - 1;
        break;
      }
      ASSERT_NE(number, 0) << "the fault fired and no error came out";
      // The failing target is the first one still there.
      std::size_t failed = 0;
      while (failed < targets.size() && !Has(targets[failed])) ++failed;
      ASSERT_LT(failed, targets.size());
      const int expected = failed == 4 ? fault.fileNumber : fault.folderNumber;
      EXPECT_EQ(number, expected);
      EXPECT_EQ(report, ReportFor(expected));
      EXPECT_EQ(rt::Screen::MousePointer(), rt::vbHourglass);
      for (const auto& [path, state] : after) {
        const int t = targetOf(path);
        if (t < 0) continue;
        EXPECT_GE(t, static_cast<int>(failed)) << path << " of a removed target is back";
        ASSERT_TRUE(before.count(path)) << path << " appeared";
        EXPECT_EQ(before.at(path), state) << path << " changed";
      }
      for (const auto& [path, state] : before)
        if (targetOf(path) > static_cast<int>(failed)) {
          EXPECT_TRUE(after.count(path)) << path << " of a later target";
        }

      ASSERT_EQ(Uninstall(), 0);
      for (const std::string& t : targets) EXPECT_FALSE(Has(t)) << t;
    }
    std::printf("[ sweep ] %s %s: %d %s per uninstall, %d runs\n", fault.what, NameOf(mode), removals,
                fault.op == faults::Op::Remove ? "removals" : fault.op == faults::Op::Open ? "folder openings"
                                                                                           : "operations",
                runs);
    EXPECT_GT(removals, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, UninstallFaultSweep, ::testing::ValuesIn(kRemovalFaults),
                         [](const ::testing::TestParamInfo<RemovalFault>& info) { return info.param.what; });

// The bad-input catalogue's uninstaller rows (docs/bad-input.md): links
// planted in and as the folders that are removed, and other hostile states.
// Whatever a link points to, outside the targets, stays as it was.
struct UninstallRow {
  const char* id;
  // Plants the row's state after a whole installation, given C:'s folder and
  // an outside folder holding victim/canary.txt.
  std::function<void(const std::string& c, const std::string& outside)> plant;
  int number;            // the run-time error; 0: the run ends normally
  const char* stays;     // a path under C: that must still be there, or null
  bool targetsGone;      // every target removed
};

void PrintTo(const UninstallRow& r, std::ostream* os) { *os << r.id; }

void Link(const std::string& to, const std::string& at) {
  if (::symlink(to.c_str(), at.c_str()) != 0) ADD_FAILURE() << "cannot link " << at;
}
// Replaces the folder at `rel` under C: by a link to the outside victim folder.
std::function<void(const std::string&, const std::string&)> FolderIsLink(const std::string& rel) {
  return [rel](const std::string& c, const std::string& outside) {
    std::filesystem::remove_all(c + "/" + rel);
    Link(outside + "/victim", c + "/" + rel);
  };
}
std::function<void(const std::string&, const std::string&)> LinkInside(const std::string& rel) {
  return [rel](const std::string& c, const std::string& outside) { Link(outside + "/victim", c + "/" + rel); };
}

const UninstallRow kUninstallRows[] = {
    {"U1", LinkInside("Program Files/Orvenna/sub/link"), 0, nullptr, true},
    {"U2", LinkInside("ProgramData/Orvenna D/kvtemp976/link"), 0, nullptr, true},
    {"U3", LinkInside("kvtemp977/link"), 0, nullptr, true},
    {"U4", LinkInside("kvtemp976/link"), 0, nullptr, true},
    {"U5", FolderIsLink("Program Files/Orvenna"), 0, nullptr, true},
    {"U6", FolderIsLink("ProgramData/Orvenna D"), 0, nullptr, true},
    {"U7", FolderIsLink("kvtemp977"), 0, nullptr, true},
    {"U8", FolderIsLink("kvtemp976"), 0, nullptr, true},
    {"U9",
     [](const std::string& c, const std::string& outside) {
       Link(outside + "/victim/canary.txt", c + "/Program Files/Orvenna/canary.txt");
     },
     0, nullptr, true},
    {"U10",
     [](const std::string& c, const std::string& outside) {
       ::unlink((c + "/Users/u/Desktop/Orvenna.lnk").c_str());
       Link(outside + "/victim/canary.txt", c + "/Users/u/Desktop/Orvenna.lnk");
     },
     0, nullptr, true},
    {"U11",
     [](const std::string& c, const std::string&) { Link("..", c + "/Program Files/Orvenna/up"); },
     0, "Program Files", true},
    {"U12",
     [](const std::string& c, const std::string&) {
       ::unlink((c + "/Users/u/Desktop/Orvenna.lnk").c_str());
       MakeDir(c + "/Users/u/Desktop/Orvenna.lnk");
     },
     0, "Users/u/Desktop/Orvenna.lnk", false},
    {"U13",
     [](const std::string& c, const std::string&) {
       ::chmod((c + "/Program Files/Orvenna/sub/Launch.exe").c_str(), 0444);
       ::chmod((c + "/kvtemp977").c_str(), 0555);
     },
     0, nullptr, true},
    // Names that are one name in their folder, whatever they hold: "..\",
    // "¥" and characters without a code page 932 form; C:\victim beside
    // C:\kvtemp977 is what "..\victim" joined to its path would name.
    {"U14",
     [](const std::string& c, const std::string&) {
       MakeDir(c + "/victim");
       WriteFile(c + "/victim/canary.txt", "keep");
       // UTF-8 bytes: the host side's names are the bytes of the Unix names.
       for (const char* name : {"..\\victim", "..\xC2\xA5victim", "\xE3\x80\x9C", "\xED\x95\x9C\xEA\xB5\xAD",
                                "\xC3\xA9", "\xE2\x82\xAC"}) {
         MakeDir(c + "/kvtemp977/" + name);
         WriteFile(c + "/kvtemp977/" + name + "/x.txt", "x");
         WriteFile(c + "/kvtemp977/" + name + ".txt", "x");
       }
     },
     0, "victim/canary.txt", true},
    {"U15",
     [](const std::string& c, const std::string&) {
       std::string deep = c + "/Program Files/Orvenna";
       for (int level = 0; level < 30; ++level) MakeDir(deep += "/0123456789abcdefghij");
       WriteFile(deep + "/ro.txt", "x");
       ::chmod((deep + "/ro.txt").c_str(), 0444);
     },
     0, nullptr, true},
    {"U16",
     [](const std::string& c, const std::string& outside) {
       WriteFile(outside + "/victim/kept.txt", "kept");
       ::chmod((outside + "/victim/kept.txt").c_str(), 0444);
       if (::link((outside + "/victim/kept.txt").c_str(), (c + "/kvtemp977/twin.txt").c_str()) != 0)
         ADD_FAILURE() << "cannot link twin.txt";
     },
     0, nullptr, true},
};

class UninstallBadInput : public UninstallTest, public ::testing::WithParamInterface<UninstallRow> {};

TEST_P(UninstallBadInput, NothingBeyondTheTargetsIsLost) {
  const UninstallRow& row = GetParam();
  TempDir outside;
  MakeDir(outside / "victim");
  WriteFile(outside / "victim/canary.txt", "keep");
  InstallAll();
  row.plant(c_.path(), outside.path());
  const TreeSnapshot outsideBefore = SnapshotTree(outside.path()), before = SnapshotTree(c_.path());
  EXPECT_EQ(Uninstall(), row.number);
  EXPECT_EQ(SnapshotTree(outside.path()), outsideBefore);
  auto inTarget = [](const std::string& p) {
    for (const std::string t : {"Program Files/Orvenna", "ProgramData/Orvenna D", "kvtemp977", "kvtemp976"})
      if (p == t || p.rfind(t + "/", 0) == 0) return true;
    return p == "Users/u/Desktop/Orvenna.lnk";
  };
  EXPECT_EQ(ChangesOutside(before, SnapshotTree(c_.path()), inTarget), "");
  if (row.stays) {
    EXPECT_TRUE(Has(row.stays)) << row.stays;
  }
  if (row.targetsGone) {
    for (const char* t : {"Program Files/Orvenna", "ProgramData/Orvenna D", "kvtemp977", "kvtemp976",
                          "Users/u/Desktop/Orvenna.lnk"})
      EXPECT_FALSE(Has(t)) << t;
  }
  EXPECT_EQ(rt::Screen::MousePointer(), row.number ? rt::vbHourglass : rt::vbDefault);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, UninstallBadInput, ::testing::ValuesIn(kUninstallRows),
                         [](const ::testing::TestParamInfo<UninstallRow>& info) { return std::string(info.param.id); });

// The document's uninstaller rows are this table's rows, in the same order.
TEST(UninstallBadInputCatalogue, DocumentListsTheseRows) {
  const std::string ids = DocumentRowIds(ORV_SOURCE_DIR "/docs/bad-input.md", std::regex(R"(^\| (U[0-9]+) \|)"));
  std::string expected;
  for (const UninstallRow& r : kUninstallRows) expected += std::string(r.id) + " ";
  EXPECT_EQ(ids, expected);
}

// The folders at the root of C: can be made by any user: a link there, or in
// any removed folder, loses what it points to nothing.
TEST_F(UninstallTest, LinksInRemovedFoldersKeepWhatTheyPointTo) {
  TempDir outside;
  MakeDir(outside / "victim");
  WriteFile(outside / "victim/canary.txt", "keep");
  InstallAll();
  ASSERT_EQ(::symlink((outside / "victim").c_str(), C("kvtemp977/link").c_str()), 0);
  ASSERT_EQ(::symlink((outside / "victim").c_str(), C("Program Files/Orvenna/sub/link").c_str()), 0);
  std::filesystem::remove_all(C("kvtemp976"));
  ASSERT_EQ(::symlink((outside / "victim").c_str(), C("kvtemp976").c_str()), 0);
  EXPECT_EQ(Uninstall(), 0);
  EXPECT_FALSE(Has("kvtemp977") || Has("kvtemp976") || Has("Program Files/Orvenna"));
  EXPECT_EQ(ListDir(outside / "victim"), "canary.txt");
  EXPECT_EQ(ReadFile(outside / "victim/canary.txt"), "keep");
}

}  // namespace
