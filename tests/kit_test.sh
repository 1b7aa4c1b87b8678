#!/usr/bin/env bash
# The kit layout (scripts/kit.sh) with stand-in programs: what dist/ holds,
# and that a failed step leaves dist/ as it was.
# usage: kit_test.sh ADSPACK REPO_DIR
set -euo pipefail
adspack=$1 repo=$2
kit=$repo/scripts/kit.sh
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$t/product/program" "$t/product/data" "$t/bin"
printf 'MZ program' >"$t/product/program/Orvenna.exe"
printf 'settings' >"$t/product/program/orvenna.ini"
printf '1,2,3\n' >"$t/product/data/表計算.csv"
printf 'so' >"$t/product/data/ソース.txt"
printf 'MZ installer' >"$t/bin/pellisor.exe"
printf 'MZ uninstaller' >"$t/bin/uninstall.exe"

run_kit() {
  "$kit" --adspack "$adspack" --dist "$t/dist" --program "$t/product/program" --data "$t/product/data" "$@"
}

# A complete kit.
run_kit --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe" >"$t/log" 2>&1 ||
  { cat "$t/log"; fail "kit failed"; }
[ "$(cd "$t/dist" && ls | tr '\n' ' ')" = "SHA256SUMS dataa.ads datab.ads pellisor.exe uninstall.exe " ] ||
  fail "dist holds: $(ls "$t/dist")"
(cd "$t/dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
cmp -s "$t/dist/pellisor.exe" "$t/bin/pellisor.exe" || fail "pellisor.exe differs"
"$adspack" list "$t/dist/dataa.ads" >"$t/list"
grep -q '^folder name   Orvenna$' "$t/list" && grep -q '^launch file   Orvenna.exe$' "$t/list" ||
  { cat "$t/list"; fail "header names"; }
"$adspack" extract "$t/dist/datab.ads" "$t/out"
diff -r "$t/product/data" "$t/out" || fail "datab.ads does not give back data/"
ls -a "$t" | grep -q '^\.dist\.' && fail "a stage folder was left behind"

# Failures keep the previous kit.
cp -a "$t/dist" "$t/before"
expect_failure() {
  local message=$1
  shift
  if run_kit "$@" >"$t/log" 2>&1; then fail "kit succeeded: $*"; fi
  grep -qF "$message" "$t/log" || { cat "$t/log"; fail "no message: $message"; }
  diff -r "$t/before" "$t/dist" >/dev/null || fail "dist changed after: $message"
  ls -a "$t" | grep -q '^\.dist\.' && fail "a stage folder was left behind after: $message"
  return 0
}
expect_failure "kit: uninstall.exe is missing: it has not been built in this tree" \
  --pellisor "$t/bin/pellisor.exe" --uninstall ""
expect_failure "kit: pellisor.exe is missing ($t/bin/none.exe)" \
  --pellisor "$t/bin/none.exe" --uninstall "$t/bin/uninstall.exe"
expect_failure 'launch file "Start.exe": not an entry of this archive' \
  --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe" --launch-file Start.exe
printf 'x' >"$t/product/data/A.txt"
printf 'y' >"$t/product/data/a.txt"
expect_failure '"A.txt" and "a.txt" are the same file on Windows' \
  --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe"
rm "$t/product/data/a.txt"

# Other header names: a warning about the uninstaller's fixed names.
run_kit --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe" --folder-name Other >"$t/log" 2>&1 ||
  { cat "$t/log"; fail "kit with --folder-name failed"; }
grep -q 'note: uninstall.exe removes' "$t/log" || fail "no note on the uninstaller's names"

# The main command checks a product folder before building anything.
mkdir -p "$t/noprogram/data"
if "$repo/scripts/build.sh" "$t/noprogram" >"$t/log" 2>&1; then fail "build.sh took a folder without program/"; fi
grep -qF "$t/noprogram/program/ is missing" "$t/log" || { cat "$t/log"; fail "build.sh message"; }
# It refuses what the programs' version blocks cannot hold, before building.
refused() {
  local message=$1 status=0
  shift
  "$repo/scripts/build.sh" --dist "$t/never" "$@" >"$t/log" 2>&1 || status=$?
  [ $status -eq 2 ] || { cat "$t/log"; fail "build.sh $*: status $status, not 2"; }
  grep -qF -- "$message" "$t/log" || { cat "$t/log"; fail "build.sh $*: no message: $message"; }
  [ ! -e "$t/never" ] || fail "build.sh $*: made $t/never"
}
refused 'give four numbers 0-65535' --file-version 2.1.0
refused 'give four numbers 0-65535' --file-version 2.1.0.5.6
refused 'give four numbers 0-65535' --file-version 2.1.x.5
refused 'give four numbers 0-65535' --file-version ' 2.1.0.5'
refused 'give four numbers 0-65535' --file-version -1.0.0.0
refused '65536 is more than 65535' --file-version 1.0.0.65536
refused '--publisher needs a value' --publisher
refused '--copyright: a control character' --copyright "$(printf '(C) 2026\nOrvenna')"
refused '--product-version: a control character' --product-version "$(printf '2.1\tbeta')"
refused '--publisher: the text is not UTF-8' --publisher "$(printf 'Orvenna \x93\x8c')"
refused '--copyright: the text is longer than 256 characters' --copyright "$(printf 'あ%.0s' {1..257})"
echo "kit tests passed"
