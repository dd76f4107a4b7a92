#!/usr/bin/env bash
# Builds and runs every benchmark, or the named ones, and prints each figure beside its target.
# Fails if a figure misses its target or a benchmark does not finish.
#   bench/run.sh [NAME...]      such as json_bench
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh application tests
cmake --preset release -DQUORBELA_BENCHMARKS=ON >&2
cmake --build build --target benchmarks >&2

[ $# -gt 0 ] || set -- $(cd build/bench && echo *_bench)
output=$(mktemp)
trap 'rm -f "$output"' EXIT
missed=0
broken=()
for name in "$@"; do
    echo "== $name"
    # Each figure is one line that begins with "met" or "MISSED"; the rest is the benchmark's log.
    "build/bench/$name" 2>&1 | tee "$output" || broken+=("$name")
    missed=$((missed + $(grep -c '^MISSED' "$output" || true)))
done

echo "== $missed figures missed their targets${broken:+; these did not finish: ${broken[*]}}"
[ "$missed" -eq 0 ] && [ ${#broken[@]} -eq 0 ]
