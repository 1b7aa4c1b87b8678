#!/usr/bin/env bash
# Installs what the kit's build or its tests need on Debian 12, once.
# usage: scripts/setup.sh [build|test|bench]
#   build  what ./scripts/build.sh needs to make the kit (the default)
#   test   that and what ./scripts/test.sh needs: Wine, Xvfb, fonts, ...
#   bench  that and the peer installers' builders that bench/run.sh times
# Run as root to install; otherwise it says what to run and stops.
set -euo pipefail

set=${1:-build}
build_packages=(
  cmake g++ make git help2man
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  osslsigncode openssl
  xorriso
)
test_packages=(
  googletest libgtest-dev
  wine wine32:i386
  xvfb xdotool imagemagick fonts-ipafont-gothic fonts-wine
  liblnk-utils locales p7zip-full time
  clang libclang-rt-14-dev
)
# makensis; wixl and msibuild; gcab for an uncompressed cabinet
bench_packages=(nsis wixl msitools gcab)
case $set in
  build) packages=("${build_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  bench) packages=("${build_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [build|test|bench]" >&2; exit 2 ;;
esac

missing=()
need_i386=0 need_locale=0
if [ "$set" != build ] && ! dpkg --print-foreign-architectures 2>/dev/null | grep -qx i386; then
  need_i386=1
fi
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ "$set" != build ] && ! locale -a 2>/dev/null | grep -qiE '^ja_JP\.utf-?8$'; then
  need_locale=1
fi

if [ ${#missing[@]} -eq 0 ] && [ $need_i386 -eq 0 ] && [ $need_locale -eq 0 ]; then
  exit 0
fi

steps=()
[ $need_i386 -eq 1 ] && steps+=("dpkg --add-architecture i386")
if [ ${#missing[@]} -gt 0 ] || [ $need_i386 -eq 1 ]; then
  steps+=("apt-get update" "DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]:-}")
fi
[ $need_locale -eq 1 ] && steps+=("sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen && (grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen) && locale-gen")
cmd=$(printf '%s && ' "${steps[@]}")
cmd=${cmd% && }
locale_note=""
[ $need_locale -eq 1 ] && locale_note=" (ja_JP.UTF-8 locale)"

if [ "$(id -u)" -ne 0 ]; then
  echo "setup ($set): missing: ${missing[*]:-}$([ $need_i386 -eq 1 ] && echo ' (i386 architecture)')$locale_note" >&2
  echo "setup: run this as root, then try again:" >&2
  echo "  $cmd" >&2
  exit 1
fi

echo "setup ($set): installing: ${missing[*]:-}$locale_note" >&2
export DEBIAN_FRONTEND=noninteractive
bash -c "$cmd" </dev/null
