#!/usr/bin/env bash
# Runs every test. Installs what the tests need (Tools/packages.txt's
# sections), then, tree by tree, builds the tree incrementally and runs its
# tests: the native test entries of the normal build (build/, the whole tree
# with its tools and benchmarks), the same entries and every fuzz target for
# a few seconds in the clang sanitizer build (build-asan/), and every unit
# and integration suite and the lock-free stress suites under
# ThreadSanitizer (build-tsan/). Stress and performance entries run only
# where their labels are selected (ctest -L) or where they are named below.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
# shellcheck source=Tools/trees.sh
. Tools/trees.sh
Tools/install-packages.sh player tests clang bench
Tools/check-platform-headers.sh
jobs="$(nproc)"

status=0
suite_start() { echo "=== $1"; start=$SECONDS; }
suite_end() { echo "=== $1 took $((SECONDS - start)) s"; }

kavex_tree build
# clang's reading of the benchmarks, the one folder the clang tree leaves out.
Tools/clang-check.sh build bench || status=1
suite_start "tests in build"
ctest --test-dir build --output-on-failure -j "$jobs" -LE 'stress|performance' || status=1
# The thread and job queue stress suites fit the budget in the normal build only.
ctest --test-dir build --output-on-failure -j "$jobs" -R '^NativeTests\.(ThreadsStress|JobQueueStress)$' || status=1
suite_end "tests in build"

# clang's build of every unit, tests and fuzz targets included.
kavex_tree build-asan --target all kavex_fuzz
suite_start "tests in build-asan"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE 'stress|performance' || status=1
suite_end "tests in build-asan"
# Every libFuzzer target for a few seconds from its seeds.
suite_start "fuzz targets in build-asan"
Tools/fuzz.sh build-asan 10 || status=1
suite_end "fuzz targets in build-asan"

# The unit and integration categories whole and the lock-free stress entries
# under ThreadSanitizer: the entries labelled tsan.
kavex_tree build-tsan
suite_start "tests in build-tsan"
ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L tsan || status=1
suite_end "tests in build-tsan"

exit $status
