#!/usr/bin/env bash
# "インストール": every entry byte for byte, the shortcut, the data files in
# kvtemp976, the finishing message; a second press rewrites everything. A
# kit that registers also puts its uninstaller into the install folder.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:70000; readme.txt:1500; 表示ソ.dat:1024; empty.bin:0" \
        "data|data|data; 表データ.bin:3000; b.txt:1; c.txt:0"
installed="$(c_drive)/Program Files/Orvenna"
expect_uninstaller_copy

start_installer
wine_screenshot "$OUT/dialog.png"
drive click "$DLG" 1000
expect_box "$DLG"
expect_box_says "finishing message" "インスト－ルが終了しました。" "" none
wine_screenshot "$OUT/finished.png"
close_box
expect_tree "program files" "$OUT/expect-a" "$installed"
expect_link "shortcut" "$(desktop_dir)/Orvenna.lnk" 'C:\Program Files\Orvenna\Orvenna.exe'
expect_tree "data files" "$OUT/expect-b" "$(data_temp_dir)"
expect "shared data folder holds the temp folder only" kvtemp976 "$(ls "$(c_drive)/ProgramData/Orvenna D")"

# A second install, from the keyboard (Space on the focused button),
# rewrites what is there.
printf 'changed' >"$installed/readme.txt"
printf 'changed' >"$(data_temp_dir)/b.txt"
rm "$(desktop_dir)/Orvenna.lnk"
drive focus "$DLG" 1000
drive key "$DLG" space
expect_box "$DLG"
expect_box_says "second finishing message" "インスト－ルが終了しました。" "" none
close_box
expect_tree "program files again" "$OUT/expect-a" "$installed"
expect_tree "data files again" "$OUT/expect-b" "$(data_temp_dir)"
expect_link "shortcut again" "$(desktop_dir)/Orvenna.lnk" 'C:\Program Files\Orvenna\Orvenna.exe'

drive syscmd "$DLG" 0xF060  # SC_CLOSE, the close box
expect_installer_ends
