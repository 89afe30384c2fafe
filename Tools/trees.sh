# The build trees, sourced by Tools/bootstrap.sh and Tools/test.sh:
#   build       the player, its tools and benchmarks, g++ at -O2
#   build-asan  AddressSanitizer and UndefinedBehaviorSanitizer, -O1 (tests -O0)
#   build-tsan  ThreadSanitizer, -O1 (tests -O0)
#   build-fuzz  the libFuzzer targets with clang, -O1 (cmake/KavexFuzz.cmake)
# kavex_tree <dir> [cmake --build arguments...] configures the tree when it
# has no build files yet and builds it, incrementally.
kavex_tree_args() { # <dir>: the tree's configure arguments
  case "$1" in
    build) ;;
    build-asan) echo "-DKAVEX_SANITIZE=ON" ;;
    build-tsan) echo "-DKAVEX_TSAN=ON" ;;
    build-fuzz) echo "-DKAVEX_FUZZ=ON -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14" ;;
    *) echo "trees.sh: no tree $1" >&2; return 2 ;;
  esac
}

kavex_tree() { # <dir> [cmake --build arguments...]
  local dir="$1" args
  shift
  args="$(kavex_tree_args "$dir")" || return
  local start=$SECONDS
  if [ ! -f "$dir/build.ninja" ]; then
    # shellcheck disable=SC2086 # the arguments are a word list
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release $args
  fi
  cmake --build "$dir" "$@"
  echo "=== $dir built in $((SECONDS - start)) s"
}
