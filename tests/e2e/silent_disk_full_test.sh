#!/usr/bin/env bash
# A full disk in a silent run: a 1 MiB tmpfs as drive F:, given as the
# root. The entry that does not fit stops the install with exit code 4 and
# the disk-full report in the log, after the steps before it; nothing after
# it is done. Then the log itself on the full disk: the install stops at
# its first line that cannot be written, with 4, before anything is made.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
DISK=$OUT/disk
small_drive "$DISK" f
e2e_begin
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:3000; big.bin:2000000; after.txt:5" "d|d|d; x.dat:5"
small_drive_mount

run_installer /S '/DIR=F:\' '/LOG=C:\i.log'
expect "exit code" 4 "$STATUS"
expect_log "the log" "$(c_drive)/i.log" "$(cat <<'LINES'
start: "D:\pellisor.exe" /S /DIR=F:\ /LOG=C:\i.log
kit: D:\dataa.ads: display name "Orvenna", folder "Orvenna", launch file "Orvenna.exe"
install: root F:\
folder: F:\\Orvenna
file: F:\\Orvenna\Orvenna.exe
error: F:\Orvenna\big.bin へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。
exit: exit code 4: a file error while installing or removing
LINES
)"
cmp -s "$OUT/expect-a/Orvenna.exe" "$DISK/Orvenna/Orvenna.exe" || fail "Orvenna.exe is not whole"
expect "nothing after the failing entry" "Orvenna.exe big.bin" "$(cd "$DISK/Orvenna" && LC_ALL=C ls | tr '\n' ' ' | sed 's/ $//')"
[ ! -e "$(desktop_dir)/Orvenna.lnk" ] || fail "a shortcut was written"
[ ! -e "$(c_drive)/ProgramData/Orvenna D" ] || fail "the data step ran"
echo "ok: no shortcut, no data step"

# The disk full to the last byte holds the log.
rm -rf "$DISK/Orvenna"
dd if=/dev/zero of="$DISK/filler" bs=4k 2>/dev/null || true
mkdir -p "$(c_drive)/Apps"
run_installer /S '/DIR=C:\Apps' '/LOG=F:\i.log'
expect "log on a full disk: exit code" 4 "$STATUS"
[ -z "$(ls -A "$(c_drive)/Apps")" ] || fail "installed although the log could not be written"
[ ! -s "$DISK/i.log" ] || fail "the log holds $(stat -c %s "$DISK/i.log") bytes"
echo "ok: nothing installed without its log"
