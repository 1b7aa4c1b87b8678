#!/usr/bin/env bash
# WM_SYSCOMMAND 16 (to 31) opens the About box, centred over the disabled
# dialog; OK and Escape close it; SC_CLOSE closes the dialog and the program,
# installing nothing.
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
read -r dx dy dw dh <<<"$(drive rect "$DLG")"
read -r ax ay aw ah <<<"$(drive rect "$BOX")"
cx=$((ax + aw / 2 - dx - dw / 2)) cy=$((ay + ah / 2 - dy - dh / 2))
[ ${cx#-} -le 1 ] && [ ${cy#-} -le 1 ] || fail "About box not centred over the dialog: $ax,$ay ${aw}x$ah over $dx,$dy ${dw}x$dh"
echo "ok: About box centred over the dialog"
close_box
expect "dialog enabled again" "visible enabled" "$(drive state "$DLG")"

# Any identifier 16 to 31 is the About command; Escape ends the box.
drive syscmd "$DLG" 31
expect_box "$DLG"
expect "About box for 31" "pellisorのﾊﾞｰｼﾞｮﾝ情報" "$(drive caption "$BOX")"
drive key "$BOX" escape
drive gone "$BOX" || fail "Escape left the About box open"
drive syscmd "$DLG" 0xF060
expect_installer_ends
expect_nothing_installed "$(c_drive)/Program Files" Orvenna Orvenna
