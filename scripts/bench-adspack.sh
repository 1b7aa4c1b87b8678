#!/usr/bin/env bash
# Throughput of the packer on real (not sparse) data: create, verify and
# extract of MIB mebibytes in 8 files. Prints figures; checks nothing.
# usage: scripts/bench-adspack.sh [ADSPACK] [MIB]
set -euo pipefail
cd "$(dirname "$0")/.."
adspack=${1:-build/host/tools/adspack/adspack}
mib=${2:-512}
[ -x "$adspack" ] || { echo "bench: no $adspack; build the host preset first" >&2; exit 1; }
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
mkdir "$t/in"
for i in $(seq 1 8); do head -c $((mib * 1048576 / 8)) /dev/urandom >"$t/in/part$i.bin"; done
sync
measure() {
  local label=$1 start end  # mib=0: a job that reads only the tables
  shift
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v l="$label" -v s="$start" -v e="$end" -v m="$mib" \
    'BEGIN { printf "%-8s %7.3f s", l, e - s; if (m) printf "  %8.1f MiB/s", m / (e - s); print "" }'
}
echo "adspack: $mib MiB in 8 files"
measure create "$adspack" create --data -o "$t/a.ads" "$t/in"
mib=0 measure verify "$adspack" verify --data "$t/a.ads"
measure extract "$adspack" extract "$t/a.ads" "$t/out"
