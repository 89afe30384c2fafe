#!/usr/bin/env bash
# Runs every test: the native test entries of the normal build, then the same
# entries in the sanitizer build, then every unit and integration suite and the
# lock-free stress suites under ThreadSanitizer.
# Stress and performance entries run only where their labels are selected
# (ctest -L) or where they are named below.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
Tools/check-platform-headers.sh
jobs="$(nproc)"

status=0
for dir in build build-asan; do
  echo "=== tests in $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" -LE 'stress|performance' || status=1
done
# The thread and job queue stress suites fit the budget in the normal build only.
echo "=== thread and job stress tests in build"
ctest --test-dir build --output-on-failure -j "$jobs" -R '^NativeTests\.(ThreadsStress|JobQueueStress)$' || status=1
# The unit and integration categories whole and the lock-free stress entries
# under ThreadSanitizer: the entries labelled tsan.
echo "=== tests in build-tsan"
ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L tsan || status=1
# Every libFuzzer target for a few seconds from its seeds, under
# AddressSanitizer.
echo "=== fuzz targets in build-fuzz"
Tools/fuzz.sh build-fuzz 10 || status=1
exit $status
