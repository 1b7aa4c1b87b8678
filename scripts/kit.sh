#!/usr/bin/env bash
# Lays out the distribution medium from built parts: packs the program and
# data files into dataa.ads and datab.ads, verifies both, and puts them with
# the two programs and a SHA-256 list into DIST, then writes DIST.iso beside
# it: the same five files and an autorun.inf on an ISO 9660 image with Joliet
# names. scripts/build.sh calls it; DIST and DIST.iso are replaced only when
# every step worked. With --sign-pkcs12 both programs are signed and the
# signatures verified before SHA256SUMS is written.
set -euo pipefail

usage() {
  cat <<'USAGE'
usage: scripts/kit.sh --adspack BIN --pellisor EXE --uninstall EXE --settings FILE --dist DIR
                      [--sign-pkcs12 FILE (--sign-password-env NAME | --sign-password-file FILE)
                       [--timestamp-url URL]]
                      [--volume-label LABEL] [--no-image]
                      --program PATH... --data PATH...
  --settings FILE the kit settings that the programs were built with
                  (kit-settings.txt of their build tree): the header names
                  packed into dataa.ads are the ones compiled into them
  --volume-label LABEL  the image's volume label: 1-32 of A-Z 0-9 _ (default:
                        the display name in capitals, spaces as _, if it fits;
                        else ORVENNA)
  --no-image      lay out DIST only (an old DIST.iso is removed)
  --program PATH  a file or folder for dataa.ads (repeat for more)
  --data PATH     a file or folder for datab.ads (repeat for more)
  --sign-pkcs12 FILE          sign both programs with this key and certificate
  --sign-password-env NAME    its password is in the environment variable NAME
  --sign-password-file FILE   its password is the first line of FILE
  --timestamp-url URL         RFC 3161 time-stamp server for the signatures
USAGE
}

adspack="" pellisor="" uninstall="" dist="" settings=""
program=() data=() label="" image=1
p12="" pass_env="" pass_file="" tsa=""
# An option's value: there, and not the next option.
value() {
  if [ $# -lt 2 ] || [[ $2 =~ ^--[a-z][a-z0-9-]*$ ]]; then
    echo "kit: $1 needs a value" >&2
    exit 2
  fi
}
while [ $# -gt 0 ]; do
  case $1 in
    --adspack) value "$@"; adspack=$2; shift 2 ;;
    --pellisor) value "$@"; pellisor=$2; shift 2 ;;
    --uninstall) value "$@"; uninstall=$2; shift 2 ;;
    --dist) value "$@"; dist=$2; shift 2 ;;
    --settings) value "$@"; settings=$2; shift 2 ;;
    --volume-label) value "$@"; label=$2; shift 2 ;;
    --no-image) image=0; shift ;;
    --program) value "$@"; program+=("$2"); shift 2 ;;
    --data) value "$@"; data+=("$2"); shift 2 ;;
    --sign-pkcs12) value "$@"; p12=$2; shift 2 ;;
    --sign-password-env) value "$@"; pass_env=$2; shift 2 ;;
    --sign-password-file) value "$@"; pass_file=$2; shift 2 ;;
    --timestamp-url) value "$@"; tsa=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "kit: unknown argument $1" >&2; usage >&2; exit 2 ;;
  esac
done
if [ -z "$adspack" ] || [ -z "$dist" ] || [ -z "$settings" ] || [ ${#program[@]} -eq 0 ] || [ ${#data[@]} -eq 0 ]; then
  usage >&2
  exit 2
fi
# The header names come from the programs' own build, never from a second
# source that could disagree with what the uninstaller removes.
if [ ! -f "$settings" ]; then
  echo "kit: $settings is missing: give the kit-settings.txt of the build tree that made the programs" >&2
  exit 2
fi
setting() {
  local line found=0
  while IFS= read -r line; do
    if [[ $line == "$1="* ]]; then printf '%s' "${line#"$1="}"; found=1; fi
  done <"$settings"
  [ $found -eq 1 ] || { echo "kit: $settings has no $1" >&2; exit 2; }
}
display=$(setting display_name)
folder=$(setting folder_name)
launch=$(setting launch_file)
if [ -z "$p12" ] && [ -n "$pass_env$pass_file$tsa" ]; then
  echo "kit: --sign-password-env, --sign-password-file and --timestamp-url go with --sign-pkcs12" >&2
  exit 2
fi

# Every trailing slash: DIST.iso and DIST.old go beside DIST, not into it.
while [[ $dist == ?*/ ]]; do dist=${dist%/}; done
iso=$dist.iso
# The volume identifier takes ISO 9660's d-characters; Joliet's copy, the one
# Windows shows, holds 16 of them.
label_rule='^[A-Z0-9_]{1,32}$'
if [ -z "$label" ]; then
  label=$(printf '%s' "$display" | tr 'a-z ' 'A-Z_')
  [[ $label =~ $label_rule ]] || label=ORVENNA
elif ! [[ $label =~ $label_rule ]]; then
  echo "kit: volume label \"$label\": it must be 1 to 32 of A-Z, 0-9 and _ (ISO 9660's volume name rule)" >&2
  exit 2
fi
[ ${#label} -le 16 ] || echo "kit: note: Windows shows the first 16 characters of the volume label ${label:0:16}" >&2
if [ $image -eq 1 ]; then
  if ! command -v xorriso >/dev/null; then
    echo "kit: xorriso is missing (Debian package xorriso, scripts/setup.sh installs it); $dist is unchanged" >&2
    exit 1
  fi
  epoch=${SOURCE_DATE_EPOCH:-$(git -C "$(dirname "$0")" log -1 --format=%ct 2>/dev/null || echo 946684800)}
  if ! [[ $epoch =~ ^[0-9]{1,11}$ ]]; then
    echo "kit: SOURCE_DATE_EPOCH \"$epoch\" is not a number of seconds" >&2
    exit 2
  fi
fi
if [ -e "$iso" ] || [ -L "$iso" ]; then
  if [ -L "$iso" ] || [ ! -f "$iso" ]; then
    echo "kit: $iso is not a regular file; it is where the image goes: move it away; $dist is unchanged" >&2
    exit 1
  fi
fi
parent=$(dirname "$dist")
mkdir -p "$parent"
stage=$(mktemp -d "$parent/.$(basename "$dist").XXXXXX")
trap 'rm -rf "$stage" "$stage.medium"' EXIT
names=(--display-name "$display" --folder-name "$folder" --launch-file "$launch")

# Signing: checked before anything is packed. The password is only ever in
# this shell's memory and in pipes to the tools (-passin stdin, -readpass /dev/stdin),
# never in an argument or a file.
if [ -n "$p12" ]; then
  # shellcheck source=scripts/sign.sh
  source "$(dirname "$0")/sign.sh"
  sign_prepare "$stage/.sign"
fi

echo "kit: packing dataa.ads (program files)"
"$adspack" create -o "$stage/dataa.ads" "${names[@]}" "${program[@]}"
echo "kit: packing datab.ads (data files)"
"$adspack" create -o "$stage/datab.ads" --data "${names[@]}" "${data[@]}"
# adspack's verdicts with the stage folder's name left out (no sed: the path
# may hold any character).
verdicts() {
  local line
  while IFS= read -r line; do
    [[ $line != "$stage/"* ]] || line="kit: ${line#"$stage/"}"
    printf '%s\n' "$line"
  done
}
"$adspack" verify "$stage/dataa.ads" | verdicts
"$adspack" verify --data "$stage/datab.ads" | verdicts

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

if [ -n "$p12" ]; then
  sign_program "$stage/pellisor.exe"
  sign_program "$stage/uninstall.exe"
  rm -rf "$stage/.sign"
fi

(cd "$stage" && sha256sum pellisor.exe uninstall.exe dataa.ads datab.ads >SHA256SUMS)
chmod 755 "$stage"

# The image: the five files as laid out, and autorun.inf. SHA256SUMS is the
# one of DIST and so does not list autorun.inf. Fixed times, owners and modes
# make two builds of the same kit give the same image.
if [ $image -eq 1 ]; then
  echo "kit: writing the image (volume label $label)"
  # A folder of our own (mkdir fails on anything planted under its name), so
  # that xorriso never writes through a link it did not make.
  mkdir -m 700 "$stage.medium"
  printf '[autorun]\r\nopen=pellisor.exe\r\nicon=pellisor.exe,0\r\n' >"$stage.medium/autorun.inf"
  if ! SOURCE_DATE_EPOCH=$epoch xorriso -no_rc -report_about FAILURE -abort_on FAILURE \
      -outdev "stdio:$stage.medium/image.iso" -joliet on -volid "$label" \
      -volume_date c "=$epoch" -volume_date m "=$epoch" -volume_date uuid "$(date -u -d "@$epoch" +%Y%m%d%H%M%S00)" \
      -volume_date all_file_dates "=$epoch" -iso_nowtime "=$epoch" \
      -map "$stage" / -map "$stage.medium/autorun.inf" /autorun.inf \
      -chown_r 0 / -- -chgrp_r 0 / -- -find / -type f -exec chmod 0644 -- -find / -type d -exec chmod 0755 -- \
      -commit >"$stage.medium/log" 2>&1; then
    sed 's/^/kit: xorriso: /' "$stage.medium/log" >&2
    echo "kit: the image could not be written; $dist and $iso are unchanged" >&2
    exit 1
  fi
fi
rm -rf "$dist.old"
[ -e "$dist" ] && mv "$dist" "$dist.old"
mv "$stage" "$dist"
rm -rf "$dist.old"
if [ $image -eq 1 ]; then
  mv -fT "$stage.medium/image.iso" "$iso"
  rm -rf "$stage.medium"
else
  rm -f "$iso"
fi
trap - EXIT

echo "kit: $dist:"
(cd "$dist" && ls -l --time-style=+ pellisor.exe uninstall.exe dataa.ads datab.ads SHA256SUMS | awk '{print "  " $5 "\t" $NF}')
[ $image -eq 0 ] || echo "kit: $iso: $(stat -c %s "$iso") bytes, volume $label"
