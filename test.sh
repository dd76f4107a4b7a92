#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests. The arguments go to ctest:
#   ./test.sh -L feedback          one folder's tests
#   PRESET=sanitize ./test.sh      under AddressSanitizer and UBSan
set -euo pipefail
cd "$(dirname "$0")"
preset=${PRESET:-test}

scripts/install-packages.sh application tests
cmake --preset "$preset" ${CI:+-DQUORBELA_WERROR=ON}
cmake --build "build/$preset"
ctest --test-dir "build/$preset" --parallel "$(nproc)" --output-on-failure --no-tests=error "$@"
