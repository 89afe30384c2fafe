# libFuzzer targets over the loaders of outside bytes. They build only in a
# tree configured with clang and KAVEX_FUZZ=ON; elsewhere the calls below do
# nothing, so every folder may declare its targets unconditionally.
#
# kavex_fuzz_target(<name> SOURCES <sources...> LIBS <engine libraries...>
#                   [SEEDS <command...>] [SEED_TOOLS <targets...>])
#
# A fuzz build instruments every engine library for coverage and
# AddressSanitizer (-fsanitize=fuzzer-no-link,address at -O1, see
# kavex_target_flags; with KAVEX_SANITIZE as well, the edge counters under
# that tree's sanitizers) and links each target with -fsanitize=fuzzer. The
# custom target `kavex_fuzz` builds the targets and nothing else; the list
# of targets, one "<name> <path> <seed command>" line each, is written to
# <build>/fuzz-targets.txt for Tools/fuzz.sh. The seed command, run with a
# folder appended, writes a few valid inputs there; a target without one
# starts from an empty corpus; the programs it runs are named in SEED_TOOLS
# (its words may use $<TARGET_FILE:...>), so that `kavex_fuzz` builds them.
option(KAVEX_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(KAVEX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KAVEX_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14)")
  endif()
  if(KAVEX_TSAN)
    message(FATAL_ERROR "KAVEX_FUZZ needs AddressSanitizer; it cannot be combined with KAVEX_TSAN")
  endif()
  add_custom_target(kavex_fuzz)
  set_property(GLOBAL PROPERTY KAVEX_FUZZ_MANIFEST "")
endif()

function(kavex_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;SEEDS;SEED_TOOLS" ${ARGN})
  if(NOT KAVEX_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  kavex_target_flags(${name})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  kavex_link(${name} PRIVATE ${ARG_LIBS})
  # Built only on request: the fuzz build's default target is empty.
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  add_dependencies(kavex_fuzz ${name} ${ARG_SEED_TOOLS})
  set_property(GLOBAL APPEND PROPERTY KAVEX_FUZZ_TARGETS ${name})
  string(REPLACE ";" " " seeds "${ARG_SEEDS}")
  set_property(GLOBAL APPEND PROPERTY KAVEX_FUZZ_MANIFEST "${name} $<TARGET_FILE:${name}> ${seeds}")
endfunction()

# Called once every folder has declared its targets.
function(kavex_write_fuzz_manifest)
  if(NOT KAVEX_FUZZ)
    return()
  endif()
  get_property(lines GLOBAL PROPERTY KAVEX_FUZZ_MANIFEST)
  string(REPLACE ";" "\n" text "${lines}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets.txt CONTENT "${text}\n")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kavex_write_fuzz_manifest)
