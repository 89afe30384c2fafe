#!/usr/bin/env bash
# A second compiler's reading of the whole tree: every unit of a configured
# g++ tree (its compile_commands.json: engine, tests, tools, benchmarks)
# parsed and checked by clang-14 with the same flags, without code
# generation (-fsyntax-only), so that code only one compiler accepts, and
# clang's warnings, are found in minutes instead of a tree's build time.
# Fails when clang reports an error or a warning.
#
#   Tools/clang-check.sh [build-dir [folder...]]
#
# With folders (relative to the source root), only their units are read:
# Tools/test.sh reads bench/ this way, the one folder that the clang build
# tree leaves out.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build}"
[ $# -gt 0 ] && shift
commands="$dir/compile_commands.json"
[ -f "$commands" ] || { echo "clang-check.sh: no $commands (configure the tree first)" >&2; exit 1; }
command -v clang++-14 >/dev/null || { echo "clang-check.sh: clang++-14 is missing (Tools/install-packages.sh clang)" >&2; exit 1; }
out="$dir/clang-check"
rm -rf "$out"
mkdir -p "$out"
# One line a unit: its directory, then the command with clang in place of
# g++, without the output and with the warnings that only gcc knows
# silenced the way the clang trees do (kavex_target_flags).
python3 - "$commands" "$out/commands.txt" "$root" "$@" <<'PY'
import json, os, shlex, sys
units = json.load(open(sys.argv[1]))
root, folders = sys.argv[3], [f.rstrip("/") + "/" for f in sys.argv[4:]]
with open(sys.argv[2], "w") as f:
    for unit in units:
        path = os.path.relpath(os.path.join(unit["directory"], unit["file"]), root)
        if folders and not any(path.startswith(folder) for folder in folders):
            continue
        words = shlex.split(unit["command"]) if "command" in unit else unit["arguments"]
        # ccache or another launcher before the compiler
        while words and not (words[0].endswith("c++") or words[0].endswith("g++") or words[0].endswith("gcc") or words[0].endswith("cc")):
            words.pop(0)
        if not words:
            continue
        c = unit["file"].endswith(".c")
        words[0] = "clang-14" if c else "clang++-14"
        kept, skip = [], False
        for w in words[1:]:
            if skip:
                skip = False
                continue
            if w == "-o":
                skip = True
                continue
            kept.append(w)
        kept += ["-fsyntax-only", "-Wno-unknown-warning-option", "-Wno-mismatched-tags"]
        f.write(unit["directory"] + "\t" + " ".join(shlex.quote(w) for w in [words[0]] + kept) + "\n")
PY
count=$(wc -l < "$out/commands.txt")
check_one() { # <index> <directory> <command>: log of one unit
  local log="$1.log"
  (cd "$2" && eval "$3") > "$log" 2>&1 || echo "exit $?" >> "$log"
}
export -f check_one
awk -F'\t' -v out="$out" '{ printf "%s/%05d\t%s\t%s\n", out, NR, $1, $2 }' "$out/commands.txt" \
  | tr '\n' '\0' | xargs -0 -P "$(nproc)" -I{} bash -c 'IFS=$'"'"'\t'"'"' read -r log d c <<< "$1"; check_one "$log" "$d" "$c"' _ {}
findings=$(cat "$out"/*.log | grep -cE '(error|warning):' || true)
if [ "$findings" -ne 0 ] || grep -lq '^exit ' "$out"/*.log; then
  cat "$out"/*.log | grep -E -A3 '(error|warning):' | head -n 60 >&2
  echo "clang-check.sh: clang reports $findings errors or warnings in $count units (logs in $out)" >&2
  exit 1
fi
echo "clang-check.sh: $count units read by clang, no error or warning"
