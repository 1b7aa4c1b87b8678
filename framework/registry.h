// The system's registry under HKEY_LOCAL_MACHINE, where an install is
// registered for the system's list of programs. One side per platform
// (win32/registry.cpp: the W functions; posix/registry.cpp: a file per key
// in a folder the tests choose). Texts are code page 932; every call gives
// 0 or the Windows error code.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/cstring.h"

namespace registry {

struct Value {
  enum class Type { Text, Number };
  CString name;
  Type type = Type::Text;
  CString text;              // Type::Text (REG_SZ)
  std::uint32_t number = 0;  // Type::Number (REG_DWORD)
};

// Creates `subkey` (and the keys above it) and gives it exactly `values`:
// any value it held before that is not among them goes.
long WriteKey(const char* subkey, const std::vector<Value>& values);
// The text and number values of `subkey`; 2 (ERROR_FILE_NOT_FOUND) when
// there is no such key. Values of other types, and any whose name or text
// has no code page 932 form, are left out: never read as a look-alike.
long ReadKey(const char* subkey, std::vector<Value>* values);
// Removes `subkey`, which holds no keys of its own; 2 when it is not there.
long DeleteKey(const char* subkey);

#ifndef _WIN32
// The POSIX side keeps each key as a file in `folder` (empty: none, every
// call is refused with 5, access denied).
void SetRootFolder(const char* folder);
#endif

// The value named `name` (case-insensitive, as the registry compares
// names), or null.
const Value* Find(const std::vector<Value>& values, const char* name);

}  // namespace registry
