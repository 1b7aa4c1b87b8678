/*
 * Writes, reads and deletes one key under HKEY_LOCAL_MACHINE with its text and number values. Each
 * public call first asks AnsiRegistry which set of functions the system supports, then works on
 * code page text directly or converts to and from wide text. A write replaces the key's whole set
 * of values, not just the ones given. Results are Windows error codes, 0 for success, and
 * ScopedKey closes the opened keys on every return path.
 */
#include "framework/registry.h"

#include <cstring>
#include <string>

#include "framework/win32/wide_text.h"
#include "framework/win32/win32.h"

namespace registry {

namespace {

// Lets ScopedHandle own a registry key; null stands for no key, so an empty ScopedKey is one that
// was never opened.
struct KeyTraits {
  using Type = HKEY;
  static Type Invalid() { return nullptr; }
  static void Close(Type key) { ::RegCloseKey(key); }
};
using ScopedKey = ScopedHandle<KeyTraits>;

// Windows 9x has the W functions only as stubs (error 120); its registry
// keeps code page text, which the A functions give as it is.
bool AnsiRegistry() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  return ::GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

// The code page twin of WriteKey: it opens or creates the key, removes the old values, then writes
// the new ones, stopping at the first error.
long WriteKeyAnsi(const char* subkey, const std::vector<Value>& values) {
  HKEY h = nullptr;
  LONG rc = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &h, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  ScopedKey key(h);
  // Names are gathered first and deleted afterwards, since deleting during the enumeration would
  // shift the indexes and skip values.
  std::vector<std::string> old;
  for (DWORD i = 0;; ++i) {
    char name[16384];
    // Set again on each pass, because the call overwrites it with the length of the name it found.
    DWORD length = sizeof name;
    rc = ::RegEnumValueA(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) return rc;
    old.emplace_back(name, length);
  }
  for (const std::string& n : old)
    if ((rc = ::RegDeleteValueA(key.get(), n.c_str())) != ERROR_SUCCESS) return rc;
  for (const Value& v : values) {
    if (v.type == Value::Type::Number) {
      const DWORD number = v.number;
      rc = ::RegSetValueExA(key.get(), v.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    } else {
      // The size counts the terminator: "abc" is stored as 4 bytes.
      rc = ::RegSetValueExA(key.get(), v.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.text.c_str()),
                            static_cast<DWORD>(v.text.GetLength() + 1));
    }
    if (rc != ERROR_SUCCESS) return rc;
  }
  return ::RegFlushKey(key.get());
}

// Appends to `values` without clearing it; ReadKey has done that before the call.
long ReadKeyAnsi(const char* subkey, std::vector<Value>* values) {
  HKEY h = nullptr;
  LONG rc = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, KEY_QUERY_VALUE, &h);
  if (rc != ERROR_SUCCESS) return rc;
  ScopedKey key(h);
  for (DWORD i = 0;; ++i) {
    char name[16384];
    DWORD length = sizeof name, type = 0, size = 0;
    rc = ::RegEnumValueA(key.get(), i, name, &length, nullptr, &type, nullptr, &size);
    if (rc == ERROR_NO_MORE_ITEMS) return 0;
    if (rc != ERROR_SUCCESS) return rc;
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_DWORD) continue;
    // The spare byte keeps the buffer non-empty, so &data[0] is valid even for a value of size 0.
    std::string data(size + 1, '\0');
    rc = ::RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size);
    if (rc != ERROR_SUCCESS) return rc;
    Value v;
    v.name = CString(name, static_cast<int>(length));
    if (type == REG_DWORD) {
      if (size != sizeof(DWORD)) continue;
      v.type = Value::Type::Number;
      std::memcpy(&v.number, data.data(), sizeof(DWORD));
    } else {
      // Trailing zeros are dropped, and a text with a zero left inside is skipped. Stored "ab\0\0"
      // gives n = 2 and is kept as "ab"; "a\0b\0" gives n = 3 with a zero at 1, so it is passed
      // over.
      std::size_t n = size;
      while (n > 0 && data[n - 1] == '\0') --n;
      if (data.find('\0') < n) continue;
      v.type = Value::Type::Text;
      v.text = data.substr(0, n);
    }
    values->push_back(std::move(v));
  }
}

// Opens an existing key and never creates one; `key` is set only on success.
long OpenKey(const char* subkey, REGSAM access, ScopedKey* key) {
  std::wstring name;
  if (!ToWide(subkey, &name)) return ERROR_INVALID_NAME;
  HKEY h = nullptr;
  const LONG rc = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, access, &h);
  if (rc == ERROR_SUCCESS) key->reset(h);
  return rc;
}

// The names of every value the key holds.
long ValueNames(HKEY key, std::vector<std::wstring>* names) {
  names->clear();
  for (DWORD i = 0;; ++i) {
    wchar_t name[16384];
    // Counted in characters, not bytes, as the wide call expects.
    DWORD length = sizeof name / sizeof name[0];
    const LONG rc = ::RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) return 0;
    if (rc != ERROR_SUCCESS) return rc;
    names->emplace_back(name, length);
  }
}

}  // namespace

// Replaces everything the key holds with `values`, creating the key if needed. An empty list
// leaves a key without values.
long WriteKey(const char* subkey, const std::vector<Value>& values) {
  if (AnsiRegistry()) return WriteKeyAnsi(subkey, values);
  std::wstring name;
  if (!ToWide(subkey, &name)) return ERROR_INVALID_NAME;
  // Every text converted before the key is touched: a refused one leaves
  // what the key held as it was.
  std::vector<std::wstring> names(values.size()), texts(values.size());
  // The text of a number value is converted too, so it must also be convertible although it is not
  // written.
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!ToWide(values[i].name, &names[i]) || !ToWide(values[i].text, &texts[i])) return ERROR_INVALID_DATA;
  HKEY h = nullptr;
  LONG rc = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &h, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  ScopedKey key(h);
  // What an earlier install wrote and this one does not is no longer true.
  std::vector<std::wstring> old;
  // The full list is taken before the first deletion, as the indexes move when values go.
  if ((rc = ValueNames(key.get(), &old)) != 0) return rc;
  for (const std::wstring& n : old)
    if ((rc = ::RegDeleteValueW(key.get(), n.c_str())) != ERROR_SUCCESS) return rc;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::wstring& text = texts[i];
    if (values[i].type == Value::Type::Number) {
      const DWORD number = values[i].number;
      rc = ::RegSetValueExW(key.get(), names[i].c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                            sizeof number);
    } else {
      // The size is in bytes and includes the terminator: "abc" takes (3 + 1) * 2 = 8.
      rc = ::RegSetValueExW(key.get(), names[i].c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    if (rc != ERROR_SUCCESS) return rc;
  }
  // Waits until the key is written to disk, so a failure to store it reaches the caller as well.
  return ::RegFlushKey(key.get());
}

// Fills `values` with the texts and numbers of the key; other types are passed over without an
// error. After a failure part way, it holds the values read up to then.
long ReadKey(const char* subkey, std::vector<Value>* values) {
  values->clear();
  if (AnsiRegistry()) return ReadKeyAnsi(subkey, values);
  ScopedKey key;
  LONG rc = OpenKey(subkey, KEY_QUERY_VALUE, &key);
  if (rc != ERROR_SUCCESS) return rc;
  std::vector<std::wstring> names;
  if ((rc = ValueNames(key.get(), &names)) != 0) return rc;
  for (const std::wstring& n : names) {
    DWORD type = 0, size = 0;
    // This first query gets only the type and size, so that unwanted types are skipped before a
    // buffer is made.
    rc = ::RegQueryValueExW(key.get(), n.c_str(), nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS) return rc;
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_DWORD) continue;
    // Rounds an odd byte count up to whole characters and adds one spare: 5 bytes give (5 + 1) / 2
    // + 1 = 4 characters, 6 bytes also 4. The spare also keeps &data[0] valid at size 0.
    std::wstring data((size + sizeof(wchar_t) - 1) / sizeof(wchar_t) + 1, L'\0');
    rc = ::RegQueryValueExW(key.get(), n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size);
    if (rc != ERROR_SUCCESS) return rc;
    Value v;
    std::string bytes;
    // A name or text without a code page form is dropped: whoever reads
    // it finds it missing, never a look-alike.
    if (!FromWide(n.data(), static_cast<int>(n.size()), &bytes)) continue;
    v.name = bytes;
    if (type == REG_DWORD) {
      // A number of any other size is dropped, so the read below always has its four bytes.
      if (size != sizeof(DWORD)) continue;
      v.type = Value::Type::Number;
      v.number = *reinterpret_cast<const DWORD*>(data.data());
    } else {
      // A text need not end with its terminator in the store.
      std::size_t length = size / sizeof(wchar_t);
      while (length > 0 && data[length - 1] == L'\0') --length;
      // A zero before `length` means text continues after a terminator, and the value is skipped.
      // When there is none, find returns npos or a position at or past `length`, and the text is
      // kept.
      if (data.find(L'\0') < length) continue;
      if (!FromWide(data.data(), static_cast<int>(length), &bytes)) continue;
      v.type = Value::Type::Text;
      v.text = bytes;
    }
    values->push_back(std::move(v));
  }
  return 0;
}

// Returns the system's error code as it is, so a key that does not exist is reported as an error.
long DeleteKey(const char* subkey) {
  if (AnsiRegistry()) return ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, subkey);
  std::wstring name;
  if (!ToWide(subkey, &name)) return ERROR_INVALID_NAME;
  return ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, name.c_str());
}

}  // namespace registry
