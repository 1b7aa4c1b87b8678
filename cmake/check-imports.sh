#!/usr/bin/env bash
# Checks a shipped program: a PE32 image for 32-bit Windows whose imports are
# all on the reviewed list of functions that Windows XP SP3 has.
# usage: check-imports.sh OBJDUMP EXE ALLOWLIST [gui|console]
set -euo pipefail
# objdump speaks the locale's language otherwise (the Wine runs use ja_JP).
export LC_ALL=C
objdump=$1 exe=$2 allow=$3 subsystem=${4:-gui}

dump=$("$objdump" -p "$exe")
grep -q 'file format pei-i386' <<<"$dump" || { echo "$exe: not a PE32 i386 image" >&2; exit 1; }
case $subsystem in
  gui) want='Subsystem[[:space:]]+00000002' ;;
  console) want='Subsystem[[:space:]]+00000003' ;;
esac
grep -Eq "$want" <<<"$dump" || { echo "$exe: not a Windows $subsystem program" >&2; exit 1; }

# "DLL!Function" for every import, DLL names in lower case.
imports=$(awk '
  /^[[:space:]]*DLL Name:/ { dll = tolower($3); next }
  /^[[:space:]]*vma:[[:space:]]+Hint/ { intable = 1; next }
  intable && NF == 0 { intable = 0; next }
  intable && dll != "" && $1 ~ /^[0-9a-f]+$/ && NF >= 3 { print dll "!" $3 }
' <<<"$dump" | sort -u)
[ -n "$imports" ] || { echo "$exe: no imports found (objdump output not understood)" >&2; exit 1; }

unknown=$(comm -23 <(printf '%s\n' "$imports") <(grep -v '^#' "$allow" | sed '/^$/d' | sort -u))
if [ -n "$unknown" ]; then
  echo "$exe imports functions not on the Windows XP SP3 list ($allow):" >&2
  printf '  %s\n' $unknown >&2
  exit 1
fi
echo "$exe: $(wc -l <<<"$imports") imports, all present on Windows XP SP3"
