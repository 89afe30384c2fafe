# The engine assemblies' internal calls as monodis reads them, against the
# registry of the player's own start-up: the player's native test writes its
# registry to a file, and check_assemblies.py compares the two.
#
#   cmake -DPLAYER=... -DPYTHON=... -DCHECKER=... -DMONODIS=... -DMANAGED=...
#         -DTESTS=... -DREGISTRY=... -P CheckRegistry.cmake
foreach(variable PLAYER PYTHON CHECKER MONODIS MANAGED TESTS REGISTRY)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "CheckRegistry.cmake needs -D${variable}=...")
  endif()
endforeach()
file(REMOVE ${REGISTRY})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env KAVEX_INTERNAL_CALL_REGISTRY=${REGISTRY}
          ${PLAYER} -batchmode -nographics -logfile - -runNativeTests Registry_IsWrittenForTheOutsideCheck
          -nativeTestsCategory integration
  RESULT_VARIABLE playerResult OUTPUT_VARIABLE playerOutput ERROR_VARIABLE playerOutput)
if(NOT playerResult EQUAL 0 OR NOT EXISTS ${REGISTRY})
  message(FATAL_ERROR "the player did not write its registry (exit ${playerResult}):\n${playerOutput}")
endif()
execute_process(
  COMMAND ${PYTHON} ${CHECKER} --monodis ${MONODIS} --managed ${MANAGED} --tests ${TESTS} --registry ${REGISTRY}
  RESULT_VARIABLE checkResult)
if(NOT checkResult EQUAL 0)
  message(FATAL_ERROR "the internal calls of the engine assemblies and the registry differ")
endif()
