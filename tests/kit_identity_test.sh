#!/usr/bin/env bash
# The kit build's identity options, end to end in a copy of this tree (its
# own build/, so that the tree under test keeps its programs): both
# programs' version blocks read back from dist/ by our own reader; a second
# kit with only a file version keeps nothing of the first one's texts; a
# configure by preset, as scripts/test.sh does it, gives the programs their
# own blocks again.
# usage: kit_identity_test.sh VERINFO REPO_DIR
set -euo pipefail
verinfo=$1 repo=$2
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$t/src"
tar -C "$repo" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$t/src" -xf -
cd "$t/src"

# block NAME FILE EXPECTED-LINES: the version block of FILE is exactly these.
block() {
  "$verinfo" "$2" >"$t/block" || fail "$1: no version block"
  diff -u <(printf '%s\n' "$3") "$t/block" || fail "$1"
}
pellisor_block() {  # FILE-VERSION PRODUCT-VERSION PUBLISHER COPYRIGHT NUMBERS
  printf '%s\n' "FILEVERSION $5" "PRODUCTVERSION $5" "041104b0 CompanyName=$3" \
    "041104b0 FileDescription=pellisor MFC ｱﾌﾟﾘｹｰｼｮﾝ" "041104b0 FileVersion=$1" \
    "041104b0 InternalName=pellisor" "041104b0 LegalCopyright=$4" "041104b0 LegalTrademarks=" \
    "041104b0 OriginalFilename=pellisor.EXE" "041104b0 ProductName=pellisor ｱﾌﾟﾘｹｰｼｮﾝ" \
    "041104b0 ProductVersion=$2" "Translation 0411 1200"
}
uninstall_block() {  # FILE-VERSION PRODUCT-VERSION PUBLISHER COPYRIGHT-LINE NUMBERS
  printf '%s\n' "FILEVERSION $5" "PRODUCTVERSION $5" "041104b0 CompanyName=$3" \
    "041104b0 FileDescription=Orvenna アンインストール" "041104b0 FileVersion=$1" \
    "041104b0 InternalName=uninstall" ${4:+"041104b0 LegalCopyright=$4"} \
    "041104b0 OriginalFilename=uninstall.exe" "041104b0 ProductName=Orvenna" \
    "041104b0 ProductVersion=$2" "Translation 0411 1200"
}

# Every option, with the characters that a resource script escapes.
product='2.1 ベータ'
publisher='株式会社オルヴェンナ "Orvenna" C:\temp\new\ ¥ ; ${X} @Y@'
copyright='© 2026 オルヴェンナ 🙂 ??/ ", VALUE "Comments", "\'
./scripts/build.sh --dist "$t/dist" --product-version "$product" --file-version 02.1.0.65535 \
  --publisher "$publisher" --copyright "$copyright" >"$t/log" 2>&1 || { cat "$t/log"; fail "build.sh with every option"; }
(cd "$t/dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS"
block "pellisor.exe, every option" "$t/dist/pellisor.exe" \
  "$(pellisor_block 2.1.0.65535 "$product" "$publisher" "$copyright" 2.1.0.65535)"
block "uninstall.exe, every option" "$t/dist/uninstall.exe" \
  "$(uninstall_block 2.1.0.65535 "$product" "$publisher" "$copyright" 2.1.0.65535)"
echo "ok: every option"

# Only a file version: it is the product version too; the other texts are
# the programs' own again.
./scripts/build.sh --dist "$t/dist2" --file-version 3.0.0.7 >"$t/log" 2>&1 || { cat "$t/log"; fail "build.sh --file-version"; }
block "pellisor.exe, file version" "$t/dist2/pellisor.exe" \
  "$(pellisor_block 3.0.0.7 3.0.0.7 "" "Copyright (C) 2026" 3.0.0.7)"
block "uninstall.exe, file version" "$t/dist2/uninstall.exe" \
  "$(uninstall_block 3.0.0.7 3.0.0.7 Orvenna "" 3.0.0.7)"
echo "ok: a later kit keeps nothing of the earlier one"

# The tests' configure: the programs' own blocks, whatever build.sh gave.
cmake --preset win32 >"$t/log" 2>&1 && cmake --build --preset win32 --target pellisor uninstall >>"$t/log" 2>&1 ||
  { cat "$t/log"; fail "configure by preset"; }
built() { sed -n "s/^$1=//p" build/win32/kit-parts.txt; }
block "pellisor.exe, preset" "$(built pellisor)" "$(pellisor_block "1, 0, 0, 1" "1, 0, 0, 1" "" "Copyright (C) 2026" 1.0.0.1)"
block "uninstall.exe, preset" "$(built uninstall)" "$(uninstall_block 1.00 1.00 Orvenna "" 1.0.0.0)"
echo "kit identity tests passed"
