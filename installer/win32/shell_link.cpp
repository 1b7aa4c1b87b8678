#include "installer/shell_link.h"

#include "framework/win32/win32.h"

// The shell's interfaces, which the lean windows.h leaves out.
#include <objbase.h>
#include <shlobj.h>

namespace {

// The component system for this call only. It is released only when this
// call's initialisation counted: a thread already in another apartment mode
// must not lose its own initialisation to us.
class ComScope {
 public:
  ComScope() : initialised_(SUCCEEDED(::CoInitialize(nullptr))) {}
  ~ComScope() {
    if (initialised_) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialised_;
};

// Releases the interface it holds when it goes out of scope.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (p_) p_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T* operator->() const { return p_; }
  void** outVoid() { return reinterpret_cast<void**>(&p_); }

 private:
  T* p_ = nullptr;
};

}  // namespace

bool CreateShellLink(const char* linkPath, const char* targetPath, const char* args, const char* description,
                     const char* workDir) {
  // Declared in the order obtained, so released in reverse: the file
  // interface, the link interface, then the component system.
  ComScope com;
  ComRef<IShellLinkA> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                link.outVoid())))
    return false;
  ComRef<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.outVoid()))) return false;
  if (FAILED(link->SetPath(targetPath))) return false;
  // Settings that fail are left out of the shortcut, unnoticed.
  if (args) link->SetArguments(args);
  if (description) link->SetDescription(description);
  if (workDir) link->SetWorkingDirectory(workDir);
  WCHAR wideLinkPath[MAX_PATH];
  if (::MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wideLinkPath, MAX_PATH) < 1) return false;
  return SUCCEEDED(file->Save(wideLinkPath, TRUE));
}
