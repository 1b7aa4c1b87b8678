/*
 * Has GetVersionExA fill the caller's record, whose size field must be set beforehand.
 */
#include "framework/win32/win32.h"
#include "uninstaller/module1.h"

static_assert(sizeof(OSVERSIONINFOA) == sizeof(Module1::OsVersionRecord), "same record");

namespace Module1 {

void CallGetVersionEx(OsVersionRecord* record) {
  ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(record));
}

}  // namespace Module1
