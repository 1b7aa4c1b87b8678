#!/usr/bin/env bash
# What only the Unix side can plant in a folder that DeleteFolder removes, or
# at the file that Kill deletes: Unix links (the only kind of link Wine has),
# a name holding "\", a second hard name. Wine lists a folder link as a
# reparse point, a file link as a plain file, and opens the target of either
# even when asked for the link itself; no Win32 call removes the link. The
# removal refuses a link (its handle names the target, not the folder's
# item) with error 70 (75 from Kill), and what lies behind it all stays. A
# name with "\" is refused the same way. A hard-linked read-only file loses
# only its name in the tree: the other name keeps its bytes and its mode.
set -euo pipefail
# shellcheck source=scripts/wine-env.sh
source "$(dirname "$0")/../../scripts/wine-env.sh"
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/../../scripts/lib.sh"
wine_require_ready
test_exe=$1
root=$WINEPREFIX/drive_c/orvlink$$
status=0
fail() { echo "FAIL [$case]: $*" >&2; status=1; }

# run_case NAME VARIABLE WINDOWS_PATH EXPECTED_ERROR: runs the scenario hook
# with VARIABLE (ORV_REMOVE_TREE or ORV_KILL_FILE) set to the path.
run_case() {
  case=$1
  local out
  out=$(env "$2=$3" wine "$test_exe" --gtest_filter=WinRuntimeScenario.RemoveNamedTree </dev/null 2>&1 | tr -d '\r')
  local got
  got=$(echo "$out" | sed -n 's/^error //p')
  [ "$got" = "$4" ] || { echo "$out"; fail "error '$got', expected $4"; }
  echo "$case: error $got; left in the tree: $(tree_list "$root/tree")"
}

# A fresh root with the tree to remove and, beside it, a victim folder.
fresh() {
  rm -rf "$root"
  mkdir -p "$root/tree/sub" "$root/victim/deep" "$root/empty"
  echo keep >"$root/victim/canary.txt"
  echo keep >"$root/victim/deep/canary2.txt"
  echo x >"$root/tree/a.txt"
  echo x >"$root/tree/sub/b.txt"
}

victim_whole() {
  for f in victim/canary.txt victim/deep/canary2.txt; do
    [ "$(cat "$root/$f" 2>/dev/null)" = keep ] || fail "lost $f"
  done
  [ -d "$root/empty" ] || fail "lost the empty folder"
}

fresh
ln -s "$root/victim" "$root/tree/sub/link"
ln -s "$root/victim" "$root/tree/link2"
ln -s "$root/empty" "$root/tree/sub/link3"
run_case "folder links" ORV_REMOVE_TREE "C:\\orvlink$$\\tree" 70
victim_whole

fresh
ln -s "$root/victim/canary.txt" "$root/tree/sub/flink"
run_case "file link" ORV_REMOVE_TREE "C:\\orvlink$$\\tree" 70
victim_whole
[ -L "$root/tree/sub/flink" ] || fail "the link went"

# "..\victim" joined to the tree's path names the victim beside the tree.
fresh
mkdir "$root/tree/..\\victim"
echo x >"$root/tree/..\\victim/x.txt"
run_case "name with a backslash" ORV_REMOVE_TREE "C:\\orvlink$$\\tree" 70
victim_whole

fresh
echo kept >"$root/kept.txt"
chmod 444 "$root/kept.txt"
ln "$root/kept.txt" "$root/tree/sub/twin.txt"
chmod 444 "$root/tree/sub/b.txt"
run_case "read-only file with a second name" ORV_REMOVE_TREE "C:\\orvlink$$\\tree" 0
[ ! -e "$root/tree" ] || fail "the tree stays"
[ "$(stat -c '%a %h' "$root/kept.txt")" = "444 1" ] || fail "kept.txt is now $(stat -c '%a %h' "$root/kept.txt")"
[ "$(cat "$root/kept.txt")" = kept ] || fail "kept.txt lost its bytes"

fresh
ln -s "$root/victim/canary.txt" "$root/tree/Orvenna.lnk"
run_case "Kill of a file link" ORV_KILL_FILE "C:\\orvlink$$\\tree\\Orvenna.lnk" 75
victim_whole
[ -L "$root/tree/Orvenna.lnk" ] || fail "the link went"

rm -rf "$root"
exit $status
