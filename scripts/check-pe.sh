#!/usr/bin/env bash
# Checks a shipped program: a 32-bit PE for the Windows GUI subsystem whose
# imports are Windows system DLLs only.
set -euo pipefail
exe=$1
export LC_ALL=C
dump=$(i686-w64-mingw32-objdump -p "$exe")
grep -q 'file format pei-i386' <<<"$dump" || { echo "$exe: not a PE32 (i386) image" >&2; exit 1; }
grep -Eq '^Subsystem[[:space:]]+0+2[[:space:]]' <<<"$dump" || { echo "$exe: not a Windows GUI program" >&2; exit 1; }
system_dlls='^(kernel32|user32|gdi32|shell32|ole32|oleaut32|advapi32|comctl32|comdlg32|msvcrt|shlwapi|version|uuid)\.dll$'
status=0
while read -r dll; do
  if ! grep -Eiq "$system_dlls" <<<"$dll"; then
    echo "$exe: imports $dll, which is not a Windows system DLL" >&2
    status=1
  fi
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump")
[ $status -eq 0 ] && echo "$exe: PE32 GUI; imports: $(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr '\n' ' ')"
exit $status
