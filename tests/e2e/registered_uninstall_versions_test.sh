#!/usr/bin/env bash
# The registered uninstall on each Windows version: an install with the
# default root, registered; Wine's list of programs runs the entry, Yes
# removes the install folder, the data folder of that version's form, the
# root folders, the shortcut and the entry.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
mkdir -p "$(c_drive)/ProgramData/Application Data"

# check VERSION DATA-FOLDER (under C:\ProgramData)
check() {
  wine_windows_version "$1"
  install_orvenna
  register_install Orvenna 'C:\Program Files\Orvenna'
  local data="$(c_drive)/ProgramData/$2"
  [ -d "$data/kvtemp976" ] || fail "$1: the installer made no data folder at $data"
  mkdir -p "$(c_drive)/kvtemp977" "$(c_drive)/kvtemp976"
  start_programs_and_features_remove Orvenna "remove-$1"
  expect_uninstaller_box "$1: question"
  expect_box_says "$1: question" "Orvennaをアンインストールしますか？" "アンインストール" question
  drive click "$BOX" 6
  expect_uninstaller_box "$1: done"
  expect_box_says "$1: done" "Orvennaのアンインストールが終了しました。" "アンインストール" information
  close_box
  wait_removed "$1: install folder, data folder \"$2\", root folders, shortcut" \
    "$(c_drive)/Program Files/Orvenna" "$data" "$(c_drive)/kvtemp977" "$(c_drive)/kvtemp976" \
    "$(desktop_dir)/Orvenna.lnk"
  entry_exists Orvenna && fail "$1: the entry is still there"
  expect "$1: the profile keeps its own folders" "Application Data Microsoft" "$(ls "$(c_drive)/ProgramData" | tr '\n' ' ' | sed 's/ $//')"
  wine_wait "$REMOVE_PID" 10 || fail "$1: Wine's uninstaller did not end"
}

check win98 "Application Data/Orvenna D"
check winxp "Application Data/Orvenna D"
check win7 "Orvenna D"
check win10 "Orvenna D"
expect_no_copy_after_restart "nothing of the uninstaller left on any version"
