#!/usr/bin/env bash
# Outputs the user may not write, run as an unprivileged user: a read-only
# file where an entry goes, then a data temp folder of another user. Each
# gives the access-denied report naming the file; what was there keeps its
# bytes, what was written before stays, nothing after it is written.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin --unprivileged
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:3000; readme.txt:1500; z.txt:5" "d|d|d; x.dat:300"
installed="$(c_drive)/Program Files/Orvenna"
mkdir -p "$installed"
printf 'kept' >"$installed/readme.txt"
e2e_unprivileged
chmod 444 "$installed/readme.txt"

start_installer
drive click "$DLG" 1000
expect_box "$DLG"
expect_box_says "read-only output" 'C:\Program Files\Orvenna\readme.txt へのｱｸｾｽは拒否されました。' pellisor stop
wine_screenshot "$OUT/read-only.png"
close_box
expect_no_box "$DLG" "no finishing message"
cmp -s "$OUT/expect-a/Orvenna.exe" "$installed/Orvenna.exe" || fail "Orvenna.exe is not whole"
expect "read-only file keeps its bytes" kept "$(cat "$installed/readme.txt")"
[ ! -e "$installed/z.txt" ] || fail "an entry after the failing one was written"
[ ! -e "$(desktop_dir)/Orvenna.lnk" ] || fail "a shortcut was written"
echo "ok: nothing after the failing entry"

# The program step can finish now; the data temp folder belongs to root.
chmod 644 "$installed/readme.txt"
temp=$(data_temp_dir)
mkdir -p "$temp"
chown "$E2E_UID:$E2E_UID" "$(dirname "$temp")"
chown 0:0 "$temp"
chmod 755 "$temp"
drive click "$DLG" 1000
expect_box "$DLG"
# A data folder of another user is refused as a whole, before any entry.
expect_box_says "folder of another user" 'C:\ProgramData\Orvenna D\kvtemp976 へのｱｸｾｽは拒否されました。' pellisor stop
close_box
expect_no_box "$DLG" "no finishing message"
expect_tree "program files" "$OUT/expect-a" "$installed"
expect_link "shortcut" "$(desktop_dir)/Orvenna.lnk" 'C:\Program Files\Orvenna\Orvenna.exe'
expect "no data files" "" "$(ls -A "$temp")"
drive key "$DLG" escape
expect_installer_ends
