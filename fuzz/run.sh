#!/usr/bin/env bash
# Builds the libFuzzer targets under the sanitizers and runs them side by side.
#   fuzz/run.sh [SECONDS [TARGET...]]      600 seconds and all targets by default
# What crashes a target is left in build/fuzz/found/. Once it is mended, add it to fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
targets=("${@:2}")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(ls fuzz/corpus)

scripts/install-packages.sh application tests analysis
cmake --preset fuzz
cmake --build build/fuzz --target "${targets[@]/#/fuzz_}"

declare -A jobs
for target in "${targets[@]}"; do
    mkdir -p "build/fuzz/grown/$target" build/fuzz/found
    # The pasteboards are synced to the disk, so the temporary home is kept in memory.
    TMPDIR=/dev/shm "build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=8192 -timeout=60 \
        -artifact_prefix="build/fuzz/found/$target-" "build/fuzz/grown/$target" "fuzz/corpus/$target" \
        >"build/fuzz/$target.log" 2>&1 &
    jobs[$target]=$!
done

status=0
for target in "${targets[@]}"; do
    if wait "${jobs[$target]}"; then
        echo "$target: $(grep -a '^Done' "build/fuzz/$target.log")"
    else
        echo "$target: FAILED, see build/fuzz/$target.log"
        status=1
    fi
done
exit $status
