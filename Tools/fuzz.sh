#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build (Tools/test.sh's
# build-asan tree) for a bounded time each, from a seed corpus its seed
# command writes into the build folder, under AddressSanitizer (and
# UndefinedBehaviorSanitizer in that tree): a crash, a leak, undefined
# behaviour, an allocation above the limit or a slow input fails the run.
#
#   Tools/fuzz.sh [build-dir] [seconds per target]
#
# The inputs are at most 64 KB and no single allocation may exceed 16 MB (the
# engine's heap takes its pools from the system 4 MB at a time, and a pool
# grows to 8 MB once a few have been taken): a loader
# that sizes a table by a count it read, instead of by the bytes it was
# given, fails at once.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build-asan}"
seconds="${2:-10}"
manifest="$dir/fuzz-targets.txt"
if [ ! -f "$manifest" ]; then
  echo "fuzz.sh: no $manifest (configure with -DKAVEX_FUZZ=ON and build the kavex_fuzz target)" >&2
  exit 1
fi

# One target per processor at a time: each is a single thread, and the
# time a run takes is the time budget, not the work.
run_target() { # <name> <binary> <seed command...>
  local name="$1" binary="$2"
  shift 2
  local corpus="$dir/fuzz-corpus/$name" seedDir="$dir/fuzz-seeds/$name" log="$dir/fuzz-$name.log"
  rm -rf "$corpus" "$seedDir"
  mkdir -p "$corpus" "$seedDir"
  if [ $# -gt 0 ]; then
    "$@" "$seedDir"
  fi
  echo "=== fuzzing $name for ${seconds}s ($(find "$seedDir" -type f | wc -l) seeds)"
  if ! "$binary" -max_total_time="$seconds" -max_len=65536 -malloc_limit_mb=16 -rss_limit_mb=2048 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$dir/fuzz-crash-$name-" "$corpus" "$seedDir" > "$log" 2>&1; then
    echo "fuzz.sh: $name failed; the end of $log:" >&2
    tail -n 40 "$log" >&2
    return 1
  fi
  echo "=== $name: $(grep -E '^stat::number_of_executed_units' "$log" || echo 'no count')"
}

count=0
slots="$(nproc)"
rm -f "$dir"/fuzz-*.status
while read -r name binary seeds; do
  [ -n "$name" ] || continue
  count=$((count + 1))
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do
    wait -n || true
  done
  # Each run leaves its exit status in a file (none when it could not even
  # start: a failure too): wait -n alone would lose the status of a run that
  # ended before it was called.
  # shellcheck disable=SC2086 # the seed command is a word list
  (code=0; run_target "$name" "$binary" $seeds || code=$?; echo "$code" > "$dir/fuzz-$name.status") &
done < "$manifest"
wait
if [ "$count" -eq 0 ]; then
  echo "fuzz.sh: the manifest lists no target" >&2
  exit 1
fi
status=0
while read -r name _; do
  [ -n "$name" ] || continue
  [ "$(cat "$dir/fuzz-$name.status" 2>/dev/null)" = 0 ] || status=1
done < "$manifest"
exit $status
