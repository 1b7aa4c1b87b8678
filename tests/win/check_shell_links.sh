#!/usr/bin/env bash
# Reads the shortcuts that win_shell_link_test kept in DIR with lnkinfo and
# compares each field listed in DIR/expected.txt (file, field, value; code
# page 932, as the test program wrote them) with what lnkinfo reports. The
# field "Strings" is the list of strings the header's flags say the file
# holds: a setting the program left unset must be absent, not empty.
set -euo pipefail
dir=$1
export LC_ALL=C.UTF-8
command -v lnkinfo >/dev/null || { echo "lnkinfo is missing (liblnk-utils)" >&2; exit 1; }
[ -s "$dir/expected.txt" ] || { echo "no $dir/expected.txt: did win_shell_link_test run?" >&2; exit 1; }

failures=0 checked=0
while IFS=$'\t' read -r file field value; do
  link="$dir/$file"
  if ! report=$(lnkinfo -c windows-932 "$link" 2>&1); then
    echo "FAIL $file: lnkinfo cannot read it: $report"
    failures=$((failures + 1))
    continue
  fi
  if [ "$field" = Strings ]; then
    # The header's flags as lnkinfo lists them: "Contains a(n) X string"
    # for each string the file holds.
    got=$(printf '%s\n' "$report" | sed -n 's/^\tContains an* \(.*\) string$/\1/p' | sort | paste -sd, - | sed 's/,/, /g')
    got=${got:-none}
  else
    # "<tab>Field<tabs>: value" in the link information block.
    got=$(printf '%s\n' "$report" | awk -v f="$field" -F'\t+: ' '
      { key = $1; sub(/^\t/, "", key) }
      key == f { sub(/^[^:]*: /, ""); print; exit }')
  fi
  if [ "$got" != "$value" ]; then
    echo "FAIL $file: $field is '$got', expected '$value'"
    failures=$((failures + 1))
  else
    echo "ok   $file: $field = $value"
  fi
  checked=$((checked + 1))
done < <(iconv -f CP932 -t UTF-8 "$dir/expected.txt")

echo "$checked fields checked, $failures failed"
[ "$checked" -gt 0 ] && [ "$failures" -eq 0 ]
