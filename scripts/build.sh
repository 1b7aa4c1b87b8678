#!/usr/bin/env bash
# The main job: installs what is missing, builds the Windows programs and the
# packer, packs the product and lays out the kit in dist/.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'USAGE'
usage: ./scripts/build.sh [--display-name N] [--folder-name N] [--launch-file N]
                          [--dist DIR] [PRODUCT_DIR]

Builds pellisor.exe, uninstall.exe and adspack, packs the product and writes
the kit into DIR (default dist/): pellisor.exe, uninstall.exe, dataa.ads,
datab.ads and SHA256SUMS.

PRODUCT_DIR holds two folders: program/, the files of the install folder
(with the program the desktop shortcut starts), and data/, the files of the
shared data folder (may be empty). Without it the sample product in sample/
is packed, with its Orvenna.exe built here.

  --display-name N  name of the product in the installer and of the shortcut
  --folder-name N   install folder under the install root
  --launch-file N   program in program/ that the desktop shortcut starts
                    (all three default to Orvenna, Orvenna, Orvenna.exe)
  --dist DIR        where the kit goes
USAGE
}

names=() dist=dist product=""
while [ $# -gt 0 ]; do
  case $1 in
    --display-name|--folder-name|--launch-file)
      [ $# -ge 2 ] || { echo "build: $1 needs a value" >&2; exit 2; }
      names+=("$1" "$2"); shift 2 ;;
    --dist) [ $# -ge 2 ] || { echo "build: --dist needs a value" >&2; exit 2; }; dist=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    -*) echo "build: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) [ -z "$product" ] || { echo "build: one PRODUCT_DIR only" >&2; exit 2; }; product=$1; shift ;;
  esac
done
if [ -n "$product" ]; then
  for sub in program data; do
    if [ ! -d "$product/$sub" ]; then
      echo "build: $product/$sub/ is missing: PRODUCT_DIR needs program/ and data/ (data/ may be empty)" >&2
      exit 2
    fi
  done
fi

./scripts/setup.sh build
# Steps that need a date take this one, the last commit's by default, so that
# two builds of the same sources give the same kit.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && epoch=$(git log -1 --format=%ct 2>/dev/null); then
  export SOURCE_DATE_EPOCH=$epoch
fi
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p build
for preset in win32 host; do
  configure_logged "build/$preset.configure.log" --preset "$preset"
done
echo "build: Windows programs (build/win32)"
cmake --build --preset win32 -j "$jobs"
echo "build: adspack (build/host)"
cmake --build --preset host -j "$jobs" --target adspack

# The programs of this tree, as the win32 build lists them (empty: not built).
built() { sed -n "s/^$1=//p" build/win32/kit-parts.txt; }

if [ -n "$product" ]; then
  parts=(--program "$product/program" --data "$product/data")
else
  parts=(--program sample/program --program "$(built orvenna_sample)" --data sample/data)
fi
exec ./scripts/kit.sh --adspack build/host/tools/adspack/adspack \
  --pellisor "$(built pellisor)" --uninstall "$(built uninstall)" \
  --dist "$dist" "${names[@]}" "${parts[@]}"
