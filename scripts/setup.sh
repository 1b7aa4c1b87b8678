#!/usr/bin/env bash
# Installs what the kit's build and tests need on Debian 12, once.
# Run as root to install; otherwise it says what to run and stops.
set -euo pipefail

packages=(
  cmake g++ make git help2man
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  osslsigncode openssl
  xorriso
  googletest libgtest-dev
  wine wine32:i386
  xvfb xdotool imagemagick fonts-ipafont-gothic fonts-wine
  liblnk-utils locales p7zip-full time
  clang libclang-rt-14-dev
)

missing=()
need_i386=0
if ! dpkg --print-foreign-architectures 2>/dev/null | grep -qx i386; then
  need_i386=1
fi
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
need_locale=0
if ! locale -a 2>/dev/null | grep -qiE '^ja_JP\.utf-?8$'; then
  need_locale=1
fi

if [ ${#missing[@]} -eq 0 ] && [ $need_i386 -eq 0 ] && [ $need_locale -eq 0 ]; then
  exit 0
fi

cmd=""
[ $need_i386 -eq 1 ] && cmd+="dpkg --add-architecture i386 && "
if [ ${#missing[@]} -gt 0 ] || [ $need_i386 -eq 1 ]; then
  cmd+="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]:-} locales && "
fi
cmd+="sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen && (grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen) && locale-gen"

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing: ${missing[*]:-}$([ $need_i386 -eq 1 ] && echo ' (i386 architecture)')$([ $need_locale -eq 1 ] && echo ' (ja_JP.UTF-8 locale)')" >&2
  echo "setup: run this as root, then try again:" >&2
  echo "  $cmd" >&2
  exit 1
fi

echo "setup: installing: ${missing[*]:-} (locale ja_JP.UTF-8)" >&2
export DEBIAN_FRONTEND=noninteractive
bash -c "$cmd" </dev/null
