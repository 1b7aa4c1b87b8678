#!/usr/bin/env bash
# A shared data folder that another Unix user made beforehand (Wine reports
# its owner as another account): the data step refuses it and writes
# nothing into it.
set -euo pipefail
# shellcheck source=scripts/wine-env.sh
source "$(dirname "$0")/../../scripts/wine-env.sh"
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/../../scripts/lib.sh"
wine_require_ready
if [ "$(id -u)" != 0 ]; then
  echo "$(basename "$0"): giving a folder to another user needs root; skipped"
  exit 0
fi
test_exe=$1
root=$WINEPREFIX/drive_c/orvown$$
rm -rf "$root"
mkdir -p "$root/Orvenna D"
chown 65534:65534 "$root/Orvenna D"
chmod 777 "$root/Orvenna D"
status=0
ORV_FOREIGN_PROFILE="C:\\orvown$$" wine "$test_exe" --gtest_filter=InstallHoldTest.DataFolderOfAnotherUserIsRefused \
  </dev/null 2>&1 | tr -d '\r' >"$root.log" || true
grep -q '^\[  PASSED  \] 1 test' "$root.log" || { cat "$root.log"; status=1; }
grep '^\[ wine \]' "$root.log" || true
[ -d "$root/Orvenna D" ] || { echo "the folder of another user is gone" >&2; status=1; }
left=$(tree_list "$root/Orvenna D")
[ -z "$left" ] || { echo "written into the folder of another user: $left" >&2; status=1; }
rm -rf "$root" "$root.log"
exit $status
