#!/usr/bin/env bash
# The driver against its own test dialog: every command the installer
# scenarios rely on, on texts with 0x5C trail bytes.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin

start_testdlg() {
  wine_start "testdlg$1" "$ORV_TESTDLG"
  TD_PID=$ORV_BG_PID
  DLG=$(drive wait "#32770" "ドライバ試験") || fail "test dialog did not appear"
}
ended_with() {
  drive gone "$DLG" || fail "test dialog still open"
  wine_wait "$TD_PID" 10 || fail "test dialog did not end"
  expect "$2 ends the dialog" "$3" "$(tr -d '\r' <"$OUT/testdlg$1.log" | grep -v '^wine: ')"
}

start_testdlg 1
expect "list box lines" "$(printf '%s\n' '●表示ソ十のインストール' '' '右下の「ボタン」（）' '')" "$(drive lines "$DLG" 1005)"
expect "list box bytes" "$(cp932_hex '●表示ソ十のインストール')" "$(drive -x lines "$DLG" 1005 | head -n1)"
expect "edit text" 'C:\Program Files' "$(drive text "$DLG" 1002)"
expect "caption" "ドライバ試験" "$(drive caption "$DLG")"
expect "position" "0 0" "$(drive rect "$DLG" | cut -d' ' -f1,2)"
wine_screenshot "$OUT/dialog.png"

drive click "$DLG" 1000
expect_box "$DLG"
expect "message text bytes" "$(cp932_hex 'インスト－ルが終了しました。')" "$(drive -x text "$BOX" 65535)"
expect "empty caption" "" "$(drive caption "$BOX")"
expect "no icon" none "$(drive icon "$BOX")"
expect "owner disabled" "visible disabled" "$(drive state "$DLG")"
drive click "$BOX" 1
drive gone "$BOX" || fail "message box still open"

drive click "$DLG" 1006
expect_box "$DLG"
expect "stop icon" stop "$(drive icon "$BOX")"
expect "stop caption" testdlg "$(drive caption "$BOX")"
drive click "$BOX" 1

mkdir -p "$(c_drive)/選んだ表示"
open_chooser
expect "select My Computer: OK off" "OK disabled" "$(drive select "$CHOOSER" ::17)"
expect "select a folder: OK on" "OK enabled" "$(drive select "$CHOOSER" 'C:\')"
drive choose "$CHOOSER" 'C:\選んだ表示' || fail "choosing failed"
expect "chosen folder" 'C:\選んだ表示' "$(drive text "$DLG" 1002)"
open_chooser
drive click "$CHOOSER" 2
expect_box "$DLG"
expect "cancel caption" "キャンセル" "$(drive caption "$BOX")"
drive click "$BOX" 1
expect "root kept" 'C:\選んだ表示' "$(drive text "$DLG" 1002)"

drive syscmd "$DLG" 16
expect_box "$DLG"
expect "about box" "ﾊﾞｰｼﾞｮﾝ情報" "$(drive caption "$BOX")"
drive key "$BOX" enter
drive gone "$BOX" || fail "Enter left the box open"

drive type "$DLG" f1
drive type "$DLG" shift+f1
drive type "$DLG" ctrl+f1
sleep 0.5
drive key "$DLG" escape
ended_with 1 "F1, Shift+F1, Ctrl+F1 then Escape" "$(printf 'done\nhelp\nhelp shift\nhelp ctrl\ncancel')"

start_testdlg 2
drive key "$DLG" space
ended_with 2 "Space on the focused 閉じる" cancel

start_testdlg 3
drive focus "$DLG" 1005
drive key "$DLG" enter
ended_with 3 "Enter in the list box" ok

start_testdlg 4
drive syscmd "$DLG" 0xF060
ended_with 4 "SC_CLOSE" cancel
