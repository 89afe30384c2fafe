#!/usr/bin/env python3
"""Checks the player's PropertyName ids against zlib's CRC-32.

Runs the player's native test that writes the ids of its sample names (the
UTF-8 bytes in hexadecimal, a tab, the id), then recomputes each id as
zlib.crc32 of the same bytes, read as a signed 32-bit integer.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import zlib


def signed32(value):
    return value - (1 << 32) if value >= (1 << 31) else value


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--player", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        ids_path = os.path.join(folder, "ids.txt")
        environment = dict(os.environ, KAVEX_PROPERTY_NAME_IDS=ids_path)
        run = subprocess.run(
            [args.player, "-batchmode", "-nographics", "-logfile", "-", "-runNativeTests",
             "PropertyNameIds_AreWrittenForTheOutsideCheck", "-nativeTestsCategory", "integration"],
            env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0 or not os.path.exists(ids_path):
            print(run.stdout)
            print("FAILED: the player did not write its ids (exit %d)" % run.returncode)
            return 1
        with open(ids_path) as ids_file:
            lines = [line for line in ids_file.read().splitlines() if line]
    failures = 0
    if zlib.crc32(b"abc") != 0x352441C2:
        print("FAILED: zlib.crc32(b'abc') is not the standard CRC-32")
        failures += 1
    for line in lines:
        text, id_text = line.split("\t")
        expected = signed32(zlib.crc32(bytes.fromhex(text)))
        if int(id_text) != expected:
            print("FAILED: %s has id %s, zlib.crc32 gives %d" % (text, id_text, expected))
            failures += 1
    if len(lines) < 2:
        print("FAILED: the player wrote %d ids" % len(lines))
        failures += 1
    print("%d passed, %d failed" % (len(lines) - min(failures, len(lines)), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
