#!/usr/bin/env python3
"""An independent reader of serialized files: header, metadata and type trees.

Written apart from the player's reader (no code or table shared with it), so
that a fault shared by the player's reader and the writer in
Tools/SerializedFileWriter cannot hide: the check mode writes the table of
files with kavex-write-serialized, reads each here and compares with what
the player's reader reports for it.

  serialized_file_reader.py <file>                 prints the summary as JSON
  serialized_file_reader.py --check <writer> <dir>  writes the table into <dir>
                                                    and compares both summaries
"""
import json
import os
import struct
import subprocess
import sys

ACCEPTED_PLATFORMS = {2, 3, 4, 5, 6, 7, 17, 19, 21, 24, 25, 27}


class Invalid(Exception):
    pass


class Cursor:
    """Reads the metadata block in the file's byte order; never past its end."""

    def __init__(self, data, big_endian):
        self.data = data
        self.pos = 0
        self.order = ">" if big_endian else "<"

    def take(self, n):
        if n < 0 or self.pos + n > len(self.data):
            raise Invalid("read past the metadata")
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def value(self, code):
        size = struct.calcsize(code)
        return struct.unpack(self.order + code, self.take(size))[0]

    def i8(self):
        return self.value("B")

    def i16(self):
        return self.value("h")

    def i32(self):
        return self.value("i")

    def u32(self):
        return self.value("I")

    def i64(self):
        return self.value("q")

    def words(self):
        return [self.u32() for _ in range(4)]

    def string(self):
        end = self.data.find(b"\0", self.pos)
        if end < 0:
            raise Invalid("string without its zero byte")
        text = self.data[self.pos:end].decode("latin-1")
        self.pos = end + 1
        return text

    def align4(self):
        self.take((4 - self.pos % 4) % 4)


def skip_blob_tree(cur):
    nodes = cur.u32()
    strings = cur.u32()
    cur.take(24 * nodes + strings)
    return nodes


def skip_node_tree(cur, version, depth=0):
    if depth > 50:
        raise Invalid("tree too deep")
    cur.string()  # type name
    cur.string()  # field name
    cur.i32()  # byte size
    if version == 2:
        cur.i32()
    if version != 3:
        cur.i32()  # index
    cur.i32()  # is-array
    cur.i32()  # version
    if version != 3:
        cur.u32()  # meta flags
    children = cur.u32()
    count = 1
    for _ in range(children):
        count += skip_node_tree(cur, version, depth + 1)
    return count


def read_metadata(cur, version, data_offset, data_end):
    summary = {}
    summary["engineVersion"] = cur.string() if version >= 7 else ""
    platform = -2
    if version >= 8:
        platform = cur.i32()
        if platform not in ACCEPTED_PLATFORMS:
            raise Invalid("target platform %d" % platform)
    summary["targetPlatform"] = platform
    trees = True
    if version >= 13:
        trees = cur.i8() != 0
    summary["typeTrees"] = trees

    types = []
    keys = {}
    for index in range(cur.i32()):
        class_id = cur.i32()
        record = {"stripped": False, "scriptTypeIndex": -1,
                  "scriptID": [0, 0, 0, 0], "typeHash": [0, 0, 0, 0], "treeNodes": 0}
        if version < 16:
            keys[class_id] = index
            record["classID"] = -1 if class_id < 0 else class_id
        else:
            record["stripped"] = cur.i8() != 0
            record["classID"] = class_id
        if version >= 17:
            record["scriptTypeIndex"] = cur.i16()
        if version >= 13:
            key = record["classID"]
            if key in (-1, 114) or (version < 16 and class_id < 0):
                record["scriptID"] = cur.words()
            record["typeHash"] = cur.words()
        if trees:
            if version == 10 or version >= 12:
                record["treeNodes"] = skip_blob_tree(cur)
            else:
                record["treeNodes"] = skip_node_tree(cur, version)
        types.append(record)
    if 7 <= version <= 13:
        cur.take(4)

    objects = []
    settled = [version >= 17] * len(types)
    for _ in range(cur.i32()):
        if version >= 14:
            cur.align4()
            file_id = cur.i64()
        else:
            file_id = cur.i32()
        start = cur.u32()
        size = cur.u32()
        type_value = cur.i32()
        class_id = cur.i16() if version < 16 else -1
        if version < 11:
            cur.take(2)
        script_index = cur.i16() if 11 <= version <= 16 else -1
        stripped = cur.i8() != 0 if version in (15, 16) else False
        if version < 16:
            if not types:
                raise Invalid("objects without type records")
            index = keys.get(type_value, 0)
            record = types[index]
            if record["classID"] == -1:
                record["classID"] = class_id
            elif record["classID"] != class_id:
                raise Invalid("re-typed objects are beyond this reader")
        else:
            index = type_value
            if not 0 <= index < len(types):
                raise Invalid("type index names no record")
        record = types[index]
        if version <= 16:
            if version < 11 and record["classID"] == 114:
                raise Invalid("old script objects are beyond this reader")
            if not settled[index]:
                record["stripped"] = stripped
                record["scriptTypeIndex"] = script_index
                settled[index] = True
            if record["stripped"] != stripped:
                raise Invalid("stripped flags differ")
            if record["scriptTypeIndex"] != script_index:
                raise Invalid("split records are beyond this reader")
        start += data_offset
        if start + size > data_end or start + size > 0xFFFFFFFF:
            raise Invalid("object outside the data")
        objects.append({"fileID": file_id, "byteStart": start, "byteSize": size, "typeIndex": index})

    if objects and not trees:
        text = summary["engineVersion"]
        if "\n" in text:
            if text.split("\n", 1)[1] != "2":
                raise Invalid("bundle version")
        elif text != "2017.4.0f1":
            raise Invalid("engine version")

    scripts = []
    if version >= 11:
        for _ in range(cur.i32()):
            file_index = cur.i32()
            if version >= 14:
                cur.align4()
                identifier = cur.i64()
            else:
                identifier = cur.i32()
            scripts.append({"fileIndex": file_index, "identifier": identifier})

    externals = []
    for _ in range(cur.i32()):
        if version >= 6:
            cur.string()
        guid, kind = [0, 0, 0, 0], 0
        if version >= 5:
            guid = cur.words()
            kind = cur.i32()
        externals.append({"guid": guid, "type": kind, "path": cur.string()})
    summary["userInformation"] = cur.string() if version >= 5 else ""
    if cur.pos != len(cur.data):
        raise Invalid("bytes left after the metadata")

    objects.sort(key=lambda entry: entry["fileID"])  # stable
    summary.update(types=types, objects=objects, scriptTypes=scripts, externals=externals)
    return summary


def read_file(data):
    """The summary of a whole file; result -1 invalid, 1 newer, 0 read."""
    if len(data) < 20:
        return {"result": -1}
    metadata_size, file_size, version, data_offset = struct.unpack(">IIII", data[:16])
    if metadata_size == 0xFFFFFFFF or version == 1:
        return {"result": -1}
    if version > 17:
        return {"result": 1}
    try:
        if version < 9:
            if metadata_size == 0 or metadata_size > file_size or file_size > len(data):
                raise Invalid("header")
            block = file_size - metadata_size
            endianness = data[block]
            metadata = data[block + 1:file_size]
            data_offset, data_end = 0, block
        else:
            if (data_offset > file_size or file_size > len(data) or file_size in (0, 0xFFFFFFFF)
                    or 20 + metadata_size > file_size):
                raise Invalid("header")
            endianness = data[16]
            metadata = data[20:20 + metadata_size]
            data_end = file_size
        if endianness > 1:
            raise Invalid("endianness")
        summary = read_metadata(Cursor(metadata, endianness == 1), version, data_offset, data_end)
    except Invalid:
        return {"result": -1}
    summary.update(result=0, version=version, bigEndian=endianness == 1)
    return summary


def check(writer, folder):
    os.makedirs(folder, exist_ok=True)
    subprocess.run([writer, "--table", folder], check=True)
    names = sorted(name for name in os.listdir(folder) if name.endswith(".assets"))
    failures = 0
    for name in names:
        path = os.path.join(folder, name)
        with open(path, "rb") as handle:
            ours = read_file(handle.read())
        theirs = json.loads(subprocess.run([writer, "--summary", path], check=True,
                                           capture_output=True, text=True).stdout)
        if ours.get("result") != 0:
            print("%s: not readable here" % name)
            failures += 1
        elif ours != theirs:
            print("%s: summaries differ\n  script: %s\n  player: %s" % (
                name, json.dumps(ours, sort_keys=True), json.dumps(theirs, sort_keys=True)))
            failures += 1
    print("%d files compared, %d differ" % (len(names), failures))
    return 1 if failures or not names else 0


def main(argv):
    if len(argv) == 4 and argv[1] == "--check":
        return check(argv[2], argv[3])
    if len(argv) == 2:
        with open(argv[1], "rb") as handle:
            print(json.dumps(read_file(handle.read()), sort_keys=True))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
