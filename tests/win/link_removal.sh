#!/usr/bin/env bash
# Unix folder links (the only kind of link Wine has) inside a folder that
# DeleteFolder removes: what lies behind each link must all stay, an empty
# folder included. Wine lists such a link as a reparse point but opens its
# target even when asked for the link itself, and RemoveDirectoryA on the
# link would remove an empty target: the removal refuses the link, so the
# run ends with an error and the link stays.
set -euo pipefail
if [ -z "${ORV_WINE_READY:-}" ]; then
  echo "$(basename "$0"): no test Wine prefix; run the Windows tests through scripts/test.sh" >&2
  exit 2
fi
test_exe=$1
root=$WINEPREFIX/drive_c/orvlink$$
rm -rf "$root"
mkdir -p "$root/tree/sub" "$root/victim/deep" "$root/empty"
echo keep >"$root/victim/canary.txt"
echo keep >"$root/victim/deep/canary2.txt"
echo x >"$root/tree/a.txt"
echo x >"$root/tree/sub/b.txt"
ln -s "$root/victim" "$root/tree/sub/link"
ln -s "$root/victim" "$root/tree/link2"
ln -s "$root/empty" "$root/tree/sub/link3"
out=$(ORV_REMOVE_TREE="C:\\orvlink$$\\tree" wine "$test_exe" --gtest_filter=WinRuntimeScenario.RemoveNamedTree </dev/null 2>&1 | tr -d '\r')
status=0
echo "$out" | grep '^error ' || { echo "$out"; status=1; }
for f in victim/canary.txt victim/deep/canary2.txt; do
  if [ "$(cat "$root/$f" 2>/dev/null)" != keep ]; then echo "lost $f behind the link" >&2; status=1; fi
done
[ -d "$root/empty" ] || { echo "lost the empty folder behind a link" >&2; status=1; }
left=$(cd "$root/tree" && find . | sort | tr '\n' ' ')
echo "left in the tree: $left"
rm -rf "$root"
exit $status
