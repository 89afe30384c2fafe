# The player as a user runs it: `KavexPlayer -batchmode -nographics -logfile -`
# on the data folder beside it runs frames until it is sent SIGTERM (or
# SIGINT, as Ctrl-C sends, or SIGHUP, as a closed terminal sends), then shuts
# down and exits with code 0. SIGNAL=PIPE sends no signal: the log's reader
# exits after the first line, as `| head -1` does, and the player quits on
# the closed pipe; its log is then what reached standard error (STAGES and
# READY do not apply), and the first line must have reached the reader. The signal
# goes out once the log shows the player running (READY) and some frames had
# time to run; the log must show every start-up stage (STAGES, regular
# expressions in order) and no failure line. A shutdown wait that timed out
# is a failure too: the exit must not sit out a clean-up timeout.
#
# cmake -DPLAYER=<KavexPlayer> -DSIGNAL=TERM|INT|HUP|PIPE -DWORK=<folder>
#       [-DREADY=<regex>] [-DSTAGES=<regex;regex...>] [-DFRAMES_SECONDS=<s>]
#       [-DONCE=<regex;regex...>] (each matches exactly once in the log)
#       [-DABSENT=<regex;regex...>] (further failure lines, none may match)
#       -P PlayerRunUntilSignal.cmake

foreach(required PLAYER SIGNAL WORK)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()
if(NOT SIGNAL MATCHES "^(TERM|INT|HUP|PIPE)$")
  message(FATAL_ERROR "SIGNAL must be TERM, INT, HUP or PIPE, not ${SIGNAL}")
endif()
if(NOT DEFINED READY)
  set(READY "Player loop started")
endif()
if(NOT DEFINED FRAMES_SECONDS)
  # At the default 60 frames a second, about 30 frames.
  set(FRAMES_SECONDS 0.5)
endif()

file(MAKE_DIRECTORY ${WORK})
set(log ${WORK}/player-${SIGNAL}.log)
file(REMOVE ${log})

# Job control on (set -m): a background job of a script would otherwise
# start with SIGINT ignored, which no Ctrl-C at a terminal does to a player.
set(driver [=[
set -m
log="$1"; signal="$2"; ready="$3"; frames="$4"; shift 4
"$@" -batchmode -nographics -logfile - >"$log" 2>&1 &
pid=$!
# With job control the player has a process group of its own: a driver
# killed by the timeout must not leave it running.
trap 'kill -KILL "$pid" 2>/dev/null' EXIT TERM
for i in $(seq 1 600); do
  if grep -Eq -- "$ready" "$log"; then break; fi
  if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; echo "exited-before-ready $?"; exit 0; fi
  sleep 0.1
done
if ! grep -Eq -- "$ready" "$log"; then kill -KILL "$pid"; wait "$pid"; echo "never-ready"; exit 0; fi
sleep "$frames"
kill -"$signal" "$pid"
for i in $(seq 1 300); do
  if ! kill -0 "$pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; wait "$pid"; echo "still-running"; exit 0; fi
wait "$pid"
echo "exited $?"
]=])
# The reader takes one line from a FIFO and exits; the player, started on
# the FIFO's other end, must end by itself once its writes find no reader.
set(pipeDriver [=[
set -m
log="$1"; shift 4
fifo="$log.fifo"; first="$log.first"
rm -f "$fifo" "$first"; mkfifo "$fifo"
head -n 1 <"$fifo" >"$first" &
"$@" -batchmode -nographics -logfile - >"$fifo" 2>"$log" &
pid=$!
trap 'kill -KILL "$pid" 2>/dev/null; rm -f "$fifo"' EXIT TERM
for i in $(seq 1 600); do
  if ! kill -0 "$pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; wait "$pid"; echo "still-running"; exit 0; fi
wait "$pid"
echo "exited $?"
]=])
if(SIGNAL STREQUAL "PIPE")
  set(driver "${pipeDriver}")
  set(STAGES "")
endif()
execute_process(COMMAND bash -c "${driver}" driver ${log} ${SIGNAL} ${READY} ${FRAMES_SECONDS} ${PLAYER}
                OUTPUT_VARIABLE outcome OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE driverCode TIMEOUT 120)
file(READ ${log} out)
if(NOT driverCode EQUAL 0)
  message(FATAL_ERROR "the driver failed (${driverCode}):\n${out}")
endif()
if(NOT outcome STREQUAL "exited 0")
  message(FATAL_ERROR "SIG${SIGNAL}: expected the player to run until the signal and exit with 0, got '${outcome}':\n${out}")
endif()

if(SIGNAL STREQUAL "PIPE")
  file(READ ${log}.first firstLine)
  if(firstLine STREQUAL "")
    message(FATAL_ERROR "SIGPIPE: the reader got no line; standard error:\n${out}")
  endif()
  # The closed pipe's report, once; no other line may fail.
  set(report "Failed to write the log to standard output \\(Broken pipe\\)\\.\n")
  string(REGEX MATCHALL "${report}" reports "${out}")
  list(LENGTH reports count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "SIGPIPE: standard error has the closed pipe's report ${count} times, expected once:\n${out}")
  endif()
  string(REGEX REPLACE "${report}" "" out "${out}")
endif()

set(rest "${out}")
foreach(stage IN LISTS STAGES)
  string(REGEX MATCH "${stage}.*" after "${rest}")
  if(after STREQUAL "")
    message(FATAL_ERROR "SIG${SIGNAL}: the log lacks the stage '${stage}' (or has it out of order):\n${out}")
  endif()
  set(rest "${after}")
endforeach()
foreach(line IN LISTS ONCE)
  string(REGEX MATCHALL "${line}" matches "${out}")
  list(LENGTH matches count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "SIG${SIGNAL}: the log has '${line}' ${count} times, expected once:\n${out}")
  endif()
endforeach()
# "Crash" as a word of its own: the engine module KavexEngine.CrashReportingModule
# is named in the assembly loading lines.
foreach(failure "Failed to" "quitting player" "PlayerInitEngine[A-Za-z]*:" "Kavex could not"
        "(^|[^A-Za-z.])Crash([^A-Za-z]|$)" "timed out" ${ABSENT})
  if(out MATCHES "${failure}")
    message(FATAL_ERROR "SIG${SIGNAL}: the log shows a failure ('${failure}'):\n${out}")
  endif()
endforeach()
message(STATUS "SIG${SIGNAL}: the player ran frames on its data folder and exited with 0")
