#!/usr/bin/env bash
# GetOSVersion under each Windows version Wine can pretend to be, set for the
# probe program alone (AppDefaults), never for the whole prefix.
set -uo pipefail
# shellcheck source=scripts/wine-env.sh
source "$(dirname "$0")/../../scripts/wine-env.sh"
wine_require_ready
probe=$1
name=$(basename "$probe")
key="HKCU\\Software\\Wine\\AppDefaults\\$name"
status=0
for row in "win98 10" "winme 90" "winxp 5" "win7 6" "win8 6" "win10 6"; do
  set -- $row
  wine reg add "$key" /v Version /d "$1" /f >/dev/null 2>&1 </dev/null
  got=$(wine "$probe" </dev/null 2>/dev/null | tr -d '\r')
  if [ "$got" = "$2" ]; then
    echo "$1: \"$got\""
  else
    echo "$1: \"$got\", expected \"$2\"" >&2
    status=1
  fi
done
wine reg delete "$key" /f >/dev/null 2>&1 </dev/null
exit $status
