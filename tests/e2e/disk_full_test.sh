#!/usr/bin/env bash
# A full disk: a 1 MiB tmpfs linked as drive F: and chosen as the root (a
# drive's top folder). WriteFile fails with 112 in the entry that does not
# fit: the disk-full report names that file; the entry before it is whole,
# the failing file holds a prefix of its entry, no later entry, shortcut or
# data step happens; with room again, the next press installs everything.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
DISK=$OUT/disk
# Unmounted however the scenario ends.
wine_scenario_stop() {
  wine_env_stop
  umount "$DISK" 2>/dev/null || true
}
e2e_begin
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:3000; big.bin:2000000; after.txt:5" "d|d|d; x.dat:5"
mkdir -p "$DISK"
mount -t tmpfs -o size=1m orv-e2e-disk "$DISK" || fail "cannot mount a tmpfs (needs root)"
ln -sfn "$DISK" "$WINEPREFIX/dosdevices/f:"
# The shell lists the drives it found when the prefix's services started.
wineserver -k
wineserver -w
wine_server_warm "$OUT/wineserver.log"

start_installer
choose_root 'F:\'

drive click "$DLG" 1000
expect_box "$DLG"
expect_box_says "report" 'F:\Orvenna\big.bin へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。' pellisor stop
wine_screenshot "$OUT/report.png"
close_box
expect_no_box "$DLG" "no finishing message"
cmp -s "$OUT/expect-a/Orvenna.exe" "$DISK/Orvenna/Orvenna.exe" || fail "Orvenna.exe is not whole"
echo "ok: the entry before the failure is whole"
size=$(stat -c %s "$DISK/Orvenna/big.bin")
[ "$size" -gt 0 ] && [ "$size" -lt 2000000 ] || fail "big.bin holds $size bytes"
cmp -s -n "$size" "$OUT/expect-a/big.bin" "$DISK/Orvenna/big.bin" || fail "big.bin is not a prefix of its entry"
echo "ok: the failing file holds the first $size bytes of its entry"
expect "nothing after the failing entry" "Orvenna.exe big.bin" "$(cd "$DISK/Orvenna" && LC_ALL=C ls | tr '\n' ' ' | sed 's/ $//')"
[ ! -e "$(desktop_dir)/Orvenna.lnk" ] || fail "a shortcut was written"
[ ! -e "$(c_drive)/ProgramData/Orvenna D" ] || fail "the data step ran"
echo "ok: no shortcut, no data step"

# Room again: the same press now installs everything, in F:\\Orvenna.
mount -o remount,size=8m "$DISK"
install_finishes
expect_uninstaller_copy
expect_tree "program files" "$OUT/expect-a" "$DISK/Orvenna"
expect_tree "data files" "$OUT/expect-b" "$(data_temp_dir)"
drive key "$DLG" escape
expect_installer_ends
