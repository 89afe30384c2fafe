# SIGTERM during start-up asks the player to quit; it never ends it by the
# signal. Two ways:
#   - a SIGTERM already pending when the player starts (sent to a launcher
#     that blocks it, then runs the player, which inherits it): the first
#     look between the start-up stages finds it, so the log names the
#     stage it stopped before, and the player exits with 0 without running
#     its loop;
#   - SIGTERM sent the moment each start-up line shows in the log: exit
#     status 0, no crash, and the log either names the stage it stopped
#     before or, when start-up had passed its last look, shows the player
#     loop's start (how far it got depends on the machine's speed).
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
import os, re, signal, subprocess, sys, time

player, work = sys.argv[1], sys.argv[2]
arguments = [player, "-batchmode", "-nographics", "-logfile", "-"]
stopped = re.compile(r"^Quit requested during start-up; stopped before [a-z' .]+\.$", re.M)
failures = ("Received signal", "SIGSEGV", "Assertion", "ERROR: AddressSanitizer", "runtime error:")
failed = []

def check(name, code, log, expect_stop):
    if code != 0:
        failed.append(f"{name}: exit status {code}")
    for failure in failures:
        if failure in log:
            failed.append(f"{name}: the log shows '{failure}'")
    if expect_stop is True and not stopped.search(log):
        failed.append(f"{name}: no line names the stage it stopped before")
    if expect_stop is True and "Player loop started" in log:
        failed.append(f"{name}: the player loop started")
    if expect_stop is None and not stopped.search(log) and "Player loop started" not in log:
        failed.append(f"{name}: neither a stopped stage nor the player loop")
    if failed:
        sys.stderr.write(f"--- {name} log:\n{log}\n")

# 1. Pending from the first moment.
def launch_with_pending_term():
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
    os.kill(os.getpid(), signal.SIGTERM)

result = subprocess.run(arguments, preexec_fn=launch_with_pending_term, stdout=subprocess.PIPE,
                        stderr=subprocess.STDOUT, timeout=120, text=True, errors="replace")
check("pending at start", result.returncode, result.stdout, True)
if "stopped before reading boot.config." not in result.stdout:
    failed.append("pending at start: not stopped before its first stage")

# 2. Sent as each start-up line shows.
stages = ["Mono path\\[0\\] = ", "Player data archive not found", "Initialize engine version: ",
          "Begin MonoManager ReloadAssembly"]
for stage in stages:
    process = subprocess.Popen(arguments, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                               errors="replace")
    lines = []
    sent = False
    deadline = time.monotonic() + 120
    for line in process.stdout:
        lines.append(line)
        if not sent and re.match(stage, line):
            process.send_signal(signal.SIGTERM)
            sent = True
        if time.monotonic() > deadline:
            process.kill()
            failed.append(f"after '{stage}': no exit within 120 s")
            break
    code = process.wait()
    if not sent:
        failed.append(f"after '{stage}': the line never showed")
    check(f"after '{stage}'", code, "".join(lines), None)

if failed:
    sys.exit("\n".join(failed))
]=] ${PLAYER} ${WORK}
  RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "SIGTERM during start-up: failed")
endif()
