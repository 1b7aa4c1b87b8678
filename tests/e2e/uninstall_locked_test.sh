#!/usr/bin/env bash
# A file in the install folder held open by another program: the run-time
# error report (number and description, the program's name as caption, stop
# icon) during the install folder's removal; when it is dismissed the
# program ends, and the later targets are all still there.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
install_orvenna
hold_open "the file" 'C:\Program Files\Orvenna\Orvenna.exe'

start_uninstaller
expect_uninstall_denied
[ -f "$(c_drive)/Program Files/Orvenna/Orvenna.exe" ] || fail "the file in use is gone"
[ -d "$(data_temp_dir)" ] || fail "the shared data folder was removed after the error"
[ -f "$(desktop_dir)/Orvenna.lnk" ] || fail "the shortcut was removed after the error"
echo "ok: later targets kept"
wine_stop "$HOLDER_PID"
