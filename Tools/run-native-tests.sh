#!/usr/bin/env bash
# Runs the player's native tests as a user would and fails when the player
# fails or when the selection ran no test at all.
# Usage: run-native-tests.sh <player> <player arguments...>
set -uo pipefail
output="$(mktemp)"
trap 'rm -f "$output"' EXIT

"$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}

ran=$(awk '/^Ran [0-9]+ tests with/ { total += $2 } END { print total + 0 }' "$output")
if [ "$ran" -eq 0 ]; then
  echo "run-native-tests: the selection ran no test" >&2
  exit 1
fi
exit "$status"
