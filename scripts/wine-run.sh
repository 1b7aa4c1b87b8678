#!/usr/bin/env bash
# CTest's emulator for the Windows test programs: runs one under the test
# run's Wine prefix (scripts/test.sh sets it up).
if [ -z "${ORV_WINE_READY:-}" ]; then
  echo "wine-run: no test Wine prefix; run the Windows tests through scripts/test.sh" >&2
  exit 2
fi
exec wine "$@"
