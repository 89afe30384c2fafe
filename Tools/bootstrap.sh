#!/usr/bin/env bash
# Set-up of a fresh machine: installs the Debian packages listed in
# Tools/packages.txt (only those missing) and builds the player, once
# normally (build/) and once with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/), and once with ThreadSanitizer (build-tsan/); then the
# libFuzzer targets alone with clang (build-fuzz/, the kavex_fuzz target).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

mapfile -t packages < <(grep -vE '^\s*(#|$)' Tools/packages.txt)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y "${missing[@]}"
fi

build() { # <dir> <cmake args...>
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
  cmake --build "$dir"
}

build build
build build-asan -DKAVEX_SANITIZE=ON
build build-tsan -DKAVEX_TSAN=ON
# Only the fuzz targets and what they link, at -O1 (cmake/KavexFuzz.cmake).
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVEX_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
cmake --build build-fuzz --target kavex_fuzz
