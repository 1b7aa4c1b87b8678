#!/usr/bin/env bash
# A chosen root that is gone by the time of the install: the first entry
# fails with the invalid-path report, the data step and the finishing message
# do not happen, and the dialog carries on.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:100; b.txt:5" "d|d|d; x.dat:5"
mkdir -p "$(c_drive)/消える表"

start_installer
choose_root 'C:\消える表'
rm -rf "$(c_drive)/消える表"

drive click "$DLG" 1000
expect_box "$DLG"
expect_box_says "report" 'C:\消える表\Orvenna\Orvenna.exe には無効なﾊﾟｽが含まれています。' pellisor stop
wine_screenshot "$OUT/report.png"
close_box
expect_no_box "$DLG" "no finishing message"
expect "dialog usable" "visible enabled" "$(drive state "$DLG")"
[ ! -e "$(c_drive)/消える表" ] || fail "the vanished root was made again"
[ ! -e "$(desktop_dir)/Orvenna.lnk" ] || fail "a shortcut was written"
[ ! -e "$(c_drive)/ProgramData/Orvenna D" ] || fail "the data step ran"
echo "ok: nothing written"
wine_screenshot "$OUT/dialog.png"
drive key "$DLG" escape
expect_installer_ends
