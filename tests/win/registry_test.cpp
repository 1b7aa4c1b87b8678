// The registry layer on the W functions, under a key of this process's own
// below HKEY_LOCAL_MACHINE: what is written reads back as it was, a second
// write replaces, and what has no code page 932 form is never read as a
// look-alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/registry.h"
#include "framework/win32/win32.h"

namespace {

constexpr char kParent[] = "Software\\OrvennaTests";

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = std::string(kParent) + "\\registry " + std::to_string(::GetCurrentProcessId());
    wkey_ = L"Software\\OrvennaTests\\registry " + std::to_wstring(::GetCurrentProcessId());
    registry::DeleteKey(key_.c_str());
  }
  void TearDown() override {
    registry::DeleteKey(key_.c_str());
    registry::DeleteKey(kParent);  // 5 or so while another run still has its key there
  }

  static registry::Value Text(const char* name, const char* text) {
    registry::Value v;
    v.name = name;
    v.text = text;
    return v;
  }
  static registry::Value Number(const char* name, std::uint32_t n) {
    registry::Value v;
    v.name = name;
    v.type = registry::Value::Type::Number;
    v.number = n;
    return v;
  }
  // The key's values, one "name=text" or "name=#number" a line, sorted
  // (Wine lists values by name, Windows in the order they were made).
  std::string Read(long* rc = nullptr) {
    std::vector<registry::Value> values;
    const long r = registry::ReadKey(key_.c_str(), &values);
    if (rc) *rc = r;
    std::vector<std::string> lines;
    for (const registry::Value& v : values)
      lines.push_back(v.name.str() + "=" +
                      (v.type == registry::Value::Type::Number ? "#" + std::to_string(v.number) : v.text.str()) + "\n");
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines) out += line;
    return out;
  }
  // Sets a value by the W function itself, as another program would.
  void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, wkey_.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    EXPECT_EQ(::RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    ::RegCloseKey(key);
  }

  std::string key_;
  std::wstring wkey_;
};

TEST_F(RegistryTest, WritesReadsBackAndReplaces) {
  const std::vector<registry::Value> first = {
      Text("DisplayName", "花見日記"),
      Text("InstallLocation", "C:\\Program Files\\ソフト表示"),  // trail bytes 0x5C
      Text("Empty", ""),
      Number("EstimatedSize", 4),
      Number("Large", 0xFFFFFFFFu),
  };
  ASSERT_EQ(registry::WriteKey(key_.c_str(), first), 0);
  long rc = -1;
  EXPECT_EQ(Read(&rc),
            "DisplayName=花見日記\nEmpty=\nEstimatedSize=#4\nInstallLocation=C:\\Program Files\\ソフト表示\n"
            "Large=#4294967295\n");
  EXPECT_EQ(rc, 0);

  // What the first write held and the second does not is gone.
  ASSERT_EQ(registry::WriteKey(key_.c_str(), {Number("EstimatedSize", 7), Text("Publisher", "株式会社")}), 0);
  EXPECT_EQ(Read(), "EstimatedSize=#7\nPublisher=株式会社\n");

  std::vector<registry::Value> values;
  ASSERT_EQ(registry::ReadKey(key_.c_str(), &values), 0);
  const registry::Value* found = registry::Find(values, "publisher");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->text.str(), "株式会社");
}

TEST_F(RegistryTest, AMissingKeyGivesTwo) {
  long rc = 0;
  EXPECT_EQ(Read(&rc), "");
  EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(registry::DeleteKey(key_.c_str()), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ValuesWithoutACodePageFormOrOfOtherTypesAreLeftOut) {
  ASSERT_EQ(registry::WriteKey(key_.c_str(), {Text("Kept", "yes")}), 0);
  const wchar_t korean[] = L"\ud55c\uad6d";
  const wchar_t yen[] = L"C:\\a\u00a5b";  // would come back as a "\"
  const BYTE binary[] = {1, 2, 3};
  const wchar_t expand[] = L"%SystemRoot%";
  SetRaw(L"Korean", REG_SZ, korean, sizeof korean);
  SetRaw(L"Yen", REG_SZ, yen, sizeof yen);
  SetRaw(L"\u00e9", REG_SZ, L"x", 4);
  SetRaw(L"Binary", REG_BINARY, binary, sizeof binary);
  SetRaw(L"ShortNumber", REG_DWORD, binary, 2);
  SetRaw(L"Expand", REG_EXPAND_SZ, expand, sizeof expand);
  const wchar_t noTerminator[] = {L'a', L'b'};
  SetRaw(L"NoTerminator", REG_SZ, noTerminator, sizeof noTerminator);
  EXPECT_EQ(Read(), "Expand=%SystemRoot%\nKept=yes\nNoTerminator=ab\n");
}

TEST_F(RegistryTest, ABrokenDoubleByteTextIsRefusedNotStoredAsAnother) {
  EXPECT_NE(registry::WriteKey(key_.c_str(), {Text("Cut", "\x83")}), 0);
  EXPECT_EQ(Read(), "");
}

TEST_F(RegistryTest, DeleteRemovesTheKey) {
  ASSERT_EQ(registry::WriteKey(key_.c_str(), {Number("NoModify", 1)}), 0);
  EXPECT_EQ(registry::DeleteKey(key_.c_str()), 0);
  long rc = 0;
  Read(&rc);
  EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
}

}  // namespace
