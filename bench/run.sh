#!/usr/bin/env bash
# Install speed: our install of a package archive beside other ways of
# putting the same files on disk, on three payloads (1001 files of 4 KiB, 200
# of 1 MiB, one of 512 MiB), all sources in the page cache.
#
#   bench/run.sh [--runs N] [--dir DIR] [--payloads "4k 1m 512m"] [--wine]
#
# Natively: ours (the installer's install command over the file layer, in a
# host program with no user interface) against `cp -r`, `tar -xf` of an
# uncompressed tar and `7z x` of a store-mode 7z; the limits are copies of
# the archive's spans (an entry's bytes start at any offset of the archive,
# not on a page of their own as cp's sources do), in 64 KiB read/write
# requests and by copy_file_range, and the system calls that this install
# cannot shed (floor).
# With --wine: under Wine, whole processes from their start to their end:
# pellisor.exe itself (its install button pressed as soon as its dialog
# waits for input, the finishing box and the dialog closed), NSIS installers
# of the same payload (stored; CRC check off and on), MSI packages run by
# Wine's msiexec (an uncompressed cabinet embedded and beside the package),
# and the limit there: a 64 KiB copy of the archive's spans into files made
# with CREATE_NEW. Then the fixed cost: pellisor.exe on an empty kit, split
# into its start, its install and its end, beside an empty NSIS installer.
#
# The tools take turns within each run, each into a fresh folder after a
# sync, and each output is compared with the payload byte for byte before
# its time counts. Figures are medians with quartiles; the ratios are those
# of the same run's pair, their median and quartiles.
# The lists of times are split into their values on purpose:
# shellcheck disable=SC2086
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
wine_mode=0
for a in "$@"; do [ "$a" = --wine ] && wine_mode=1; done
if [ $wine_mode = 1 ]; then ./scripts/setup.sh bench; else ./scripts/setup.sh test; fi
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
repo=$PWD

runs=11
data=$repo/build/bench-data
payloads="4k 1m 512m"
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --dir) data=$2; shift 2 ;;
    --payloads) payloads=$2; shift 2 ;;
    --wine) shift ;;
    *) echo "usage: bench/run.sh [--runs N] [--dir DIR] [--payloads \"4k 1m 512m\"] [--wine]" >&2; exit 2 ;;
  esac
done
mkdir -p "$data"
data=$(cd "$data" && pwd)

count_of() { case $1 in 4k) echo 1001 ;; 1m) echo 200 ;; 512m) echo 1 ;; esac; }
size_of() { case $1 in 4k) echo 4096 ;; 1m) echo 1048576 ;; 512m) echo 536870912 ;; esac; }
label_of() { case $1 in 4k) echo "1001 x 4 KiB" ;; 1m) echo "200 x 1 MiB" ;; 512m) echo "1 x 512 MiB" ;; esac; }
for p in $payloads; do
  [ -n "$(count_of "$p")" ] || { echo "unknown payload $p (4k, 1m, 512m)" >&2; exit 2; }
done

echo "== build (Release)" >&2
configure_logged build/bench.configure.log -S . -B build/bench -DCMAKE_BUILD_TYPE=Release
cmake --build build/bench --target orv_bench -j 8 >/dev/null
bench=$repo/build/bench/bench/orv_bench

# Payload files; the installer's kit (the payload as the program archive, an
# empty data archive), the tar and the 7z of each payload; made once.
prepare() {
  local p=$1 src=$data/src/$1
  [ -e "$data/$p.ready" ] && return
  echo "== make payload $p" >&2
  rm -rf "$src" "${data:?}/$p" "$data/$p".*
  mkdir -p "$src" "$data/$p" "$data/empty"
  "$bench" make "$src/payload" "$(count_of "$p")" "$(size_of "$p")"
  "$bench" pack "$data/$p/dataa.ads" "$src/payload"
  "$bench" pack "$data/$p/datab.ads" "$data/empty"
  tar -cf "$data/$p.tar" -C "$src" payload
  (cd "$src" && 7z a -t7z -mx=0 "$data/$p.7z" payload >/dev/null)
  touch "$data/$p.ready"
}
for p in $payloads; do prepare "$p"; done

# Microseconds that the command took, its output discarded.
elapsed_us() {
  local s=$EPOCHREALTIME
  "$@" >/dev/null
  local e=$EPOCHREALTIME
  echo $((${e/./} - ${s/./}))
}
# "MEDIAN Q1 Q3" of the values (quartiles by linear interpolation).
quartiles() {
  printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1}
    function q(p,  pos, lo) { pos = 1 + p * (NR - 1); lo = int(pos); return lo >= NR ? v[NR] : v[lo] + (v[lo + 1] - v[lo]) * (pos - lo) }
    END {print q(0.5), q(0.25), q(0.75)}'
}
# Milliseconds of microsecond values: "MEDIAN [Q1-Q3]".
ms_spread() {
  # shellcheck disable=SC2046
  set -- $(quartiles "$@")
  awk -v m="$1" -v a="$2" -v b="$3" 'BEGIN {printf "%.1f [%.1f-%.1f]", m / 1000, a / 1000, b / 1000}'
}
# The per-run ratios A_i / B_i of two lists of the same length.
pair_ratios() {
  awk -v a="$1" -v b="$2" 'BEGIN {n = split(a, x, " "); split(b, y, " "); for (i = 1; i <= n; i++) printf "%.6f ", x[i] / y[i]}'
}
# "MEDIAN [Q1-Q3]" of the paired ratios; the median alone in RATIO_MEDIAN.
ratio_spread() {
  # shellcheck disable=SC2046
  set -- $(quartiles $(pair_ratios "$1" "$2"))
  RATIO_MEDIAN=$1
  awk -v m="$1" -v a="$2" -v b="$3" 'BEGIN {printf "%.2f [%.2f-%.2f]", m, a, b}'
}
# "WHAT: met" when VALUE <= LIMIT, else "WHAT: MISSED (VALUE)".
check() {
  awk -v w="$1" -v v="$2" -v l="$3" 'BEGIN {if (v <= l) printf "%s: met (%.2f)", w, v; else printf "%s: MISSED (%.2f)", w, v}'
}
# Every run starts from an empty output folder and no dirty pages.
fresh_out() { rm -rf "$out"; mkdir -p "$out"; sync; }
out=$data/out

# Every source of payload P read once, so that no tool's first run pays
# for a cold cache.
warm() { find "$data/src/$1" "$data/$1" "$data/$1".* -type f -exec cat {} + >/dev/null; }

verify() {
  diff -r "$1" "$data/src/$2/payload" >/dev/null || { echo "output of $3 differs from the payload $2" >&2; exit 1; }
}

echo "# Install speed, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -r)," \
  "$(df -T "$data" | awk 'NR==2 {print $2}') at $data, $runs runs, load $(cut -d' ' -f1-3 /proc/loadavg)"

# One row per tool: its time and, but for the first tool, the first tool's
# time over its own, run by run. Reads the times from the array t.
print_rows() {
  local first=$1 label=$2 tool
  shift 2
  for tool in "$@"; do
    local row
    row=$(printf '%-13s %-22s %26s' "$label" "${name[$tool]}" "$(ms_spread ${t[$tool]})")
    if [ "$tool" != "$first" ]; then row+=$(printf ' %22s' "$(ratio_spread "${t[$first]}" "${t[$tool]}")"); fi
    echo "$row"
    label=""
  done
}
declare -A name=(
  [ours]="ours" [cp]="cp -r" [tar]="tar -xf" [7z]="7z x" [span64]="span copy, 64 KiB"
  [spancfr]="span copy, c_f_r" [floor]="floor"
  [pellisor]="pellisor.exe" [silent]="pellisor.exe /S" [nsis_off]="NSIS, stored, no CRC" [nsis_on]="NSIS, stored, CRC"
  [msi_emb]="MSI, cabinet inside" [msi_beside]="MSI, cabinet beside" [wspans]="span copy, CREATE_NEW"
  [nsis_empty]="NSIS, empty" [console]="ours, in a console *"
)

run_native() {
  local tools=(ours cp tar 7z span64 spancfr floor)
  echo
  echo "Natively (ms; ours/x: the same run's ours over x):"
  printf '%-13s %-22s %26s %22s\n' payload tool "median [quartiles] ms" "ours/x [quartiles]"
  local summary=""
  for p in $payloads; do
    declare -A t=()
    local r i tool
    warm "$p"
    for ((r = 0; r < runs; r++)); do
      for ((i = 0; i < ${#tools[@]}; i++)); do
        tool=${tools[$(((i + r) % ${#tools[@]}))]}
        fresh_out
        case $tool in
          ours) t[$tool]+=" $(elapsed_us "$bench" install "$data/$p" "$out")" ;;
          cp) t[$tool]+=" $(elapsed_us cp -r "$data/src/$p/payload" "$out/")" ;;
          tar) t[$tool]+=" $(elapsed_us tar -xf "$data/$p.tar" -C "$out")" ;;
          7z) t[$tool]+=" $(elapsed_us 7z x -y "-o$out" "$data/$p.7z")" ;;
          span64) t[$tool]+=" $(elapsed_us "$bench" spans "$data/$p/dataa.ads" "$out/payload" 64k)" ;;
          spancfr) t[$tool]+=" $(elapsed_us "$bench" spans "$data/$p/dataa.ads" "$out/payload" cfr)" ;;
          floor) t[$tool]+=" $(elapsed_us "$bench" floor "$data/$p/dataa.ads" "$out/payload")" ;;
        esac
        if [ "$tool" = ours ]; then verify "$out/Program Files/payload" "$p" "$tool"
        else verify "$out/payload" "$p" "$tool"; fi
      done
    done
    fresh_out
    local rss
    rss=$( { /usr/bin/time -f '%M' "$bench" install "$data/$p" "$out" >/dev/null; } 2>&1 | tail -1)
    print_rows ours "$(label_of "$p")" "${tools[@]}"
    echo "              peak RSS of ours: $rss KiB"
    summary+="$(printf '%-13s' "$(label_of "$p")") "
    if [ "$p" = 4k ]; then
      ratio_spread "${t[ours]}" "${t[tar]}" >/dev/null
      summary+="$(check "ours/tar <= 1.05" "$RATIO_MEDIAN" 1.05)"
      ratio_spread "${t[floor]}" "${t[tar]}" >/dev/null
      summary+=" (floor/tar $(printf '%.2f' "$RATIO_MEDIAN"): the system calls that this install cannot shed)"
    else
      ratio_spread "${t[ours]}" "${t[span64]}" >/dev/null
      summary+="$(check "ours/span copy 64 KiB <= 1.15" "$RATIO_MEDIAN" 1.15); "
      ratio_spread "${t[ours]}" "${t[spancfr]}" >/dev/null
      summary+="$(check "ours/span copy c_f_r <= 1.15" "$RATIO_MEDIAN" 1.15)"
    fi
    summary+="; $(check "RSS < 8 MiB" "$rss" 8191)"$'\n'
    unset t
  done
  rm -rf "$out"
  echo
  printf 'Targets (medians of the paired ratios):\n%s' "$summary"
}

# Windows path of a POSIX path, through Wine's drive Z: (the root).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# The peers' packages of payload P, made once: NSIS installers (stored, CRC
# check off and on) and MSI packages whose cabinet is uncompressed. wixl
# compresses every cabinet it writes and writes none for EmbedCab="no": the
# package comes from wixl with the cabinet left out, the cabinet from gcab
# without compression (its files named by their File ids, in sequence
# order), and msibuild puts it into the package for the embedded one.
prepare_peers() {
  local p=$1 dir=$data/$1/peers src=$data/src/$1/payload
  [ -e "$dir/ready" ] && return
  echo "== make the peer installers of $p" >&2
  rm -rf "$dir" && mkdir -p "$dir/msi-beside" "$dir/msi-embedded"
  local crc
  for crc in off on; do
    cat >"$dir/nsis-$crc.nsi" <<EOF
Unicode true
Name "Orvenna Bench"
OutFile "$dir/nsis-$crc.exe"
SetCompress off
CRCCheck $crc
SilentInstall silent
RequestExecutionLevel admin
InstallDir "C:\\bench"
Section
  SetOutPath "\$INSTDIR"
  File "$src/*"
SectionEnd
EOF
    makensis -V1 "$dir/nsis-$crc.nsi" >"$dir/makensis-$crc.log"
  done
  {
    echo '<?xml version="1.0" encoding="utf-8"?>'
    echo '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">'
    echo '<Product Id="*" Name="Orvenna Bench" Language="1033" Version="1.0.0" Manufacturer="Bench"'
    echo '  UpgradeCode="6a0e1c1e-3a36-4f57-9d57-1c0c7e0f0b11">'
    echo '<Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"/>'
    echo '<Media Id="1" Cabinet="payload.cab" EmbedCab="no"/>'
    echo '<Directory Id="TARGETDIR" Name="SourceDir"><Directory Id="ProgramFilesFolder">'
    echo '<Directory Id="INSTALLDIR" Name="payload">'
    local f
    for f in "$src"/*; do
      f=${f##*/}
      echo "<Component Id=\"c$f\" Guid=\"*\"><File Id=\"$f\" Source=\"$f\" KeyPath=\"yes\"/></Component>"
    done
    echo '</Directory></Directory></Directory><Feature Id="all" Level="1">'
    for f in "$src"/*; do echo "<ComponentRef Id=\"c${f##*/}\"/>"; done
    echo '</Feature></Product></Wix>'
  } >"$dir/payload.wxs"
  (cd "$src" && wixl -o "$dir/msi-beside/payload.msi" "$dir/payload.wxs")  # sources named relative only
  gcab -c -n "$dir/msi-beside/payload.cab" "$src"/*
  cp "$dir/msi-beside/payload.msi" "$dir/msi-embedded/payload.msi"
  msibuild "$dir/msi-embedded/payload.msi" -a payload.cab "$dir/msi-beside/payload.cab" \
    -q "UPDATE Media SET Cabinet = '#payload.cab'"
  touch "$dir/ready"
}

run_wine() {
  echo "== build the Windows programs" >&2
  configure_logged build/bench-win32.configure.log -S . -B build/bench-win32 \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DMINGW_THREADS=win32 -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DORV_REGISTER=OFF  # the peers' scripts register nothing either
  cmake --build build/bench-win32 --target orv_winbench pellisor -j 8 >/dev/null
  local winbench=$repo/build/bench-win32/bench/orv_winbench.exe
  local pellisor=$repo/build/bench-win32/installer/pellisor.exe
  for p in $payloads; do prepare_peers "$p"; done
  # The fixed cost's kit: no entries in either archive.
  mkdir -p "$data/empty-kit" "$data/empty"
  "$bench" pack "$data/empty-kit/dataa.ads" "$data/empty"
  "$bench" pack "$data/empty-kit/datab.ads" "$data/empty"
  cp "$pellisor" "$data/empty-kit/pellisor.exe"
  sed -e 's/^OutFile .*/OutFile "nsis-empty.exe"/' -e '/^  File /d' "$data/${payloads%% *}/peers/nsis-off.nsi" \
    >"$data/empty-kit/nsis-empty.nsi"
  (cd "$data/empty-kit" && makensis -V1 nsis-empty.nsi >/dev/null)

  # shellcheck source=scripts/wine-env.sh
  source scripts/wine-env.sh
  trap wine_env_stop EXIT
  echo "== start Wine" >&2
  wine_env_start "$repo/build/wine-bench"
  # A GUI program brings up Wine's desktop process when none runs (about
  # 0.2 s here); a user's session has one already, and a silent installer
  # never needs it. Held up for the whole run.
  wine_start desktop "$winbench" desktop
  local desktop_pid=$ORV_BG_PID
  local installed="$WINEPREFIX/drive_c/Program Files/payload"
  local shared="$WINEPREFIX/drive_c/ProgramData/Orvenna D"
  local shortcut
  shortcut="$WINEPREFIX/drive_c/users/$(id -un)/Desktop/Orvenna Bench.lnk"
  local wout
  wout=$(winpath "$out")
  clean_wine() { rm -rf "$installed" "$shared" "$shortcut"; }
  # Milliseconds (the first figure the program prints) as microseconds.
  to_us() { awk -v m="${1//$'\r'/}" 'BEGIN {split(m, f, " "); printf "%d", f[1] * 1000}'; }
  winrun() { wine "$winbench" run "$@" </dev/null; }

  local tools=(pellisor silent nsis_off nsis_on msi_emb msi_beside wspans console)
  echo
  echo "Under Wine, whole processes (ms; pellisor/x: the same run's pellisor.exe over x):"
  printf '%-13s %-22s %26s %22s\n' payload tool "median [quartiles] ms" "pellisor/x [quartiles]"
  local summary=""
  declare -A kept_pellisor=() kept_spans=()
  for p in $payloads; do
    local peers=$data/$p/peers
    cp "$pellisor" "$data/$p/pellisor.exe"
    declare -A t=()
    local r i tool ms_out
    warm "$p"
    for ((r = 0; r < runs; r++)); do
      for ((i = 0; i < ${#tools[@]}; i++)); do
        tool=${tools[$(((i + r) % ${#tools[@]}))]}
        fresh_out
        clean_wine
        sync
        case $tool in
          pellisor) ms_out=$(wine "$winbench" gui "$(winpath "$data/$p/pellisor.exe")" </dev/null) ;;
          # The same install unattended, as the peers run: no dialog, no box.
          silent) ms_out=$(winrun "$(winpath "$data/$p/pellisor.exe")" /S "/DIR=$wout") ;;
          # /D= must come last and unquoted.
          nsis_off) ms_out=$(winrun "$(winpath "$peers/nsis-off.exe")" /S "/D=$wout\\payload") ;;
          nsis_on) ms_out=$(winrun "$(winpath "$peers/nsis-on.exe")" /S "/D=$wout\\payload") ;;
          msi_emb) ms_out=$(winrun msiexec /i "$(winpath "$peers/msi-embedded/payload.msi")" /qn \
            "INSTALLDIR=$wout\\payload") ;;
          msi_beside) ms_out=$(winrun msiexec /i "$(winpath "$peers/msi-beside/payload.msi")" /qn \
            "INSTALLDIR=$wout\\payload") ;;
          wspans) ms_out=$(winrun "$(winpath "$winbench")" spans "$(winpath "$data/$p/dataa.ads")" "$wout\\payload") ;;
          console) ms_out=$(wine "$winbench" install "$(winpath "$data/$p")" "$wout" </dev/null) ;;
        esac
        case $tool in
          pellisor) verify "$installed" "$p" "pellisor.exe" ;;
          console) verify "$out/Program Files/payload" "$p" "the console install" ;;
          *) verify "$out/payload" "$p" "${name[$tool]}" ;;
        esac
        t[$tool]+=" $(to_us "$ms_out")"
        # The package is registered once installed: removed, untimed, so
        # that the next run installs it anew.
        case $tool in
          msi_emb) wine msiexec /x "$(winpath "$peers/msi-embedded/payload.msi")" /qn </dev/null >/dev/null 2>&1 ;;
          msi_beside) wine msiexec /x "$(winpath "$peers/msi-beside/payload.msi")" /qn </dev/null >/dev/null 2>&1 ;;
        esac
      done
    done
    clean_wine
    rm -f "$data/$p/pellisor.exe"
    print_rows pellisor "$(label_of "$p")" "${tools[@]}"
    local fastest="" tool_r best=""
    for tool_r in nsis_off nsis_on msi_emb msi_beside; do
      ratio_spread "${t[pellisor]}" "${t[$tool_r]}" >/dev/null
      if [ -z "$best" ] || awk -v a="$RATIO_MEDIAN" -v b="$best" 'BEGIN {exit !(a > b)}'; then
        best=$RATIO_MEDIAN fastest=$tool_r
      fi
    done
    summary+="$(printf '%-13s' "$(label_of "$p")") $(check "pellisor/fastest peer (${name[$fastest]}) <= 1.0" "$best" 1.0)"
    ratio_spread "${t[silent]}" "${t[$fastest]}" >/dev/null
    summary+="; $(check "pellisor /S/${name[$fastest]} <= 1.0" "$RATIO_MEDIAN" 1.0)"
    if [ "$p" != 4k ]; then
      ratio_spread "${t[pellisor]}" "${t[wspans]}" >/dev/null
      summary+="; $(check "pellisor/span copy <= 1.15" "$RATIO_MEDIAN" 1.15)"
    fi
    summary+=$'\n'
    kept_pellisor[$p]=${t[pellisor]} kept_spans[$p]=${t[wspans]}
    unset t
  done
  rm -rf "$out"
  echo "* the install command alone, inside a console program: no start, no dialog, no shortcut, no box"
  echo
  printf 'Targets (medians of the paired ratios):\n%s' "$summary"

  # The fixed cost: an empty kit, pellisor.exe's whole process split into
  # its start (to the dialog's first wait for input), its install (from the
  # press to the finishing box: folders, counts, shortcut, the box) and its
  # end (the box and the dialog closed, the process gone).
  declare -A t=()
  local start="" install="" end=""
  for ((r = 0; r < runs; r++)); do
    clean_wine
    local parts
    parts=$(wine "$winbench" gui "$(winpath "$data/empty-kit/pellisor.exe")" </dev/null)
    parts=${parts//$'\r'/}
    read -r a b c d <<<"$parts"
    t[pellisor]+=" $(to_us "$a")" start+=" $(to_us "$b")" install+=" $(to_us "$c")" end+=" $(to_us "$d")"
    rm -rf "$out"
    t[nsis_empty]+=" $(to_us "$(winrun "$(winpath "$data/empty-kit/nsis-empty.exe")" /S "/D=$wout\\empty")")"
  done
  clean_wine
  rm -rf "$out"
  echo
  echo "Fixed cost, an empty kit (ms):"
  print_rows pellisor "no entries" pellisor nsis_empty
  printf '%-13s %-22s %26s\n' "" "  its start" "$(ms_spread $start)" "" "  its install" "$(ms_spread $install)" \
    "" "  its end" "$(ms_spread $end)"
  # What the payload adds to the fixed cost, against the limit.
  local fixed
  fixed=$(quartiles ${t[pellisor]} | cut -d' ' -f1)
  echo
  echo "pellisor.exe less the empty kit's median, over the span copy (the file work against the limit):"
  for p in $payloads; do
    local less
    less=$(awk -v a="${kept_pellisor[$p]}" -v f="$fixed" 'BEGIN {n = split(a, x, " "); for (i = 1; i <= n; i++) printf "%d ", x[i] - f}')
    printf '%-13s %22s\n' "$(label_of "$p")" "$(ratio_spread "$less" "${kept_spans[$p]}")"
  done
  wine_stop "$desktop_pid"
}

if [ $wine_mode = 1 ]; then run_wine; else run_native; fi
