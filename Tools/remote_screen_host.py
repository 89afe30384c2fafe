#!/usr/bin/env python3
"""Plays the host of the player's remote game screen, end to end.

Creates the shared block "/KavexRemoteGameNScreen<id>" as a host does (in
/dev/shm, little-endian header of 336 bytes, then 1280 x 720 x 4 bytes of
pixels), starts the player with "-nscreenid <id>", and checks that the
player copies frames of the size the host asks for into the block with
opaque alpha, follows a change of that size, clears the key event count,
and exits with 0 on SIGTERM. The block's mutex is left zeroed: a default
mutex, which only the player takes here.

Usage: remote_screen_host.py PLAYER
"""

import mmap
import os
import signal
import struct
import subprocess
import sys
import time

HEADER = 336
PIXELS = 1280 * 720 * 4
KEY_COUNT, KEY_CODES, KEY_KINDS, BUTTON_STATE = 32, 36, 164, 28


def wait_for(condition, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


def opaque(block, width, height):
    end = HEADER + width * height * 4
    return block[HEADER + 3] == 255 and block[end - 1] == 255


def main():
    player = sys.argv[1]
    client = 700000 + os.getpid() % 100000
    path = "/dev/shm/KavexRemoteGameNScreen%d" % client
    descriptor = os.open(path, os.O_CREAT | os.O_EXCL | os.O_RDWR, 0o600)
    failures = []
    process = None
    try:
        os.ftruncate(descriptor, HEADER + PIXELS)
        block = mmap.mmap(descriptor, HEADER + PIXELS)
        struct.pack_into("<ii", block, 0, 320, 200)
        struct.pack_into("<i", block, BUTTON_STATE, 2)
        struct.pack_into("<ii", block, KEY_CODES, 97, 0)
        struct.pack_into("<i", block, KEY_KINDS, 4)
        struct.pack_into("<i", block, KEY_COUNT, 1)
        process = subprocess.Popen([player, "-batchmode", "-nographics", "-logfile", "-", "-nscreenid", str(client)],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for(lambda: opaque(block, 320, 200), 30):
            failures.append("no opaque 320x200 frame in the block")
        if struct.unpack_from("<i", block, KEY_COUNT)[0] != 0:
            failures.append("the key event count was not cleared")
        if block[HEADER + 320 * 200 * 4 + 3] != 0:
            failures.append("bytes past the 320x200 frame were written")
        struct.pack_into("<ii", block, 0, 640, 360)
        if not wait_for(lambda: opaque(block, 640, 360), 30):
            failures.append("no opaque 640x360 frame after the size change")
        process.send_signal(signal.SIGTERM)
        code = process.wait(timeout=60)
        if code != 0:
            failures.append("the player exited with %d" % code)
        block.close()
    finally:
        if process is not None and process.poll() is None:
            process.kill()
        os.close(descriptor)
        os.unlink(path)
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
