#!/usr/bin/env bash
# Decoy DLLs (each leaves a marker file when loaded) planted beside a probe
# and beside each shipped program, under the names that the fallback of the
# start-up hardening loads from the system folder, with Wine told to prefer
# a native DLL of each name. The control runs must take the decoys, or the
# test proves nothing; the hardened runs must take none.
#   dll_search_test.sh dll_probe.exe decoy.dll [program.exe ...]
set -euo pipefail
probe=$1 decoy=$2
shift 2
# shellcheck source=scripts/wine-env.sh
source "$(dirname "$0")/../../../scripts/wine-env.sh"
wine_require_ready

kit=$(mktemp -d "${ORV_WINE_DIR:-/tmp}/dll-search-XXXXXX")
trap 'rm -rf "$kit"' EXIT
cp "$probe" "$kit/dll_probe.exe"

# The fallback's own list, less what this system lacks (nothing here loads
# those: no system library asks for them) and version.dll: Wine's user32
# imports it, so under Wine every GUI program maps it while the process
# starts, before any code of its own runs (Windows' user32 does not).
names=()
while read -r n; do
  n=${n%$'\r'}
  [ "$n" = version.dll ] && continue
  [ -e "$WINEPREFIX/drive_c/windows/system32/$n" ] && names+=("$n")
done < <(cd "$kit" && wine dll_probe.exe list)
[ ${#names[@]} -ge 2 ] || { echo "FAIL: no decoy names from the probe's list"; exit 1; }
overrides=$(printf '%s,' "${names[@]%.dll}")
# winedbg off: a decoy taken by the shell has no functions, and the program
# is to end there, not wait in the debugger.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};winedbg.exe=d;${overrides%,}=n,b"
for n in "${names[@]}"; do cp "$decoy" "$kit/$n"; done
echo "decoys: ${names[*]}"

failures=0
markers() { (cd "$kit" && ls -- *.loaded 2>/dev/null | tr '\n' ' ') || true; }
probe_run() { (cd "$kit" && timeout 60 wine dll_probe.exe "$@") >"$kit/$1.out" 2>&1 || true; }

# Control: plain LoadLibraryA by name takes every planted DLL.
probe_run plain "${names[@]}"
got=$(markers)
want=$(printf '%s.loaded\n' "${names[@]}" | LC_ALL=C sort | tr '\n' ' ')
if [ "$got" != "$want" ]; then
  echo "FAIL control: the unhardened probe loaded [$got], expected [$want]"; cat "$kit/plain.out"
  failures=$((failures + 1))
else
  echo "ok   control: without hardening every decoy was loaded"
fi
rm -f "$kit"/*.loaded

# Control: with the current folder alone taken out of the search, the
# shell's own later loads (the folder chooser's common controls) still take
# the decoy beside the exe.
probe_run dropcwd
got=$(markers)
case " $got " in
  *" comctl32.dll.loaded "*) echo "ok   control: without the preloads the shell took [$got]" ;;
  *) echo "FAIL control: the shell took no decoy without the preloads [$got]"; cat "$kit/dropcwd.out"
     failures=$((failures + 1)) ;;
esac
rm -f "$kit"/*.loaded

# The fallback (what runs where SetDefaultDllDirectories is missing), then
# loads by name, a dialog, the folder chooser, a shortcut saved: no decoy,
# and every name resolves to the system folder's copy.
probe_run fallback "${names[@]}"
got=$(markers)
beside=$(grep -ci -F "$(basename "$kit")" "$kit/fallback.out" || true)
if [ -n "$got" ] || [ "$beside" != 0 ] || ! grep -q '^shortcut saved: 1' "$kit/fallback.out"; then
  echo "FAIL fallback: loaded [$got]"; cat "$kit/fallback.out"
  failures=$((failures + 1))
else
  echo "ok   fallback: no decoy loaded; $(grep -ci 'system32' "$kit/fallback.out") names came from the system folder"
fi
rm -f "$kit"/*.loaded "$kit"/dll_probe.exe.lnk

# The full hardening: the same.
probe_run harden "${names[@]}"
got=$(markers)
if [ -n "$got" ] || ! grep -q '^system folder only: 1' "$kit/harden.out"; then
  echo "FAIL hardened probe: loaded [$got]"; cat "$kit/harden.out"
  failures=$((failures + 1))
else
  echo "ok   hardened probe: no decoy loaded; $(grep -ci 'system32' "$kit/harden.out") names came from the system folder"
fi
rm -f "$kit"/*.loaded "$kit"/dll_probe.exe.lnk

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
