# SIGTERM during start-up asks the player to quit; it never ends it by the
# signal. Two ways:
#   - a SIGTERM already pending when the player starts (sent to a launcher
#     that blocks it, then runs the player, which inherits it): the first
#     look between the start-up stages finds it, so the log names the
#     stage it stopped before, and the player exits with 0 without running
#     its loop;
#   - SIGTERM sent the moment each of ten start-up lines shows in the log
#     (from the scripting runtime's paths to the demo script's Awake, with
#     the first and the last script assembly of the reload): exit status
#     0, no crash or sanitizer line, and exactly one line naming what it
#     stopped: the stage or file start-up stopped before, or, when start-up
#     had passed its last look, the player loop with its frame count. How
#     far the player got when the signal landed depends on the machine's
#     speed, so any of those lines will do, but one must be there.
#
# cmake -DPLAYER=<KavexPlayer> -DPYTHON=<python3> -DWORK=<folder> -P PlayerRunStartupSignal.cmake

foreach(required PLAYER PYTHON WORK)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY ${WORK})

execute_process(
  COMMAND ${PYTHON} -c [=[
import os, re, signal, subprocess, sys, threading

player, work = sys.argv[1], sys.argv[2]
arguments = [player, "-batchmode", "-nographics", "-logfile", "-"]
# What a stopped run names: the start-up stage or file it stopped before,
# or the player loop it stopped.
stopped = re.compile(r"^Quit requested during start-up; stopped before [A-Za-z0-9' .\-]+\.$", re.M)
loop_stopped = re.compile(r"^Quit requested; stopping the player loop after [0-9]+ frames?\.$", re.M)
failures = ("Received signal", "SIGSEGV", "Assertion", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
            "runtime error:")
run_seconds = 120
failed = []

def check(name, code, log, expect_stop):
    before = len(failed)
    if code != 0:
        failed.append(f"{name}: exit status {code}")
    for failure in failures:
        if failure in log:
            failed.append(f"{name}: the log shows '{failure}'")
    stops = stopped.findall(log)
    loop_stops = loop_stopped.findall(log)
    if len(stops) + len(loop_stops) != 1:
        failed.append(f"{name}: {len(stops) + len(loop_stops)} lines name what the quit stopped, not one")
    if stops and "Player loop started" in log:
        failed.append(f"{name}: start-up stopped, yet the player loop started")
    if loop_stops and "Player loop started" not in log:
        failed.append(f"{name}: the player loop stopped without having started")
    if expect_stop and not stops:
        failed.append(f"{name}: no line names the stage it stopped before")
    if len(failed) > before:
        sys.stderr.write(f"--- {name} log:\n{log}\n")
    return (stops + loop_stops + ["(none)"])[0]

# 1. Pending from the first moment.
def launch_with_pending_term():
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
    os.kill(os.getpid(), signal.SIGTERM)

result = subprocess.run(arguments, preexec_fn=launch_with_pending_term, stdout=subprocess.PIPE,
                        stderr=subprocess.STDOUT, timeout=run_seconds, text=True, errors="replace")
check("pending at start", result.returncode, result.stdout, True)
if "stopped before reading boot.config." not in result.stdout:
    failed.append("pending at start: not stopped before its first stage")

# 2. Sent as each of ten start-up lines shows; every one of them shows in
# every run that gets that far.
stages = [r"Mono path\[0\] = ", r"Mono config path = ", r"Player data archive not found",
          r"Initialize engine version: ", r"Begin MonoManager ReloadAssembly",
          r"Loading .*/KavexEngine\.dll into Kavex Child Domain$",
          r"Loading .*/Assembly-CSharp\.dll into Kavex Child Domain$", r"- Completed reload, in ",
          r"UnloadTime: ", r"Demo: Awake$"]
for stage in stages:
    process = subprocess.Popen(arguments, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                               errors="replace")
    # A player that hangs prints nothing more: the reader would wait for good.
    hung = threading.Event()
    def kill_hung(process=process, hung=hung):
        hung.set()
        process.kill()
    watchdog = threading.Timer(run_seconds, kill_hung)
    watchdog.start()
    lines = []
    sent = False
    for line in process.stdout:
        lines.append(line)
        if not sent and re.match(stage, line.rstrip("\n")):
            process.send_signal(signal.SIGTERM)
            sent = True
    code = process.wait()
    watchdog.cancel()
    name = f"after '{stage}'"
    if hung.is_set():
        failed.append(f"{name}: no exit within {run_seconds} s")
    if not sent:
        failed.append(f"{name}: the line never showed")
    what = check(name, code, "".join(lines), False)
    print(f"{name}: {what}")

if failed:
    sys.exit("\n".join(failed))
]=] ${PLAYER} ${WORK}
  RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "SIGTERM during start-up: failed")
endif()
