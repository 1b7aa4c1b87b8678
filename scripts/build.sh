#!/usr/bin/env bash
# The main job: installs what is missing and builds the Windows programs.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
mkdir -p build
cmake --preset win32 >build/win32.configure.log 2>&1 || { cat build/win32.configure.log; exit 1; }
cmake --build --preset win32 -j "$(nproc 2>/dev/null || echo 2)"
