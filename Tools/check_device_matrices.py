#!/usr/bin/env python3
"""Recomputes the graphics device's derived transform matrices with numpy.

Runs the player's native test that writes, for a perspective and an
orthographic projection under every combination of the texture-coordinate
convention, reversed depth and the inverted projection, the inputs
(projection, view, world) and what the device derived from them; then
recomputes each derived matrix from the inputs alone:

- device projection: with the GL convention the z row negated under
  reversed depth, else the y row negated when inverted, then clip z mapped
  from [-1, 1] to [0, 1] (row 2 := 0.5 * row 3 + k * row 2, k = 0.5, or
  -0.5 under reversed depth);
- inverse view, view-projection (device projection @ view), world-view
  (view @ world);
- the device projection after the inversion is toggled: elements (1, 1)
  and (1, 3) negated, and its view-projection.

Matrices are written column-major, sixteen floats a line.
"""
import argparse
import os
import subprocess
import sys
import tempfile

import numpy


def parse_matrix(fields):
    return numpy.array([float(value) for value in fields], dtype=numpy.float64).reshape(4, 4).T


def device_projection(projection, gl, reverse_z, invert):
    m = projection.copy()
    if gl:
        if reverse_z:
            m[2, :] = -m[2, :]
        return m
    if invert:
        m[1, :] = -m[1, :]
    k = -0.5 if reverse_z else 0.5
    m[2, :] = 0.5 * m[3, :] + k * m[2, :]
    return m


def read_cases(path):
    cases = []
    with open(path) as matrices:
        for line in matrices.read().splitlines():
            fields = line.split()
            if not fields:
                continue
            if fields[0] == "case":
                flags = dict(field.split("=") for field in fields[1:])
                cases.append({"flags": {name: value == "1" for name, value in flags.items()}})
            else:
                cases[-1][fields[0]] = parse_matrix(fields[1:])
    return cases


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--player", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "matrices.txt")
        environment = dict(os.environ, KAVEX_DEVICE_MATRICES=path)
        run = subprocess.run(
            [args.player, "-batchmode", "-nographics", "-logfile", "-", "-runNativeTests",
             "DeviceMatrices_AreWrittenForTheOutsideCheck", "-nativeTestsCategory", "integration"],
            env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0 or not os.path.exists(path):
            print(run.stdout)
            print("FAILED: the player did not write its matrices (exit %d)" % run.returncode)
            return 1
        cases = read_cases(path)

    failures = 0
    checked = 0
    for case in cases:
        flags = case["flags"]
        gl, reverse_z, invert = flags["gl"], flags["reversez"], flags["invert"]
        view, world = case["view"], case["world"]
        dp = device_projection(case["projection"], gl, reverse_z, invert)
        toggled = dp.copy()
        toggled[1, 1] = -toggled[1, 1]
        toggled[1, 3] = -toggled[1, 3]
        expected = {
            "deviceprojection": dp,
            "inverseview": numpy.linalg.inv(view),
            "viewprojection": dp @ view,
            "worldview": view @ world,
            "toggled": toggled,
            "toggledviewprojection": toggled @ view,
        }
        for name, matrix in expected.items():
            checked += 1
            if not numpy.allclose(case[name], matrix, rtol=1e-5, atol=1e-5):
                failures += 1
                print("FAILED: %s with gl=%d reversez=%d invert=%d:\n%s\nnumpy:\n%s"
                      % (name, gl, reverse_z, invert, case[name], matrix))
    if len(cases) != 16:
        print("FAILED: the player wrote %d cases, expected 16" % len(cases))
        failures += 1
    print("%d passed, %d failed" % (checked - min(failures, checked), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
