#!/usr/bin/env bash
# A drive's top folder as the install root: the paths hold two separators in
# a row ("C:\\Orvenna"), which the file system takes as one; everything is
# installed in C:\Orvenna and the finishing message comes.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:1500; ソ表.txt:7" "d|d|d; x.dat:300"
expect_uninstaller_copy

start_installer
choose_root 'C:\'
install_finishes
expect_tree "program files" "$OUT/expect-a" "$(c_drive)/Orvenna"
expect_tree "data files" "$OUT/expect-b" "$(data_temp_dir)"
lnkinfo -c windows-932 "$(desktop_dir)/Orvenna.lnk" >"$OUT/lnkinfo.txt" 2>&1 || fail "no readable shortcut"
target=$(sed -n 's/^[[:space:]]*Local path[[:space:]]*: //p' "$OUT/lnkinfo.txt")
case $target in
  'C:\Orvenna\Orvenna.exe' | 'C:\\Orvenna\Orvenna.exe') echo "ok: shortcut to $target" ;;
  *) fail "shortcut target $target" ;;
esac
# The entry names the folder with one separator.
if kit_registers; then
  expect "InstallLocation" '    InstallLocation    REG_SZ    C:\Orvenna' \
    "$(reg_query "$ENTRY_KEY\Orvenna" | grep InstallLocation)"
fi
drive key "$DLG" escape
expect_installer_ends
