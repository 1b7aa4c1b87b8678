# Sourced by try-kit.sh --auto: the round a person would make with the kit,
# driven by the GUI driver (tests/e2e/driver) on Xvfb. Needs $dist, $dir,
# $desktop and a fresh prefix at $WINEPREFIX with the display up.
# shellcheck shell=bash

TRY_TIMEOUT=30
# How long the product's window may take to come up.
PRODUCT_TIMEOUT=${ORV_TRY_KIT_TIMEOUT:-30}

# The driver: the one the tests pass, else the win32 build's, built if missing.
try_guidriver() {
  GUIDRIVER=${ORV_GUIDRIVER:-build/win32/tests/e2e/guidriver.exe}
  [ -f "$GUIDRIVER" ] && return 0
  echo "try-kit: building the GUI driver (build/win32)"
  # shellcheck source=scripts/lib.sh
  source scripts/lib.sh
  [ -f build/win32/CMakeCache.txt ] || configure_logged build/win32.configure.log --preset win32
  cmake --build --preset win32 --target guidriver >"$dir/guidriver-build.log" 2>&1 ||
    { cat "$dir/guidriver-build.log" >&2; return 1; }
}
drive() { wine "$GUIDRIVER" "$@" </dev/null; }
hex932() { printf '%s' "$1" | iconv -f UTF-8 -t CP932 | od -An -tx1 -v | tr -d ' \n'; }
shot() { wine_screenshot "$dir/$1.png" && echo "try-kit: screenshot $dir/$1.png"; }
# Waits up to SECONDS for PID to end.
ends_within() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# The header names of the program archive (adspack of this tree), else the
# sample's: the shortcut is DISPLAY.lnk and starts LAUNCH.
try_header_names() {
  display=Orvenna launch=Orvenna.exe
  local list
  local adspack=build/host/tools/adspack/adspack
  [ -x "$adspack" ] || return 0
  list=$("$adspack" list "$dist/dataa.ads" 2>/dev/null) || return 0
  display=$(sed -n 's/^display name  *//p' <<<"$list")
  launch=$(sed -n 's/^launch file  *//p' <<<"$list")
}

# Each step sets WHY when it fails.
step_install() {
  wine "D:\\pellisor.exe" >"$dir/installer.log" 2>&1 </dev/null &
  local pid=$! dlg box
  dlg=$(drive wait -t $((TRY_TIMEOUT * 1000)) "#32770" "インストーラ") || { WHY="the installer's dialog did not appear"; return 1; }
  shot install
  drive click "$dlg" 1000
  box=$(drive popup "$dlg") || { WHY="no message after Install"; return 1; }
  shot install-finished
  if [ "$(drive -x text "$box" 65535)" != "$(hex932 "インスト－ルが終了しました。")" ]; then
    WHY="the installer said: $(drive text "$box" 65535 | tr '\r\n' '  ')"
    return 1
  fi
  drive click "$box" 1
  drive gone "$box" || { WHY="the finishing message stayed open"; return 1; }
  drive syscmd "$dlg" 0xF060
  ends_within "$pid" 10 || { WHY="the installer did not end when closed"; return 1; }
  [ -f "$desktop/$display.lnk" ] || { WHY="no shortcut $display.lnk on the desktop"; return 1; }
}

# The sample's program shows the window "Orvenna"; for another product any
# window that comes up counts, and the verdict says so.
step_shortcut() {
  wine start /unix "$desktop/$display.lnk" >"$dir/shortcut.log" 2>&1 </dev/null &
  local win i
  if [ "$launch" = Orvenna.exe ]; then
    win=$(drive wait -t $((PRODUCT_TIMEOUT * 1000)) OrvennaSampleWindow Orvenna) ||
      { WHY="the window \"Orvenna\" did not appear within $PRODUCT_TIMEOUT s"; shot shortcut; return 1; }
    shot shortcut
    drive syscmd "$win" 0xF060
    drive gone "$win" || { WHY="the window \"Orvenna\" did not close"; return 1; }
  else
    for ((i = 0; i < PRODUCT_TIMEOUT * 2; i++)); do
      win=$(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | head -n 1) || true
      [ -n "$win" ] && break
      sleep 0.5
    done
    shot shortcut
    [ -n "$win" ] || { WHY="no window of $launch appeared within $PRODUCT_TIMEOUT s"; return 1; }
    NOTE=" (the window \"$win\" of $launch)"
    # The product's own way out is not known: end every Windows program.
    wineserver -k
    wineserver -w
  fi
}

step_uninstall() {
  wine "D:\\uninstall.exe" >"$dir/uninstaller.log" 2>&1 </dev/null &
  local pid=$! form i
  form=$(drive wait -t $((TRY_TIMEOUT * 1000)) OrvennaUninstallForm "アンインストール") ||
    { WHY="the uninstaller's window did not appear"; return 1; }
  shot uninstall
  drive click "$form" 1
  # What the uninstaller removes (names fixed in its code).
  local gone=("$WINEPREFIX/drive_c/Program Files/Orvenna" "$desktop/Orvenna.lnk")
  for ((i = 0; i < 100; i++)); do
    [ ! -e "${gone[0]}" ] && [ ! -e "${gone[1]}" ] && break
    sleep 0.1
  done
  shot uninstall-done
  for i in "${gone[@]}"; do
    [ ! -e "$i" ] || { WHY="${i#"$WINEPREFIX/drive_c/"} is still there"; return 1; }
  done
  drive syscmd "$form" 0xF060
  ends_within "$pid" 10 || { WHY="the uninstaller did not end when closed"; return 1; }
}

auto_round() {
  WHY="" NOTE=""
  try_guidriver
  try_header_names
  ln -sfn "$(realpath "$dist")" "$WINEPREFIX/dosdevices/d:"
  # One server for the round (the prefix's set-up may still have its own).
  wineserver -w
  wine_server_warm "$dir/wineserver.log"
  local passed="" step
  for step in install shortcut uninstall; do
    echo "try-kit: $step"
    if ! "step_$step"; then
      echo "try-kit: ${passed:+$passed: passed; }$step: FAILED ($WHY)"
      return 1
    fi
    passed+=${passed:+, }$step
  done
  echo "try-kit: $passed: passed$NOTE"
}
