#!/usr/bin/env python3
"""Checks what kavex-write-demo-data writes, read back with the independent
reader (Tools/serialized_file_reader.py): every file of the folder is there,
the managers and preload data sit at their file IDs, and the scene's
references resolve inside the file into one hierarchy of the expected shape.

  check_demo_data.py <kavex-write-demo-data> <work folder>
"""
import os
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import serialized_file_reader  # noqa: E402

GAME_OBJECT, TRANSFORM, MONO_BEHAVIOUR, MONO_SCRIPT, BUILD_SETTINGS, PRELOAD_DATA = 1, 4, 114, 115, 141, 150
FOLDER_FILES = ["globalgamemanagers", "globalgamemanagers.assets", "sharedassets0.assets", "boot.config", "level0"]


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def objects_by_class(path):
    with open(path, "rb") as handle:
        data = handle.read()
    summary = serialized_file_reader.read_file(data)
    expect(summary["result"] == 0, "%s does not read: %r" % (path, summary))
    out = {}
    for record in summary["objects"]:
        class_id = summary["types"][record["typeIndex"]]["classID"]
        body = data[record["byteStart"]:record["byteStart"] + record["byteSize"]]
        out.setdefault(class_id, {})[record["fileID"]] = body
    return out


def pptr(body, at):
    file_index, path_id = struct.unpack_from("<iq", body, at)
    return file_index, path_id, at + 12


def transforms(objects):
    """file ID -> (game object, children, father), references inside the file."""
    out = {}
    for file_id, body in objects.get(TRANSFORM, {}).items():
        index, game_object, at = pptr(body, 0)
        expect(index == 0, "transform %d: its game object lies in another file" % file_id)
        at += 16 + 12 + 12  # local rotation, position, scale
        (count,) = struct.unpack_from("<i", body, at)
        at += 4
        children = []
        for _ in range(count):
            index, child, at = pptr(body, at)
            expect(index == 0, "transform %d: a child in another file" % file_id)
            children.append(child)
        index, father, at = pptr(body, at)
        out[file_id] = (game_object, children, father)
    return out


def check_hierarchy(objects, roots_expected, depth_expected=None):
    nodes = transforms(objects)
    game_objects = objects.get(GAME_OBJECT, {})
    roots = [t for t, (_, _, father) in nodes.items() if father == 0]
    expect(len(roots) == roots_expected, "%d roots, expected %d" % (len(roots), roots_expected))
    for file_id, (game_object, children, father) in nodes.items():
        expect(game_object in game_objects, "transform %d: game object %d is not in the file" % (file_id, game_object))
        if father != 0:
            expect(father in nodes and file_id in nodes[father][1],
                   "transform %d: father %d does not list it as a child" % (file_id, father))
        for child in children:
            expect(child in nodes and nodes[child][2] == file_id,
                   "transform %d: child %d names another father" % (file_id, child))
    if depth_expected is not None:
        for root in roots:
            depth, node = 1, root
            while nodes[node][1]:
                expect(len(nodes[node][1]) == 1, "a chain branches at %d" % node)
                node, depth = nodes[node][1][0], depth + 1
            expect(depth == depth_expected, "a chain %d deep, expected %d" % (depth, depth_expected))
    return nodes


def write(writer, folder, option=None, numbers=()):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    command = [writer] + ([option] if option else []) + [folder] + list(numbers)
    result = subprocess.run(command, capture_output=True, text=True)
    expect(result.returncode == 0, "the writer failed (%d): %s" % (result.returncode, result.stderr))
    for name in FOLDER_FILES:
        expect(os.path.isfile(os.path.join(folder, name)), "%s has no %s" % (folder, name))
    managers = objects_by_class(os.path.join(folder, "globalgamemanagers"))
    # A global manager's file ID is its slot + 1: the build settings' slot is 10.
    expect(list(managers.get(BUILD_SETTINGS, {})) == [11], "the build settings are not at file ID 11")
    for assets in ("globalgamemanagers.assets", "sharedassets0.assets"):
        expect(list(objects_by_class(os.path.join(folder, assets)).get(PRELOAD_DATA, {})) == [1],
               "%s has no preload data at file ID 1" % assets)
    return objects_by_class(os.path.join(folder, "level0"))


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    writer, work = argv[1], argv[2]
    try:
        demo = write(writer, os.path.join(work, "demo"))
        # The built-in resources go beside the data folder, as beside the player.
        expect(os.path.isfile(os.path.join(work, "Resources", "kavex default resources")),
               "no built-in resources beside the demo folder")
        # Three roots of the scene and the game object of the demo script.
        nodes = check_hierarchy(demo, 4)
        expect(max(len(children) for _, children, _ in nodes.values()) == 5, "the demo's world lost children")
        # The demo script's asset loads with the managers' assets; the scene's
        # script component is bound to it.
        scripts = objects_by_class(os.path.join(work, "demo", "globalgamemanagers.assets")).get(MONO_SCRIPT, {})
        expect(list(scripts) == [2], "globalgamemanagers.assets has no script asset at file ID 2")
        expect(b"Demo" in scripts[2] and b"Assembly-CSharp.dll" in scripts[2], "the script asset names another class")
        expect(len(demo.get(MONO_BEHAVIOUR, {})) == 1, "the scene has no script component")

        nested = write(writer, os.path.join(work, "nested"), "--nested", "3 4 7".split())
        check_hierarchy(nested, 3, 4)
        expect(len(nested[GAME_OBJECT]) == 12, "expected 12 game objects")
        with open(os.path.join(work, "nested", "level0"), "rb") as handle:
            first = handle.read()
        write(writer, os.path.join(work, "nested"), "--nested", "3 4 7".split())
        with open(os.path.join(work, "nested", "level0"), "rb") as handle:
            expect(handle.read() == first, "the same seed wrote another scene")
    except Failure as failure:
        print("check_demo_data: %s" % failure, file=sys.stderr)
        return 1
    print("check_demo_data: the demo and nested folders read back whole")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
