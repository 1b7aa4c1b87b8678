#!/usr/bin/env bash
# A file in the install folder held open by another program: the run-time
# error report (number and description, the program's name as caption, stop
# icon) during the install folder's removal; when it is dismissed the
# program ends, and the later targets are all still there.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
install_orvenna
wine_start holder "$ORV_GUIDRIVER" hold 'C:\Program Files\Orvenna\Orvenna.exe'
HOLDER_PID=$ORV_BG_PID
for _ in $(seq 50); do grep -q held "$OUT/holder.log" 2>/dev/null && break; sleep 0.1; done
grep -q held "$OUT/holder.log" || fail "the file could not be held open"

start_uninstaller
drive click "$FORM" 1
expect_box "$FORM"
expect_box_says "report" $'実行時エラー \'70\':\n\nアクセスが拒否されました。' uninstall stop
wine_screenshot "$OUT/report.png"
close_box
expect_uninstaller_ends
[ -f "$(c_drive)/Program Files/Orvenna/Orvenna.exe" ] || fail "the file in use is gone"
[ -d "$(data_temp_dir)" ] || fail "the shared data folder was removed after the error"
[ -f "$(desktop_dir)/Orvenna.lnk" ] || fail "the shortcut was removed after the error"
echo "ok: later targets kept"
wine_stop "$HOLDER_PID"
