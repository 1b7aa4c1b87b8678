// The Windows path rules over code page 932 text, one table per rule: the
// installer's path split, the program's names from its own path and the
// desktop folder's final separator. "ソ" (0x83 0x5C) and "表" (0x95 0x5C)
// end in the byte of "\", which must never count as one.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "framework/win_path.h"

namespace {

// A row of a table: its name, the rule's input and the N texts it gives.
template <std::size_t N>
struct Row {
  const char* what;
  const char* input;
  const char* expected[N];
};
template <std::size_t N>
void PrintTo(const Row<N>& row, std::ostream* os) {
  *os << row.what;
}
template <std::size_t N>
std::string RowName(const ::testing::TestParamInfo<Row<N>>& info) {
  return info.param.what;
}

// {what, path, {drive, directory}}
const Row<2> kSplits[] = {
    {"DriveRoot", "E:\\pellisor.exe", {"E:", "\\"}},
    {"TrailBytesInFolders", "D:\\ソフト\\表示\\pellisor.exe", {"D:", "\\ソフト\\表示\\"}},
    {"TrailByteLast", "D:\\表\\ソ", {"D:", "\\表\\"}},
    {"NetworkShare", "\\\\srv\\share\\kit\\pellisor.exe", {"", "\\\\srv\\share\\kit\\"}},
    {"Slashes", "D:/kit/pellisor.exe", {"D:", "/kit/"}},
    {"MixedSeparators", "D:\\kit/sub\\pellisor.exe", {"D:", "\\kit/sub\\"}},
    {"NoFolder", "pellisor.exe", {"", ""}},
    {"DriveRelative", "E:pellisor.exe", {"E:", ""}},
    {"DriveAlone", "E:", {"E:", ""}},
    {"Empty", "", {"", ""}},
    {"OneByte", "E", {"", ""}},
    // The drive goes by bytes: a lead byte before ":" is still a drive.
    {"LeadByteDrive", "\x83:\\kit\\a.exe", {"\x83:", "\\kit\\"}},
    // A lead byte at the very end stands alone and ends no scan early.
    {"LoneLeadByteLast", "D:\\kit\\a\x83", {"D:", "\\kit\\"}},
};

class SplitPath : public ::testing::TestWithParam<Row<2>> {};

TEST_P(SplitPath, DriveAndDirectory) {
  std::string drive = "stale", directory = "stale";
  winpath::SplitPath(GetParam().input, &drive, &directory);
  EXPECT_EQ(drive, GetParam().expected[0]);
  EXPECT_EQ(directory, GetParam().expected[1]);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitPath, ::testing::ValuesIn(kSplits), RowName<2>);

// {what, module path, {application name, help path}}
const Row<2> kModulePaths[] = {
    {"DriveRoot", "E:\\pellisor.exe", {"pellisor", "E:\\pellisor.HLP"}},
    {"UpperCaseExtension", "C:\\kit\\setup.EXE", {"setup", "C:\\kit\\setup.HLP"}},
    {"TrailBytes", "D:\\ソフト\\表.exe", {"表", "D:\\ソフト\\表.HLP"}},
    {"TrailByteLast", "D:\\kit\\ソ", {"ソ", "D:\\kit\\ソ.HLP"}},
    {"DotInFolderOnly", "D:\\kit.v2\\pellisor", {"pellisor", "D:\\kit.v2\\pellisor.HLP"}},
    {"TwoDots", "\\\\srv\\share\\my.setup.exe", {"my.setup", "\\\\srv\\share\\my.setup.HLP"}},
    {"Slashes", "D:/kit/pellisor.exe", {"pellisor", "D:/kit/pellisor.HLP"}},
    {"DriveRelative", "E:pellisor.exe", {"pellisor", "E:pellisor.HLP"}},
    {"Null", nullptr, {"", ""}},
};

class NamesFromModulePath : public ::testing::TestWithParam<Row<2>> {};

TEST_P(NamesFromModulePath, AppNameAndHelpPath) {
  EXPECT_EQ(winpath::AppNameFromModulePath(GetParam().input), GetParam().expected[0]);
  EXPECT_EQ(winpath::HelpPathFromModulePath(GetParam().input), GetParam().expected[1]);
}

INSTANTIATE_TEST_SUITE_P(Cases, NamesFromModulePath, ::testing::ValuesIn(kModulePaths), RowName<2>);

// {what, folder, {the folder without its final separator}}
const Row<1> kFolders[] = {
    {"None", "C:\\Users\\u\\Desktop", {"C:\\Users\\u\\Desktop"}},
    {"One", "C:\\Users\\u\\Desktop\\", {"C:\\Users\\u\\Desktop"}},
    {"DriveRoot", "C:\\", {"C:"}},
    {"OnlyTheLast", "C:\\Desktop\\\\", {"C:\\Desktop\\"}},
    {"TrailByteSo", "C:\\Users\\ソ", {"C:\\Users\\ソ"}},
    {"TrailByteHyo", "C:\\Users\\表", {"C:\\Users\\表"}},
    {"AfterTrailByte", "C:\\Users\\ソ\\", {"C:\\Users\\ソ"}},
    {"SlashStays", "C:/Users/u/", {"C:/Users/u/"}},
    {"SeparatorAlone", "\\", {""}},
    {"Empty", "", {""}},
};

class TrailingSeparator : public ::testing::TestWithParam<Row<1>> {};

TEST_P(TrailingSeparator, OnlyARealOneIsDropped) {
  EXPECT_EQ(winpath::WithoutTrailingSeparator(GetParam().input), GetParam().expected[0]);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrailingSeparator, ::testing::ValuesIn(kFolders), RowName<1>);

}  // namespace
