#!/usr/bin/env bash
# Runs every test. Installs what the tests need (Tools/packages.txt's
# sections), then, tree by tree, builds the tree incrementally and runs its
# tests: the native test entries of the normal build (build/, the whole tree
# with its tools and benchmarks), the same entries in the sanitizer build
# (build-asan/), every unit and integration suite and the lock-free stress
# suites under ThreadSanitizer (build-tsan/), and every fuzz target for a few
# seconds (build-fuzz/). Stress and performance entries run only where their
# labels are selected (ctest -L) or where they are named below.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
# shellcheck source=Tools/trees.sh
. Tools/trees.sh
Tools/install-packages.sh player tests clang
Tools/check-platform-headers.sh
jobs="$(nproc)"

status=0
suite_start() { echo "=== $1"; start=$SECONDS; }
suite_end() { echo "=== $1 took $((SECONDS - start)) s"; }

kavex_tree build
# clang's reading of every unit of the normal tree, tests included.
suite_start "clang check of build"
Tools/clang-check.sh build || status=1
suite_end "clang check of build"
suite_start "tests in build"
ctest --test-dir build --output-on-failure -j "$jobs" -LE 'stress|performance' || status=1
# The thread and job queue stress suites fit the budget in the normal build only.
ctest --test-dir build --output-on-failure -j "$jobs" -R '^NativeTests\.(ThreadsStress|JobQueueStress)$' || status=1
suite_end "tests in build"

kavex_tree build-asan
suite_start "tests in build-asan"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE 'stress|performance' || status=1
suite_end "tests in build-asan"

# The unit and integration categories whole and the lock-free stress entries
# under ThreadSanitizer: the entries labelled tsan.
kavex_tree build-tsan
suite_start "tests in build-tsan"
ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L tsan || status=1
suite_end "tests in build-tsan"

# Every libFuzzer target for a few seconds from its seeds, under
# AddressSanitizer.
kavex_tree build-fuzz --target kavex_fuzz
suite_start "fuzz targets in build-fuzz"
Tools/fuzz.sh build-fuzz 10 || status=1
suite_end "fuzz targets in build-fuzz"
exit $status
