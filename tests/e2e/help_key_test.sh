#!/usr/bin/env bash
# F1 in the dialog calls the help engine with the program's path and ".HLP";
# no help file exists, and Wine's engine says so in a box of its own. The
# dialog survives it and closes as usual.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:10" "d|d|d; x.dat:5"

start_installer
drive type "$DLG" f1
BOX=$(drive wait "#32770" "エラー") || fail "the help engine showed nothing"
drive text "$BOX" 65535 >"$OUT/help-box.txt"
grep -F -q "'D:\\pellisor.HLP'" "$OUT/help-box.txt" || fail "the help engine was not asked for D:\\pellisor.HLP: $(cat "$OUT/help-box.txt")"
echo "ok: help file D:\\pellisor.HLP asked for"
wine_screenshot "$OUT/help.png"
drive click "$BOX" 7  # "いいえ": do not look for the file
drive gone "$BOX" || fail "the help engine's box stayed open"
expect "dialog usable" "visible enabled" "$(drive state "$DLG")"
drive key "$DLG" escape
expect_installer_ends
