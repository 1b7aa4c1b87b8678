#!/usr/bin/env bash
# The installer started from a path that the code page functions cannot give
# whole: a folder name with a character that has no code page 932 form
# ("é", "¥", Korean) comes back as a look-alike, a path over 259 bytes comes
# back cut off. Either names another folder, where anybody may have put a
# decoy kit. The installer reports its path as the system gave it (the
# invalid-path text) before the dialog shows, reads no archive (empty list:
# neither its own nor the decoy's display name), gives the same report from
# the install button and installs nothing, and the help key opens no help
# file from there. A kit in a folder with exact double-byte names (trail
# bytes 0x5C) starts as usual.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
MEDIUM=$OUT/kit
mkdir -p "$MEDIUM"
ln -sfn "$MEDIUM" "$WINEPREFIX/dosdevices/d:"

# kit_in FOLDER DESC: pellisor.exe and archives from DESC in D:\FOLDER.
kit_in() {
  mkdir -p "$MEDIUM/$1" "$OUT/scratch"
  cp "$ORV_PELLISOR" "$MEDIUM/$1/pellisor.exe"
  "$ORV_MKADS" "$MEDIUM/$1/dataa.ads" "$OUT/scratch" "$2"
  "$ORV_MKADS" "$MEDIUM/$1/datab.ads" "$OUT/scratch" "d|d|d; x.dat:5"
}
# A decoy kit: its archives only, as an attacker would leave them.
decoy_in() {
  kit_in "$1" "Decoy|Decoy|d.exe; d.exe:10"
  rm "$MEDIUM/$1/pellisor.exe"
}

# expect_own_path_report WHAT SHOWN-PATH: the box BOX reports SHOWN-PATH as
# an invalid path.
expect_own_path_report() {
  if [ "${#2}" -gt 100 ]; then
    # One unbroken path: the box is wider than the screen, its icon off it.
    expect_text_bytes "$1: text" "$2 には無効なﾊﾟｽが含まれています。" "$(drive -x text "$BOX" 65535)"
    expect "$1: caption" pellisor "$(drive caption "$BOX")"
  else
    expect_box_says "$1" "$2 には無効なﾊﾟｽが含まれています。" pellisor stop
  fi
}

# refused WHAT FOLDER SHOWN-PATH: started from D:\FOLDER\pellisor.exe, the
# report names SHOWN-PATH; nothing is read or installed.
refused() {
  local what=$1 exe="D:\\$2\\pellisor.exe"
  wine_start installer "$exe"
  INSTALLER_PID=$ORV_BG_PID
  BOX=$(drive wait "#32770" pellisor) || fail "$what: no report"
  expect_own_path_report "$what: report" "$3"
  wine_screenshot "$OUT/$what-report.png"
  close_box
  DLG=$(drive wait "#32770" "インストーラ") || fail "$what: the dialog did not show"
  expect "$what: dialog at the top left" "0 0" "$(drive rect "$DLG" | cut -d' ' -f1,2)"
  expect "$what: no archive read" "" "$(drive lines "$DLG" 1005)"
  expect "$what: install root" 'C:\Program Files' "$(drive text "$DLG" 1002)"
  drive click "$DLG" 1000
  expect_box "$DLG"
  expect_own_path_report "$what: install refused" "$3"
  close_box
  if [ "$what" = accent ]; then
    # F1: not the help engine on D:\e\pellisor.HLP, the framework's own box.
    drive type "$DLG" f1
    expect_box "$DLG"
    expect_box_says "$what: no help file opened" "ﾍﾙﾌﾟの起動に失敗しました。" pellisor exclamation
    close_box
  fi
  drive key "$DLG" escape
  expect_installer_ends
  expect_nothing_installed "$(c_drive)/Program Files" Orvenna Orvenna
  expect_nothing_installed "$(c_drive)/Program Files" Decoy Decoy
}

# "é" has no code page 932 form: the A path holds "e", where the decoy lies.
kit_in "é" "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:10"
decoy_in e
refused accent "é" 'D:\e\pellisor.exe'

# "¥" comes back as "\": D:\a¥b\ reads as D:\a\b\.
kit_in "a¥b" "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:10"
decoy_in a/b
refused yen "a¥b" 'D:\a\b\pellisor.exe'

# Korean comes back as "?".
kit_in "한국" "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:10"
refused korean "한국" 'D:\??\pellisor.exe'

# Over 259 bytes: the A path is cut inside the last folder's name, whose
# parent holds a decoy kit.
parent=$(printf 'a%.0s' $(seq 200)) child=$(printf 'b%.0s' $(seq 100))
kit_in "$parent/$child" "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:10"
decoy_in "$parent"
cut="D:\\$parent\\$child\\pellisor.exe"
refused long "$parent\\$child" "${cut:0:259}"

# Exact double-byte names, 0x5C trail bytes included: the usual dialog.
kit_in "ソフト/表示" "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:10"
KIT_EXE='D:\ソフト\表示\pellisor.exe'
start_installer
expect_lines "double-byte folder: the ten lines" "$DLG" 1005 "$(installer_lines Orvenna Orvenna)"
drive key "$DLG" escape
expect_installer_ends
