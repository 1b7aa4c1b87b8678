#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (address and undefined
# sanitizers) in build/fuzz/, runs them side by side for SECONDS each
# (default 60), and prints each one's executions, speed, coverage and corpus.
# New inputs gather in build/fuzz/corpus/<target>/, crashes in
# build/fuzz/artifacts/<target>/. Usage: fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh test
# shellcheck source=scripts/lib.sh
source scripts/lib.sh

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(archive path roundtrip)
out=build/fuzz

configure_logged "$out.configure.log" -S . -B "$out" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_LIBFUZZER=ON -DORV_SANITIZE=ON
cmake --build "$out" -j "$(nproc)" --target "${targets[@]/%/_fuzzer}" >"$out.build.log" 2>&1 ||
  { tail -50 "$out.build.log"; exit 1; }

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The targets' scratch folders: memory is several times faster than disk here.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t" "$out/artifacts/$t"
  "$out/fuzz/${t}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$t/" "$out/corpus/$t" "fuzz/corpus/$t" "fuzz/regressions/$t" \
    >"$out/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  wait "${pids[$i]}" || status=1
done

printf '%-10s %12s %8s %6s %7s %8s %12s  %s\n' target executions exec/s cov ft corpus "corpus bytes" result
for t in "${targets[@]}"; do
  log="$out/$t.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  # The corpus as libFuzzer holds it at the end: inputs and their total size.
  units=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$last")
  bytes=$(sed -n 's/.* corp: [0-9]*\/\([0-9]*[bKM]*\).*/\1/p' <<<"$last")
  if grep -qE '^(==[0-9]+==ERROR|SUMMARY: |fuzz property failed|.*runtime error:)' "$log" ||
     [ -n "$(ls -A "$out/artifacts/$t")" ]; then
    result="FAILED (see $log)"
    status=1
  else
    result=ok
  fi
  printf '%-10s %12s %8s %6s %7s %8s %12s  %s\n' "$t" "${execs:-?}" "${speed:-?}" "${cov:-?}" "${ft:-?}" \
    "${units:-?}" "${bytes:-?}" "$result"
done
exit $status
