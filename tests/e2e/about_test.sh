#!/usr/bin/env bash
# WM_SYSCOMMAND 16 opens the About box over the disabled dialog; OK closes
# it; SC_CLOSE closes the dialog and the program, installing nothing.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:10" "d|d|d; x.dat:5"

start_installer
wine_screenshot "$OUT/dialog.png"
drive syscmd "$DLG" 16
expect_box "$DLG"
expect "About box title" "pellisorのﾊﾞｰｼﾞｮﾝ情報" "$(drive caption "$BOX")"
expect "dialog disabled under it" "visible disabled" "$(drive state "$DLG")"
drive children "$BOX" >"$OUT/about.txt"
grep -q " pellisor Version 1.0$" "$OUT/about.txt" || fail "no version line (see $OUT/about.txt)"
echo "ok: version line"
wine_screenshot "$OUT/about.png"
close_box
expect "dialog enabled again" "visible enabled" "$(drive state "$DLG")"
drive syscmd "$DLG" 0xF060
expect_installer_ends
expect_nothing_installed "$(c_drive)/Program Files" Orvenna Orvenna
