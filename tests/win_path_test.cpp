// The Windows path rules over code page 932 text, one table per rule: the
// installer's path split, the program's names from its own path and the
// desktop folder's final separator. "ソ" (0x83 0x5C) and "表" (0x95 0x5C)
// end in the byte of "\", which must never count as one.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "framework/win_path.h"

namespace {

// A case's test name.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.what;
}

struct SplitCase {
  const char* what;
  const char* path;
  const char* drive;
  const char* directory;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.what; }

class SplitPath : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPath, DriveAndDirectory) {
  const SplitCase& c = GetParam();
  std::string drive = "stale", directory = "stale";
  winpath::SplitPath(c.path, &drive, &directory);
  EXPECT_EQ(drive, c.drive);
  EXPECT_EQ(directory, c.directory);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitPath,
    ::testing::Values(
        SplitCase{"DriveRoot", "E:\\pellisor.exe", "E:", "\\"},
        SplitCase{"TrailBytesInFolders", "D:\\ソフト\\表示\\pellisor.exe", "D:", "\\ソフト\\表示\\"},
        SplitCase{"TrailByteLast", "D:\\表\\ソ", "D:", "\\表\\"},
        SplitCase{"NetworkShare", "\\\\srv\\share\\kit\\pellisor.exe", "", "\\\\srv\\share\\kit\\"},
        SplitCase{"Slashes", "D:/kit/pellisor.exe", "D:", "/kit/"},
        SplitCase{"MixedSeparators", "D:\\kit/sub\\pellisor.exe", "D:", "\\kit/sub\\"},
        SplitCase{"NoFolder", "pellisor.exe", "", ""},
        SplitCase{"DriveRelative", "E:pellisor.exe", "E:", ""},
        SplitCase{"DriveAlone", "E:", "E:", ""},
        SplitCase{"Empty", "", "", ""},
        SplitCase{"OneByte", "E", "", ""},
        // The drive goes by bytes: a lead byte before ":" is still a drive.
        SplitCase{"LeadByteDrive", "\x83:\\kit\\a.exe", "\x83:", "\\kit\\"},
        // A lead byte at the very end stands alone and ends no scan early.
        SplitCase{"LoneLeadByteLast", "D:\\kit\\a\x83", "D:", "\\kit\\"}),
    CaseName<SplitCase>);

struct ModuleCase {
  const char* what;
  const char* path;  // null: no path
  const char* appName;
  const char* helpPath;
};
void PrintTo(const ModuleCase& c, std::ostream* os) { *os << c.what; }

class NamesFromModulePath : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(NamesFromModulePath, AppNameAndHelpPath) {
  const ModuleCase& c = GetParam();
  EXPECT_EQ(winpath::AppNameFromModulePath(c.path), c.appName);
  EXPECT_EQ(winpath::HelpPathFromModulePath(c.path), c.helpPath);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamesFromModulePath,
    ::testing::Values(
        ModuleCase{"DriveRoot", "E:\\pellisor.exe", "pellisor", "E:\\pellisor.HLP"},
        ModuleCase{"UpperCaseExtension", "C:\\kit\\setup.EXE", "setup", "C:\\kit\\setup.HLP"},
        ModuleCase{"TrailBytes", "D:\\ソフト\\表.exe", "表", "D:\\ソフト\\表.HLP"},
        ModuleCase{"TrailByteLast", "D:\\kit\\ソ", "ソ", "D:\\kit\\ソ.HLP"},
        ModuleCase{"DotInFolderOnly", "D:\\kit.v2\\pellisor", "pellisor", "D:\\kit.v2\\pellisor.HLP"},
        ModuleCase{"TwoDots", "\\\\srv\\share\\my.setup.exe", "my.setup", "\\\\srv\\share\\my.setup.HLP"},
        ModuleCase{"Slashes", "D:/kit/pellisor.exe", "pellisor", "D:/kit/pellisor.HLP"},
        ModuleCase{"DriveRelative", "E:pellisor.exe", "pellisor", "E:pellisor.HLP"},
        ModuleCase{"Null", nullptr, "", ""}),
    CaseName<ModuleCase>);

struct FolderCase {
  const char* what;
  const char* folder;
  const char* result;
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.what; }

class TrailingSeparator : public ::testing::TestWithParam<FolderCase> {};

TEST_P(TrailingSeparator, OnlyARealOneIsDropped) {
  EXPECT_EQ(winpath::WithoutTrailingSeparator(GetParam().folder), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrailingSeparator,
    ::testing::Values(FolderCase{"None", "C:\\Users\\u\\Desktop", "C:\\Users\\u\\Desktop"},
                      FolderCase{"One", "C:\\Users\\u\\Desktop\\", "C:\\Users\\u\\Desktop"},
                      FolderCase{"DriveRoot", "C:\\", "C:"},
                      FolderCase{"OnlyTheLast", "C:\\Desktop\\\\", "C:\\Desktop\\"},
                      FolderCase{"TrailByteSo", "C:\\Users\\ソ", "C:\\Users\\ソ"},
                      FolderCase{"TrailByteHyo", "C:\\Users\\表", "C:\\Users\\表"},
                      FolderCase{"AfterTrailByte", "C:\\Users\\ソ\\", "C:\\Users\\ソ"},
                      FolderCase{"SlashStays", "C:/Users/u/", "C:/Users/u/"},
                      FolderCase{"SeparatorAlone", "\\", ""},
                      FolderCase{"Empty", "", ""}),
    CaseName<FolderCase>);

}  // namespace
