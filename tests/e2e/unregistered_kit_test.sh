#!/usr/bin/env bash
# A kit built without registration (./scripts/build.sh --no-register): the
# programs as they always were. The install writes the archives' files, the
# shortcut and the data files and nothing else: no copy of the uninstaller
# beside them, no entry. The uninstaller on the medium reads no command
# line (an /ENTRY switch brings up its window all the same), and its button
# removes the install.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
[ -f "$ORV_PLAIN_PELLISOR" ] && [ -f "$ORV_PLAIN_UNINSTALL" ] ||
  fail "no programs without registration: cmake --build --preset win32 --target plain_product"
e2e_begin
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:3000; readme.txt:100" "d|d|d; 表.dat:300; b.txt:1"
cp "$ORV_PLAIN_PELLISOR" "$KIT/pellisor.exe"
cp "$ORV_PLAIN_UNINSTALL" "$KIT/uninstall.exe"

start_installer
install_finishes
drive key "$DLG" escape
expect_installer_ends
expect_tree "the archives' files alone" "$OUT/expect-a" "$(c_drive)/Program Files/Orvenna"
expect_tree "data files" "$OUT/expect-b" "$(data_temp_dir)"
expect_link "shortcut" "$(desktop_dir)/Orvenna.lnk" 'C:\Program Files\Orvenna\Orvenna.exe'
if entry_exists Orvenna; then fail "an entry was written"; fi
echo "ok: no entry"

wine_start uninstaller 'D:\uninstall.exe' '/ENTRY=Orvenna' /S
UNINSTALLER_PID=$ORV_BG_PID
FORM=$(drive wait OrvennaUninstallForm "アンインストール") || fail "the uninstaller's window did not appear"
drive click "$FORM" 1
wait_removed "uninstalled by the button" "$(c_drive)/Program Files/Orvenna" "$(c_drive)/ProgramData/Orvenna D" \
  "$(desktop_dir)/Orvenna.lnk"
expect_no_box "$FORM" "no message"
drive syscmd "$FORM" 0xF060
expect_uninstaller_ends
