#!/usr/bin/env bash
# A Unix folder link (the only kind of link Wine has) inside a folder that
# DeleteFolder removes: what lies behind the link must all stay. Wine shows
# the link as a reparse point; RemoveDirectoryA cannot remove it and, on an
# empty target, would remove the target, so the canary is what tells.
set -euo pipefail
if [ -z "${ORV_WINE_READY:-}" ]; then
  echo "$(basename "$0"): no test Wine prefix; run the Windows tests through scripts/test.sh" >&2
  exit 2
fi
test_exe=$1
root=$WINEPREFIX/drive_c/orvlink$$
rm -rf "$root"
mkdir -p "$root/tree/sub" "$root/victim/deep"
echo keep >"$root/victim/canary.txt"
echo keep >"$root/victim/deep/canary2.txt"
echo x >"$root/tree/a.txt"
echo x >"$root/tree/sub/b.txt"
ln -s "$root/victim" "$root/tree/sub/link"
ln -s "$root/victim" "$root/tree/link2"
out=$(ORV_REMOVE_TREE="C:\\orvlink$$\\tree" wine "$test_exe" --gtest_filter=WinRuntimeScenario.RemoveNamedTree </dev/null 2>&1 | tr -d '\r')
status=0
echo "$out" | grep '^error ' || { echo "$out"; status=1; }
for f in victim/canary.txt victim/deep/canary2.txt; do
  if [ "$(cat "$root/$f" 2>/dev/null)" != keep ]; then echo "lost $f behind the link" >&2; status=1; fi
done
left=$(cd "$root/tree" && find . | sort | tr '\n' ' ')
echo "left in the tree: $left"
rm -rf "$root"
exit $status
