#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds every preset, runs
# the host tests (plain and with sanitizers) and the Windows tests under a
# Wine prefix and X display of this run's own.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh test
# shellcheck source=scripts/lib.sh
source scripts/lib.sh

jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p build
for preset in host host-asan win32 win32-tests; do
  echo "== build $preset"
  configure_logged "build/$preset.configure.log" --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
done
# Another product's programs, for the scenario with two products.
cmake --build --preset win32 -j "$jobs" --target other_product plain_product

echo "== test host"
ctest --preset host
echo "== test host-asan"
ctest --preset host-asan

# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
trap wine_env_stop EXIT
echo "== start Wine (fresh prefix, Xvfb)"
wine_env_start "$PWD/build/wine"

echo "== test win32-tests"
ctest --preset win32-tests
echo "== test win32"
# The last run ends the output with its summary line.
ctest --preset win32
