// The one place that includes <windows.h>, with the settings every Win32
// source of the kit shares.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// Beside it, what the holders below name: the task allocator and the
// shell's item lists.
#include <objbase.h>
#include <shtypes.h>

// The class library's members of these names are ours; call the Win32
// functions by their A names.
#undef MessageBox
#undef SendMessage

// The function `name` of `module` (null: none) as type Fn, or null: for
// what newer systems have and the programs must not import, so that they
// still load where it is missing. Through void*: FARPROC has no parameters.
template <typename Fn>
Fn Lookup(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

// Closes a handle when it goes out of scope; Traits know the invalid value.
template <typename Traits>
class ScopedHandle {
 public:
  using Type = typename Traits::Type;
  explicit ScopedHandle(Type h = Traits::Invalid()) : h_(h) {}
  ~ScopedHandle() { reset(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  Type get() const { return h_; }
  bool valid() const { return h_ != Traits::Invalid(); }
  Type release() { Type h = h_; h_ = Traits::Invalid(); return h; }
  void reset(Type h = Traits::Invalid()) {
    if (valid()) Traits::Close(h_);
    h_ = h;
  }

 private:
  Type h_;
};

struct FileHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) { ::CloseHandle(h); }
};
using ScopedFileHandle = ScopedHandle<FileHandleTraits>;

// A search of FindFirstFile, ended by FindClose.
struct FindHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) { ::FindClose(h); }
};
using ScopedFindHandle = ScopedHandle<FindHandleTraits>;

// An item list that the shell allocated (SHGetSpecialFolderLocation,
// SHBrowseForFolder), freed by the task allocator.
struct ItemListTraits {
  using Type = LPITEMIDLIST;
  static Type Invalid() { return nullptr; }
  static void Close(Type items) { ::CoTaskMemFree(items); }
};
using ScopedItemList = ScopedHandle<ItemListTraits>;
