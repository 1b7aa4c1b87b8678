#!/usr/bin/env bash
# The kit layout (scripts/kit.sh) with stand-in programs: what dist/ and the
# image dist.iso hold, and that a failed step leaves both as they were.
# usage: kit_test.sh ADSPACK REPO_DIR
set -euo pipefail
adspack=$1 repo=$2
kit=$repo/scripts/kit.sh
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# The image's file names as one line: its Joliet tree (what Windows reads), or
# with "ecma119" its ISO 9660 names.
iso_names() { xorriso -no_rc -read_fs "${2:-norock}" -indev "$1" -find / -type f 2>/dev/null | tr -d "'/" | sort | tr '\n' ' '; }
# The volume label of the primary descriptor (sector 16) and of the Joliet
# one (sector 17, its escape sequence "%/E" at byte 88, the label in UCS-2).
iso_labels() {
  [ "$(dd if="$1" bs=1 skip=$((17 * 2048)) count=1 2>/dev/null | od -An -tu1 | tr -d ' ')" = 2 ] &&
    [ "$(dd if="$1" bs=1 skip=$((17 * 2048 + 88)) count=3 2>/dev/null)" = "%/E" ] ||
    { echo "no Joliet descriptor"; return; }
  echo "$(dd if="$1" bs=1 skip=$((16 * 2048 + 40)) count=32 2>/dev/null | sed 's/ *$//')" \
    "$(dd if="$1" bs=1 skip=$((17 * 2048 + 40)) count=32 2>/dev/null | iconv -f UCS-2BE -t UTF-8 | sed 's/ *$//')"
}
extract_iso() { rm -rf "$2"; xorriso -no_rc -read_fs norock -osirrox on -indev "$1" -extract / "$2" >/dev/null 2>&1; }

mkdir -p "$t/product/program" "$t/product/data" "$t/bin"
printf 'MZ program' >"$t/product/program/Orvenna.exe"
printf 'settings' >"$t/product/program/orvenna.ini"
printf '1,2,3\n' >"$t/product/data/表計算.csv"
printf 'so' >"$t/product/data/ソース.txt"
printf 'MZ installer' >"$t/bin/pellisor.exe"
printf 'MZ uninstaller' >"$t/bin/uninstall.exe"

# settings FILE DISPLAY FOLDER LAUNCH: the list a build tree writes.
settings() {
  printf '%s\n' "display_name=$2" "folder_name=$3" "launch_file=$4" "data_folder_name=$3 D" \
    "root_folders=" "register=1" "product_version=" "publisher=" >"$1"
}
settings "$t/settings" Orvenna Orvenna Orvenna.exe
run_kit() {
  "$kit" --adspack "$adspack" --dist "$t/dist" --program "$t/product/program" --data "$t/product/data" \
    --settings "${KIT_SETTINGS:-$t/settings}" "$@"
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

# The image beside dist/: the five files, byte for byte, and autorun.inf,
# under Joliet names and the label taken from the display name.
want="SHA256SUMS autorun.inf dataa.ads datab.ads pellisor.exe uninstall.exe "
[ "$(iso_names "$t/dist.iso")" = "$want" ] || fail "the image's Joliet names: $(iso_names "$t/dist.iso")"
[ "$(iso_names "$t/dist.iso" ecma119)" = "AUTORUN.INF DATAA.ADS DATAB.ADS PELLISOR.EXE SHA256SUMS UNINSTALL.EXE " ] ||
  fail "the image's ISO 9660 names: $(iso_names "$t/dist.iso" ecma119)"
[ "$(iso_labels "$t/dist.iso")" = "ORVENNA ORVENNA" ] || fail "volume labels: $(iso_labels "$t/dist.iso")"
extract_iso "$t/dist.iso" "$t/medium" || fail "the image does not extract"
(cd "$t/medium" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match inside the image"
for f in pellisor.exe uninstall.exe dataa.ads datab.ads SHA256SUMS; do
  cmp -s "$t/dist/$f" "$t/medium/$f" || fail "$f on the image differs from dist/"
done
[ "$(cat "$t/medium/autorun.inf")" = $'[autorun]\r\nopen=pellisor.exe\r\nicon=pellisor.exe,0\r' ] ||
  fail "autorun.inf: $(od -c "$t/medium/autorun.inf")"
grep -q "kit: $t/dist.iso: [0-9]* bytes, volume ORVENNA" "$t/log" || fail "no line on the image"

# The same kit again, later, into another folder and with another umask,
# gives the same image; SOURCE_DATE_EPOCH sets its dates.
sleep 1
touch "$t/product/program/Orvenna.exe"
(umask 077 && run_kit --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe" --dist "$t/again/kit" >/dev/null 2>&1) ||
  fail "second kit failed"
cmp "$t/dist.iso" "$t/again/kit.iso" || fail "two builds of the same kit give different images"
SOURCE_DATE_EPOCH=1700000000 run_kit --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe" \
  --dist "$t/again/kit" >/dev/null 2>&1 || fail "kit with SOURCE_DATE_EPOCH failed"
xorriso -no_rc -indev "$t/again/kit.iso" -pvd_info 2>/dev/null | grep -q '^Creation Time: 2023111422132000$' ||
  fail "the image's date is not SOURCE_DATE_EPOCH's"
# A folder named with trailing slashes: the image still goes beside it, and
# the kit is replaced the next time.
for round in 1 2; do
  run_kit --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe" --dist "$t/slash//" >"$t/log" 2>&1 ||
    { cat "$t/log"; fail "kit --dist DIR// failed (round $round)"; }
done
[ -f "$t/slash.iso" ] && [ ! -e "$t/slash/.iso" ] || fail "kit --dist DIR//: the image is not DIR.iso: $(ls -A "$t/slash")"
# A folder whose name holds characters that sed or a pattern would read.
mkdir -p "$t/a|b [1] &"
run_kit --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe" --dist "$t/a|b [1] &/kit" >"$t/log" 2>&1 ||
  { cat "$t/log"; fail "kit in a folder named a|b [1] & failed"; }
grep -qx 'kit: dataa.ads: ok, .*' "$t/log" || { cat "$t/log"; fail "no verdict on dataa.ads in a folder named a|b [1] &"; }

# Labels: given, derived from the display name, or the fallback; bad ones are
# refused before anything is written.
label_of() {
  local KIT_SETTINGS=$t/settings
  if [ "$1" = --display ]; then
    KIT_SETTINGS=$t/settings.label
    settings "$KIT_SETTINGS" "$2" Orvenna Orvenna.exe
    shift 2
  fi
  KIT_SETTINGS=$KIT_SETTINGS run_kit --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe" --dist "$t/label/kit" "$@" >"$t/log" 2>&1 ||
    { cat "$t/log"; fail "kit failed: $*"; }
  iso_labels "$t/label/kit.iso"
}
while IFS='|' read -r args expected; do
  eval "set -- $args"
  [ "$(label_of "$@")" = "$expected" ] || fail "label for $args: $(label_of "$@")"
done <<'CASES'
--volume-label ORVENNA_2_1|ORVENNA_2_1 ORVENNA_2_1
--volume-label ABCDEFGHIJKLMNOPQRSTUVWXYZ012345|ABCDEFGHIJKLMNOPQRSTUVWXYZ012345 ABCDEFGHIJKLMNOP
--display 'Orvenna Pro 2'|ORVENNA_PRO_2 ORVENNA_PRO_2
--display 'オルヴェンナ'|ORVENNA ORVENNA
--display 'Orvenna 2.1'|ORVENNA ORVENNA
CASES
# Joliet keeps 16 characters of a longer label, and the build says so.
label_of --volume-label ABCDEFGHIJKLMNOPQRSTUVWXYZ012345 >/dev/null
grep -q 'Windows shows the first 16 characters' "$t/log" || fail "no note on a label over 16 characters"

# Failures keep the previous kit and image.
cp -a "$t/dist" "$t/before"
cp "$t/dist.iso" "$t/before.iso"
expect_failure() {
  local message=$1
  shift
  if run_kit "$@" >"$t/log" 2>&1; then fail "kit succeeded: $*"; fi
  grep -qF "$message" "$t/log" || { cat "$t/log"; fail "no message: $message"; }
  diff -r "$t/before" "$t/dist" >/dev/null || fail "dist changed after: $message"
  cmp -s "$t/before.iso" "$t/dist.iso" || fail "dist.iso changed after: $message"
  ls -a "$t" | grep -q '^\.dist\.' && fail "a stage folder was left behind after: $message"
  return 0
}
expect_failure "kit: uninstall.exe is missing: it has not been built in this tree" \
  --pellisor "$t/bin/pellisor.exe" --uninstall ""
expect_failure "kit: pellisor.exe is missing ($t/bin/none.exe)" \
  --pellisor "$t/bin/none.exe" --uninstall "$t/bin/uninstall.exe"
settings "$t/settings.start" Orvenna Orvenna Start.exe
KIT_SETTINGS=$t/settings.start expect_failure \
  "adspack create: --launch-file \"Start.exe\": not one of the entries from $t/product/program " \
  --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe"
printf 'x' >"$t/product/data/A.txt"
printf 'y' >"$t/product/data/a.txt"
expect_failure '"A.txt" and "a.txt" are the same file on Windows' \
  --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe"
rm "$t/product/data/a.txt"
# A value left out: the next option is not taken for it, the end of the
# line is no "unbound variable".
expect_failure "kit: --settings needs a value" \
  --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe" --settings --no-image
expect_failure "kit: --timestamp-url needs a value" \
  --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe" --timestamp-url
for bad in orvenna 'ORVENNA 2' ORVENNA-2 ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456 'ＯＲＶ' 'ORV"'; do
  expect_failure "kit: volume label \"$bad\": it must be 1 to 32 of A-Z, 0-9 and _" \
    --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe" --volume-label "$bad"
done
SOURCE_DATE_EPOCH=yesterday expect_failure 'kit: SOURCE_DATE_EPOCH "yesterday" is not a number of seconds' \
  --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe"
# xorriso failing: neither dist/ nor the image is replaced.
printf '#!/bin/sh\necho "cannot write" >&2\nexit 5\n' >"$t/bin/xorriso"
chmod +x "$t/bin/xorriso"
PATH=$t/bin:$PATH expect_failure "kit: the image could not be written; $t/dist and $t/dist.iso are unchanged" \
  --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe"
grep -q '^kit: xorriso: cannot write$' "$t/log" || fail "xorriso's message was not passed on"
rm "$t/bin/xorriso"
# Where the image goes, anything but a regular file is refused, not written
# through or into.
mkdir -p "$t/odd/kit.iso" "$t/odd/elsewhere"
ln -s elsewhere/target "$t/odd/link.iso"
for odd in kit link; do
  if run_kit --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe" --dist "$t/odd/$odd" >"$t/log" 2>&1; then
    fail "kit wrote an image over $odd.iso"
  fi
  grep -qF "kit: $t/odd/$odd.iso is not a regular file" "$t/log" || { cat "$t/log"; fail "message for $odd.iso"; }
  [ ! -e "$t/odd/$odd" ] || fail "dist laid out beside a refused $odd.iso"
done
[ -z "$(find "$t/odd/kit.iso" "$t/odd/elsewhere" -mindepth 1)" ] || fail "something was written through $t/odd"
# Without the image: dist/ alone, and no stale image beside it.
run_kit --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe" --dist "$t/label/kit" --no-image >"$t/log" 2>&1 ||
  { cat "$t/log"; fail "kit --no-image failed"; }
[ ! -e "$t/label/kit.iso" ] || fail "--no-image left an old image beside the new dist"

# The header names are the build's: a kit without its settings, or with a
# header name given beside them, is refused.
KIT_SETTINGS=$t/missing expect_failure "kit: $t/missing is missing: give the kit-settings.txt of the build tree" \
  --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe"
expect_failure "kit: unknown argument --folder-name" \
  --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe" --folder-name Other
settings "$t/settings.other" 花見日記 花見日記 hanami.exe
printf 'MZ hanami' >"$t/product/program/hanami.exe"
KIT_SETTINGS=$t/settings.other run_kit --pellisor "$t/bin/pellisor.exe" --uninstall "$t/bin/uninstall.exe" \
  --dist "$t/other" --no-image >"$t/log" 2>&1 || { cat "$t/log"; fail "kit with the settings of another product failed"; }
"$adspack" list "$t/other/dataa.ads" >"$t/list"
grep -q '^display name  花見日記$' "$t/list" && grep -q '^folder name   花見日記$' "$t/list" &&
  grep -q '^launch file   hanami.exe$' "$t/list" || { cat "$t/list"; fail "the other product's header names"; }
rm "$t/product/program/hanami.exe"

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
refused '--dist needs a value' --display-name Orvenna --dist
refused '--publisher needs a value' --publisher --copyright '(C) 2026 Orvenna' "$t/noprogram"
refused '--display-name needs a value' --display-name --sign-pkcs12 "$t/noprogram"
refused '--copyright: a control character' --copyright "$(printf '(C) 2026\nOrvenna')"
refused '--product-version: a control character' --product-version "$(printf '2.1\tbeta')"
refused '--publisher: the text is not UTF-8' --publisher "$(printf 'Orvenna \x93\x8c')"
refused '--copyright: the text is longer than 256 characters' --copyright "$(printf 'あ%.0s' {1..257})"
# The product's names go into both programs and the header: one file name
# each, in 31 bytes of code page 932.
refused '--display-name "한국": a character that code page 932 (Shift-JIS) cannot hold' --display-name 한국
refused '--folder-name "a\b": give one file name' --folder-name 'a\b'
refused '--launch-file "a:b.exe": give one file name' --launch-file 'a:b.exe'
refused '--root-folder "x/y": give one file name' --root-folder kvtemp --root-folder 'x/y'
refused '--data-folder-name "あああああああああああああああああ": longer than 31 bytes' \
  --data-folder-name あああああああああああああああああ
refused '--folder-name needs a value' --folder-name --no-register
echo "kit tests passed"
