# The data-version gate of the build settings, from the outside: the player
# started on a data folder whose build settings come from an engine older
# than 5.0.0a1 logs "Incompatible build settings." and exits with code 1
# before anything else; on a folder of 5.0.0a1 it reads them and goes on to
# the next settings manager (which the writer's folder does not hold).
#
#   cmake -DPLAYER=<KavexPlayer> -DWRITER=<kavex-write-build-settings> -DWORK=<folder>
#         -DMANAGED=<the build's Data/Managed> -P CheckBuildSettingsGate.cmake
#
# The script runtime starts before the build settings are read, so every
# folder carries the build's script assemblies.

function(run_player_on version outVar codeVar)
  set(folder ${WORK}/${version})
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND ${WRITER} ${folder} ${version} Assets/Main.kavex Assets/Menu.kavex RESULT_VARIABLE written)
  if(NOT written EQUAL 0)
    message(FATAL_ERROR "the writer failed for ${version}: ${written}")
  endif()
  file(CREATE_LINK ${MANAGED} ${folder}/Managed SYMBOLIC)
  execute_process(COMMAND ${PLAYER} -batchmode -logfile - -datafolder ${folder}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code TIMEOUT 60)
  set(${outVar} "${out}${err}" PARENT_SCOPE)
  set(${codeVar} ${code} PARENT_SCOPE)
endfunction()

foreach(version 1.6.0 4.7.2f1)
  run_player_on(${version} out code)
  if(NOT code EQUAL 1 OR NOT out MATCHES "Incompatible build settings\\." OR out MATCHES "Failed to initialize engine")
    message(FATAL_ERROR "data version ${version}: expected the gate to exit with 1, got ${code}:\n${out}")
  endif()
endforeach()

foreach(version 5.0.0a1 2017.4.0f1)
  run_player_on(${version} out code)
  if(out MATCHES "Incompatible|Failed to load (PlayerSettings|InputManager|BuildSettings) "
     OR NOT out MATCHES "Failed to initialize engine")
    message(FATAL_ERROR "data version ${version}: expected the build settings to load, got ${code}:\n${out}")
  endif()
endforeach()
message(STATUS "the build settings gate refuses data older than 5.0.0a1 with exit code 1")
