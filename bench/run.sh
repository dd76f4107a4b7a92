#!/usr/bin/env bash
# Builds and runs every benchmark, or the named ones, and prints each figure beside its target.
#   bench/run.sh [NAME...]      such as json_bench
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh application tests
cmake --preset release -DQUORBELA_BENCHMARKS=ON >&2
cmake --build build --target benchmarks >&2

[ $# -gt 0 ] || set -- $(cd build/bench && echo *_bench)
for name in "$@"; do
    echo "== $name"
    "build/bench/$name"
done
