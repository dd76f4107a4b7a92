#!/usr/bin/env bash
# Runs clang-tidy over src/, with the flags and the precompiled headers of the Clang build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh application tests analysis
cmake --preset fuzz
# Sources that include their own moc output need the libraries' generated files too.
mapfile -t generated < <(ninja -C build/fuzz -t targets all |
    sed -n 's|^src/[a-z_/]*/\([a-z_]*_autogen\): phony$|\1|p' | sort -u)
cmake --build build/fuzz --target core_headers widget_headers "${generated[@]}"
git ls-files -z 'src/*.cpp' | xargs -0 -n 4 -P "$(nproc)" clang-tidy-16 -p build/fuzz --quiet
