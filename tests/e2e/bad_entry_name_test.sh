#!/usr/bin/env bash
# An entry name with "\": the invalid-path report naming the path it would
# have made; the entries before it stay, nothing after it is written, and the
# dialog carries on.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
e2e_kit 'Orvenna|Orvenna|Orvenna.exe; first.txt:10; sub\evil.txt:5; last.txt:7' "d|d|d; x.dat:5"
mkdir -p "$(c_drive)/Program Files/Orvenna/sub"
installed="$(c_drive)/Program Files/Orvenna"

start_installer
drive click "$DLG" 1000
expect_box "$DLG"
expect_box_says "report" 'C:\Program Files\Orvenna\sub\evil.txt には無効なﾊﾟｽが含まれています。' pellisor stop
wine_screenshot "$OUT/report.png"
close_box
expect_no_box "$DLG" "no finishing message"
expect "dialog usable" "visible enabled" "$(drive state "$DLG")"
cmp "$OUT/expect-a/first.txt" "$installed/first.txt" || fail "first.txt not installed"
expect "nothing written for the bad name or after it" "first.txt sub" "$(ls "$installed" | tr '\n' ' ' | sed 's/ $//')"
expect "nothing in the existing sub folder" "" "$(ls -A "$installed/sub")"
[ ! -e "$(desktop_dir)/Orvenna.lnk" ] || fail "a shortcut was written"
[ ! -e "$(c_drive)/ProgramData/Orvenna D" ] || fail "the data step ran"
wine_screenshot "$OUT/dialog.png"
drive key "$DLG" escape
expect_installer_ends
