#!/usr/bin/env bash
# Installs what is missing of the named sections of packages.txt.
set -euo pipefail

sections=$(IFS='|'; echo "$*")
mapfile -t wanted < <(awk -v sections="^\\\\[($sections)\\\\]$" '
    /^\[/ { on = $0 ~ sections; next }
    on && /^[a-z]/ { print }' "$(dirname "$0")/../packages.txt")

if ! command -v apt-get >/dev/null; then
    echo "This is not Debian. The build needs the equivalents of: ${wanted[*]}" >&2
    exit 0
fi

mapfile -t missing < <(comm -23 <(printf '%s\n' "${wanted[@]}" | sort -u) <(
    dpkg-query -W -f '${db:Status-Status} ${Package}\n' "${wanted[@]}" 2>/dev/null |
        awk '$1 == "installed" { print $2 }' | sort -u))
[ ${#missing[@]} -gt 0 ] || exit 0

echo "Installing ${missing[*]}" >&2
as_root=()
[ "$(id -u)" = 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -qq >&2
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
