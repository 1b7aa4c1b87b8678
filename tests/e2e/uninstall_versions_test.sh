#!/usr/bin/env bash
# Install with pellisor (default root), then uninstall.exe and Space pressed
# right after it starts: nothing of the product is left, for each Windows
# version. The installer puts the shared data folder under "Application
# Data" below major version 6; the uninstaller reads "6" on 6.x (and on
# Windows 10, which reports 6.2 to a program that declares no support for
# it), so both agree on every version. The profile's "Application Data" is
# made here as on those systems.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
mkdir -p "$(c_drive)/ProgramData/Application Data"

# check VERSION DATA-FOLDER (under C:\ProgramData)
check() {
  wine_windows_version "$1"
  install_orvenna
  local data="$(c_drive)/ProgramData/$2"
  [ -d "$data/kvtemp976" ] || fail "$1: the installer made no data folder at $data"
  mkdir -p "$(c_drive)/kvtemp977" "$(c_drive)/kvtemp976"
  echo t >"$(c_drive)/kvtemp977/t"
  start_uninstaller
  drive type "$FORM" space
  wait_removed "$1: install folder, data folder \"$2\", root folders, shortcut" \
    "$(c_drive)/Program Files/Orvenna" "$data" "$(c_drive)/kvtemp977" "$(c_drive)/kvtemp976" \
    "$(desktop_dir)/Orvenna.lnk"
  expect "$1: the profile keeps its own folders" "Application Data Microsoft" "$(ls "$(c_drive)/ProgramData" | tr '\n' ' ' | sed 's/ $//')"
  expect_no_box "$FORM" "$1: no message"
  drive syscmd "$FORM" 0xF060  # SC_CLOSE
  expect_uninstaller_ends
}

check win98 "Application Data/Orvenna D"
check winme "Application Data/Orvenna D"
check winxp "Application Data/Orvenna D"
check win7 "Orvenna D"
check win10 "Orvenna D"
