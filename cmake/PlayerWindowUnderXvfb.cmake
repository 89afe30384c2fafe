# The windowed player on an X server of its own (Tools/run-under-xvfb.sh):
#   MODE=window      no window manager: -screen-width 640 -screen-height 480
#                    -screen-fullscreen 0 opens a 640x480 window (xwininfo);
#                    the space key typed into it (xdotool) reaches the demo
#                    script ("Demo: space pressed"); destroying it from
#                    outside (xdotool windowclose) asks to quit, and the
#                    player exits with 0;
#   MODE=fullscreen  under openbox: -screen-fullscreen 1 puts the window into
#                    the window manager's full screen over the whole display
#                    (_NET_WM_STATE_FULLSCREEN, xwininfo); openbox's close key
#                    (Alt+F4, a WM_DELETE_WINDOW message) quits with 0;
#   MODE=nodisplay   without DISPLAY the windowed player says so in one line
#                    and exits with 1.
# The preferences go to a folder of the run's own (XDG_CONFIG_HOME).
#
# cmake -DPLAYER=<KavexPlayer> -DRUNNER=<run-under-xvfb.sh> -DMODE=<mode> -DWORK=<folder>
#       -P PlayerWindowUnderXvfb.cmake
foreach(required PLAYER RUNNER MODE WORK)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY ${WORK})
set(log ${WORK}/player-${MODE}.log)
file(REMOVE ${log})
file(REMOVE_RECURSE ${WORK}/config-${MODE})

if(MODE STREQUAL "nodisplay")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY XDG_CONFIG_HOME=${WORK}/config-${MODE}
                          ${PLAYER} -logfile -
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code TIMEOUT 60)
  if(NOT code EQUAL 1)
    message(FATAL_ERROR "without DISPLAY: expected exit code 1, got '${code}':\n${out}${err}")
  endif()
  string(REGEX MATCHALL "X11 shell: [^\n]*" lines "${out}${err}")
  list(LENGTH lines count)
  if(NOT count EQUAL 1 OR NOT "${out}${err}" MATCHES "DISPLAY is not set")
    message(FATAL_ERROR "without DISPLAY: expected one line naming DISPLAY:\n${out}${err}")
  endif()
  if("${out}${err}" MATCHES "Failed to start the player's shell")
    message(FATAL_ERROR "without DISPLAY: a second failure line:\n${out}${err}")
  endif()
  message(STATUS "without DISPLAY the windowed player said so and exited with 1")
  return()
endif()

if(MODE STREQUAL "window")
  set(wm none)
  set(arguments "-screen-width 640 -screen-height 480 -screen-fullscreen 0")
elseif(MODE STREQUAL "fullscreen")
  set(wm openbox)
  set(arguments "-screen-width 640 -screen-height 480 -screen-fullscreen 1")
else()
  message(FATAL_ERROR "unknown MODE ${MODE}")
endif()

# Prints "size <w>x<h>", "state <_NET_WM_STATE>" and "root <w>x<h>", then
# closes the window and prints "exited <code>" once the player is gone.
set(driver [=[
set -m
log="$1"; mode="$2"; arguments="$3"; player="$4"
$player -logfile "$log" $arguments &
pid=$!
trap 'kill -KILL "$pid" 2>/dev/null' EXIT TERM
window=""
for i in $(seq 1 600); do
  window=$(xdotool search --class KavexPlayer 2>/dev/null | head -n 1)
  if [ -n "$window" ]; then break; fi
  if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; echo "exited-before-window $?"; exit 0; fi
  sleep 0.1
done
if [ -z "$window" ]; then echo "no-window"; exit 0; fi
# Under a window manager, close keys reach the window only once the manager
# has taken it over (it sets WM_STATE then); on a loaded machine that can
# take a while after the window first appears.
if [ "$mode" = "fullscreen" ]; then
  managed=no
  for i in $(seq 1 300); do
    if xprop -id "$window" WM_STATE 2>/dev/null | grep -q "window state"; then managed=yes; break; fi
    sleep 0.1
  done
  echo "managed $managed"
fi
# Frames run and the window settles (a window manager's full screen).
sleep 2
info=$(xwininfo -id "$window")
echo "size $(echo "$info" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')"
echo "state $(xprop -id "$window" _NET_WM_STATE 2>/dev/null)"
echo "root $(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')"
waitexit() {
  for i in $(seq 1 "$1"); do
    if ! kill -0 "$pid" 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  return 1
}
if [ "$mode" = "fullscreen" ]; then
  # The close key goes to the focused window: a key press lost while the
  # focus was still elsewhere is tried again, and the attempts are printed.
  for attempt in 1 2 3; do
    timeout 10 xdotool windowactivate --sync "$window" 2>/dev/null
    echo "active $(xdotool getactivewindow 2>/dev/null) of $window"
    xdotool key --clearmodifiers alt+F4
    echo "close-attempt $attempt"
    if waitexit 100; then break; fi
  done
else
  # A key typed into the window reaches the demo script through the input
  # manager: held over a few frames, so that a frame sees it go down.
  xdotool keydown --window "$window" space
  sleep 0.5
  xdotool keyup --window "$window" space
  sleep 0.5
  xdotool windowclose "$window"
  waitexit 300
fi
if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; wait "$pid"; echo "still-running"; exit 0; fi
wait "$pid"
echo "exited $?"
]=])
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${WORK}/config-${MODE}
                        ${RUNNER} --wm ${wm} --size 1280x1024 -- bash -c "${driver}" driver ${log} ${MODE}
                        ${arguments} ${PLAYER}
                OUTPUT_VARIABLE outcome RESULT_VARIABLE driverCode TIMEOUT 240)
set(out "")
if(EXISTS ${log})
  file(READ ${log} out)
endif()
# Failures show the end of the log, where a stuck or failed shutdown shows;
# the whole log stays in the work folder.
set(logTail "${out}")
string(LENGTH "${out}" logLength)
if(logLength GREATER 6000)
  math(EXPR tailStart "${logLength} - 6000")
  string(SUBSTRING "${out}" ${tailStart} -1 logTail)
  set(logTail "[the log's last 6000 characters; whole in ${log}]\n${logTail}")
endif()
if(NOT driverCode EQUAL 0)
  message(FATAL_ERROR "${MODE}: the driver failed (${driverCode}):\n${outcome}\n${logTail}")
endif()
if(MODE STREQUAL "window")
  if(NOT outcome MATCHES "size 640x480")
    message(FATAL_ERROR "${MODE}: expected a 640x480 window:\n${outcome}\n${logTail}")
  endif()
  if(NOT out MATCHES "Demo: space pressed")
    message(FATAL_ERROR "${MODE}: the space key typed into the window did not reach the script:\n${logTail}")
  endif()
else()
  if(NOT outcome MATCHES "size 1280x1024" OR NOT outcome MATCHES "_NET_WM_STATE_FULLSCREEN")
    message(FATAL_ERROR "${MODE}: expected the window in full screen over the 1280x1024 display:\n${outcome}\n${logTail}")
  endif()
endif()
if(NOT outcome MATCHES "exited 0")
  message(FATAL_ERROR "${MODE}: expected the close to quit the player with 0:\n${outcome}\n${logTail}")
endif()
foreach(failure "Failed to" "Kavex could not" "X error")
  if(out MATCHES "${failure}")
    message(FATAL_ERROR "${MODE}: the log shows a failure ('${failure}'):\n${out}")
  endif()
endforeach()
message(STATUS "${MODE}: ${outcome}")
