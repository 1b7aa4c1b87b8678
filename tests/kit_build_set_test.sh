#!/usr/bin/env bash
# The kit build needs none of the test packages: the host tree configures
# without GoogleTest (no tests then) and builds adspack.
# usage: kit_build_set_test.sh REPO_DIR
set -euo pipefail
repo=$1
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
cmake -S "$repo" -B "$t" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$t.log" 2>&1 ||
  { cat "$t.log" >&2; rm -f "$t.log"; echo "FAIL: the host tree does not configure without GoogleTest" >&2; exit 1; }
rm -f "$t.log"
cmake --build "$t" -j "$(nproc)" --target adspack >/dev/null || { echo "FAIL: adspack does not build" >&2; exit 1; }
"$t/tools/adspack/adspack" --help >/dev/null || { echo "FAIL: adspack does not run" >&2; exit 1; }
if [ -e "$t/tests" ]; then echo "FAIL: tests configured without GoogleTest" >&2; exit 1; fi
echo "ok: adspack builds without GoogleTest"
