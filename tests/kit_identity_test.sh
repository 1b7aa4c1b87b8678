#!/usr/bin/env bash
# The kit build's identity options, end to end in a copy of this tree (its
# own build/, so that the tree under test keeps its programs): both
# programs' version blocks read back from dist/ by our own reader, for a
# kit with every option, signed, and its image checked; a second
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
uninstall_block() {  # FILE-VERSION PRODUCT-VERSION PUBLISHER COPYRIGHT-LINE NUMBERS [PRODUCT]
  local name=${6:-Orvenna}
  printf '%s\n' "FILEVERSION $5" "PRODUCTVERSION $5" "041104b0 CompanyName=$3" \
    "041104b0 FileDescription=$name アンインストール" "041104b0 FileVersion=$1" \
    "041104b0 InternalName=uninstall" ${4:+"041104b0 LegalCopyright=$4"} \
    "041104b0 OriginalFilename=uninstall.exe" "041104b0 ProductName=$name" \
    "041104b0 ProductVersion=$2" "Translation 0411 1200"
}

# Every option, with the characters that a resource script escapes, and a
# signature with a throw-away certificate and a volume label: the kit a
# vendor ships.
source "$repo/tests/support/signing-cert.sh"
make_signing_cert "$t/cert" vendor 'pass word'
printf '%s\n' 'pass word' >"$t/cert/pass"
chmod 600 "$t/cert/pass"
product='2.1 ベータ'
publisher='株式会社オルヴェンナ "Orvenna" C:\temp\new\ ¥ ; ${X} @Y@'
copyright='© 2026 オルヴェンナ 🙂 ??/ ", VALUE "Comments", "\'
./scripts/build.sh --dist "$t/dist" --product-version "$product" --file-version 02.1.0.65535 \
  --publisher "$publisher" --copyright "$copyright" --volume-label ORVENNA_21 \
  --sign-pkcs12 "$t/cert/vendor.p12" --sign-password-file "$t/cert/pass" >"$t/log" 2>&1 ||
  { cat "$t/log"; fail "build.sh with every option"; }
(cd "$t/dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS"
for exe in pellisor.exe uninstall.exe; do
  osslsigncode verify -CAfile "$t/cert/vendor.pem" -in "$t/dist/$exe" >"$t/verify" 2>&1 ||
    { cat "$t/verify"; fail "$exe: signature"; }
done
# The image: the same files and autorun.inf, the label, the checksums true inside.
osirrox -indev "$t/dist.iso" -extract / "$t/medium" >"$t/log" 2>&1 || { cat "$t/log"; fail "image extract"; }
[ "$(ls "$t/medium" | sort | tr '\n' ' ')" = "SHA256SUMS autorun.inf dataa.ads datab.ads pellisor.exe uninstall.exe " ] ||
  fail "image listing: $(ls "$t/medium" | tr '\n' ' ')"
for f in SHA256SUMS dataa.ads datab.ads pellisor.exe uninstall.exe; do cmp -s "$t/medium/$f" "$t/dist/$f" || fail "image: $f"; done
(cd "$t/medium" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS inside the image"
xorriso -indev "$t/dist.iso" -pvd_info 2>/dev/null | grep -q "^Volume Id *: ORVENNA_21$" || fail "volume label"
block "pellisor.exe, every option" "$t/dist/pellisor.exe" \
  "$(pellisor_block 2.1.0.65535 "$product" "$publisher" "$copyright" 2.1.0.65535)"
block "uninstall.exe, every option" "$t/dist/uninstall.exe" \
  "$(uninstall_block 2.1.0.65535 "$product" "$publisher" "$copyright" 2.1.0.65535)"
echo "ok: every option, signed, with its image"

# Another product with only a file version: it is the product version too;
# the other texts are the programs' own again, and the product's names are
# those packed into the header and compiled into both programs.
mkdir -p "$t/hanami/program" "$t/hanami/data"
printf 'MZ hanami' >"$t/hanami/program/hanami.exe"
printf '桜' >"$t/hanami/data/花.txt"
./scripts/build.sh --dist "$t/dist2" --file-version 3.0.0.7 --display-name 花見日記 --folder-name 花見日記 \
  --launch-file hanami.exe "$t/hanami" >"$t/log" 2>&1 || { cat "$t/log"; fail "build.sh for another product"; }
block "pellisor.exe, file version" "$t/dist2/pellisor.exe" \
  "$(pellisor_block 3.0.0.7 3.0.0.7 "" "Copyright (C) 2026" 3.0.0.7)"
block "uninstall.exe, file version" "$t/dist2/uninstall.exe" \
  "$(uninstall_block 3.0.0.7 3.0.0.7 花見日記 "" 3.0.0.7 花見日記)"
build/host/tools/adspack/adspack list "$t/dist2/dataa.ads" >"$t/list"
grep -qx 'display name  花見日記' "$t/list" && grep -qx 'folder name   花見日記' "$t/list" &&
  grep -qx 'launch file   hanami.exe' "$t/list" || { cat "$t/list"; fail "the other product's header names"; }
# In the programs, in code page 932: the uninstaller's names and button, the
# installer's About line and data folder.
cp932() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
has() { LC_ALL=C grep -aqF "$(cp932 "$2")" "$1" || fail "$1 lacks \"$2\""; }
lacks() { ! LC_ALL=C grep -aqF "$(cp932 "$2")" "$1" || fail "$1 still holds \"$2\""; }
has "$t/dist2/uninstall.exe" 花見日記をアンインストール
has "$t/dist2/uninstall.exe" '花見日記 D'
has "$t/dist2/uninstall.exe" 'C:\Program Files\'
has "$t/dist2/pellisor.exe" '花見日記 D'
lacks "$t/dist2/uninstall.exe" kvtemp977
lacks "$t/dist2/uninstall.exe" 'Orvenna D'
lacks "$t/dist2/pellisor.exe" 'Orvenna D'
echo "ok: a later kit for another product keeps nothing of the earlier one"

# The tests' configure: the programs' own blocks, whatever build.sh gave.
cmake --preset win32 >"$t/log" 2>&1 && cmake --build --preset win32 --target pellisor uninstall >>"$t/log" 2>&1 ||
  { cat "$t/log"; fail "configure by preset"; }
built() { sed -n "s/^$1=//p" build/win32/kit-parts.txt; }
block "pellisor.exe, preset" "$(built pellisor)" "$(pellisor_block "1, 0, 0, 1" "1, 0, 0, 1" "" "Copyright (C) 2026" 1.0.0.1)"
block "uninstall.exe, preset" "$(built uninstall)" "$(uninstall_block 1.00 1.00 Orvenna "" 1.0.0.0)"
grep -qx 'display_name=Orvenna' build/win32/kit-settings.txt || fail "the preset's settings: $(cat build/win32/kit-settings.txt)"
echo "kit identity tests passed"
