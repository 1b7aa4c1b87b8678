#!/usr/bin/env bash
# "datab.ads" held open by another program when the install reaches it: the
# sharing-violation report with its path, after the program files and the
# shortcut; once it is free, the next press installs everything.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:4000" "d|d|d; x.dat:300"

hold_open "the archive" 'D:\datab.ads'

start_installer
drive click "$DLG" 1000
expect_box "$DLG"
expect_box_says "report" 'D:\datab.ads へのｱｸｾｽ中に共有違反が発生しました。' pellisor stop
wine_screenshot "$OUT/report.png"
close_box
expect_no_box "$DLG" "no finishing message"
expect_tree "program files" "$OUT/expect-a" "$(c_drive)/Program Files/Orvenna"
expect_link "shortcut" "$(desktop_dir)/Orvenna.lnk" 'C:\Program Files\Orvenna\Orvenna.exe'
expect "no data files" "" "$(ls -A "$(data_temp_dir)")"

wine_stop "$HOLDER_PID"
install_finishes "finishing message once free"
expect_tree "data files" "$OUT/expect-b" "$(data_temp_dir)"
wine_screenshot "$OUT/dialog.png"
drive key "$DLG" escape
expect_installer_ends
