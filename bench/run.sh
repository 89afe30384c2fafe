#!/usr/bin/env bash
# Runs every benchmark program of the normal build and prints only what each
# ends with: its ratio lines, our time over the anchor's measured in the same
# run. Builds nothing; build first (cmake --build build: Tools/bootstrap.sh
# builds only the player and the demo data).
#
#   bench/run.sh [build directory] [-- arguments for every program]
#
# e.g. bench/run.sh build -- --benchmark_repetitions=3
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$root/build"
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  dir="$(cd "$1" && pwd)"
  shift
fi
[ $# -gt 0 ] && [ "$1" = "--" ] && shift

programs=()
for program in "$dir"/bench/*Benchmarks; do
  [ -x "$program" ] && programs+=("$program")
done
if [ "${#programs[@]}" -eq 0 ]; then
  echo "no benchmark programs in $dir/bench: build them first" >&2
  exit 1
fi

status=0
for program in "${programs[@]}"; do
  echo "== $(basename "$program")"
  if ! output="$("$program" --benchmark_color=false "$@" 2>/dev/null)"; then
    echo "  (failed)"
    status=1
    continue
  fi
  # The table comes first: its heading, its rule and a row per run (a name,
  # then times with units, or percentages in the spread rows of repeated
  # runs). What follows the last of them is the ratios.
  printf '%s\n' "$output" | awk '
    { line[NR] = $0 }
    /^Benchmark +Time/ || /^-+$/ || /^[^ ].* +[0-9.]+ *(ns|us|ms|s|%) +[0-9.]+ *(ns|us|ms|s|%)( |$)/ { last = NR }
    END { for (i = last + 1; i <= NR; ++i) if (line[i] != "") print line[i] }'
done
exit $status
