#!/usr/bin/env bash
# The unattended uninstall: the entry's QuietUninstallString, read back with
# `wine reg query` and run by a script with /LOG= added, removes everything
# without a window (the driver watches all through), ends with 0 and logs
# each step. Then the exit codes from real causes: a bad switch (2), a file
# held open in the install folder (4, the report's text in the log, the
# entry kept), No answered (5), a refused InstallLocation (7), the window
# closed without its button (5), the window's run-time error report (4).
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:3000; 表.txt:33" "d|d|d; x.dat:5"
mkdir -p "$(c_drive)/Apps"
folder='C:\Apps\Orvenna'
gone=("$(c_drive)/Apps/Orvenna" "$(c_drive)/ProgramData/Orvenna D" "$(desktop_dir)/Orvenna.lnk")
key="$ENTRY_KEY\\Orvenna"
desktop="C:\\users\\$(basename "$(dirname "$(desktop_dir)")")\\Desktop"
LOG_WIN='C:\u.log'
LOG=$(c_drive)/u.log

install_registered() {
  run_installer /S '/DIR=C:\Apps'
  expect "install: exit code" 0 "$STATUS"
  kit_registers || register_install Orvenna "$folder"
}
# run_entry_command EXTRA...: the entry's QuietUninstallString as Windows
# splits it (the quoted program, then arguments whose quotes go), with
# EXTRA after it, in the foreground; its exit code in STATUS.
run_entry_command() {
  local quiet exe rest args=() a
  quiet=$(reg_query "$UNINSTALL_KEY\\Orvenna" | sed -n 's/^ *QuietUninstallString *REG_SZ *//p')
  [ -n "$quiet" ] || fail "no QuietUninstallString in the entry"
  exe=$(sed -E 's/^"([^"]*)".*/\1/' <<<"$quiet")
  rest=${quiet#\""$exe"\"}
  for a in $rest; do args+=("${a//\"/}"); done
  set +e
  wine "$exe" "${args[@]}" "$@" >>"$OUT/uninstall.log" 2>&1 </dev/null
  STATUS=$?
  set -e
}
# The log without what differs from run to run: the copy's temp folder and
# the handles it was given.
normal_log() {
  LC_ALL=C sed -E 's/^([^ ]+ [^ ]+ start: )"[^"]*\\uninstall-[0-9]+-[0-9]+\\uninstall\.exe"/\1"<copy>"/;
    s#/WAITFOR=[0-9]+ /RELEASE=[0-9]+#/WAITFOR=<h> /RELEASE=<h>#' "$LOG" >"$OUT/u-normal.log"
}
# Drive C: but the copies' own folders in the temp folder (they go at the
# next start).
c_tree_but_copies() { c_tree | grep -v '/Temp/uninstall-'; }
entry_start="start: \"$folder\\uninstall.exe\" /ENTRY=Orvenna /S"
copy_start='start: "<copy>" /ENTRY="Orvenna" /S "/LOG=C:\u.log" /WAITFOR=<h> /RELEASE=<h>'

# The quiet uninstall through the entry, as an administrator's script runs it.
install_registered
watch_windows uninstall.exe
run_entry_command "/LOG=$LOG_WIN"
expect "quiet: exit code" 0 "$STATUS"
expect_no_window "quiet: no window"
wait_removed "quiet: install folder, data folder, shortcut" "${gone[@]}"
entry_exists Orvenna && fail "quiet: the entry is still there"
normal_log
expect_log "quiet: the log" "$OUT/u-normal.log" "$entry_start /LOG=$LOG_WIN
copy: the uninstall runs from a copy of the program in the temp folder
$copy_start
removed: $folder
removed: C:\\ProgramData\\Orvenna D
removed: $desktop\\Orvenna.lnk
entry: removed $key
message: Orvennaのアンインストールが終了しました。
exit: exit code 0: done"
[ -d "$(c_drive)/Apps" ] || fail "quiet: the root went too"
expect_no_copy_after_restart "quiet: nothing of the uninstaller left"

# A bad switch: 2, the message in the log, nothing removed.
install_registered
rm -f "$LOG"
before=$(c_tree_but_copies)
run_entry_command /X "/LOG=$LOG_WIN"
expect "bad switch: exit code" 2 "$STATUS"
expect_log "bad switch: the log" "$LOG" "$entry_start /X /LOG=$LOG_WIN
command line: 不明なスイッチです: /X
error: 「/X」は使えない引数です。何も削除していません。
error:
error: 使い方: uninstall.exe [/ENTRY=\"登録の名前\" [/S]]
exit: exit code 2: bad command line: nothing done"
rm -f "$LOG"
expect "bad switch: nothing changed on C:" "$before" "$(c_tree_but_copies)"

# A file held open in the install folder: 4, the report in the log, the
# entry and the uninstaller kept; once it is let go, a second run finishes.
hold_open "a file in the install folder" "$folder\\表.txt"
run_entry_command "/LOG=$LOG_WIN"
wine_stop "$HOLDER_PID"
expect "held file: exit code" 4 "$STATUS"
normal_log
expect_log "held file: the log" "$OUT/u-normal.log" "$entry_start /LOG=$LOG_WIN
copy: the uninstall runs from a copy of the program in the temp folder
$copy_start
error: 「$folder」を削除できませんでした: アクセスが拒否されました。
error: 登録 $key は残してあります。
exit: exit code 4: a file error while installing or removing"
entry_exists Orvenna || fail "held file: the entry went"
[ -f "$(c_drive)/Apps/Orvenna/uninstall.exe" ] || fail "held file: the uninstaller went, the entry left without it"
rm -f "$LOG"
run_entry_command
expect "held file, then let go: exit code" 0 "$STATUS"
wait_removed "held file, then let go: everything removed" "${gone[@]}"

# No answered: 5, nothing removed.
install_registered
wine_start no "$folder\\uninstall.exe" /ENTRY=Orvenna
pid=$ORV_BG_PID
expect_uninstaller_box "the question"
drive click "$BOX" 7
wait_status "$pid"
expect "No: exit code" 5 "$STATUS"
[ -f "$(c_drive)/Apps/Orvenna/uninstall.exe" ] && entry_exists Orvenna || fail "No removed something"

# A refused InstallLocation: 7, the message in the log, nothing removed.
reg_set Orvenna InstallLocation 'C:\'
before=$(c_tree_but_copies)
run_entry_command "/LOG=$LOG_WIN"
expect "refused InstallLocation: exit code" 7 "$STATUS"
normal_log
expect_log "refused InstallLocation: the log" "$OUT/u-normal.log" "$entry_start /LOG=$LOG_WIN
copy: the uninstall runs from a copy of the program in the temp folder
$copy_start
error: 登録 $key の InstallLocation「C:\\」は削除しません: ドライブのルートです。何も削除していません。
exit: exit code 7: refused: the entry is not this product's, is missing, or names no folder of ours; nothing removed"
rm -f "$LOG"
expect "refused InstallLocation: nothing changed on C:" "$before" "$(c_tree_but_copies)"

# The window closed without pressing its button: 5.
wine_start window "$folder\\uninstall.exe"
pid=$ORV_BG_PID
FORM=$(drive wait OrvennaUninstallForm "アンインストール") || fail "the uninstaller's window did not appear"
drive syscmd "$FORM" 0xF060  # SC_CLOSE: the close box
wait_status "$pid"
expect "window closed: exit code" 5 "$STATUS"

# The window's run stopped by a file held open: the run-time error report
# as before, then 4 (not the error's number).
run_installer /S
expect "default install: exit code" 0 "$STATUS"
hold_open "a file in the default install folder" 'C:\Program Files\Orvenna\表.txt'
start_uninstaller
drive click "$FORM" 1
expect_box "$FORM"
expect_box_says "report" $'実行時エラー \'70\':\n\nアクセスが拒否されました。' uninstall stop
close_box
wait_status "$UNINSTALLER_PID"
expect "the window's report: exit code" 4 "$STATUS"
wine_stop "$HOLDER_PID"
