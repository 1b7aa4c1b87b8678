// The name rule against the short names that the file system itself makes:
// for every long name, the alias it answers to is refused, and the long name
// (plain) is not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/name_rule.h"
#include "framework/win32/win32.h"
#include "tests/win/temp_folder.h"

namespace {

std::string Ansi(const std::wstring& w) {
  int n = ::WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, &s[0], n, nullptr, nullptr);
  s.resize(static_cast<std::size_t>(n > 0 ? n - 1 : 0));
  return s;
}

TEST(WinShortNames, EveryAliasTheFileSystemMakesIsRefused) {
  const std::string ansiDir = TestTempFolder("orvshort");
  ASSERT_TRUE(::CreateDirectoryA(ansiDir.c_str(), nullptr));
  const std::wstring dir(ansiDir.begin(), ansiDir.end());  // the temp folder's path is ASCII
  std::vector<std::wstring> names = {
      L"Orvenna Application.exe", L"Common Files", L"Internet Explorer", L"a~b long name.txt", L"ABCDEFGHI",
      L"a.b.c", L"x y.txt", L".hidden", L"abc.defg", L"~~~~~~~~~~~~.txt", L"ab~1 long", L"README.T~1X",
      L"オルヴェンナ アプリ.exe", L"表.dat", L"ミ1 long.txt", L"～長い名前.txt", L"ｵﾙｳﾞｪﾝﾅ ｱﾌﾟﾘ.exe"};
  // Lengths and extensions around the 8.3 limits, with enough names that
  // the hash characters vary.
  for (int i = 0; i < 120; ++i)
    names.push_back(std::wstring(static_cast<std::size_t>(1 + i % 11), L'a' + i % 26) + L" " +
                    std::to_wstring(i) + (i % 3 == 0 ? L"" : i % 3 == 1 ? L".t" : L".text"));
  int aliases = 0;
  for (const std::wstring& name : names) {
    const std::wstring path = dir + L"\\" + name;
    SCOPED_TRACE(Ansi(name));
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ::CloseHandle(h);
    wchar_t shortPath[MAX_PATH + 8];
    DWORD n = ::GetShortPathNameW(path.c_str(), shortPath, MAX_PATH + 8);
    ASSERT_GT(n, 0u);
    std::wstring s(shortPath, n);
    const std::wstring alias = s.substr(s.find_last_of(L'\\') + 1);
    EXPECT_TRUE(ads::IsPlainFileName(Ansi(name).c_str()));
    if (alias != name) {
      ++aliases;
      EXPECT_TRUE(ads::IsShortNameForm(Ansi(alias).c_str())) << Ansi(alias);
      EXPECT_FALSE(ads::IsPlainFileName(Ansi(alias).c_str())) << Ansi(alias);
      // The alias is another name of the same file.
      EXPECT_NE(::GetFileAttributesW((dir + L"\\" + alias).c_str()), INVALID_FILE_ATTRIBUTES) << Ansi(alias);
    }
    ::DeleteFileW(path.c_str());
  }
  EXPECT_GT(aliases, 100);
  ::RemoveDirectoryW(dir.c_str());
}

}  // namespace
