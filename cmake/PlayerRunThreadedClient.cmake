# The player behind the threaded client device:
# `KavexPlayer -batchmode -force-gfx-mt -logfile -` on the data folder beside
# it creates a threaded client, whose render thread shows as
# "KavexGfxDeviceW" (Linux keeps 15 characters of "KavexGfxDeviceWorker") in
# /proc/<pid>/task/*/comm while frames run; on SIGTERM the player shuts the
# render thread down and exits with code 0. The log must show the client's
# creation and no failure line.
#
# cmake -DPLAYER=<KavexPlayer> -DWORK=<folder> [-DREADY=<regex>]
#       -P PlayerRunThreadedClient.cmake

foreach(required PLAYER WORK)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()
if(NOT DEFINED READY)
  set(READY "Player loop started")
endif()

file(MAKE_DIRECTORY ${WORK})
set(log ${WORK}/player-threaded-client.log)
file(REMOVE ${log})

set(driver [=[
set -m
log="$1"; ready="$2"; shift 2
"$@" -batchmode -force-gfx-mt -logfile - >"$log" 2>&1 &
pid=$!
trap 'kill -KILL "$pid" 2>/dev/null' EXIT TERM
for i in $(seq 1 600); do
  if grep -Eq -- "$ready" "$log"; then break; fi
  if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; echo "exited-before-ready $?"; exit 0; fi
  sleep 0.1
done
if ! grep -Eq -- "$ready" "$log"; then kill -KILL "$pid"; wait "$pid"; echo "never-ready"; exit 0; fi
sleep 0.5
threads=$(cat /proc/"$pid"/task/*/comm 2>/dev/null | grep -cx 'KavexGfxDeviceW')
kill -TERM "$pid"
for i in $(seq 1 300); do
  if ! kill -0 "$pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; wait "$pid"; echo "still-running"; exit 0; fi
wait "$pid"
echo "exited $? render-threads $threads"
]=])
execute_process(COMMAND bash -c "${driver}" driver ${log} ${READY} ${PLAYER}
                OUTPUT_VARIABLE outcome OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE driverCode TIMEOUT 120)
file(READ ${log} out)
if(NOT driverCode EQUAL 0)
  message(FATAL_ERROR "the driver failed (${driverCode}):\n${out}")
endif()
if(NOT outcome STREQUAL "exited 0 render-threads 1")
  message(FATAL_ERROR "expected one render thread while frames ran and exit code 0 on SIGTERM, got '${outcome}':\n${out}")
endif()
if(NOT out MATCHES "GfxDevice: creating device client; threaded=1\n")
  message(FATAL_ERROR "the log does not show a threaded client being created:\n${out}")
endif()
foreach(failure "Failed to" "quitting player" "Kavex could not" "(^|[^A-Za-z.])Crash([^A-Za-z]|$)" "timed out"
        "Gfx command not handled")
  if(out MATCHES "${failure}")
    message(FATAL_ERROR "the log shows a failure ('${failure}'):\n${out}")
  endif()
endforeach()
message(STATUS "the player ran behind the threaded client and exited with 0 on SIGTERM")
