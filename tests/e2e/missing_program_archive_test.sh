#!/usr/bin/env bash
# No "dataa.ads": the stop-icon report, captioned with the program's name,
# comes before the dialog shows; then the dialog opens at 0,0 with an empty
# list, and the install button gives the same report again and makes
# nothing. Started under another name, the caption follows the file name.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin

# check_start EXE-NAME CAPTION SHOT
check_start() {
  e2e_kit - "d|d|d; x.dat:5" "$1"
  wine_start installer "$KIT_EXE"
  INSTALLER_PID=$ORV_BG_PID
  BOX=$(drive wait "#32770" "$2") || fail "no report captioned $2"
  expect_box_says "report of the missing archive" 'D:\dataa.ads が見つかりませんでした。' "$2" stop
  DLG=$(drive find "#32770" "インストーラ") || fail "no dialog behind the report"
  expect "the dialog is not shown yet" "hidden disabled" "$(drive state "$DLG")"
  wine_screenshot "$OUT/$3-report.png"
  close_box
  drive wait "#32770" "インストーラ" >/dev/null || fail "the dialog did not show"
  expect "dialog at the top left" "0 0" "$(drive rect "$DLG" | cut -d' ' -f1,2)"
  expect "empty list" "" "$(drive lines "$DLG" 1005)"
  expect "install root" 'C:\Program Files' "$(drive text "$DLG" 1002)"
  wine_screenshot "$OUT/$3-dialog.png"
  drive click "$DLG" 1000
  expect_box "$DLG"
  expect_box_says "install: the same report" 'D:\dataa.ads が見つかりませんでした。' "$2" stop
  close_box
  drive key "$DLG" escape
  expect_installer_ends
  expect_nothing_installed "$(c_drive)/Program Files" d d
  rm -f "$KIT/$1"
}

check_start pellisor.exe pellisor dialog
check_start "表示ソフト.exe" "表示ソフト" renamed
