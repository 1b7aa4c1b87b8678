#!/usr/bin/env bash
# The shared data folder planted beforehand as a link to another folder (as
# any user may under the all-users profile): the install refuses it with the
# access-denied report naming it, after the program files and the shortcut;
# nothing is written where the link points.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:100" "d|d|d; x.dat:5"
victim="$(c_drive)/victim"
mkdir -p "$victim/kvtemp976"
printf 'keep' >"$victim/kvtemp976/canary.txt"
ln -s "$victim" "$(c_drive)/ProgramData/Orvenna D"

start_installer
drive click "$DLG" 1000
expect_box "$DLG"
expect_box_says "report" 'C:\ProgramData\Orvenna D へのｱｸｾｽは拒否されました。' pellisor stop
close_box
expect_no_box "$DLG" "no finishing message"
expect_tree "program files" "$OUT/expect-a" "$(c_drive)/Program Files/Orvenna"
expect_link "shortcut" "$(desktop_dir)/Orvenna.lnk" 'C:\Program Files\Orvenna\Orvenna.exe'
expect "nothing written through the link" "kvtemp976 kvtemp976/canary.txt" \
  "$(tree_list "$victim")"
expect "the link stays" "$victim" "$(readlink "$(c_drive)/ProgramData/Orvenna D")"
drive key "$DLG" escape
expect_installer_ends
