// This test program's own resources, read as Windows reads them: the
// resource tests link a program's .rc into the test executable.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "framework/win32/win32.h"

inline HINSTANCE Self() { return ::GetModuleHandleA(nullptr); }

// The bytes of resource `id` of `type`, or nullptr where there is none.
inline const BYTE* OwnResource(int id, int type, DWORD* size = nullptr) {
  HRSRC res = ::FindResourceA(Self(), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(type));
  if (res == nullptr) return nullptr;
  if (size != nullptr) *size = ::SizeofResource(Self(), res);
  return static_cast<const BYTE*>(::LockResource(::LoadResource(Self(), res)));
}

// The whole manifest text, empty where there is none.
inline std::string OwnManifest() {
  DWORD size = 0;
  const BYTE* p = OwnResource(1, 24, &size);  // RT_MANIFEST
  return p == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(p), size);
}

// The version block of this program's file, empty where it cannot be read.
inline std::vector<char> OwnVersionBlock() {
  char path[MAX_PATH];
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  DWORD handle = 0;
  DWORD size = ::GetFileVersionInfoSizeA(path, &handle);
  std::vector<char> block(size);
  if (size == 0 || !::GetFileVersionInfoA(path, 0, size, block.data())) block.clear();
  return block;
}

// The value at `key` in `block` and its length in `*n`, or nullptr.
template <class T>
T* VersionValue(std::vector<char>& block, const std::string& key, UINT* n) {
  void* value = nullptr;
  if (!::VerQueryValueA(block.data(), key.c_str(), &value, n)) return nullptr;
  return static_cast<T*>(value);
}

// A text of the Japanese, Unicode string table.
inline const char* VersionText(std::vector<char>& block, const std::string& name) {
  UINT n = 0;
  return VersionValue<const char>(block, "\\StringFileInfo\\041104b0\\" + name, &n);
}

struct VersionField {
  const char* name;
  const char* value;
};

// The block's one translation is Japanese in Unicode, and its string table
// holds these texts byte-exact.
inline void ExpectJapaneseVersionTexts(std::vector<char>& block, std::initializer_list<VersionField> fields) {
  UINT n = 0;
  WORD* translation = VersionValue<WORD>(block, "\\VarFileInfo\\Translation", &n);
  ASSERT_NE(translation, nullptr);
  ASSERT_EQ(n, 4u);
  EXPECT_EQ(translation[0], 0x0411);
  EXPECT_EQ(translation[1], 1200);
  for (const VersionField& f : fields) {
    SCOPED_TRACE(f.name);
    const char* value = VersionText(block, f.name);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, f.value);
  }
}
