#!/usr/bin/env bash
# The Windows version the installer sees picks the shared data folder: with
# major version 4 or 5 it lies under "Application Data" of the all-users
# profile, from 6 on directly in it. Under Wine the profile is C:\ProgramData
# for every version; its "Application Data" is made here as on those systems.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:100" "d|d|d; 表.dat:300"
mkdir -p "$(c_drive)/ProgramData/Application Data"

# check VERSION EXPECTED-GetVersionExA DATA-DIR (under C:)
check() {
  wine_windows_version "$1"
  expect "$1: version" "$2" "$(drive version)"
  start_installer
  install_finishes "$1: finishing message"
  drive key "$DLG" escape
  expect_installer_ends
  expect_tree "$1: data files" "$OUT/expect-b" "$(c_drive)/$3"
  rm -rf "$(c_drive)/ProgramData/Orvenna D" "$(c_drive)/ProgramData/Application Data/Orvenna D"
}

check win98 "1 4.10" "ProgramData/Application Data/Orvenna D/kvtemp976"
check winxp "2 5.1" "ProgramData/Application Data/Orvenna D/kvtemp976"
check win7 "2 6.1" "ProgramData/Orvenna D/kvtemp976"
check win10 "2 6.2" "ProgramData/Orvenna D/kvtemp976"
