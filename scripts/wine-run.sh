#!/usr/bin/env bash
# CTest's emulator for the Windows test programs: runs one under the test
# run's Wine prefix (scripts/test.sh sets it up).
# shellcheck source=scripts/wine-env.sh
source "$(dirname "$0")/wine-env.sh"
wine_require_ready
exec wine "$@"
