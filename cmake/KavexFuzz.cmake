# libFuzzer targets over the loaders of outside bytes. They build only in a
# tree configured with clang and KAVEX_FUZZ=ON; elsewhere the calls below do
# nothing, so every folder may declare its targets unconditionally.
#
# kavex_fuzz_target(<name> SOURCES <sources...> LIBS <engine libraries...>)
option(KAVEX_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

function(kavex_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT KAVEX_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  kavex_target_flags(${name})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  kavex_link(${name} PRIVATE ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY KAVEX_FUZZ_TARGETS ${name})
endfunction()
