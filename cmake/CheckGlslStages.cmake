# The stages that glsl::ExtractDefineBlock cuts from a program's text, from
# the outside: kavex-cut-glsl-stages splits each fixture as the GL device
# does, and glslangValidator (Debian's glslang-tools) must compile and link
# every stage it writes, as that stage (-l: one entry point, no dangling
# names). Each fixture names the stages it holds on a "// stages:" line;
# the cut must give exactly those. The uncut text must be refused as a
# vertex stage (without the stage's define it has no entry point), which
# shows that the validator tells a cut from the whole.
#
#   cmake -DCUTTER=<kavex-cut-glsl-stages> -DVALIDATOR=<glslangValidator>
#         -DFIXTURES=<folder of *.glsl> -DWORK=<folder> -P CheckGlslStages.cmake

if(NOT EXISTS "${VALIDATOR}")
  message(FATAL_ERROR "glslangValidator was not found (${VALIDATOR}): install the glslang-tools package "
                      "(Tools/install-packages.sh tests)")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB fixtures ${FIXTURES}/*.glsl)
if(NOT fixtures)
  message(FATAL_ERROR "no GLSL fixtures in ${FIXTURES}")
endif()

set(validated 0)
foreach(fixture IN LISTS fixtures)
  get_filename_component(name ${fixture} NAME_WE)
  file(STRINGS ${fixture} stagesLine REGEX "^// stages:")
  string(REGEX REPLACE "^// stages: *" "" expected "${stagesLine}")
  separate_arguments(expected)

  execute_process(COMMAND ${CUTTER} ${fixture} ${WORK}/${name}
                  OUTPUT_VARIABLE written ERROR_VARIABLE cutError RESULT_VARIABLE cutCode)
  if(NOT cutCode EQUAL 0)
    message(FATAL_ERROR "${name}: the cutter failed (${cutCode}): ${cutError}")
  endif()
  string(STRIP "${written}" written)
  string(REPLACE "\n" ";" written "${written}")
  set(stages "")
  foreach(path IN LISTS written)
    get_filename_component(stage ${path} EXT)
    string(SUBSTRING ${stage} 1 -1 stage)
    list(APPEND stages ${stage})
    execute_process(COMMAND ${VALIDATOR} -l -S ${stage} ${path}
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
      file(READ ${path} source)
      message(FATAL_ERROR "${name}: glslangValidator refused the ${stage} stage:\n${out}${err}\n--- ${path}:\n${source}")
    endif()
    math(EXPR validated "${validated} + 1")
  endforeach()
  list(SORT stages)
  list(SORT expected)
  if(NOT stages STREQUAL expected)
    message(FATAL_ERROR "${name}: the cut gave the stages '${stages}', the fixture holds '${expected}'")
  endif()

  execute_process(COMMAND ${VALIDATOR} -l -S vert ${fixture} OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE uncutCode)
  if(uncutCode EQUAL 0)
    message(FATAL_ERROR "${name}: glslangValidator accepted the uncut text as a vertex stage")
  endif()
  message(STATUS "${name}: ${stages} accepted")
endforeach()
message(STATUS "${validated} stages accepted")
