#!/usr/bin/env bash
# A decoy DLL planted beside a program, under names that programs and the
# shell load by name, with Wine told to prefer a native DLL of each name.
# The control run (no hardening) must take the decoys, or the test proves
# nothing; the hardened run must take none. Extra programs given after the
# probe (the shipped ones) are started with the decoys beside them too.
#   dll_search_test.sh dll_probe.exe decoy.dll [program.exe ...]
set -euo pipefail
probe=$1 decoy=$2
shift 2
[ -n "${ORV_WINE_READY:-}" ] || { echo "no test Wine prefix; run through scripts/test.sh" >&2; exit 2; }
# Not version.dll: Wine's own user32 imports it, so under Wine every GUI
# program maps it while the process starts, before any code of its own runs
# (Windows' user32 does not).
names=(uxtheme.dll dwmapi.dll propsys.dll)
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};uxtheme,dwmapi,propsys=n,b"

kit=$(mktemp -d "${ORV_WINE_DIR:-/tmp}/dll-search-XXXXXX")
trap 'rm -rf "$kit"' EXIT
cp "$probe" "$kit/dll_probe.exe"
for n in "${names[@]}"; do cp "$decoy" "$kit/$n"; done

failures=0
markers() { (cd "$kit" && ls -- *.loaded 2>/dev/null | tr '\n' ' ') || true; }

# Control: plain LoadLibraryA by name takes the planted DLL.
(cd "$kit" && wine dll_probe.exe plain "${names[@]}") >"$kit/plain.out" 2>&1 || true
got=$(markers)
want=$(printf '%s.loaded ' "${names[@]}" | tr ' ' '\n' | sort | tr '\n' ' ' | sed 's/^ *//')
if [ "$got" != "$want" ]; then
  echo "FAIL control: the unhardened probe loaded [$got], expected [$want]"; cat "$kit/plain.out"
  failures=$((failures + 1))
else
  echo "ok   control: without hardening every decoy was loaded ($got)"
fi
rm -f "$kit"/*.loaded

# Hardened: the same loads and the shell work take none of them.
(cd "$kit" && wine dll_probe.exe harden "${names[@]}") >"$kit/harden.out" 2>&1 || true
got=$(markers)
if [ -n "$got" ] || ! grep -q '^system folder only: 1' "$kit/harden.out"; then
  echo "FAIL hardened probe: loaded [$got]"; cat "$kit/harden.out"
  failures=$((failures + 1))
else
  echo "ok   hardened probe: no decoy loaded; $(grep -c 'system32' "$kit/harden.out") DLLs came from the system folder"
fi
rm -f "$kit"/*.loaded

# What a program imports is mapped before its first instruction, where no
# hardening can act yet: only DLLs that Windows (7 and later) maps from its
# known-DLL list, never from beside the exe, may be imported.
known=" advapi32.dll comdlg32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll rpcrt4.dll shell32.dll shlwapi.dll user32.dll "
objdump=$(command -v i686-w64-mingw32-objdump || true)

# The shipped programs: started beside the decoys, left to show their window
# for a moment, then ended; no decoy may have been loaded.
for program in "$@"; do
  name=$(basename "$program")
  if [ -n "$objdump" ]; then
    imports=$(LC_ALL=C "$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
    unknown=""
    for dll in $imports; do
      case $known in *" $dll "*) ;; *) unknown+=" $dll" ;; esac
    done
    if [ -n "$unknown" ]; then
      echo "FAIL $name imports$unknown, which Windows may take from beside the exe"; failures=$((failures + 1))
    else
      echo "ok   $name imports only known DLLs:" $imports
    fi
  fi
  cp "$program" "$kit/$name"
  (cd "$kit" && timeout 20 wine "$name" >/dev/null 2>&1 &
   sleep 4; wine taskkill /f /im "$name" >/dev/null 2>&1 || true; wait) || true
  got=$(markers)
  if [ -n "$got" ]; then
    echo "FAIL $name loaded [$got]"; failures=$((failures + 1))
  else
    echo "ok   $name: no decoy loaded"
  fi
  rm -f "$kit"/*.loaded "$kit/$name"
done

[ "$failures" -eq 0 ]
