#!/usr/bin/env bash
# Install speed: our install of a package archive against other ways of
# putting the same files on disk, on three payloads (1001 files of 4 KiB, 200
# of 1 MiB, one of 512 MiB), all sources in the page cache.
#
#   bench/run.sh [--runs N] [--dir DIR] [--payloads "4k 1m 512m"] [--wine]
#
# Natively: ours (the installer's install command over the file layer, in a
# host program with no user interface) against `cp -r`, `tar -xf` of an
# uncompressed tar and `7z x` of a store-mode 7z, and beside them a plain copy
# of the files in 64 KiB read/write requests, what any copy through a user
# buffer costs at least.
# With --wine: under Wine, pellisor.exe itself (from the press of its install
# button to the finishing message, through the GUI driver) and the same
# install command in a console program, against a plain Win32 copy of the
# files in 64 KiB requests, the limit there, and in 1024-byte requests, what
# unbuffered 1024-byte requests cost.
# The tools take turns within each run; the figures are medians.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
./scripts/setup.sh test
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
repo=$PWD

runs=5
data=$repo/build/bench-data
payloads="4k 1m 512m"
wine_mode=0
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --dir) data=$2; shift 2 ;;
    --payloads) payloads=$2; shift 2 ;;
    --wine) wine_mode=1; shift ;;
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
cmake --build build/bench --target orv_bench -j "$(nproc)" >/dev/null
bench=$repo/build/bench/bench/orv_bench

# Payload files; the installer's kit (the payload as the program archive, an
# empty data archive), the tar and the 7z of each payload; made once.
prepare() {
  local p=$1 src=$data/src/$1
  [ -e "$data/$p.ready" ] && return
  echo "== make payload $p" >&2
  rm -rf "$src" "$data/$p" "$data/$p".*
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
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
minimum() { printf '%s\n' "$@" | sort -n | head -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a/b}'; }
ms() { awk -v u="$1" 'BEGIN {printf "%.1f", u/1000}'; }
# Every run starts from an empty output folder and no dirty pages.
fresh_out() { rm -rf "$out"; mkdir -p "$out"; sync; }
out=$data/out

verify() {
  diff -r "$1" "$data/src/$2/payload" >/dev/null || { echo "output of $3 differs from the payload $2" >&2; exit 1; }
}

echo "# Install speed, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -r)," \
  "$(df -T "$data" | awk 'NR==2 {print $2}') at $data, $runs runs"

run_native() {
  local tools=(ours cp tar 7z copy64k floor)
  echo
  printf '%-13s %9s %9s %9s %9s %9s %8s %8s %8s %8s %9s\n' payload "ours ms" "cp -r" "tar -xf" "7z x" \
    "64K copy" ours/cp ours/tar ours/7z ours/64K "peak RSS"
  local summary="" fastest="" floors=""
  for p in $payloads; do
    declare -A t=()
    local r i tool
    for ((r = 0; r < runs; r++)); do
      for ((i = 0; i < ${#tools[@]}; i++)); do
        tool=${tools[$(((i + r) % ${#tools[@]}))]}
        fresh_out
        case $tool in
          ours) t[$tool]+=" $(elapsed_us "$bench" install "$data/$p" "$out")" ;;
          cp) t[$tool]+=" $(elapsed_us cp -r "$data/src/$p/payload" "$out/")" ;;
          tar) t[$tool]+=" $(elapsed_us tar -xf "$data/$p.tar" -C "$out")" ;;
          7z) t[$tool]+=" $(elapsed_us 7z x -y "-o$out" "$data/$p.7z")" ;;
          copy64k) t[$tool]+=" $(elapsed_us "$bench" copy "$data/src/$p/payload" "$out/payload" 65536)" ;;
          floor) t[$tool]+=" $(elapsed_us "$bench" floor "$data/$p/dataa.ads" "$out/payload")" ;;
        esac
        if [ "$tool" = ours ]; then verify "$out/Program Files/payload" "$p" "$tool"
        else verify "$out/payload" "$p" "$tool"; fi
      done
    done
    fresh_out
    local rss
    rss=$( { /usr/bin/time -f '%M' "$bench" install "$data/$p" "$out" >/dev/null; } 2>&1 | tail -1)
    # shellcheck disable=SC2086
    local mo mc mt m7 m64
    mo=$(median ${t[ours]}) mc=$(median ${t[cp]}) mt=$(median ${t[tar]}) m7=$(median ${t[7z]})
    m64=$(median ${t[copy64k]})
    local rc rt r7
    rc=$(ratio "$mo" "$mc") rt=$(ratio "$mo" "$mt") r7=$(ratio "$mo" "$m7")
    printf '%-13s %9s %9s %9s %9s %9s %8s %8s %8s %8s %6s KiB\n' "$(label_of "$p")" "$(ms "$mo")" \
      "$(ms "$mc")" "$(ms "$mt")" "$(ms "$m7")" "$(ms "$m64")" "$rc" "$rt" "$r7" "$(ratio "$mo" "$m64")" "$rss"
    local peer_limit=0.8
    [ "$p" = 4k ] && peer_limit=1.1
    # The fastest run of each, less disturbed by other work on the machine.
    local fo fc ft f7 f64
    fo=$(minimum ${t[ours]}) fc=$(minimum ${t[cp]}) ft=$(minimum ${t[tar]}) f7=$(minimum ${t[7z]})
    f64=$(minimum ${t[copy64k]})
    fastest+="$(printf '%-13s %9s %9s %9s %9s %9s %8s %8s %8s %8s' "$(label_of "$p")" "$(ms "$fo")" "$(ms "$fc")" \
      "$(ms "$ft")" "$(ms "$f7")" "$(ms "$f64")" "$(ratio "$fo" "$fc")" "$(ratio "$fo" "$ft")" "$(ratio "$fo" "$f7")" \
      "$(ratio "$fo" "$f64")")"$'\n'
    # The least that any file layer under this install can take: the system
    # calls it cannot shed (orv_bench floor) and the hand-over of every KiB
    # through the copy loop's buffer, in memory alone.
    local mf hand bound
    # shellcheck disable=SC2086
    mf=$(median ${t[floor]})
    hand=$("$bench" handover $(($(count_of "$p") * $(size_of "$p") / 1024)))
    bound=$((mf + hand))
    floors+="$(printf '%-13s %9s %10s %9s %8s %8s %8s %8s' "$(label_of "$p")" "$(ms "$mf")" "$(ms "$hand")" \
      "$(ms "$bound")" "$(ratio "$bound" "$mc")" "$(ratio "$bound" "$mt")" "$(ratio "$bound" "$m7")" \
      "$(ratio "$mo" "$bound")")"$'\n'
    summary+="$(printf '%-13s' "$(label_of "$p")")"
    summary+=" $(check "ours/tar <= $peer_limit" "$rt" "$peer_limit")"
    summary+=" $(check "ours/7z <= $peer_limit" "$r7" "$peer_limit")"
    summary+=" $(check "ours/cp <= 1.3" "$rc" 1.3)"
    summary+=" $(check "RSS < 8 MiB" "$rss" 8191)"$'\n'
  done
  rm -rf "$out"
  echo
  echo "Fastest runs:"
  printf '%s' "$fastest"
  echo
  echo "The least this install can take (medians; floor: its system calls alone, each"
  echo "entry's archive reopened and locked, its fields read, its output created and"
  echo "locked, 64 KiB requests; hand-over: the 1024-byte pieces through memory, in cache):"
  printf '%-13s %9s %10s %9s %8s %8s %8s %8s\n' payload "floor ms" "hand-over" "least" least/cp least/tar \
    least/7z ours/least
  printf '%s' "$floors"
  echo
  printf 'Targets (medians):\n%s' "$summary"
}

# "WHAT: met" when VALUE <= LIMIT, else "WHAT: MISSED".
check() { awk -v v="$2" -v l="$3" -v w="$1" 'BEGIN {printf "%s: %s;", w, (v <= l ? "met" : "MISSED")}'; }

# Windows path of a POSIX path, through Wine's drive Z: (the root).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

run_wine() {
  echo "== build the Windows programs" >&2
  configure_logged build/bench-win32.configure.log -S . -B build/bench-win32 \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DMINGW_THREADS=win32 -DCMAKE_BUILD_TYPE=MinSizeRel
  cmake --build build/bench-win32 --target orv_winbench pellisor guidriver -j "$(nproc)" >/dev/null
  local exe=$repo/build/bench-win32/bench/orv_winbench.exe
  local pellisor=$repo/build/bench-win32/installer/pellisor.exe
  local guidriver=$repo/build/bench-win32/tests/e2e/guidriver.exe
  # shellcheck source=scripts/wine-env.sh
  source scripts/wine-env.sh
  trap wine_env_stop EXIT
  echo "== start Wine" >&2
  wine_env_start "$repo/build/wine-bench"
  drive() { wine "$guidriver" "$@" </dev/null; }
  local installed="$WINEPREFIX/drive_c/Program Files/payload"
  local shared="$WINEPREFIX/drive_c/ProgramData/Orvenna D"

  local tools=(pellisor console copy64k copy1k)
  echo
  echo "Under Wine (pellisor.exe: from the button press to the finishing message;"
  echo "the others: inside the program, without its start):"
  printf '%-13s %9s %9s %12s %12s %10s %10s %10s\n' payload "pellisor" "console" "64 KiB copy" "1 KiB copy" \
    pell/64K cons/64K cons/1K
  local missed=0
  for p in $payloads; do
    cp "$pellisor" "$data/$p/pellisor.exe"
    wine_start installer "$(winpath "$data/$p/pellisor.exe")"
    local installer_pid=$ORV_BG_PID dlg
    dlg=$(drive wait "#32770" "インストーラ") || { echo "the installer dialog did not appear" >&2; exit 1; }
    declare -A t=()
    local r i tool ms_out box
    for ((r = 0; r < runs; r++)); do
      for ((i = 0; i < ${#tools[@]}; i++)); do
        tool=${tools[$(((i + r) % ${#tools[@]}))]}
        fresh_out
        rm -rf "$installed" "$shared"
        sync
        case $tool in
          pellisor)
            read -r box ms_out < <(drive press -t 600000 "$dlg" 1000)
            drive click "$box" 1
            drive gone "$box" ;;
          console) ms_out=$(wine "$exe" install "$(winpath "$data/$p")" "$(winpath "$out")") ;;
          copy64k) ms_out=$(wine "$exe" copy "$(winpath "$data/src/$p/payload")" "$(winpath "$out/payload")" 65536) ;;
          copy1k) ms_out=$(wine "$exe" copy "$(winpath "$data/src/$p/payload")" "$(winpath "$out/payload")" 1024) ;;
        esac
        t[$tool]+=" $(awk -v m="${ms_out//$'\r'/}" 'BEGIN {printf "%d", m * 1000}')"
        case $tool in
          pellisor) verify "$installed" "$p" "pellisor.exe under Wine" ;;
          console) verify "$out/Program Files/payload" "$p" "the console install under Wine" ;;
          *) verify "$out/payload" "$p" "$tool under Wine" ;;
        esac
      done
    done
    drive syscmd "$dlg" 0xF060  # SC_CLOSE
    wine_wait "$installer_pid" 10 || wine_stop "$installer_pid"
    rm -rf "$installed" "$shared" "$data/$p/pellisor.exe"
    # shellcheck disable=SC2086
    local mp mc m64 m1
    mp=$(median ${t[pellisor]}) mc=$(median ${t[console]}) m64=$(median ${t[copy64k]}) m1=$(median ${t[copy1k]})
    local rp
    rp=$(ratio "$mp" "$m64")
    printf '%-13s %9s %9s %12s %12s %10s %10s %10s\n' "$(label_of "$p")" "$(ms "$mp")" "$(ms "$mc")" \
      "$(ms "$m64")" "$(ms "$m1")" "$rp" "$(ratio "$mc" "$m64")" "$(ratio "$mc" "$m1")"
    if [ "$p" = 1m ]; then awk -v r="$rp" 'BEGIN {exit !(r <= 1.3)}' || missed=1; fi
  done
  rm -rf "$out"
  echo
  if [ $missed = 0 ]; then echo "Wine target met: pellisor.exe on 1 MiB files within 1.3x of the 64 KiB copy"
  else echo "Wine target MISSED: pellisor.exe on 1 MiB files within 1.3x of the 64 KiB copy"; fi
}

if [ $wine_mode = 1 ]; then run_wine; else run_native; fi
