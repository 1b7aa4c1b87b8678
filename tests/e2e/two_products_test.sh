#!/usr/bin/env bash
# Two products side by side: the sample and a kit built for 花見日記 (its
# own installer and uninstaller, names compiled in), both installed under a
# root chosen in the folder chooser and registered. Each uninstalled through
# its entry by Wine's list of programs removes its own files, shortcut, data
# folder and entry, and nothing of the other.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
[ -f "$ORV_OTHER_UNINSTALL" ] && [ -f "$ORV_OTHER_PELLISOR" ] ||
  fail "no other product's programs: cmake --build --preset win32 --target other_product"
e2e_begin
mkdir -p "$(c_drive)/アプリ"
root='C:\アプリ'

# install_kit DRIVE-LETTER PELLISOR PROGRAM-ARCHIVE DATA-ARCHIVE: the kit on
# its own drive, installed under $root.
install_kit() {
  local kit=$OUT/kit-$1
  mkdir -p "$kit" "$OUT/expect-$1-a" "$OUT/expect-$1-b"
  cp "$2" "$kit/pellisor.exe"
  "$ORV_MKADS" "$kit/dataa.ads" "$OUT/expect-$1-a" "$3"
  "$ORV_MKADS" "$kit/datab.ads" "$OUT/expect-$1-b" "$4"
  ln -sfn "$kit" "$WINEPREFIX/dosdevices/$1:"
  KIT_EXE="$1:\\pellisor.exe"
  start_installer
  choose_root "$root"
  install_finishes
  drive key "$DLG" escape
  expect_installer_ends
}
install_kit e "$ORV_PELLISOR" "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:3000; 表.txt:33" "d|d|d; x.dat:5"
register_install Orvenna "$root\\Orvenna"
install_kit f "$ORV_OTHER_PELLISOR" "花見日記|花見日記|hanami.exe; hanami.exe:2000; 桜.txt:9" "d|d|d; y.dat:7"
register_install 花見日記 "$root\\花見日記" "$ORV_OTHER_UNINSTALL"
mkdir -p "$(c_drive)/kvtemp977"

orvenna=("$(c_drive)/アプリ/Orvenna" "$(c_drive)/ProgramData/Orvenna D" "$(desktop_dir)/Orvenna.lnk" "$(c_drive)/kvtemp977")
hanami=("$(c_drive)/アプリ/花見日記" "$(c_drive)/ProgramData/花見日記 D" "$(desktop_dir)/花見日記.lnk")
# The install folders hold the archive's files and the uninstaller's copy.
diff -r -x uninstall.exe "$OUT/expect-e-a" "$(c_drive)/アプリ/Orvenna" >&2 || fail "Orvenna's files"
diff -r -x uninstall.exe "$OUT/expect-f-a" "$(c_drive)/アプリ/花見日記" >&2 || fail "花見日記's files"
for p in "${orvenna[@]}" "${hanami[@]}"; do [ -e "$p" ] || fail "not installed: $p"; done
echo "ok: both installed"

# uninstall_through_entry KEY DISPLAY
uninstall_through_entry() {
  start_programs_and_features_remove "$1" "remove-$1"
  expect_uninstaller_box "$1: question"
  expect_box_says "$1: question" "$2をアンインストールしますか？" "アンインストール" question
  drive click "$BOX" 6
  expect_uninstaller_box "$1: done"
  expect_box_says "$1: done" "$2のアンインストールが終了しました。" "アンインストール" information
  close_box
  wine_wait "$REMOVE_PID" 10 || fail "$1: Wine's uninstaller did not end"
}

uninstall_through_entry 花見日記 花見日記
wait_removed "花見日記: its folder, data folder and shortcut" "${hanami[@]}"
entry_exists 花見日記 && fail "花見日記's entry is still there"
for p in "${orvenna[@]}"; do [ -e "$p" ] || fail "花見日記's uninstall removed $p"; done
entry_exists Orvenna || fail "花見日記's uninstall removed Orvenna's entry"
echo "ok: Orvenna whole after 花見日記's uninstall"

uninstall_through_entry Orvenna Orvenna
wait_removed "Orvenna: its folder, data folder, shortcut and root folder" "${orvenna[@]}"
entry_exists Orvenna && fail "Orvenna's entry is still there"
expect "the chosen root stays, empty" "" "$(ls -A "$(c_drive)/アプリ")"
expect_no_copy_after_restart "nothing of either uninstaller left"
