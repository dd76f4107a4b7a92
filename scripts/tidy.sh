#!/usr/bin/env bash
# Runs clang-tidy over src/, with the flags and the precompiled headers of the Clang build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh application tests analysis
cmake --preset fuzz
cmake --build build/fuzz --target core_headers widget_headers
git ls-files -z 'src/*.cpp' | xargs -0 -n 4 -P "$(nproc)" clang-tidy-16 -p build/fuzz --quiet
