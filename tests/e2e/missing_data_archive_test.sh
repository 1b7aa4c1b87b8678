#!/usr/bin/env bash
# No "datab.ads": the program files and the shortcut are written, then the
# stop-icon report, no finishing message, and the dialog carries on.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:5000; a.txt:10" -

start_installer
for press in 1 2; do
  drive click "$DLG" 1000
  expect_box "$DLG"
  expect_box_says "report $press" 'D:\datab.ads が見つかりませんでした。' pellisor stop
  [ $press = 1 ] && wine_screenshot "$OUT/report.png"
  close_box
  expect_no_box "$DLG" "no finishing message after report $press"
  expect "dialog usable after report $press" "visible enabled" "$(drive state "$DLG")"
done
expect_tree "program files" "$OUT/expect-a" "$(c_drive)/Program Files/Orvenna"
expect_link "shortcut" "$(desktop_dir)/Orvenna.lnk" 'C:\Program Files\Orvenna\Orvenna.exe'
expect "empty data temp folder" "" "$(ls -A "$(data_temp_dir)")"
wine_screenshot "$OUT/dialog.png"
drive key "$DLG" escape
expect_installer_ends
