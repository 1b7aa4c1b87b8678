#!/usr/bin/env bash
# Tries the kit in dist/ under Wine, in a Wine prefix of its own
# (build/try-kit/prefix, kept between runs; never the user's own), on the
# user's display if there is one, else on a virtual one with a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'USAGE'
usage: ./scripts/try-kit.sh [--fresh] [--dist DIR] [pellisor|uninstall|shortcut]
       ./scripts/try-kit.sh --auto [--dist DIR]

  pellisor   run the installer (the default)
  uninstall  run the uninstaller
  shortcut   open the desktop shortcut that the installer wrote
  --fresh    start from a new Wine prefix
  --dist DIR the kit to try (default dist/)
  --auto     the whole round without a person, on Xvfb in a new prefix of
             its own: install with the default root, open the desktop
             shortcut and wait for the product's window, uninstall; a
             screenshot of each step in build/try-kit/, one verdict line,
             status 0 if every step passed

With DISPLAY set the program opens there and the script waits for it to end.
Without one it runs on Xvfb, saves a screenshot to build/try-kit/screen.png
once the window is up, and ends the program.
USAGE
}

what=pellisor dist=dist fresh=0 auto=0
while [ $# -gt 0 ]; do
  case $1 in
    --fresh) fresh=1; shift ;;
    --auto) auto=1; shift ;;
    --dist) dist=${2:?--dist needs a value}; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    pellisor|uninstall|shortcut) what=$1; shift ;;
    *) echo "try-kit: unknown argument $1" >&2; usage >&2; exit 2 ;;
  esac
done
for f in pellisor.exe uninstall.exe dataa.ads datab.ads; do
  [ -f "$dist/$f" ] || { echo "try-kit: $dist/$f is missing; run ./scripts/build.sh first" >&2; exit 1; }
done
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || { echo "try-kit: $dist does not match its SHA256SUMS" >&2; exit 1; }

./scripts/setup.sh test
dir=${ORV_TRY_KIT_DIR:-$PWD/build/try-kit}
mkdir -p "$dir"
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
wine_env_common
export WINEPREFIX=$dir/prefix
if [ $auto -eq 1 ]; then
  # Its own display and prefix: the one kept for trying by hand stays as it is.
  export WINEPREFIX=$dir/auto-prefix
  unset DISPLAY
  fresh=1
fi

virtual=0
cleanup() {
  if [ $virtual -eq 1 ]; then wine_env_stop; fi
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  virtual=1
  wine_xvfb_start "$dir"
  echo "try-kit: no DISPLAY; running on Xvfb $DISPLAY"
fi

if [ $fresh -eq 1 ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "try-kit: making a Wine prefix in $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  wine_prefix_init "$dir/wineboot.log"
elif [ ! -e "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ]; then
  # A prefix kept from before the fonts were set up.
  wine_prefix_fonts "$dir/wineboot.log"
fi
if [ $virtual -eq 1 ]; then
  # No window manager on Xvfb: unmanaged windows keep dialogs responsive.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
fi

desktop=$WINEPREFIX/drive_c/users/$(id -un)/Desktop
if [ $auto -eq 1 ]; then
  # shellcheck source=scripts/try-kit-auto.sh
  source scripts/try-kit-auto.sh
  auto_round
  exit $?
fi
case $what in
  pellisor) cmd=(wine "$dist/pellisor.exe"); title="インストーラ" ;;
  uninstall) cmd=(wine "$dist/uninstall.exe"); title="アンインストール" ;;
  shortcut)
    lnk=$(ls "$desktop"/*.lnk 2>/dev/null | head -n 1 || true)
    [ -n "$lnk" ] || { echo "try-kit: no shortcut on the Wine desktop ($desktop); run the installer first" >&2; exit 1; }
    cmd=(wine start /wait /unix "$lnk"); title="" ;;
esac

echo "try-kit: ${cmd[*]}"
if [ $virtual -eq 0 ]; then
  "${cmd[@]}" >"$dir/wine.log" 2>&1 || true
  echo "try-kit: done; the prefix stays in $WINEPREFIX (--fresh starts over)"
  exit 0
fi

"${cmd[@]}" >"$dir/wine.log" 2>&1 &
pid=$!
up=0
for _ in $(seq 1 60); do
  if [ -n "$title" ]; then
    xdotool search --name "^$title\$" >/dev/null 2>&1 && up=1
  else
    [ "$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l)" -gt 0 ] && up=1
  fi
  [ $up -eq 1 ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
sleep 1
wine_screenshot "$dir/screen.png"
echo "try-kit: screenshot: $dir/screen.png"
if [ $up -eq 0 ]; then
  echo "try-kit: no window${title:+ \"$title\"} appeared (Wine's output: $dir/wine.log)" >&2
  exit 1
fi
echo "try-kit: the window${title:+ \"$title\"} is up; ending it"
