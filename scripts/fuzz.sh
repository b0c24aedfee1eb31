#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each on its committed seed corpus
# (copied, so the seeds stay as committed) for a fixed number of inputs from a fixed
# random seed, so every run explores the same inputs, within a time cap per target.
# Prints the executions. Usage: scripts/fuzz.sh [seconds per target, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
runs=${FUZZ_RUNS:-200000}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVIDMORA_WERROR=ON -DVIDMORA_FUZZ=ON -DVIDMORA_SANITIZE=address,undefined,fuzzer-no-link \
  -DVIDMORA_BUILD_GUI=OFF -DVIDMORA_BUILD_TESTS=OFF -DVIDMORA_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"

total=0
failed=0
for seeds in tests/fuzz/corpus/*/; do
  target=$(basename "$seeds")
  work=$(mktemp -d)
  log="build-fuzz/$target.log"
  if ASAN_OPTIONS=detect_leaks=1 ./build-fuzz/bin/"$target" -seed=1 -runs="$runs" -max_total_time="$seconds" \
       -timeout=5 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
       -artifact_prefix="build-fuzz/$target-" "$work" "$seeds" >"$log" 2>&1; then
    executed=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || echo 0)
    total=$((total + executed))
    echo "fuzz $target: $executed executions, no failure"
  else
    failed=$((failed + 1))
    echo "fuzz $target: FAILED"
    tail -n 40 "$log"
  fi
  rm -rf "$work"
done
echo "fuzz: $total executions in all"
[ "$failed" -eq 0 ]
