#!/usr/bin/env bash
# The installer's exit codes from real causes, as `wine pellisor.exe ...`
# returns them: bad command lines silent (each with its log line, nothing
# written on any drive) and in a box; /? in a box and in the log; the dialog
# closed without installing; /DIR= and /NOSHORTCUT in the dialog; a missing
# data archive, silent and from the dialog; a missing program archive.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:3000; readme.txt:100" "d|d|d; x.dat:30"
# A finished install also holds the uninstaller's copy when the kit registers.
cp -r "$OUT/expect-a" "$OUT/expect-finished"
expect_uninstaller_copy "$OUT/expect-finished"
mkdir -p "$(c_drive)/Apps"
synopsis='使い方: pellisor [/S] [/DIR=フォルダ] [/LOG=ファイル] [/NOSHORTCUT] [/?]'
LOG_WIN='C:\i.log'
LOG=$(c_drive)/i.log

# bad_silent ID TEXT ARGS...: refused with exit code 2, the error and the
# synopsis in the log, nothing else changed on C: (the log aside).
bad_silent() {
  local id=$1 text=$2 before
  shift 2
  rm -f "$LOG"
  before=$(c_tree)
  run_installer /S "$@" "/LOG=$LOG_WIN"
  expect "$id: exit code" 2 "$STATUS"
  local start="start: \"D:\\pellisor.exe\" /S $* /LOG=$LOG_WIN"
  start=${start//Ä/?}  # no code page 932 form: the default character
  expect_log "$id: log" "$LOG" "$(printf '%s\n' "$start" "error: $text" "error: $synopsis" \
    "exit: exit code 2: bad command line: nothing done")"
  rm -f "$LOG"
  expect "$id: nothing written on C:" "$before" "$(c_tree)"
}
long=$(printf 'r%.0s' $(seq 257))
bad_silent K1 '不明なスイッチです: /X' /X
bad_silent K6 '/DIR= の値がありません: /DIR=' /DIR=
bad_silent K7 '/DIR= にはドライブから始まるフォルダ（D:\... の形）を指定してください: Apps' /DIR=Apps
bad_silent K11 "/DIR= のパスが長すぎます（259 バイトまで）: C:\\$long" "/DIR=C:\\$long"
bad_silent K12 '/DIR= のドライブがありません: Q:\Apps' '/DIR=Q:\Apps'
# "Ä" has no code page 932 form; its best fit would be C:\Apps, which exists.
bad_silent K13 '/DIR= にコード ページ 932 で表せない文字があります: /DIR=C:\?pps' '/DIR=C:\Äpps'
[ -z "$(ls -A "$(c_drive)/Apps")" ] || fail "K13: something was written into C:\\Apps"
echo "ok: silent bad command lines"

# Interactive, the same error in a stop-icon box captioned with the program's name.
wine_start installer "$KIT_EXE" /X
pid=$ORV_BG_PID
BOX=$(drive wait "#32770" pellisor) || fail "no box for the bad switch"
expect_box_says "bad switch" "不明なスイッチです: /X"$'\n'"$synopsis" pellisor stop
wine_screenshot "$OUT/bad-switch.png"
close_box
wait_status "$pid"
expect "bad switch: exit code" 2 "$STATUS"

# /? shows the usage and ends with 0; silent, the usage goes to the log.
wine_start installer "$KIT_EXE" '-?'
pid=$ORV_BG_PID
BOX=$(drive wait "#32770" pellisor) || fail "no usage box"
usage=$(drive text "$BOX" 65535)
expect "usage: first line" "$synopsis" "$(head -n1 <<<"$usage")"
grep -qF '4  インストール中またはアンインストール中のファイルのエラー' <<<"$usage" || fail "usage: no exit codes"
expect "usage: icon" information "$(drive icon "$BOX")"
close_box
wait_status "$pid"
expect "usage: exit code" 0 "$STATUS"
rm -f "$LOG"
run_installer /S /? "/LOG=$LOG_WIN"
expect "silent usage: exit code" 0 "$STATUS"
expect "silent usage: logged" "message: $synopsis" "$(sed -n 2p "$LOG" | iconv -f CP932 -t UTF-8 | cut -d' ' -f3- | tr -d '\r')"
[ ! -e "$(c_drive)/Program Files/Orvenna" ] || fail "/? installed"
echo "ok: /? installs nothing"

# The dialog closed without installing: 5.
start_installer
drive key "$DLG" escape
wait_status "$INSTALLER_PID"
expect "closed without installing: exit code" 5 "$STATUS"

# /DIR= and /NOSHORTCUT without /S: the dialog shows that root and
# installs there, without a shortcut; 0. The window watch of the silent
# runs sees the dialog here.
watch_windows
wine_start installer "$KIT_EXE" '/DIR=C:\Apps' /NOSHORTCUT
INSTALLER_PID=$ORV_BG_PID
DLG=$(drive wait "#32770" "インストーラ") || fail "the installer dialog did not appear"
expect_text_bytes "the dialog shows the given root" 'C:\Apps' "$(drive -x text "$DLG" 1002)"
install_finishes
drive key "$DLG" escape
wait_status "$INSTALLER_PID"
expect "installed, then closed: exit code" 0 "$STATUS"
wine_wait "$WATCHER_PID" 10 || fail "the window watcher did not see the run end"
grep -qF "#32770 インストーラ" "$OUT/watcher.log" || fail "the window watch did not see the dialog"
echo "ok: the window watch sees a dialog"
expect_tree "program files under the given root" "$OUT/expect-finished" "$(c_drive)/Apps/Orvenna"
[ ! -e "$(desktop_dir)/Orvenna.lnk" ] || fail "/NOSHORTCUT wrote a shortcut from the dialog"
echo "ok: no shortcut from the dialog"

# A root with a blank: the argument is quoted, as a script would give it.
mkdir -p "$(c_drive)/My Apps"
run_installer /S '/DIR=C:\My Apps'
expect "root with a blank: exit code" 0 "$STATUS"
expect_tree "program files under a root with a blank" "$OUT/expect-finished" "$(c_drive)/My Apps/Orvenna"

# No data archive: silent 3, with the report's text in the log and the
# program files installed before it, as the button does.
mv "$KIT/datab.ads" "$KIT/datab.ads.away"
rm -rf "$(c_drive)/Program Files/Orvenna" "$LOG"
run_installer /S "/LOG=$LOG_WIN"
expect "missing data archive: exit code" 3 "$STATUS"
expect "missing data archive: the report in the log" 'error: D:\datab.ads が見つかりませんでした。' \
  "$(tail -n2 "$LOG" | head -n1 | iconv -f CP932 -t UTF-8 | cut -d' ' -f3- | tr -d '\r')"
expect "missing data archive: the last line" \
  'exit: exit code 3: the kit is not readable: an archive missing or malformed' \
  "$(tail -n1 "$LOG" | cut -d' ' -f3- | tr -d '\r')"
expect_tree "program files before the failure" "$OUT/expect-a" "$(c_drive)/Program Files/Orvenna"
# From the dialog, with a log: the report, then the close gives the same
# code; the log holds the report's text as the box shows it.
rm -f "$LOG"
wine_start installer "$KIT_EXE" "/LOG=$LOG_WIN"
INSTALLER_PID=$ORV_BG_PID
DLG=$(drive wait "#32770" "インストーラ") || fail "the installer dialog did not appear"
drive click "$DLG" 1000
expect_box "$DLG"
expect_box_says "missing data archive" 'D:\datab.ads が見つかりませんでした。' pellisor stop
close_box
drive key "$DLG" escape
wait_status "$INSTALLER_PID"
expect "missing data archive from the dialog: exit code" 3 "$STATUS"
expect "the dialog's log: the report and the end" \
  'error: D:\datab.ads が見つかりませんでした。|exit: exit code 3: the kit is not readable: an archive missing or malformed' \
  "$(tail -n2 "$LOG" | iconv -f CP932 -t UTF-8 | cut -d' ' -f3- | tr -d '\r' | paste -sd'|')"

# No program archive: silent 3 at the start; nothing installed.
mv "$KIT/dataa.ads" "$KIT/dataa.ads.away"
rm -rf "$(c_drive)/Program Files/Orvenna"
run_installer /S
expect "missing program archive: exit code" 3 "$STATUS"
[ ! -e "$(c_drive)/Program Files/Orvenna" ] || fail "installed without a program archive"
echo "ok: nothing installed without a program archive"
