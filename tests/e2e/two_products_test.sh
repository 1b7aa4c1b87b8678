#!/usr/bin/env bash
# Two products on one machine: the sample kit and the kit of 花見日記 (its
# installer and uninstaller built from these sources with its own names and
# identity), each laid out by scripts/kit.sh from its build's settings; the
# second installed under a root chosen in the folder chooser. Each install
# registers itself; Wine's own Programs and Features client lists both and
# removes each through its entry: our uninstaller asks, removes all that its
# install wrote, files and entry, and leaves the other product whole. On the
# win98, winxp, win7 and win10 settings.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
[ -f "$ORV_OTHER_UNINSTALL" ] && [ -f "$ORV_OTHER_PELLISOR" ] ||
  fail "no other product's programs: cmake --build --preset win32 --target other_product"
e2e_begin
mkdir -p "$(c_drive)/ProgramData/Application Data"

other=花見日記
mkdir -p "$OUT/hanami/program" "$OUT/hanami/data"
cp "$ORV_SAMPLE_EXE" "$OUT/hanami/program/hanami.exe"
printf '花見の記録\r\n' >"$OUT/hanami/program/説明.txt"
printf '桜\r\n' >"$OUT/hanami/data/花.txt"

# lay_out DIR PELLISOR UNINSTALL SETTINGS PROGRAM-PATH... -- DATA-DIR
lay_out() {
  local dir=$1 pellisor=$2 uninstall=$3 settings=$4 parts=()
  shift 4
  while [ "$1" != -- ]; do parts+=(--program "$1"); shift; done
  "$ORV_SOURCE_DIR/scripts/kit.sh" --adspack "$ORV_ADSPACK" --dist "$dir" --no-image --pellisor "$pellisor" \
    --uninstall "$uninstall" --settings "$settings" "${parts[@]}" --data "$2" >"$OUT/kit.log" 2>&1 ||
    { cat "$OUT/kit.log" >&2; fail "kit.sh $dir"; }
}
lay_out "$OUT/kit-sample" "$ORV_PELLISOR" "$ORV_UNINSTALL" "$ORV_KIT_SETTINGS" \
  "$ORV_SOURCE_DIR/sample/program" "$ORV_SAMPLE_EXE" -- "$ORV_SOURCE_DIR/sample/data"
lay_out "$OUT/kit-other" "$ORV_OTHER_PELLISOR" "$ORV_OTHER_UNINSTALL" "$ORV_OTHER_SETTINGS" \
  "$OUT/hanami/program" -- "$OUT/hanami/data"
ln -sfn "$OUT/kit-sample" "$WINEPREFIX/dosdevices/d:"
ln -sfn "$OUT/kit-other" "$WINEPREFIX/dosdevices/e:"
mkdir -p "$OUT/expect-sample" "$OUT/expect-other"
cp "$ORV_SOURCE_DIR"/sample/program/* "$ORV_SAMPLE_EXE" "$ORV_UNINSTALL" "$OUT/expect-sample/"
cp "$OUT"/hanami/program/* "$ORV_OTHER_UNINSTALL" "$OUT/expect-other/"

# The entry's values as NAME=DATA lines, sorted; nothing when it is gone.
entry() {
  reg_query "$ENTRY_KEY\\$1" | sed -n 's/^    \([A-Za-z]*\)    REG_[A-Z_]*    \(.*\)$/\1=\2/p' | LC_ALL=C sort
}
# remove KEY DISPLAY: Programs and Features' remove, answered Yes; the done message.
remove() {
  start_programs_and_features_remove "$1" "remove-$1"
  expect_uninstaller_box "$1: question"
  expect_box_says "$1: question" "$2をアンインストールしますか？" アンインストール question
  drive click "$BOX" 6  # IDYES
  expect_uninstaller_box "$1: done"
  expect_box_says "$1: done" "$2のアンインストールが終了しました。" アンインストール information
  close_box
  wine_wait "$REMOVE_PID" 20 || fail "$1: Wine's uninstaller did not end"
}
# state DATA-PARENT: what of both products is on the disk and in the
# registry, one label a line (DATA-PARENT: where the data folders lie, under C:).
state() {
  local c
  c=$(c_drive)
  [ -e "$c/Program Files/Orvenna" ] && echo "sample folder"
  [ -e "$c/アプリ/$other" ] && echo "other folder"
  [ -e "$c/$1/Orvenna D" ] && echo "sample data"
  [ -e "$c/$1/$other D" ] && echo "other data"
  [ -e "$c/kvtemp977" ] && echo "sample root folder"
  [ -e "$(desktop_dir)/Orvenna.lnk" ] && echo "sample shortcut"
  [ -e "$(desktop_dir)/$other.lnk" ] && echo "other shortcut"
  entry_exists Orvenna && echo "sample entry"
  entry_exists "$other" && echo "other entry"
  return 0
}

round() {
  local version=$1 data=$2
  wine_windows_version "$version"
  KIT_EXE='D:\pellisor.exe'
  start_installer
  install_finishes "$version: sample"
  drive key "$DLG" escape
  expect_installer_ends
  mkdir -p "$(c_drive)/アプリ" "$(c_drive)/kvtemp977"
  KIT_EXE='E:\pellisor.exe'
  start_installer
  expect_lines "$version: the other product's lines" "$DLG" 1005 "$(installer_lines "$other" "$other")"
  choose_root 'C:\アプリ'
  install_finishes "$version: $other"
  drive key "$DLG" escape
  expect_installer_ends
  expect_tree "$version: sample files" "$OUT/expect-sample" "$(c_drive)/Program Files/Orvenna"
  expect_tree "$version: $other files" "$OUT/expect-other" "$(c_drive)/アプリ/$other"
  expect_tree "$version: $other data" "$OUT/hanami/data" "$(c_drive)/$data/$other D/kvtemp976"
  expect_link "$version: $other shortcut" "$(desktop_dir)/$other.lnk" "C:\\アプリ\\$other\\hanami.exe"

  local size
  size=$(entry "$other" | sed -n 's/^EstimatedSize=//p')
  [ -n "$size" ] || fail "$version: $other's entry has no EstimatedSize"
  expect "$version: $other's entry" "$(printf '%s\n' "DisplayIcon=C:\\アプリ\\$other\\hanami.exe" \
    "DisplayName=$other" "DisplayVersion=2.0 ベータ" "EstimatedSize=$size" "InstallLocation=C:\\アプリ\\$other" \
    "NoModify=0x1" "NoRepair=0x1" "Publisher=花見社" \
    "QuietUninstallString=\"C:\\アプリ\\$other\\uninstall.exe\" /ENTRY=\"$other\" /S" \
    "UninstallString=\"C:\\アプリ\\$other\\uninstall.exe\" /ENTRY=\"$other\"" | LC_ALL=C sort)" "$(entry "$other")"
  wine uninstaller --list </dev/null 2>&1 | iconv -f CP932 -t UTF-8 >"$OUT/list.txt" || fail "$version: wine uninstaller --list"
  for name in Orvenna "$other"; do
    grep -qF "$name" "$OUT/list.txt" || fail "$version: Programs and Features does not list $name: $(cat "$OUT/list.txt")"
  done
  echo "ok: $version: Programs and Features lists both"

  remove "$other" "$other"
  wait_removed "$version: $other's folder, data folder and shortcut" "$(c_drive)/アプリ/$other" \
    "$(c_drive)/$data/$other D" "$(desktop_dir)/$other.lnk"
  expect "$version: after removing $other" "$(printf '%s\n' "sample folder" "sample data" "sample root folder" \
    "sample shortcut" "sample entry")" "$(state "$data")"
  expect_tree "$version: sample files kept" "$OUT/expect-sample" "$(c_drive)/Program Files/Orvenna"
  remove Orvenna Orvenna
  wait_removed "$version: the sample's folder, data folder, root folder and shortcut" \
    "$(c_drive)/Program Files/Orvenna" "$(c_drive)/$data/Orvenna D" "$(c_drive)/kvtemp977" "$(desktop_dir)/Orvenna.lnk"
  expect "$version: after removing both" "" "$(state "$data")"
  expect "$version: the chosen root stays, empty" "" "$(ls -A "$(c_drive)/アプリ")"
}

round win98 "ProgramData/Application Data"
round winxp "ProgramData/Application Data"
round win7 ProgramData
round win10 ProgramData
expect_no_copy_after_restart "nothing of either uninstaller's copies left after a restart"
