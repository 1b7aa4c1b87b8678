#!/usr/bin/env bash
# Empty header names leave gaps in the lines; Enter closes the dialog without
# installing, right after it opens and with the focus in the list box.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
e2e_kit "||" "||"
ls "$(c_drive)/Program Files" >"$OUT/program-files.before"

start_installer
expect_lines "list box" "$DLG" 1005 "$(installer_lines "" "")"
expect "install root" 'C:\Program Files' "$(drive text "$DLG" 1002)"
wine_screenshot "$OUT/dialog.png"
drive key "$DLG" enter
expect_installer_ends

start_installer
drive focus "$DLG" 1005
drive key "$DLG" enter
expect_installer_ends

ls "$(c_drive)/Program Files" >"$OUT/program-files.after"
diff "$OUT/program-files.before" "$OUT/program-files.after" >&2 || fail "Program Files changed"
[ ! -e "$(c_drive)/ProgramData/Orvenna D" ] || fail "the shared data folder was made"
echo "ok: nothing installed"
