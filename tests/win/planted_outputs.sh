#!/usr/bin/env bash
# Plants from the Unix side, under names that the Windows file layer then
# opens as outputs (WinPlantedOutput): another user's file, a second name of
# an outside file, a link to nothing, a link to a folder. Nothing outside
# may change, and what is written must be a file of this user's own.
# Wine shows a Unix link to a file as a plain file and writes through it:
# that rule is tested on the POSIX side only.
set -euo pipefail
# shellcheck source=scripts/wine-env.sh
source "$(dirname "$0")/../../scripts/wine-env.sh"
wine_require_ready
test_exe=$1
root=$WINEPREFIX/drive_c/orvout$$
rm -rf "$root"
mkdir -p "$root/out" "$root/vdir"
echo keep >"$root/victim"
echo keep >"$root/vdir/canary"
echo theirs >"$root/out/theirs.bin"
chown 65534:65534 "$root/out/theirs.bin" 2>/dev/null || echo "not root: another user's file not planted"
ln "$root/victim" "$root/out/hard.bin"
ln -s "$root/made" "$root/out/dangling.bin"
ln -s "$root/vdir" "$root/out/folderlink.bin"
status=0
ORV_PLANTED="C:\\orvout$$\\out" wine "$test_exe" --gtest_filter=WinPlantedOutput.* </dev/null >"$root.log" 2>&1 ||
  { tr -d '\r' <"$root.log"; status=1; }
for f in victim vdir/canary; do
  [ "$(cat "$root/$f")" = keep ] || { echo "changed $f behind a planted name" >&2; status=1; }
done
[ ! -e "$root/made" ] || { echo "made the file a dangling link points to" >&2; status=1; }
for f in theirs.bin hard.bin; do
  [ "$(LC_ALL=C stat -c '%u %h %F' "$root/out/$f")" = "$(id -u) 1 regular file" ] ||
    { echo "out/$f is not a file of our own: $(LC_ALL=C stat -c '%u %h %F' "$root/out/$f")" >&2; status=1; }
done
[ -L "$root/out/dangling.bin" ] && [ -L "$root/out/folderlink.bin" ] || { echo "a refused link is gone" >&2; status=1; }
rm -rf "$root" "$root.log"
exit $status
