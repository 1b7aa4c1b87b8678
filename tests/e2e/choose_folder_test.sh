#!/usr/bin/env bash
# The folder chooser: it takes file-system folders only; a folder with a
# Japanese name (0x5C trail bytes) shows in edit 1002 and takes the next
# install; cancelling says so and keeps it.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:2000; 表.txt:33" "d|d|d; x.dat:5"
expect_uninstaller_copy
mkdir -p "$(c_drive)/インストール先/表示"
chosen='C:\インストール先\表示'

start_installer
open_chooser
expect "chooser without owner" 0x0 "$(drive owner "$CHOOSER")"
expect "dialog enabled under the chooser" "visible enabled" "$(drive state "$DLG")"
drive children "$CHOOSER" >"$OUT/chooser.txt"
grep -q "選択したフォルダの下にOrvennaフォルダが作られます" "$OUT/chooser.txt" || fail "chooser title missing (see $OUT/chooser.txt)"
echo "ok: chooser title"
wine_screenshot "$OUT/chooser.png"
# Only file-system folders can be chosen: OK is off on My Computer, which
# has no path, and on again on a folder. (Wine's chooser then failed to
# select a path from a sibling folder of C:, such as C:\Program Files.)
expect "My Computer cannot be chosen" "OK disabled" "$(drive select "$CHOOSER" ::17)"
expect "a folder can" "OK enabled" "$(drive select "$CHOOSER" 'C:\')"
drive choose "$CHOOSER" "$chosen" || fail "choosing the folder failed"
expect_text_bytes "chosen root in edit 1002" "$chosen" "$(drive -x text "$DLG" 1002)"
wine_screenshot "$OUT/dialog.png"

install_finishes
expect_tree "program files in the chosen folder" "$OUT/expect-a" "$(c_drive)/インストール先/表示/Orvenna"
[ ! -e "$(c_drive)/Program Files/Orvenna" ] || fail "the default root was used"
expect_link "shortcut to the chosen folder" "$(desktop_dir)/Orvenna.lnk" 'C:\インストール先\表示\Orvenna\Orvenna.exe'
expect_tree "data files" "$OUT/expect-b" "$(data_temp_dir)"
if kit_registers; then
  expect "the entry names the chosen folder" "    InstallLocation    REG_SZ    $chosen\Orvenna" \
    "$(reg_query "$ENTRY_KEY\Orvenna" | grep InstallLocation)"
fi

open_chooser
drive click "$CHOOSER" 2
expect_box "$DLG"
expect_box_says "cancelled" "ディレクトリ選択されませんでした" "キャンセル" none
close_box
expect_text_bytes "root kept after cancel" "$chosen" "$(drive -x text "$DLG" 1002)"

drive key "$DLG" escape
expect_installer_ends
