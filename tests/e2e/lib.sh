# Sourced by the scenarios: their own Wine world, the driver, checks.
# CTest passes ORV_SOURCE_DIR, ORV_E2E_OUT, ORV_GUIDRIVER and, where the
# scenario needs them, ORV_PELLISOR and ORV_MKADS.
# shellcheck shell=bash
set -euo pipefail

# shellcheck source=scripts/wine-env.sh
source "$ORV_SOURCE_DIR/scripts/wine-env.sh"
# shellcheck source=scripts/lib.sh
source "$ORV_SOURCE_DIR/scripts/lib.sh"

E2E_NAME=$(basename "$0" .sh)
OUT=$ORV_E2E_OUT/$E2E_NAME
rm -rf "$OUT" && mkdir -p "$OUT"
E2E_FAILED=0

e2e_finish() {
  local status=$?
  if [ $status -ne 0 ] && [ -n "${DISPLAY:-}" ]; then
    wine_screenshot "$OUT/failure.png" 2>/dev/null || true
    echo "e2e: $E2E_NAME failed; screenshot $OUT/failure.png, logs and prefix in $OUT" >&2
  fi
  wine_scenario_stop
  local d
  if [ -n "$E2E_WORLD" ]; then
    if [ $status -ne 0 ]; then
      for d in prefix kit; do [ ! -e "$E2E_WORLD/$d" ] || mv "$E2E_WORLD/$d" "$OUT/"; done
    fi
    rm -rf "$E2E_WORLD"
  fi
  # A passing run keeps its screenshots and logs, not its prefix.
  if [ $status -eq 0 ]; then rm -rf "$OUT/prefix" "$OUT/kit"; fi
  exit $status
}

# e2e_begin [--unprivileged] [VERSION]: the scenario's prefix copy, display
# and wineserver. With --unprivileged the prefix and the kit lie in a private
# folder under /tmp (E2E_WORLD), which e2e_unprivileged hands to the
# unprivileged user: that user may not be able to enter the checkout (a
# clone in root's home). The folder goes at the end; a failing run moves
# the prefix and the kit into $OUT first.
E2E_WORLD=""
e2e_begin() {
  trap e2e_finish EXIT
  if [ "${1:-}" = --unprivileged ]; then
    shift
    E2E_WORLD=$(mktemp -d /tmp/orv-e2e-XXXXXX)
  fi
  wine_scenario_start "$OUT" "${1:-}" "${E2E_WORLD:-$OUT}/prefix"
}

# The driver; its output (UTF-8 lines) on stdout.
drive() { wine "$ORV_GUIDRIVER" "$@" </dev/null; }

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect WHAT EXPECTED ACTUAL
expect() {
  if [ "$2" != "$3" ]; then
    printf 'FAIL: %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3" >&2
    exit 1
  fi
  echo "ok: $1"
}

# Hex of TEXT's code page 932 bytes, as `drive -x` prints them.
cp932_hex() { printf '%s' "$1" | iconv -f UTF-8 -t CP932 | od -An -tx1 -v | tr -d ' \n'; }

# A drive D: for the distribution medium, at $OUT/KIT: the installer (as
# NAME, default pellisor.exe) and the uninstaller beside it, as shipped,
# with the archives made from the descriptions (mkads; "-" for no archive).
# Expected files go to $OUT/expect-a, -b.
e2e_kit() {
  local a=$1 b=$2 name=${3:-pellisor.exe}
  KIT=${E2E_WORLD:-$OUT}/kit
  mkdir -p "$KIT" "$OUT/expect-a" "$OUT/expect-b"
  cp "$ORV_PELLISOR" "$KIT/$name"
  cp "$ORV_UNINSTALL" "$KIT/uninstall.exe"
  [ "$a" = - ] || "$ORV_MKADS" "$KIT/dataa.ads" "$OUT/expect-a" "$a"
  [ "$b" = - ] || "$ORV_MKADS" "$KIT/datab.ads" "$OUT/expect-b" "$b"
  ln -sfn "$KIT" "$WINEPREFIX/dosdevices/d:"
  KIT_EXE="D:\\$name"
}

# Whether the programs under test were built to register an install.
kit_registers() { grep -qx 'register=1' "$ORV_KIT_SETTINGS"; }

# expect_uninstaller_copy [DIR]: a kit that registers copies the uninstaller
# beside the installer into the install folder once the data step is done:
# the expected tree DIR (default $OUT/expect-a) then holds it too.
expect_uninstaller_copy() {
  if kit_registers; then cp "$KIT/uninstall.exe" "${1:-$OUT/expect-a}/"; fi
}

# The uninstall entry's key, and `wine reg query` of it as UTF-8 lines
# without the carriage returns.
ENTRY_KEY='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall'
reg_query() { wine reg query "$1" /s </dev/null 2>&1 | iconv -f CP932 -t UTF-8 | tr -d '\r'; }

# The C: drive, the current user's desktop and the shared data folder (Windows 6 and later).
c_drive() { echo "$WINEPREFIX/drive_c"; }
desktop_dir() {
  local d
  for d in "$WINEPREFIX"/drive_c/users/*/Desktop; do
    case $d in */Public/*) continue ;; esac
    echo "$d"
    return
  done
}
data_temp_dir() { echo "$WINEPREFIX/drive_c/ProgramData/Orvenna D/kvtemp976"; }

# expect_tree WHAT EXPECTED_DIR ACTUAL_DIR: same files, byte for byte.
expect_tree() {
  [ -d "$3" ] || fail "$1: $3 does not exist"
  diff -r "$2" "$3" >&2 || fail "$1: $3 differs from $2"
  echo "ok: $1"
}

# Starts the installer from the kit and waits for its dialog: sets DLG.
start_installer() {
  wine_start installer "$KIT_EXE"
  INSTALLER_PID=$ORV_BG_PID
  DLG=$(drive wait "#32770" "インストーラ") || fail "the installer dialog did not appear"
}

# Opens the folder chooser from the dialog DLG: sets CHOOSER.
open_chooser() {
  drive click "$DLG" 1004
  CHOOSER=$(drive popup "$DLG") || fail "no folder chooser"
}

# choose_root FOLDER: picks FOLDER in the chooser; the dialog shows it as the root.
choose_root() {
  open_chooser
  drive choose "$CHOOSER" "$1" || fail "choosing $1 failed"
  expect_text_bytes "chosen root" "$1" "$(drive -x text "$DLG" 1002)"
}

# hold_open WHAT PATH: another program holds PATH open until
# wine_stop "$HOLDER_PID".
hold_open() {
  wine_start holder "$ORV_GUIDRIVER" hold "$2"
  HOLDER_PID=$ORV_BG_PID
  for _ in $(seq 50); do grep -q held "$OUT/holder.log" 2>/dev/null && break; sleep 0.1; done
  grep -q held "$OUT/holder.log" || fail "$1 could not be held open"
}

# The message box that HWND's thread shows next, owned by HWND: sets BOX.
expect_box() {
  BOX=$(drive popup "$1") || fail "no message box over $1"
  expect "box owned by the dialog" "$1" "$(drive owner "$BOX")"
}

# The prefix shows what a user sees: every font substitute of
# WINE_FONT_SUBSTITUTES registered, each face it names installed, and Wine's
# own fonts in place (else texts come out fixed-width and clipped, and the
# caption buttons as letters).
expect_user_fonts() {
  local registered entry
  registered=$(wine reg query "$WINE_FONT_KEY" </dev/null 2>&1 | iconv -f CP932 -t UTF-8 | tr -d '\r')
  for entry in "${WINE_FONT_SUBSTITUTES[@]}"; do
    grep -qxF "    ${entry%%=*}    REG_SZ    ${entry#*=}" <<<"$registered" ||
      fail "font substitute ${entry%%=*} -> ${entry#*=} is not registered"
    fc-list -q ":family=${entry#*=}" || fail "no font ${entry#*=} on this machine (fonts-ipafont-gothic)"
  done
  [ -e "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ] || fail "no Marlett in the prefix (fonts-wine)"
  echo "ok: font substitutes and Wine's own fonts"
}

# After closing, the installer ends.
expect_installer_ends() {
  drive gone "$DLG" || fail "the dialog is still open"
  wine_wait "$INSTALLER_PID" 10 || fail "the installer did not end"
  echo "ok: the installer ended"
}

# The installer's ten lines for the header names DISPLAY and FOLDER.
installer_lines() {
  printf '%s\n' "●$1のインストール" "右下の「インストール」ボタンをクリックすると、" \
    "下記のフォルダの下に新しいフォルダ（$2）が作られ" "そこへプログラムがインストールされます。" \
    "プログラムのショートカットがデスクトップに作られますので、" "プログラムはデスクトップから起動してください。" \
    "" "●$1のアンインストール" "uninstallのアイコンをダブルクリックしてください。" ""
}

# expect_lines WHAT HWND ID EXPECTED-LINES: list box ID holds exactly these
# lines, compared as code page 932 bytes.
expect_lines() {
  local expected_hex="" line
  while IFS= read -r line; do expected_hex+="$(cp932_hex "$line")"$'\n'; done <<<"$4"
  expect "$1 (text)" "$4" "$(drive lines "$2" "$3")"
  expect "$1 (bytes)" "${expected_hex%$'\n'}" "$(drive -x lines "$2" "$3")"
}

# expect_text_bytes WHAT EXPECTED ACTUAL-HEX
expect_text_bytes() { expect "$1" "$(cp932_hex "$2")" "$3"; }

# expect_box_says WHAT TEXT CAPTION ICON: the message box BOX.
expect_box_says() {
  expect_text_bytes "$1: text" "$2" "$(drive -x text "$BOX" 65535)"
  expect "$1: caption" "$3" "$(drive caption "$BOX")"
  expect "$1: icon" "$4" "$(drive icon "$BOX")"
}

# Presses the box's OK and waits for it to go.
close_box() {
  drive click "$BOX" 1
  drive gone "$BOX" || fail "the message box stayed open"
}

# install_finishes [WHAT]: Install pressed on DLG; the finishing message
# comes up and is dismissed.
install_finishes() {
  drive click "$DLG" 1000
  expect_box "$DLG"
  expect_box_says "${1:-finishing message}" "インスト－ルが終了しました。" "" none
  close_box
}

# No further box comes up over HWND within a second.
expect_no_box() {
  if drive popup -t 1000 "$1" >/dev/null 2>&1; then fail "$2: an unexpected box appeared"; fi
  echo "ok: $2"
}

# expect_link WHAT LNK TARGET: a shortcut file whose target is TARGET and
# that holds no string (arguments, description, working folder) besides.
expect_link() {
  [ -f "$2" ] || fail "$1: no shortcut $2"
  lnkinfo -c windows-932 "$2" >"$OUT/lnkinfo.txt" 2>&1 || fail "$1: lnkinfo cannot read $2"
  expect "$1" "$3" "$(sed -n 's/^[[:space:]]*Local path[[:space:]]*: //p' "$OUT/lnkinfo.txt")"
  expect "$1: target only" "" "$(sed -n 's/^[[:space:]]*Contains an* \(.* string\)$/\1/p' "$OUT/lnkinfo.txt")"
}

# Nothing of an install: no install folder under ROOT_DIR, no shortcut, no data folder.
expect_nothing_installed() {
  local root_dir=$1 folder=$2 display=$3
  [ ! -e "$root_dir/$folder" ] || fail "install folder $root_dir/$folder exists"
  [ ! -e "$(desktop_dir)/$display.lnk" ] || fail "a shortcut was written"
  [ ! -e "$(c_drive)/ProgramData/Orvenna D" ] || fail "the shared data folder was made"
  echo "ok: nothing installed"
}

# The uninstaller: install_orvenna makes an installation with the default
# root from a small kit (uninstall.exe beside the installer, as shipped);
# start_uninstaller starts it and waits for its window: sets FORM.
install_orvenna() {
  e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:3000; readme.txt:100" "d|d|d; 表.dat:300; b.txt:1"
  start_installer
  install_finishes
  drive key "$DLG" escape
  expect_installer_ends
}
start_uninstaller() {
  wine_start uninstaller 'D:\uninstall.exe'
  UNINSTALLER_PID=$ORV_BG_PID
  FORM=$(drive wait OrvennaUninstallForm "アンインストール") || fail "the uninstaller's window did not appear"
}
expect_uninstaller_ends() {
  drive gone "$FORM" || fail "the uninstaller's window is still open"
  wine_wait "$UNINSTALLER_PID" 10 || fail "the uninstaller did not end"
  echo "ok: the uninstaller ended"
}
# Presses the uninstaller's button: the removal stops with the run-time
# error 70 report; once it is dismissed the program ends.
expect_uninstall_denied() {
  drive click "$FORM" 1
  expect_box "$FORM"
  expect_box_says "report" $'実行時エラー \'70\':\n\nアクセスが拒否されました。' uninstall stop
  wine_screenshot "$OUT/report.png"
  close_box
  expect_uninstaller_ends
}
# wait_removed WHAT PATH...: until none of PATHs exists (10 s at most).
wait_removed() {
  local what=$1 p i left
  shift
  for ((i = 0; i < 100; i++)); do
    left=""
    for p in "$@"; do [ -e "$p" ] && left+=" $p"; done
    [ -z "$left" ] && { echo "ok: $what"; return 0; }
    sleep 0.1
  done
  fail "$what: still there:$left"
}

# Runs the rest of the scenario's Windows programs, the driver included, as
# an unprivileged user (as root Wine opens read-only files for writing and
# every folder for creating): the private folder, the prefix and a home in
# it become that user's; the files that the prefix shares with the template
# by hard links, and the kit, stay root's. Call after e2e_begin
# --unprivileged and e2e_kit.
E2E_UID=65534
as_user() {
  setpriv --reuid=$E2E_UID --regid=$E2E_UID --clear-groups env -C "$E2E_WORLD" HOME="$E2E_WORLD/home" "$@"
}
e2e_unprivileged() {
  [ -n "$E2E_WORLD" ] || fail "e2e_unprivileged needs e2e_begin --unprivileged"
  wineserver -k
  wineserver -w
  # Names root's server folder; the user's server makes its own.
  rm -f "$WINEPREFIX/wineserver"
  mkdir -p "$E2E_WORLD/home" "$WINEPREFIX/drive_c/users/$(id -nu "$E2E_UID")/Desktop"
  cp "$ORV_GUIDRIVER" "$E2E_WORLD/guidriver.exe"
  ORV_GUIDRIVER=$E2E_WORLD/guidriver.exe
  chown "$E2E_UID:$E2E_UID" "$E2E_WORLD"
  find "$WINEPREFIX" "$E2E_WORLD/home" \( -type d -o -links 1 \) -exec chown -h "$E2E_UID:$E2E_UID" {} +
  wine_server_warm "$OUT/wineserver.log" as_user
  drive() { as_user wine "$ORV_GUIDRIVER" "$@" </dev/null; }
  wine_start() {
    local name=$1
    shift
    as_user wine "$@" >"$ORV_WINE_DIR/$name.log" 2>&1 </dev/null &
    ORV_BG_PID=$!
  }
  wine_scenario_stop() {
    as_user wineserver -k >/dev/null 2>&1 || true
    wine_env_stop
  }
  desktop_dir() { echo "$WINEPREFIX/drive_c/users/$(id -nu "$E2E_UID")/Desktop"; }
}

# The registered uninstall. register_install KEY FOLDER [EXE]: what an
# install that registers leaves besides its files, made here as the
# installer makes it: uninstall.exe (EXE: another product's; default this
# build's) copied into the install folder FOLDER (a Windows path) and the
# entry KEY under the system's list of programs. EXE: another
# product's uninstaller (default: this build's).
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
register_install() {
  local key=$1 folder=$2 exe=${3:-$ORV_UNINSTALL} unix
  unix=$(winepath_unix "$folder")
  cp "$exe" "$unix/uninstall.exe"
  reg_set "$key" DisplayName "$key"
  reg_set "$key" InstallLocation "$folder"
  reg_set "$key" UninstallString "\"$folder\\uninstall.exe\" /ENTRY=\"$key\""
  reg_set "$key" QuietUninstallString "\"$folder\\uninstall.exe\" /ENTRY=\"$key\" /S"
}
# reg_set KEY NAME TEXT: a text value of the entry KEY.
reg_set() { wine reg add "$UNINSTALL_KEY\\$1" /v "$2" /d "$3" /f >>"$OUT/reg.log" 2>&1 </dev/null; }
# entry_exists KEY
entry_exists() { wine reg query "$UNINSTALL_KEY\\$1" >>"$OUT/reg.log" 2>&1 </dev/null; }
# The Unix path of a C: path.
winepath_unix() {
  local p=${1#[Cc]:\\}
  echo "$(c_drive)/${p//\\//}"
}
# Wine's own list of programs runs the entry's UninstallString (and waits
# for the first process only): in the background, its output to NAME.log.
start_programs_and_features_remove() {
  wine_start "${2:-remove}" uninstaller --remove "$1"
  REMOVE_PID=$ORV_BG_PID
}
# The uninstaller's next box (ownerless, titled アンインストール): sets BOX.
expect_uninstaller_box() {
  BOX=$(drive wait "#32770" "アンインストール") || fail "$1: no box from the uninstaller"
}
# The copies the registered uninstall ran from are gone once the system
# restarts: none under the user's temp folder after `wineboot -r`.
expect_no_copy_after_restart() {
  wineserver -k && wineserver -w
  wineboot -r >>"$OUT/wineboot.log" 2>&1 </dev/null
  wineserver -w
  local left
  left=$(find "$WINEPREFIX/drive_c/users" -path '*/Temp/uninstall-*' 2>/dev/null)
  [ -z "$left" ] || fail "$1: left after a restart: $left"
  echo "ok: $1"
}
# Unattended runs. run_installer ARGS...: the kit's installer with ARGS in
# the foreground (the way a script runs it); its exit code in STATUS.
run_installer() {
  set +e
  wine "$KIT_EXE" "$@" >>"$OUT/installer.log" 2>&1 </dev/null
  STATUS=$?
  set -e
}
# The exit code of a program started with wine_start as PID, once it ends
# (10 s at most): sets STATUS.
wait_status() {
  local i
  for ((i = 0; i < 100; i++)); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && fail "the program did not end"
  set +e
  wait "$1"
  STATUS=$?
  set -e
}
# watch_windows [EXE]: the driver records every window that EXE (default
# pellisor.exe) shows from now until a run of it has come and gone;
# expect_no_window checks that it saw the run and no window.
watch_windows() {
  wine_start watcher "$ORV_GUIDRIVER" watch -t 60000 "${1:-pellisor.exe}"
  WATCHER_PID=$ORV_BG_PID
  for _ in $(seq 100); do grep -q watching "$OUT/watcher.log" 2>/dev/null && break; sleep 0.05; done
  grep -q watching "$OUT/watcher.log" || fail "the window watcher did not start"
}
expect_no_window() {
  wine_wait "$WATCHER_PID" 10 || fail "the window watcher did not see the run end"
  expect "${1:-no window during the run}" "watching ended" "$(tr -d '\r' <"$OUT/watcher.log" | tr '\n' ' ' | sed 's/ $//')"
}
# expect_log WHAT FILE EXPECTED-LINES: FILE holds exactly these lines (UTF-8
# here, compared as code page 932 bytes), each after a time stamp and ended
# by CR LF.
expect_log() {
  local file=$2 stamped
  [ -f "$file" ] || fail "$1: no log $file"
  stamped='^[0-9]{4}-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9]\.[0-9]{3} '
  if LC_ALL=C grep -Eva "${stamped}.*"$'\r$' "$file" >/dev/null; then fail "$1: a line without a time stamp or CR LF"; fi
  LC_ALL=C sed -E "s/${stamped}//; s/\r$//" "$file" >"$OUT/log-bytes"
  printf '%s\n' "$3" | iconv -f UTF-8 -t CP932 >"$OUT/log-expected"
  cmp -s "$OUT/log-expected" "$OUT/log-bytes" || {
    diff <(iconv -f CP932 -t UTF-8 "$OUT/log-expected") <(iconv -f CP932 -t UTF-8 "$OUT/log-bytes") >&2 || true
    fail "$1: the log differs"
  }
  echo "ok: $1"
}
# Everything on drive C: but the Windows folder, for a before-and-after diff.
c_tree() { (cd "$(c_drive)" && find . -path ./windows -prune -o -print | LC_ALL=C sort); }
# small_drive DIR LETTER, then small_drive_mount after e2e_begin: a 1 MiB
# tmpfs at DIR as drive LETTER: (needs root), unmounted however the scenario
# ends; the wineserver restarts so that the shell lists the drive.
small_drive() {
  SMALL_DRIVE_DIR=$1 SMALL_DRIVE_LETTER=$2
  wine_scenario_stop() {
    wine_env_stop
    umount "$SMALL_DRIVE_DIR" 2>/dev/null || true
  }
}
small_drive_mount() {
  mkdir -p "$SMALL_DRIVE_DIR"
  mount -t tmpfs -o size=1m "orv-e2e-$E2E_NAME" "$SMALL_DRIVE_DIR" || fail "cannot mount a tmpfs (needs root)"
  ln -sfn "$SMALL_DRIVE_DIR" "$WINEPREFIX/dosdevices/$SMALL_DRIVE_LETTER:"
  wineserver -k
  wineserver -w
  wine_server_warm "$OUT/wineserver.log"
}
