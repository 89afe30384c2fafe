#!/usr/bin/env bash
# Installs the Debian packages of the given sections of Tools/packages.txt
# that are not installed yet, and fails with one line naming those it could
# not install.
#
#   Tools/install-packages.sh <section>...     (player, tests, clang, bench)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
list="$root/Tools/packages.txt"
[ "$#" -gt 0 ] || { echo "usage: $0 <section>... (sections of $list)" >&2; exit 2; }

packages=()
for section in "$@"; do
  mapfile -t found < <(awk -v want="[$section]" '
    /^\s*(#|$)/ { next }
    /^\[/ { current = $1; next }
    current == want { print $1 }' "$list")
  if [ "${#found[@]}" -eq 0 ]; then
    echo "install-packages.sh: $list has no section [$section]" >&2
    exit 2
  fi
  packages+=("${found[@]}")
done

missing() {
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

mapfile -t absent < <(missing)
[ "${#absent[@]}" -eq 0 ] && exit 0

echo "Installing Debian packages: ${absent[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null && sudo=(sudo)
fi
log="$(mktemp "${TMPDIR:-/tmp}/kavex-apt.XXXXXX")"
export DEBIAN_FRONTEND=noninteractive
if { "${sudo[@]}" apt-get update -q && "${sudo[@]}" apt-get install -y -q "${absent[@]}"; } \
    > "$log" 2>&1; then
  rm -f "$log"
fi
mapfile -t absent < <(missing)
if [ "${#absent[@]}" -gt 0 ]; then
  echo "install-packages.sh: missing Debian packages: ${absent[*]} (install them with apt-get install; apt's output is in ${log})" >&2
  exit 1
fi
