#!/usr/bin/env bash
# Short (8.3) names that Wine answers to, as Wine makes them at run time.
# A folder name that is the alias of the existing C:\Program Files\Common
# Files: the install refuses it with the invalid-path report and writes
# nothing into that folder. An entry named with the alias of an earlier
# entry: refused the same way, the earlier file whole.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin

# Another program's folder, with a file of the same name as an entry.
common="$(c_drive)/Program Files/Common Files"
printf 'another program' >"$common/Orvenna.exe"
printf 'shared' >"$common/System/shared.dll"
folder_state() { (cd "$common" && find . -printf '%y %s %p\n' | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort); }
before=$(folder_state)

alias=$(drive short 'C:\Program Files\Common Files') || fail "no short name for Common Files"
echo "Wine's short name of Common Files: $alias"
case $alias in *~*) ;; *) fail "unexpected short name '$alias'" ;; esac
expect "the alias reaches the file in Common Files" "Orvenna.exe" "$(drive short "C:\\Program Files\\$alias\\Orvenna.exe")"

e2e_kit "Orvenna|$alias|Orvenna.exe; Orvenna.exe:3000; readme.txt:100" "d|d|d; x.dat:5"
start_installer
drive click "$DLG" 1000
expect_box "$DLG"
expect_box_says "folder: report" "C:\\Program Files\\$alias には無効なﾊﾟｽが含まれています。" pellisor stop
wine_screenshot "$OUT/folder-report.png"
close_box
expect_no_box "$DLG" "folder: no finishing message"
expect "folder: dialog usable" "visible enabled" "$(drive state "$DLG")"
expect "Common Files as it was" "$before" "$(folder_state)"
[ ! -e "$(desktop_dir)/Orvenna.lnk" ] || fail "a shortcut was written"
[ ! -e "$(c_drive)/ProgramData/Orvenna D" ] || fail "the data step ran"
drive key "$DLG" escape
expect_installer_ends

# The hash that Wine's short names carry is of the name alone: the alias
# made in a scratch folder is the one the install folder will answer to.
mkdir -p "$(c_drive)/scratch"
long="Orvenna Application.exe"
: >"$(c_drive)/scratch/$long"
entry_alias=$(drive short "C:\\scratch\\$long") || fail "no short name for $long"
echo "Wine's short name of $long: $entry_alias"

rm -rf "$OUT/kit" "$OUT/expect-a" "$OUT/expect-b"
e2e_kit "Orvenna|Orvenna|$long; $long:3000; $entry_alias:7; last.txt:5" "d|d|d; x.dat:5"
installed="$(c_drive)/Program Files/Orvenna"
start_installer
drive click "$DLG" 1000
expect_box "$DLG"
expect_box_says "entry: report" "C:\\Program Files\\Orvenna\\$entry_alias には無効なﾊﾟｽが含まれています。" pellisor stop
wine_screenshot "$OUT/entry-report.png"
close_box
expect_no_box "$DLG" "entry: no finishing message"
cmp "$OUT/expect-a/$long" "$installed/$long" || fail "$long changed"
expect "entry: nothing written for the alias or after it" "$long" "$(ls -A "$installed")"
expect "the refused name is the installed file's alias" "$entry_alias" "$(drive short "C:\\Program Files\\Orvenna\\$long")"
drive key "$DLG" escape
expect_installer_ends
