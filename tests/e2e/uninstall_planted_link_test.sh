#!/usr/bin/env bash
# A folder link planted in C:\kvtemp977 (any user may make that folder) to a
# folder of somebody else's: uninstall.exe never removes what lies behind
# it. Wine has no call that removes a Unix folder link itself, so the
# removal refuses it with the run-time error report and the program ends;
# the earlier targets are gone, the later ones and the link's target stay.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
install_orvenna
victim="$(c_drive)/victim"
mkdir -p "$victim/deep" "$(c_drive)/kvtemp977"
printf 'keep' >"$victim/canary.txt"
printf 'keep' >"$victim/deep/canary.txt"
printf 'x' >"$(c_drive)/kvtemp977/a.txt"
ln -s "$victim" "$(c_drive)/kvtemp977/link"

start_uninstaller
expect_uninstall_denied
expect "nothing behind the link lost" "canary.txt deep deep/canary.txt" \
  "$(tree_list "$victim")"
[ -L "$(c_drive)/kvtemp977/link" ] || fail "the link went"
expect "canaries whole" "keepkeep" "$(cat "$victim/canary.txt" "$victim/deep/canary.txt")"
[ ! -e "$(c_drive)/Program Files/Orvenna" ] || fail "the install folder was not removed"
[ ! -e "$(c_drive)/ProgramData/Orvenna D" ] || fail "the shared data folder was not removed"
[ -f "$(desktop_dir)/Orvenna.lnk" ] || fail "the shortcut was removed after the error"
echo "ok: earlier targets gone, the shortcut after the error kept"
