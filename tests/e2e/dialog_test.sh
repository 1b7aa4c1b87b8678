#!/usr/bin/env bash
# The dialog as it opens: the ten lines with the archive's names (0x5C trail
# bytes included), the install root, centred, in the fonts a user sees;
# Escape closes without installing.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
expect_user_fonts
e2e_kit "表示ソフト|ソフト表|起動.exe; 起動.exe:100" "x|x|x; d.dat:10"

start_installer
expect_lines "list box" "$DLG" 1005 "$(installer_lines 表示ソフト ソフト表)"
expect "install root" 'C:\Program Files' "$(drive text "$DLG" 1002)"
read -r x y w h <<<"$(drive rect "$DLG")"
dx=$((x - (1024 - w) / 2)) dy=$((y - (768 - h) / 2))
[ ${dx#-} -le 1 ] && [ ${dy#-} -le 1 ] || fail "not centred: at $x,$y, size ${w}x$h"
echo "ok: centred"
wine_screenshot "$OUT/dialog.png"

drive key "$DLG" escape
expect_installer_ends
expect_nothing_installed "$(c_drive)/Program Files" ソフト表 表示ソフト
