# The player's start-up as a user sees it from the command line: the lines
# it prints and its exit codes when the command line or the data folder
# stops it.
#
#   cmake -DPLAYER=<KavexPlayer> -DWRITER=<kavex-write-build-settings> -DWORK=<folder>
#         -DMANAGED=<the build's Data/Managed> -DRUNTIME=<the build folder> -P CheckPlayerStartup.cmake
#
# The player finds its data folder beside itself, so each case runs a copy
# of it in a folder of its own where nothing else is.

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/bin)
file(COPY ${PLAYER} DESTINATION ${WORK}/bin)
# The script runtime the player ships lies beside it, as in the build.
foreach(runtimeFolder Frameworks Mono MonoBleedingEdge)
  file(CREATE_LINK ${RUNTIME}/${runtimeFolder} ${WORK}/bin/${runtimeFolder} SYMBOLIC)
endforeach()
get_filename_component(playerName ${PLAYER} NAME)
set(player ${WORK}/bin/${playerName})

set(failures "")

# run_case(<name> <expected exit code> <regex the output must match>
#          [ABSENT <regex it must not match>] [COUNT <regex> <n>] ARGS <arguments...>)
function(run_case name expectedCode pattern)
  cmake_parse_arguments(CASE "" "ABSENT" "COUNT;ARGS" ${ARGN})
  execute_process(COMMAND ${player} ${CASE_ARGS} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code
                  TIMEOUT 60)
  set(all "${out}${err}")
  set(problem "")
  if(NOT "${code}" STREQUAL "${expectedCode}")
    string(APPEND problem " exit code ${code}, expected ${expectedCode};")
  endif()
  if(NOT all MATCHES "${pattern}")
    string(APPEND problem " no line matching \"${pattern}\";")
  endif()
  if(CASE_ABSENT AND all MATCHES "${CASE_ABSENT}")
    string(APPEND problem " a line matching \"${CASE_ABSENT}\";")
  endif()
  if(CASE_COUNT)
    list(GET CASE_COUNT 0 countPattern)
    list(GET CASE_COUNT 1 expectedCount)
    string(REGEX MATCHALL "${countPattern}" matches "${all}")
    list(LENGTH matches count)
    if(NOT count EQUAL expectedCount)
      string(APPEND problem " ${count} lines matching \"${countPattern}\", expected ${expectedCount};")
    endif()
  endif()
  if(problem)
    set(failures "${failures}\n${name}:${problem}\n--- output ---\n${all}" PARENT_SCOPE)
  else()
    message(STATUS "${name}: ok")
  endif()
endfunction()

# -nographics needs batch mode: the line, exit code 1, and nothing started.
run_case("nographics without batchmode" 1 "Bad command line arguments: -nographics requires -batchmode\n"
         ABSENT "Initialize engine version" ARGS -nographics -logfile -)

# No data folder anywhere: beside the copy there is none.
run_case("no data folder" 1 "Failed to locate data folder\n" ABSENT "Initialize engine" ARGS -batchmode -nographics
         -logfile -)

# A -datafolder that holds no game data is passed over with one warning,
# however often the folder is asked for later.
file(MAKE_DIRECTORY ${WORK}/NotData)
run_case("invalid datafolder" 1 "Failed to locate data folder\n" COUNT "holds neither globalgamemanagers" 1
         ARGS -batchmode -nographics -logfile - -datafolder ${WORK}/NotData)

# A folder made valid by its data archive alone, without the global
# managers: the start-up stops before loading any manager and names it.
file(MAKE_DIRECTORY ${WORK}/ArchiveOnly)
file(CREATE_LINK ${MANAGED} ${WORK}/ArchiveOnly/Managed SYMBOLIC)
file(WRITE ${WORK}/ArchiveOnly/data.kavex3d "")
run_case("no global managers" 1
         "No GlobalGameManagers file was found at [^\n]*ArchiveOnly, quitting player!\nFailed to initialize engine\n"
         ABSENT "Initialize engine version" ARGS -batchmode -nographics -logfile - -datafolder ${WORK}/ArchiveOnly)

# Global managers without the settings managers: the loader's reason, then
# the shell's line.
file(MAKE_DIRECTORY ${WORK}/BuildOnly)
file(CREATE_LINK ${MANAGED} ${WORK}/BuildOnly/Managed SYMBOLIC)
execute_process(COMMAND ${WRITER} ${WORK}/BuildOnly 5.0.0a1 Assets/Main.kavex RESULT_VARIABLE written)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the build settings writer failed: ${written}")
endif()
run_case("settings managers missing" 1 "PlayerInitEngineNoGraphics settings: Failed to load [A-Za-z]+ \\(internal index #[0-9]+\\)[^\n]*\n(.*\n)?Failed to initialize engine\n"
         ABSENT "Initialize engine version" ARGS -batchmode -nographics -logfile - -datafolder ${WORK}/BuildOnly)

if(failures)
  message(FATAL_ERROR "start-up cases failed:${failures}")
endif()
