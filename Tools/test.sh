#!/usr/bin/env bash
# Runs every test: the native test entries of the normal build, then the same
# entries in the sanitizer build. Stress and performance entries run only
# where their labels are selected (ctest -L).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$(nproc)"

status=0
for dir in build build-asan; do
  echo "=== tests in $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" -LE 'stress|performance' || status=1
done
exit $status
