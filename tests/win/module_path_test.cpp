// The own-path check: a code page text is the exact form of a wide path only
// when no character took a look-alike or the default character.
#include <gtest/gtest.h>

#include <string>

#include "framework/win32/module_path.h"
#include "framework/win32/win32.h"

namespace {

TEST(ModulePathTest, ExactAnsiFormOfAWidePath) {
  struct {
    const wchar_t* wide;
    const char* ansi;  // code page 932 bytes (the sources are compiled to it)
    bool exact;
  } cases[] = {
      {L"D:\\kit\\pellisor.exe", "D:\\kit\\pellisor.exe", true},
      {L"D:\\\u30bd\u30d5\u30c8\\\u8868\u793a\\pellisor.exe", "D:\\ソフト\\表示\\pellisor.exe", true},  // trail 0x5C
      {L"D:\\kit\\\u00e9\\pellisor.exe", "D:\\kit\\e\\pellisor.exe", false},     // best fit
      {L"D:\\a\u00a5b\\pellisor.exe", "D:\\a\\b\\pellisor.exe", false},          // a separator
      {L"D:\\\ud55c\uad6d\\pellisor.exe", "D:\\??\\pellisor.exe", false},        // default character
      {L"D:\\\u301c\\pellisor.exe", "D:\\?\\pellisor.exe", false},
      {L"D:\\kit\\pellisor.exe", "D:\\kit\\pellisor.ex", false},                 // cut off
      {L"D:\\kit\\pellisor.exe", "D:\\KIT\\pellisor.exe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ansi);
    EXPECT_EQ(IsExactAnsiForm(c.wide, c.ansi), c.exact);
  }
}

TEST(ModulePathTest, OwnPathOfThisProgramIsExact) {
  char path[MAX_PATH];
  ASSERT_TRUE(GetOwnModulePath(path, MAX_PATH));
  char direct[MAX_PATH] = "";
  ::GetModuleFileNameA(nullptr, direct, MAX_PATH);
  EXPECT_STREQ(path, direct);
  EXPECT_EQ(OwnModulePathForDisplay(), std::string(direct));
  // A buffer the path does not fit is a cut-off path: never exact, always terminated.
  char small[8];
  EXPECT_FALSE(GetOwnModulePath(small, sizeof small));
  EXPECT_EQ(std::string(small), std::string(direct, 7));
}

}  // namespace
