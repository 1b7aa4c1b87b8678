#!/usr/bin/env bash
# The uninstall started from the system's list of programs: an install under
# a root chosen in the folder chooser, registered, another product
# registered beside it. Wine's own client lists it by its display name and
# runs the entry's command; our uninstaller asks, removes everything the
# install wrote and the entry, tells so, and leaves the other product and
# nothing of itself (its copy goes at the next start). Then the quiet form,
# No, and the refusals.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:3000; 表.txt:33" "d|d|d; x.dat:5"
mkdir -p "$(c_drive)/アプリ/表ソフト"
root='C:\アプリ\表ソフト'
folder="$root\\Orvenna"

# The other product, as its own install leaves it.
other_product() {
  mkdir -p "$(c_drive)/アプリ/表ソフト/花見日記" "$(c_drive)/ProgramData/花見日記 D"
  echo keep >"$(c_drive)/アプリ/表ソフト/花見日記/hanami.exe"
  echo keep >"$(c_drive)/ProgramData/花見日記 D/d.dat"
  echo keep >"$(desktop_dir)/花見日記.lnk"
  register_install 花見日記 "$root\\花見日記"
}
expect_other_product_whole() {
  for f in "アプリ/表ソフト/花見日記/hanami.exe" "アプリ/表ソフト/花見日記/uninstall.exe" "ProgramData/花見日記 D/d.dat"; do
    [ -f "$(c_drive)/$f" ] || fail "$1: the other product lost $f"
  done
  [ -f "$(desktop_dir)/花見日記.lnk" ] || fail "$1: the other product lost its shortcut"
  entry_exists 花見日記 || fail "$1: the other product lost its entry"
  echo "ok: $1: the other product whole"
}
install_registered() {
  start_installer
  choose_root "$root"
  install_finishes
  drive key "$DLG" escape
  expect_installer_ends
  register_install Orvenna "$folder"
}
gone=("$(c_drive)/アプリ/表ソフト/Orvenna" "$(c_drive)/ProgramData/Orvenna D" "$(desktop_dir)/Orvenna.lnk")

other_product
install_registered
wine uninstaller --list </dev/null >"$OUT/list.txt" 2>&1
grep -qx 'Orvenna|||Orvenna' <(tr -d '\r' <"$OUT/list.txt") || fail "Orvenna not listed (see $OUT/list.txt)"
grep -q '花見日記' <(iconv -f CP932 -t UTF-8 <"$OUT/list.txt" 2>/dev/null || cat "$OUT/list.txt") ||
  grep -q '花見日記' "$OUT/list.txt" || fail "the other product not listed (see $OUT/list.txt)"
echo "ok: Wine's list of programs shows both"

# Asked; Yes; done.
start_programs_and_features_remove Orvenna
expect_uninstaller_box "question"
expect_box_says "question" "Orvennaをアンインストールしますか？" "アンインストール" question
wine_screenshot "$OUT/question.png"
drive click "$BOX" 6
expect_uninstaller_box "done"
expect_box_says "done" "Orvennaのアンインストールが終了しました。" "アンインストール" information
close_box
wait_removed "install folder, data folder, shortcut" "${gone[@]}"
entry_exists Orvenna && fail "the entry is still there"
echo "ok: the entry is gone"
[ -d "$(c_drive)/アプリ/表ソフト" ] || fail "the chosen root went too"
wine_wait "$REMOVE_PID" 10 || fail "Wine's uninstaller did not end"
expect_other_product_whole "registered uninstall"
expect_no_copy_after_restart "nothing of the uninstaller left"

# No: nothing goes.
install_registered
start_programs_and_features_remove Orvenna
expect_uninstaller_box "question again"
drive click "$BOX" 7
drive gone "$BOX" || fail "the question stayed"
if drive wait -t 1000 "#32770" "アンインストール" >/dev/null 2>&1; then fail "a box after No"; fi
[ -f "$(c_drive)/アプリ/表ソフト/Orvenna/uninstall.exe" ] && entry_exists Orvenna || fail "No removed something"
echo "ok: No removes nothing"

# The quiet form: the entry's QuietUninstallString, no box at all.
wine_start quiet "$folder\\uninstall.exe" /ENTRY=Orvenna /S
wait_removed "quiet: install folder, data folder, shortcut" "${gone[@]}"
if drive wait -t 1500 "#32770" "アンインストール" >/dev/null 2>&1; then fail "quiet: a box appeared"; fi
echo "ok: quiet: no box"
for _ in $(seq 50); do entry_exists Orvenna || break; sleep 0.1; done
entry_exists Orvenna && fail "quiet: the entry is still there"
expect_other_product_whole "quiet uninstall"

# Refusals: an edited InstallLocation, another product's entry. Nothing goes.
install_registered
reg_set Orvenna InstallLocation 'C:\'
start_programs_and_features_remove Orvenna refuse
expect_uninstaller_box "drive root"
expect_box_says "drive root" \
  "登録 HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvenna の InstallLocation「C:\\」は削除しません: ドライブのルートです。何も削除していません。" \
  "アンインストール" stop
close_box
wine_start refuse-other "$folder\\uninstall.exe" /ENTRY=花見日記
expect_uninstaller_box "another product's entry"
expect_box_says "another product's entry" "登録「花見日記」はこの製品（Orvenna）の登録ではありません。何も削除していません。" \
  "アンインストール" stop
close_box
wine_start refuse-usage "$folder\\uninstall.exe" /X
expect_uninstaller_box "an unknown argument"
expect_box_says "an unknown argument" \
  $'「/X」は使えない引数です。何も削除していません。\n\n使い方: uninstall.exe [/ENTRY="登録の名前" [/S]]' "アンインストール" stop
close_box
# A character without a code page 932 form is an error, never a look-alike
# that could name another entry.
wine_start refuse-hangul "$folder\\uninstall.exe" /ENTRY=한국
expect_uninstaller_box "an argument without a code page form"
drive text "$BOX" 65535 >"$OUT/hangul.txt"
grep -q '」は使えない引数です。何も削除していません。' "$OUT/hangul.txt" || fail "no usage message (see $OUT/hangul.txt)"
echo "ok: an argument without a code page form: the usage message"
close_box
sleep 1
for p in "${gone[@]}"; do [ -e "$p" ] || fail "a refusal removed $p"; done
entry_exists Orvenna || fail "a refusal removed the entry"
expect_other_product_whole "refusals"
