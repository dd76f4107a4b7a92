#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)

"$root/scripts/install-packages.sh" application
[ -f "$root/build/build.ninja" ] || cmake -S "$root" --preset release >&2
cmake --build "$root/build" --target quorbela >&2
exec "$root/build/quorbela" "$@"
