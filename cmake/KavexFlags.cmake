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

function(kavex_target_flags target)
  target_compile_options(${target} PRIVATE
    ${KAVEX_OPTIMIZATION} -g1 -msse3 -mcx16 -ffp-contract=off
    -Wall -Wextra
    -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/= -fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.
    $<$<COMPILE_LANGUAGE:CXX>:-fno-strict-aliasing>)
  target_compile_definitions(${target} PRIVATE $<$<OR:$<BOOL:${KAVEX_SANITIZE}>,$<BOOL:${KAVEX_TSAN}>>:ENABLE_ASSERTIONS=1>)
  if(KAVEX_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(KAVEX_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
  # Warning options only gcc knows (the layers' -Wno-subobject-linkage)
  # are left to gcc.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Wno-unknown-warning-option)
  endif()
  # The fuzz build (cmake/KavexFuzz.cmake): coverage and AddressSanitizer
  # on everything a fuzz target links; the targets add -fsanitize=fuzzer.
  if(KAVEX_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address)
  endif()
endfunction()
