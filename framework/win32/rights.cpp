#include "framework/win32/rights.h"

#include "framework/win32/win32.h"

bool IsAdministrator() {
  using CheckFn = BOOL(WINAPI*)(HANDLE, PSID, PBOOL);
  const CheckFn check = Lookup<CheckFn>(::GetModuleHandleA("advapi32.dll"), "CheckTokenMembership");
  SID_IDENTIFIER_AUTHORITY nt = {SECURITY_NT_AUTHORITY};
  PSID administrators = nullptr;
  // Where it cannot be told, nothing is blamed on the rights; a filtered
  // token (UAC) holds the group only for denying, which the check ignores.
  if (!check || !::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0,
                                            0, 0, 0, &administrators))
    return true;
  BOOL member = FALSE;
  const BOOL ok = check(nullptr, administrators, &member);
  ::FreeSid(administrators);
  return !ok || member != FALSE;
}
