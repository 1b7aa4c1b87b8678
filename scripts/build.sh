#!/usr/bin/env bash
# The main job: installs what is missing, builds the Windows programs and the
# packer, packs the product and lays out the kit in dist/.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'USAGE'
usage: ./scripts/build.sh [--display-name N] [--folder-name N] [--launch-file N]
                          [--data-folder-name N] [--root-folder N]... [--no-register]
                          [--volume-label LABEL] [--product-version TEXT]
                          [--file-version A.B.C.D] [--publisher TEXT] [--copyright TEXT]
                          [--dist DIR] [PRODUCT_DIR]
                          [--sign-pkcs12 FILE (--sign-password-env NAME | --sign-password-file FILE)
                           [--timestamp-url URL]]

Builds pellisor.exe, uninstall.exe and adspack, packs the product and writes
the kit into DIR (default dist/): pellisor.exe, uninstall.exe, dataa.ads,
datab.ads and SHA256SUMS; and DIR.iso beside it (dist.iso), an ISO 9660
image with Joliet names of the same five files and an autorun.inf.

PRODUCT_DIR holds two folders: program/, the files of the install folder
(with the program the desktop shortcut starts), and data/, the files of the
shared data folder (may be empty). Without it the sample product in sample/
is packed, with its Orvenna.exe built here.

  --display-name N  name of the product in the installer and of the shortcut
  --folder-name N   install folder under the install root
  --launch-file N   program in program/ that the desktop shortcut starts
                    (all three default to Orvenna, Orvenna, Orvenna.exe)
  --data-folder-name N  shared data folder under the all-users profile
                    (default: the folder name and " D", as "Orvenna D")
  --root-folder N   a folder at the root of C: that the uninstaller removes
                    (repeat for more; default: kvtemp977 and kvtemp976 for
                    the sample product's names, none for another product)
  --no-register     no entry in Programs and Features: both programs do
                    exactly what the sample kit's always did
  --volume-label LABEL  the image's volume label, 1-32 of A-Z 0-9 _ (default:
                    the display name in capitals, spaces as _; else ORVENNA)
  --product-version TEXT  ProductVersion of both programs' version blocks
                    (as "2.1 beta"; default the file version, else their own)
  --file-version A.B.C.D  their file and product version numbers and the
                    FileVersion text: four numbers 0-65535
  --publisher TEXT  their CompanyName
  --copyright TEXT  their LegalCopyright
                    (texts in UTF-8, up to 256 characters, no control
                    characters; an empty value keeps the programs' own)
  --dist DIR        where the kit goes
  --sign-pkcs12 FILE         sign and verify both programs with this key and certificate
  --sign-password-env NAME   its password is in the environment variable NAME, or
  --sign-password-file FILE  its password is the first line of FILE (never an argument)
  --timestamp-url URL        RFC 3161 time-stamp server for the signatures
USAGE
}

names=() dist=dist product="" sign=()
display_name="" folder_name="" launch_file="" data_folder_name="" root_folders="" register=ON
product_version="" file_version="" publisher="" copyright=""
# An option's value: there, and not the next option (a forgotten value would
# take it, and what follows would be read wrongly).
value() {
  if [ $# -lt 2 ] || [[ $2 =~ ^--[a-z][a-z0-9-]*$ ]]; then
    echo "build: $1 needs a value" >&2
    exit 2
  fi
}
while [ $# -gt 0 ]; do
  case $1 in
    --display-name) value "$@"; display_name=$2; shift 2 ;;
    --folder-name) value "$@"; folder_name=$2; shift 2 ;;
    --launch-file) value "$@"; launch_file=$2; shift 2 ;;
    --data-folder-name) value "$@"; data_folder_name=$2; shift 2 ;;
    --root-folder) value "$@"; root_folders+="${root_folders:+;}$2"; shift 2 ;;
    --no-register) register=OFF; shift ;;
    --volume-label) value "$@"; names+=("$1" "$2"); shift 2 ;;
    --sign-pkcs12|--sign-password-env|--sign-password-file|--timestamp-url)
      value "$@"; sign+=("$1" "$2"); shift 2 ;;
    --product-version) value "$@"; product_version=$2; shift 2 ;;
    --file-version) value "$@"; file_version=$2; shift 2 ;;
    --publisher) value "$@"; publisher=$2; shift 2 ;;
    --copyright) value "$@"; copyright=$2; shift 2 ;;
    --dist) value "$@"; dist=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    -*) echo "build: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) [ -z "$product" ] || { echo "build: one PRODUCT_DIR only" >&2; exit 2; }; product=$1; shift ;;
  esac
done
# The version blocks take these as they are: refuse what they cannot hold.
check_version_text() {
  local option=$1 text=$2 units LC_ALL=C
  [ -n "$text" ] || return 0
  if ! units=$(printf '%s' "$text" | iconv -f UTF-8 -t UTF-16LE 2>/dev/null | wc -c); then
    echo "build: $option: the text is not UTF-8" >&2
    exit 2
  fi
  if [[ $text =~ [[:cntrl:]] ]]; then
    echo "build: $option: a control character (a line break, a tab ...) cannot go into a version block" >&2
    exit 2
  fi
  if [ $((units / 2)) -gt 256 ]; then
    echo "build: $option: the text is longer than 256 characters" >&2
    exit 2
  fi
}
check_file_version() {
  local n
  if [[ -n $1 && ! $1 =~ ^[0-9]{1,5}\.[0-9]{1,5}\.[0-9]{1,5}\.[0-9]{1,5}$ ]]; then
    echo "build: --file-version \"$1\": give four numbers 0-65535, as 2.1.0.5" >&2
    exit 2
  fi
  for n in ${1//./ }; do
    if [ $((10#$n)) -gt 65535 ]; then
      echo "build: --file-version \"$1\": $n is more than 65535" >&2
      exit 2
    fi
  done
}
# The names go into both programs and into the archive header (31 bytes of
# code page 932): one plain Windows file name each.
check_name() {
  local option=$1 name=$2 bytes LC_ALL=C
  if ! bytes=$(printf '%s' "$name" | iconv -f UTF-8 -t CP932 2>/dev/null | wc -c); then
    echo "build: $option \"$name\": a character that code page 932 (Shift-JIS) cannot hold" >&2
    exit 2
  fi
  if [ -z "$name" ] || [[ $name =~ [[:cntrl:]] || $name == *[\\/:*?\"\<\>\|]* ]]; then
    echo "build: $option \"$name\": give one file name: no \\ / : * ? \" < > |, no control character" >&2
    exit 2
  fi
  if [ "$bytes" -gt 31 ]; then
    echo "build: $option \"$name\": longer than 31 bytes in code page 932" >&2
    exit 2
  fi
}
for pair in "--display-name:$display_name" "--folder-name:$folder_name" "--launch-file:$launch_file" \
            "--data-folder-name:$data_folder_name"; do
  [ -z "${pair#*:}" ] || check_name "${pair%%:*}" "${pair#*:}"
done
IFS=';' read -r -a roots <<<"$root_folders"
for root in "${roots[@]}"; do check_name --root-folder "$root"; done
check_file_version "$file_version"
check_version_text --product-version "$product_version"
check_version_text --publisher "$publisher"
check_version_text --copyright "$copyright"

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
# Every setting is stated, so that none stays from an earlier build.
configure_logged build/win32.configure.log --preset win32 \
  "-DORV_PRODUCT_VERSION:STRING=$product_version" "-DORV_FILE_VERSION:STRING=$file_version" \
  "-DORV_PUBLISHER:STRING=$publisher" "-DORV_COPYRIGHT:STRING=$copyright" \
  "-DORV_DISPLAY_NAME:STRING=$display_name" "-DORV_FOLDER_NAME:STRING=$folder_name" \
  "-DORV_LAUNCH_FILE:STRING=$launch_file" "-DORV_DATA_FOLDER_NAME:STRING=$data_folder_name" \
  "-DORV_ROOT_FOLDERS:STRING=$root_folders" "-DORV_REGISTER:STRING=$register"
configure_logged build/host.configure.log --preset host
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
  --pellisor "$(built pellisor)" --uninstall "$(built uninstall)" --settings build/win32/kit-settings.txt \
  --dist "$dist" "${names[@]}" "${sign[@]}" "${parts[@]}"
