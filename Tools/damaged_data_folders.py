#!/usr/bin/env python3
"""Runs the player on damaged copies of a data folder, as an outside tester.

  damaged_data_folders.py <KavexPlayer> <Data> <work folder> [--seed N] [--count N] [--jobs N]

Each copy has one file damaged in one way, chosen from a fixed list by a
seeded generator, so a run is repeatable: truncations, flipped bytes (1, 8
and 64 of them), 32-bit fields set to 0x7fffffff and 0xffffffff, an empty
file, and the file replaced by a folder or a FIFO. The files are every
serialized file, boot.config, the game script assembly and the engine's core
module. The player runs in batch mode without graphics; once it shows the
player loop, or after a few seconds, it is sent SIGTERM. A run fails when the
player dies by a signal, hangs (no exit within the time limit after
SIGTERM), reports a sanitizer error, or logs errors none of which names the
damaged file. A FIFO left unopened by the player is opened here
for writing at the end, so no run blocks on it for ever.
"""
import concurrent.futures
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

TARGETS = ["level0", "globalgamemanagers", "globalgamemanagers.assets", "sharedassets0.assets", "boot.config",
           "Managed/Assembly-CSharp.dll", "Managed/KavexEngine.CoreModule.dll"]
DAMAGES = ["truncate", "flip1", "flip8", "flip64", "max32", "ones32", "empty", "folder", "fifo"]
RUN_SECONDS = 6
EXIT_SECONDS = 30
SANITIZER = re.compile(r"ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|runtime error:|SUMMARY: ")
ERROR_LINE = re.compile(r"(damaged|Failed|failed|missing|Mismatched|Unknown error|could not|cannot)", re.I)


def damage(path, kind, rng):
    if kind == "folder":
        os.remove(path)
        os.mkdir(path)
        return
    if kind == "fifo":
        os.remove(path)
        os.mkfifo(path)
        return
    data = bytearray(open(path, "rb").read())
    if kind == "empty":
        data = bytearray()
    elif kind == "truncate":
        data = data[:rng.randrange(len(data))] if data else data
    elif kind.startswith("flip"):
        for _ in range(int(kind[4:])):
            if data:
                data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
    else:
        if len(data) >= 4:
            at = rng.randrange(len(data) - 3) & ~3
            value = 0x7FFFFFFF if kind == "max32" else 0xFFFFFFFF
            data[at:at + 4] = value.to_bytes(4, "little")
    open(path, "wb").write(bytes(data))


def run(player, folder, name):
    process = subprocess.Popen([player, "-batchmode", "-nographics", "-logfile", "-", "-datafolder", folder],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    lines = []
    started = threading.Event()

    def read():
        for line in process.stdout:
            lines.append(line)
            if line.startswith("Player loop started"):
                started.set()

    reader = threading.Thread(target=read)
    reader.start()
    started.wait(RUN_SECONDS)
    if process.poll() is None:
        time.sleep(0.3)
        process.send_signal(signal.SIGTERM)
    hung = False
    try:
        process.wait(EXIT_SECONDS)
    except subprocess.TimeoutExpired:
        hung = True
        process.kill()
        process.wait()
    fifo = os.path.join(folder, name)
    if os.path.exists(fifo) and not os.path.isfile(fifo) and not os.path.isdir(fifo):
        # Unblock a reader the player may have left behind.
        try:
            fd = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
            os.close(fd)
        except OSError:
            pass
    reader.join(5)
    return process.returncode, hung, "".join(lines)


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    player, data, work = argv[1], argv[2], argv[3]
    seed, count = 33, len(TARGETS) * len(DAMAGES)
    if "--seed" in argv:
        seed = int(argv[argv.index("--seed") + 1])
    if "--count" in argv:
        count = int(argv[argv.index("--count") + 1])
    jobs = len(os.sched_getaffinity(0))
    if "--jobs" in argv:
        jobs = int(argv[argv.index("--jobs") + 1])
    rng = random.Random(seed)
    cases = [(t, d) for t in TARGETS for d in DAMAGES]
    if count < len(cases):
        cases = rng.sample(cases, count)
    # The copies are damaged one after the other, so that the generator's
    # sequence and thus each damage is the same at any number of jobs.
    folders = []
    for index, (name, kind) in enumerate(cases):
        folder = os.path.join(work, f"case-{index}")
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(data, folder)
        damage(os.path.join(folder, name), kind, rng)
        folders.append(folder)

    def check(index):
        name, kind = cases[index]
        code, hung, log = run(player, folders[index], name)
        problems = []
        if hung:
            problems.append("no exit after SIGTERM")
        elif code < 0:
            problems.append(f"died by signal {-code}")
        if SANITIZER.search(log):
            problems.append("sanitizer report")
        # Some error line must name the file: its name on a line of the
        # usual start-up output is no refusal. The folder's own path is left
        # out, as its words may look like an error.
        base = os.path.basename(name)
        errors = [line for line in log.replace(folders[index], "<data>").splitlines() if ERROR_LINE.search(line)]
        if errors and not any(base in line for line in errors):
            problems.append(f"errors, none naming {base}")
        return code, problems, log

    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for index, (code, problems, log) in enumerate(pool.map(check, range(len(cases)))):
            name, kind = cases[index]
            what = f"{name} {kind}"
            print(f"{'FAIL' if problems else 'ok  '} {what}: exit {code} {'; '.join(problems)}", flush=True)
            if problems:
                failures.append((what, problems, log))
            else:
                shutil.rmtree(folders[index], ignore_errors=True)
    for what, problems, log in failures:
        tail = "\n".join(log.splitlines()[-25:])
        sys.stderr.write(f"--- {what}: {'; '.join(problems)}\n{tail}\n")
    print(f"{len(cases) - len(failures)} of {len(cases)} damaged folders passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
