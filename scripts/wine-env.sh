# Sourced by the test scripts: a Wine prefix and an X display of the run's
# own, never the user's. wine_env_start DIR makes a fresh prefix in DIR and
# starts Xvfb and a persistent wineserver; wine_env_stop ends them.
# shellcheck shell=bash

wine_env_start() {
  local dir=$1
  rm -rf "$dir" && mkdir -p "$dir"
  export ORV_WINE_DIR=$dir
  export WINEPREFIX=$dir/prefix
  export WINEARCH=win32
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

  local n=$((90 + RANDOM % 400))
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
  export ORV_XVFB_PID=$!
  export DISPLAY=":$n"

  wineboot -i >"$dir/wineboot.log" 2>&1 </dev/null
  wineserver -w
  # wineboot links the user's folders to the Unix home: make them real.
  local user_dir
  for user_dir in "$WINEPREFIX"/drive_c/users/*/; do
    local f
    for f in "$user_dir"*; do
      if [ -L "$f" ]; then rm -f "$f" && mkdir -p "$f"; fi
    done
  done
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$dir/wineboot.log" 2>&1 </dev/null
  wineserver -w
  wineserver -p
  wine cmd /c exit >>"$dir/wineboot.log" 2>&1 </dev/null || true
  export ORV_WINE_READY=1
}

wine_env_stop() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1 || true
  [ -n "${ORV_XVFB_PID:-}" ] && kill "$ORV_XVFB_PID" >/dev/null 2>&1 || true
  unset ORV_WINE_READY ORV_XVFB_PID
}
