# The build trees, sourced by Tools/bootstrap.sh and Tools/test.sh:
#   build       the player, its tools and benchmarks, g++ at -O2 (tests -O1)
#   build-asan  clang-14 with AddressSanitizer and UndefinedBehaviorSanitizer,
#               -O1 (tests -O0); warnings are errors there; also the libFuzzer
#               targets (cmake/KavexFuzz.cmake), under the same sanitizers
#   build-tsan  ThreadSanitizer, -O1 (tests -O0)
# So every unit is compiled by both g++ (build, build-tsan) and clang.
# kavex_tree <dir> [cmake --build arguments...] configures the tree when it
# has no build files yet, or when they were made with other options (a tree
# keeps its compiler for good), and builds it, incrementally.
kavex_tree_args() { # <dir>: the tree's configure arguments
  case "$1" in
    build) ;;
    build-asan) echo "-DKAVEX_SANITIZE=ON -DKAVEX_FUZZ=ON -DKAVEX_WARNINGS_AS_ERRORS=ON -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14" ;;
    build-tsan) echo "-DKAVEX_TSAN=ON" ;;
    *) echo "trees.sh: no tree $1" >&2; return 2 ;;
  esac
}

kavex_tree() { # <dir> [cmake --build arguments...]
  local dir="$1" args
  shift
  args="$(kavex_tree_args "$dir")" || return
  local start=$SECONDS
  if [ -f "$dir/build.ninja" ] && [ "$(cat "$dir/kavex-tree-options" 2>/dev/null)" != "$args" ]; then
    echo "=== $dir was configured with other options: configuring it anew"
    rm -rf "$dir"
  fi
  if [ ! -f "$dir/build.ninja" ]; then
    # shellcheck disable=SC2086 # the arguments are a word list
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release $args
    printf '%s' "$args" > "$dir/kavex-tree-options"
  fi
  cmake --build "$dir" "$@"
  echo "=== $dir built in $((SECONDS - start)) s"
}
