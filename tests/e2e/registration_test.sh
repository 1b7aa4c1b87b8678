#!/usr/bin/env bash
# Registration: an install ends by copying the uninstaller beside the
# installer into the install folder (byte for byte) and writing the entry
# that Wine's own Programs and Features client lists; a second install
# replaces the entry; one under a root chosen in the folder chooser names
# that root.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
kit_registers || { echo "skip: the kit under test does not register"; exit 0; }
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:70000; readme.txt:1500; 表示ソ.dat:1024" \
        "d|d|d; 表データ.bin:3000; b.txt:1"
expect_uninstaller_copy
key="$ENTRY_KEY\\Orvenna"
# 70000 + 1500 + 1024 + 3000 + 1 bytes: 75525, 74 KiB rounded up.
kib=$(( (70000 + 1500 + 1024 + 3000 + 1 + 1023) / 1024 ))

# expect_entry WHAT FOLDER: the key holds exactly the entry of an install in FOLDER.
expect_entry() {
  local command="\"$2\\uninstall.exe\" /ENTRY=\"Orvenna\""
  # Wine lists a key's values by name.
  expect "$1" "$key
    DisplayIcon    REG_SZ    $2\\Orvenna.exe
    DisplayName    REG_SZ    Orvenna
    EstimatedSize    REG_DWORD    $(printf '0x%x' "$kib")
    InstallLocation    REG_SZ    $2
    NoModify    REG_DWORD    0x1
    NoRepair    REG_DWORD    0x1
    QuietUninstallString    REG_SZ    $command /S
    UninstallString    REG_SZ    $command" "$(reg_query "$key" | sed '/^$/d')"
}

start_installer
install_finishes
expect_tree "program files and the uninstaller" "$OUT/expect-a" "$(c_drive)/Program Files/Orvenna"
cmp "$KIT/uninstall.exe" "$(c_drive)/Program Files/Orvenna/uninstall.exe" || fail "the uninstaller's copy differs"
echo "ok: the uninstaller's copy is the one beside the installer"
expect_entry "the entry" 'C:\Program Files\Orvenna'
wine uninstaller --list </dev/null 2>&1 | iconv -f CP932 -t UTF-8 | tr -d '\r' >"$OUT/list.txt"
grep -qx '.*|||Orvenna' "$OUT/list.txt" || fail "wine uninstaller --list: $(cat "$OUT/list.txt")"
echo "ok: Programs and Features lists Orvenna"

# A second install over the first replaces the entry: a value that only
# the old entry held goes.
wine reg add "$key" /v Stray /d old /f </dev/null >"$OUT/reg-add.log" 2>&1 || fail "reg add"
printf 'stale' >"$(c_drive)/Program Files/Orvenna/uninstall.exe"
install_finishes "second finishing message"
expect_entry "the entry replaced" 'C:\Program Files\Orvenna'
cmp "$KIT/uninstall.exe" "$(c_drive)/Program Files/Orvenna/uninstall.exe" || fail "the copy was not rewritten"

# Under a root chosen in the folder chooser, with Japanese names.
mkdir -p "$(c_drive)/インストール先/表示"
choose_root 'C:\インストール先\表示'
install_finishes "finishing message in the chosen root"
expect_tree "program files in the chosen root" "$OUT/expect-a" "$(c_drive)/インストール先/表示/Orvenna"
expect_entry "the entry of the chosen root" 'C:\インストール先\表示\Orvenna'

drive key "$DLG" escape
expect_installer_ends
