#!/usr/bin/env bash
# Lays out the distribution medium from built parts: packs the program and
# data files into dataa.ads and datab.ads, verifies both, and puts them with
# the two programs and a SHA-256 list into DIST. scripts/build.sh calls it;
# DIST is replaced only when every step worked.
set -euo pipefail

usage() {
  cat <<'USAGE'
usage: scripts/kit.sh --adspack BIN --pellisor EXE --uninstall EXE --dist DIR
                      [--display-name N] [--folder-name N] [--launch-file N]
                      --program PATH... --data PATH...
  --program PATH  a file or folder for dataa.ads (repeat for more)
  --data PATH     a file or folder for datab.ads (repeat for more)
USAGE
}

adspack="" pellisor="" uninstall="" dist=""
display=Orvenna folder=Orvenna launch=Orvenna.exe
program=() data=()
while [ $# -gt 0 ]; do
  case $1 in
    --adspack) adspack=$2; shift 2 ;;
    --pellisor) pellisor=$2; shift 2 ;;
    --uninstall) uninstall=$2; shift 2 ;;
    --dist) dist=$2; shift 2 ;;
    --display-name) display=$2; shift 2 ;;
    --folder-name) folder=$2; shift 2 ;;
    --launch-file) launch=$2; shift 2 ;;
    --program) program+=("$2"); shift 2 ;;
    --data) data+=("$2"); shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "kit: unknown argument $1" >&2; usage >&2; exit 2 ;;
  esac
done
if [ -z "$adspack" ] || [ -z "$dist" ] || [ ${#program[@]} -eq 0 ] || [ ${#data[@]} -eq 0 ]; then
  usage >&2
  exit 2
fi

dist=${dist%/}
parent=$(dirname "$dist")
mkdir -p "$parent"
stage=$(mktemp -d "$parent/.$(basename "$dist").XXXXXX")
trap 'rm -rf "$stage"' EXIT
names=(--display-name "$display" --folder-name "$folder" --launch-file "$launch")

echo "kit: packing dataa.ads (program files)"
"$adspack" create -o "$stage/dataa.ads" "${names[@]}" "${program[@]}"
echo "kit: packing datab.ads (data files)"
"$adspack" create -o "$stage/datab.ads" --data "${names[@]}" "${data[@]}"
"$adspack" verify "$stage/dataa.ads" | sed "s|^$stage/|kit: |"
"$adspack" verify --data "$stage/datab.ads" | sed "s|^$stage/|kit: |"

missing=0
for exe in "pellisor.exe:$pellisor" "uninstall.exe:$uninstall"; do
  name=${exe%%:*} path=${exe#*:}
  if [ -z "$path" ] || [ ! -f "$path" ]; then
    echo "kit: $name is missing${path:+ ($path)}: it has not been built in this tree" >&2
    missing=1
  else
    cp "$path" "$stage/$name"
  fi
done
if [ $missing -ne 0 ]; then
  echo "kit: the archives are fine, but the kit needs both programs; $dist is unchanged" >&2
  exit 1
fi

(cd "$stage" && sha256sum pellisor.exe uninstall.exe dataa.ads datab.ads >SHA256SUMS)
chmod 755 "$stage"
rm -rf "$dist.old"
[ -e "$dist" ] && mv "$dist" "$dist.old"
mv "$stage" "$dist"
rm -rf "$dist.old"
trap - EXIT

if [ "$folder" != Orvenna ] || [ "$display" != Orvenna ]; then
  echo "kit: note: uninstall.exe removes \"C:\\Program Files\\Orvenna\" and Orvenna.lnk, names fixed in its code;" \
       "it will not remove an install made with these header names" >&2
fi
echo "kit: $dist:"
(cd "$dist" && ls -l --time-style=+ pellisor.exe uninstall.exe dataa.ads datab.ads SHA256SUMS | awk '{print "  " $5 "\t" $NF}')
