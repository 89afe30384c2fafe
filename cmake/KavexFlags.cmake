# Release builds take their optimisation from the engine flags below.
set(CMAKE_C_FLAGS_RELEASE "-DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "-DNDEBUG" CACHE STRING "" FORCE)

# Compiler flags shared by every engine target. Line tables (-g1) in every
# build, so that sanitizer reports and stack traces name source lines.
# The math code is bit-exact:
# SSE3 without contraction, never -march=native, -mfma or -ffast-math.
# The sanitizer builds optimise at -O1: their instrumentation roughly doubles
# the work of -O2, and they exist to find faults, which the normal build's
# -O2 run of the same tests complements.
if(KAVEX_SANITIZE OR KAVEX_TSAN OR KAVEX_FUZZ)
  set(KAVEX_OPTIMIZATION -O1)
else()
  set(KAVEX_OPTIMIZATION -O2)
endif()

# The clang tree of Tools/trees.sh fails on any warning, so that clang's
# reading of the code is checked as strictly as its errors.
option(KAVEX_WARNINGS_AS_ERRORS "Compile with -Werror" OFF)

function(kavex_target_flags target)
  target_compile_options(${target} PRIVATE
    ${KAVEX_OPTIMIZATION} -g1 -msse3 -mcx16 -ffp-contract=off
    -Wall -Wextra
    -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/= -fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.
    $<$<COMPILE_LANGUAGE:CXX>:-fno-strict-aliasing>
    $<$<BOOL:${KAVEX_WARNINGS_AS_ERRORS}>:-Werror>)
  target_compile_definitions(${target} PRIVATE $<$<OR:$<BOOL:${KAVEX_SANITIZE}>,$<BOOL:${KAVEX_TSAN}>>:ENABLE_ASSERTIONS=1>)
  if(KAVEX_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(KAVEX_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
  # Under clang: warning options only gcc knows (the layers'
  # -Wno-subobject-linkage) are left to gcc, and struct/class spellings of
  # one declaration (an ABI matter of another platform) are not reported.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Wno-unknown-warning-option -Wno-mismatched-tags)
    # clang-14 does not announce its sanitizers the way gcc does (later
    # clangs do): the code tests one macro for each.
    target_compile_definitions(${target} PRIVATE
      $<$<OR:$<BOOL:${KAVEX_SANITIZE}>,$<BOOL:${KAVEX_FUZZ}>>:__SANITIZE_ADDRESS__=1>
      $<$<BOOL:${KAVEX_TSAN}>:__SANITIZE_THREAD__=1>)
    if(KAVEX_SANITIZE)
      target_compile_options(${target} PRIVATE -fsanitize-ignorelist=${CMAKE_SOURCE_DIR}/cmake/SanitizerIgnoreList.txt)
    endif()
  endif()
  # The fuzz build (cmake/KavexFuzz.cmake): coverage and AddressSanitizer
  # on everything a fuzz target links; the targets add -fsanitize=fuzzer.
  # With KAVEX_SANITIZE as well, one clang tree runs the tests and the fuzz
  # targets under both sanitizers, with the edge counters that libFuzzer
  # needs and without its comparison and indirect-call hooks: those doubled
  # the time of every test there (measured: 58 s against 34 s for half the
  # unit tests), and the short fuzz runs start from valid seeds. A tree for
  # long fuzzing sessions takes KAVEX_FUZZ alone.
  if(KAVEX_FUZZ AND KAVEX_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize-coverage=inline-8bit-counters,pc-table)
  elseif(KAVEX_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address)
  endif()
endfunction()
