# Sourced by the test scripts: a Wine prefix and an X display of the run's
# own, never the user's. wine_env_start DIR makes a fresh prefix in DIR and
# starts Xvfb and a persistent wineserver; wine_env_stop ends them.
# wine_env_start also keeps a template of the fresh prefix; each end-to-end
# scenario runs in a copy of it (wine_scenario_start), with a display and a
# wineserver of the scenario's own, so that scenarios can run in parallel.
# shellcheck shell=bash

# Stops a Windows test that runs outside scripts/test.sh's Wine world.
wine_require_ready() {
  if [ -z "${ORV_WINE_READY:-}" ]; then
    echo "$(basename "$0"): no test Wine prefix; run the Windows tests through scripts/test.sh" >&2
    exit 2
  fi
}

wine_env_common() {
  export WINEARCH=win32
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
}

# Xvfb on a display number that it picks free itself; sets DISPLAY.
wine_xvfb_start() {
  local dir=$1 i
  rm -f "$dir/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 </dev/null &
  export ORV_XVFB_PID=$!
  for i in $(seq 250); do
    [ -s "$dir/display" ] && break
    sleep 0.02
  done
  if ! [ -s "$dir/display" ]; then
    echo "wine-env: Xvfb did not start (see $dir/xvfb.log)" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$dir/display")"
}

# A copy of prefix SRC at DST in a fraction of a second: hard links for the
# Windows folder, real copies of what programs write in place (registry,
# profile files, C: outside the Windows folder). On another file system
# than SRC's the whole prefix is copied.
wine_prefix_copy() {
  local src=$1 dst=$2 f
  rm -rf "$dst"
  cp -al "$src" "$dst" 2>/dev/null || { rm -rf "$dst" && cp -a "$src" "$dst"; }
  rm -f "$dst/wineserver"
  for f in "$src"/*.reg "$src"/drive_c/windows/*.ini; do
    [ -e "$f" ] && cp --remove-destination -p "$f" "$dst/${f#"$src"/}"
  done
  for f in "$src"/drive_c/*; do
    [ "$(basename "$f")" = windows ] && continue
    rm -rf "$dst/drive_c/$(basename "$f")"
    cp -a "$f" "$dst/drive_c/"
  done
}

# A new prefix at $WINEPREFIX, its output to LOG; the user's folders that
# wineboot links to the Unix home become real folders.
wine_prefix_init() {
  wineboot -i >"$1" 2>&1 </dev/null
  wineserver -w
  local f
  for f in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$f" ]; then rm -f "$f" && mkdir -p "$f"; fi
  done
  wine_prefix_fonts "$1"
}

# Wine's own fonts (Debian's fonts-wine; Marlett draws the caption buttons).
# This Wine does not read the folder that the package fills, only
# C:\windows\Fonts: the fonts are linked there.
WINE_OWN_FONTS=/usr/share/wine/fonts

# The font substitutes and Wine's own fonts for the prefix at $WINEPREFIX,
# output to LOG.
wine_prefix_fonts() {
  if [ -f "$WINE_OWN_FONTS/marlett.ttf" ]; then
    ln -sf "$WINE_OWN_FONTS"/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  else
    echo "wine-env: no $WINE_OWN_FONTS/marlett.ttf (fonts-wine): caption buttons show letters" >&2
  fi
  wine_font_substitutes "$1"
}

# The Japanese faces that the programs' resources and Windows' own fonts
# name, and what stands for each here (Debian's IPA fonts): without them Wine
# falls back to a fixed-width font and clips the programs' texts. Wine
# follows one substitution only, so "MS Shell Dlg" (the stock GUI font, the
# captions, the message boxes), which it sends to "MS UI Gothic", goes
# straight to the proportional face.
WINE_FONT_KEY='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
WINE_FONT_SUBSTITUTES=(
  "ＭＳ Ｐゴシック=IPAPGothic" "MS PGothic=IPAPGothic" "MS UI Gothic=IPAPGothic" "MS Shell Dlg=IPAPGothic"
  "ＭＳ ゴシック=IPAGothic" "MS Gothic=IPAGothic"
)

# Registers WINE_FONT_SUBSTITUTES in $WINEPREFIX (one reg import), output to LOG.
wine_font_substitutes() {
  local reg=$WINEPREFIX/drive_c/orv-fonts.reg entry status=0
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n' "$WINE_FONT_KEY"
    for entry in "${WINE_FONT_SUBSTITUTES[@]}"; do
      printf '"%s"="%s"\r\n' "${entry%%=*}" "${entry#*=}"
    done
  } | { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$reg"
  wine reg import 'C:\orv-fonts.reg' >>"$1" 2>&1 </dev/null || status=$?
  rm -f "$reg"
  return $status
}

# A persistent wineserver and a first program, their output to LOG (a
# server holding the caller's pipes keeps CTest waiting, and the prefix's
# services start with the first program and keep its output open). A
# COMMAND PREFIX after LOG runs both through it (as another user).
wine_server_warm() {
  local log=$1
  shift
  "$@" wineserver -p >>"$log" 2>&1 </dev/null
  "$@" wine cmd /c exit >>"$log" 2>&1 </dev/null || true
}

wine_env_start() {
  local dir=$1
  rm -rf "$dir" && mkdir -p "$dir"
  export ORV_WINE_DIR=$dir
  export WINEPREFIX=$dir/prefix
  wine_env_common
  wine_xvfb_start "$dir"

  wine_prefix_init "$dir/wineboot.log"
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$dir/wineboot.log" 2>&1 </dev/null
  wineserver -w
  wine_prefix_copy "$WINEPREFIX" "$dir/template"
  export ORV_WINE_TEMPLATE=$dir/template
  wine_server_warm "$dir/wineboot.log"
  export ORV_WINE_READY=1
}

# Debian's wineserver keeps its socket in a folder of its own making under
# TMPDIR and writes that folder's name into the prefix: removed with the
# server, so that runs leave nothing in /tmp.
wine_server_dir_remove() {
  local name
  name=$(cat "$WINEPREFIX/wineserver" 2>/dev/null) || return 0
  [[ $name =~ ^wine-[A-Za-z0-9]{6}$ ]] && rm -rf "${TMPDIR:-/tmp}/$name"
  return 0
}

wine_env_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    wine_server_dir_remove
  fi
  [ -n "${ORV_XVFB_PID:-}" ] && kill "$ORV_XVFB_PID" >/dev/null 2>&1 || true
  unset ORV_WINE_READY ORV_XVFB_PID
}

# One scenario's world in DIR: a copy of the run's template prefix (at
# PREFIX, default DIR/prefix), an X display and a warm wineserver; VERSION
# (win98, winxp, win7, win10, ...) sets the Windows version the programs see.
wine_scenario_start() {
  local dir=$1 version=${2:-} prefix=${3:-$1/prefix}
  if [ -z "${ORV_WINE_TEMPLATE:-}" ] || ! [ -d "$ORV_WINE_TEMPLATE" ]; then
    echo "wine-env: no template prefix; run the Windows tests through scripts/test.sh" >&2
    return 2
  fi
  mkdir -p "$dir"
  export ORV_WINE_DIR=$dir
  export WINEPREFIX=$prefix
  wine_env_common
  wine_prefix_copy "$ORV_WINE_TEMPLATE" "$WINEPREFIX"
  wine_xvfb_start "$dir"
  wine_server_warm "$dir/wineserver.log"
  if [ -n "$version" ]; then wine_windows_version "$version"; fi
}

wine_scenario_stop() {
  wine_env_stop
}

wine_windows_version() {
  wine winecfg /v "$1" >>"$ORV_WINE_DIR/winecfg.log" 2>&1 </dev/null
}

# Starts a Windows program in the background; its output goes to
# $ORV_WINE_DIR/NAME.log and its pid to ORV_BG_PID.
wine_start() {
  local name=$1
  shift
  wine "$@" >"$ORV_WINE_DIR/$name.log" 2>&1 </dev/null &
  ORV_BG_PID=$!
}

# Waits up to SECONDS (default 10) for the program started as PID to end;
# status 124 if it is still running.
wine_wait() {
  local pid=$1 limit=$((${2:-10} * 10)) i
  for ((i = 0; i < limit; i++)); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
    sleep 0.1
  done
  return 124
}

wine_stop() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# The whole display, message boxes included (xwd shows them black).
wine_screenshot() {
  import -window root "$1"
}
