#!/usr/bin/env bash
# uninstall.exe under Wine, driven with xdotool, checked on disk: for each
# Windows version, Space right after start removes what an installation
# leaves (the data folder in the form that version's installer makes); a
# second press removes nothing and the window stays; a file in use gives the
# run-time error report and the program ends.
# Usage: uninstall_smoke.sh UNINSTALL_EXE HOLD_FILE_EXE (under scripts/test.sh).
set -euo pipefail
if [ -z "${ORV_WINE_READY:-}" ]; then
  echo "$(basename "$0"): no test Wine prefix; run the Windows tests through scripts/test.sh" >&2
  exit 2
fi
exe=$1
holder=$2
C=$WINEPREFIX/drive_c
desk=
for d in "$C"/users/*/Desktop; do case $d in */Public/*) ;; *) desk=$d ;; esac; done
key='HKCU\Software\Wine\AppDefaults\uninstall.exe'
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wine reg delete "$key" /f >/dev/null 2>&1 </dev/null || true
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# wait_window TITLE: the X window id of a window with that title.
wait_window() {
  local i w
  for i in $(seq 100); do
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
# wait_active WINDOW: until X gives it the keyboard (2 s at most); a key
# sent before that is lost.
wait_active() {
  local i
  for i in $(seq 20); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# wait_gone PATH...: until none exists (5 s at most).
wait_gone() {
  local i p left
  for i in $(seq 50); do
    left=0
    for p in "$@"; do [ -e "$p" ] && left=1; done
    [ $left -eq 0 ] && return 0
    sleep 0.1
  done
  return 1
}
# install DATAFORM: the folders and files an installation leaves; DATAFORM
# is the shared data folder's parent under C:\ProgramData ("" or
# "Application Data/"). The other form is made too, as a decoy.
install() {
  mkdir -p "$C/Program Files/Orvenna/sub" "$C/ProgramData/${1}Orvenna D/kvtemp976" "$C/kvtemp977" "$C/kvtemp976"
  echo exe >"$C/Program Files/Orvenna/Orvenna.exe"
  echo x >"$C/Program Files/Orvenna/sub/readme.txt"
  chmod a-w "$C/Program Files/Orvenna/sub/readme.txt"
  echo d >"$C/ProgramData/${1}Orvenna D/kvtemp976/data.bin"
  echo t >"$C/kvtemp977/t"
  echo t >"$C/kvtemp976/t"
  echo lnk >"$desk/Orvenna.lnk"
  local other="Application Data/"
  [ -n "$1" ] && other=
  mkdir -p "$C/ProgramData/${other}Orvenna D"
  echo decoy >"$C/ProgramData/${other}Orvenna D/decoy"
}

for row in "win98 Application Data/" "winme Application Data/" "winxp Application Data/" "win7 " "win10 "; do
  version=${row%% *}
  form=${row#* }
  wine reg add "$key" /v Version /d "$version" /f >/dev/null 2>&1 </dev/null
  install "$form"
  wine "$exe" </dev/null >/dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
  w=$(wait_window "アンインストール") || fail "$version: no window"
  wait_active "$w" || echo "note: $version: the window never became X's active window"
  xdotool key --window "$w" space
  wait_gone "$C/Program Files/Orvenna" "$C/ProgramData/${form}Orvenna D" "$C/kvtemp977" "$C/kvtemp976" \
    "$desk/Orvenna.lnk" || fail "$version: left behind: $(cd "$C" && ls -d "Program Files/Orvenna" "ProgramData/${form}Orvenna D" kvtemp977 kvtemp976 2>/dev/null; ls "$desk")"
  other="Application Data/"
  [ -n "$form" ] && other=
  [ -e "$C/ProgramData/${other}Orvenna D/decoy" ] || fail "$version: removed the other data folder form"
  rm -rf "$C/ProgramData/${other}Orvenna D"
  # A second press: nothing left to remove, the window stays.
  touch "$C/unrelated"
  xdotool key --window "$w" space
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || fail "$version: the program ended after the second press"
  [ -e "$C/unrelated" ] || fail "$version: the second press removed something else"
  rm -f "$C/unrelated"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "ok: $version: removed everything, \"ProgramData/${form}Orvenna D\"; second press removed nothing"
done

# A file in use inside the install folder: the report, then the end.
wine reg delete "$key" /f >/dev/null 2>&1 </dev/null || true
install ""
wine "$holder" 'C:\Program Files\Orvenna\Orvenna.exe' </dev/null >"$C/../hold.out" 2>&1 &
pids+=("$!")
for i in $(seq 50); do grep -q held "$C/../hold.out" 2>/dev/null && break; sleep 0.1; done
grep -q held "$C/../hold.out" || fail "the holder could not open the file: $(cat "$C/../hold.out")"
wine "$exe" </dev/null >/dev/null 2>&1 &
pid=$!
pids+=("$pid")
w=$(wait_window "アンインストール") || fail "locked: no window"
xdotool key --window "$w" space
box=$(wait_window "uninstall") || fail "locked: no error report"
[ -n "${ORV_SHOT:-}" ] && import -window root "$ORV_SHOT"
[ -e "$C/Program Files/Orvenna/Orvenna.exe" ] || fail "locked: the file in use is gone"
[ -e "$C/kvtemp977/t" ] && [ -e "$desk/Orvenna.lnk" ] || fail "locked: later targets were removed"
# Wine may replace a new window's X window once: press until the box goes.
for i in $(seq 20); do
  xdotool key --window "$box" Return 2>/dev/null || box=$(wait_window "uninstall") || break
  sleep 0.2
  kill -0 "$pid" 2>/dev/null || break
done
status=0
wait "$pid" || status=$?
[ "$status" -eq 70 ] || fail "locked: exit status $status, expected 70 (run-time error 70)"
echo "ok: file in use: error report, program ended with 70, later targets kept"
