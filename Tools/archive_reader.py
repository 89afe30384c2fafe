#!/usr/bin/env python3
"""An independent reader of the player's archive format, written from the
format's layout and sharing no code with the player's reader, so that a fault
shared by the player's writer and reader cannot hide.

    archive_reader.py <archive>                  prints the summary
    archive_reader.py --check <writer> <folder>  writes the table of archives
                                                 with kavex-write-archive and
                                                 compares both summaries

The summary is "archive <signature> <blocks> <data size>" and a line
"node <path> <size> <flags> <crc32>" per node, as kavex-write-archive
--summary prints it. Standard library only: LZMA through the lzma module,
LZ4 blocks decoded here.
"""
import lzma
import os
import subprocess
import sys
import zlib

STREAMED = 0x40
COMBINED = 0x40
AT_END = 0x80
WEB_SIGNATURE = 0x100


class Reader:
    def __init__(self, data, at=0):
        self.data = data
        self.at = at

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError("archive ends early")
        piece = self.data[self.at:self.at + n]
        self.at += n
        return piece

    def u16(self):
        return int.from_bytes(self.take(2), "big")

    def u32(self):
        return int.from_bytes(self.take(4), "big")

    def u64(self):
        return int.from_bytes(self.take(8), "big")

    def text(self):
        end = self.data.index(b"\0", self.at)
        value = self.data[self.at:end].decode("utf-8", "replace")
        self.at = end + 1
        return value


def lz4_block(src, size):
    """Decodes one raw LZ4 block to exactly size bytes."""
    out = bytearray()
    i = 0
    while i < len(src):
        token = src[i]
        i += 1
        literals = token >> 4
        if literals == 15:
            while True:
                more = src[i]
                i += 1
                literals += more
                if more != 255:
                    break
        out += src[i:i + literals]
        i += literals
        if i >= len(src):
            break
        offset = src[i] | (src[i + 1] << 8)
        i += 2
        match = (token & 15) + 4
        if (token & 15) == 15:
            while True:
                more = src[i]
                i += 1
                match += more
                if more != 255:
                    break
        if offset == 0 or offset > len(out):
            raise ValueError("bad LZ4 offset")
        start = len(out) - offset
        for k in range(match):  # overlapping copies repeat the pattern
            out.append(out[start + k])
    if len(out) != size:
        raise ValueError("LZ4 block decodes to %d bytes, not %d" % (len(out), size))
    return bytes(out)


def lzma_stream(src, size):
    """Decodes 5 property bytes and a raw LZMA1 stream to size bytes."""
    d = src[0]
    lc, d = d % 9, d // 9
    lp, pb = d % 5, d // 5
    dictionary = max(int.from_bytes(src[1:5], "little"), 4096)
    decoder = lzma.LZMADecompressor(
        format=lzma.FORMAT_RAW,
        filters=[{"id": lzma.FILTER_LZMA1, "dict_size": dictionary, "lc": lc, "lp": lp, "pb": pb}])
    out = decoder.decompress(src[5:], max_length=size)
    if len(out) != size:
        raise ValueError("LZMA stream decodes to %d bytes, not %d" % (len(out), size))
    return out


def decode(kind, stored, size):
    if kind == 0 or len(stored) == size:
        return stored[:size]
    if kind in (2, 3):
        return lz4_block(stored, size)
    if kind == 1:
        return lzma_stream(stored, size)
    raise ValueError("compression type %d" % kind)


def current_form(data, r, signature, legacy_web):
    version = r.u32()
    if version > 6:
        raise ValueError("version %d" % version)
    r.text()
    r.text()
    total = r.u64()
    stored_size = r.u32()
    decoded_size = r.u32()
    flags = r.u32()
    header_end = r.at
    record_at = total - stored_size if flags & AT_END else header_end
    record = decode(flags & 0x3F, data[record_at:record_at + stored_size], decoded_size)
    rr = Reader(record)
    rr.take(16)
    blocks = [(rr.u32(), rr.u32(), rr.u16()) for _ in range(rr.u32())]
    nodes = []
    if flags & COMBINED:
        for _ in range(rr.u32()):
            offset, size, node_flags = rr.u64(), rr.u64(), rr.u32()
            nodes.append((rr.text(), offset, size, node_flags))
    data_at = header_end if flags & AT_END else header_end + stored_size
    stream = bytearray()
    for uncompressed, compressed, block_flags in blocks:
        stream += decode(block_flags & 0x3F, data[data_at:data_at + compressed], uncompressed)
        data_at += compressed
    return "KavexFS", len(blocks), bytes(stream), nodes


def legacy_stream(data, r, web):
    version = r.u32()
    r.text()
    r.text()
    if version >= 4:
        r.take(20)
    r.u32()
    header_size = r.u32()
    r.u32()
    levels = [(r.u32(), r.u32()) for _ in range(r.u32())]
    compressed, uncompressed = levels[-1]
    stored = data[header_size:header_size + compressed]
    if web:
        stored = stored[:5] + stored[13:]  # 8 bytes between properties and stream
        stream = lzma_stream(stored, uncompressed)
    else:
        stream = stored[:uncompressed]
    dr = Reader(stream)
    nodes = []
    for _ in range(dr.u32()):
        path = dr.text()
        offset, size = dr.u32(), dr.u32()
        extension = path.rsplit("/", 1)[-1]
        extension = extension.rsplit(".", 1)[1] if "." in extension else ""
        serialized = extension in ("", "assets", "sharedAssets")
        nodes.append((path, offset, size, 4 if serialized else 0))
    return ("KavexWeb" if web else "KavexRaw"), 1, stream, nodes


def container(data, r):
    index = r.u64()
    ir = Reader(data, index)
    if ir.u32() != 5:
        raise ValueError("container version")
    ir.text()
    ir.text()
    ir.take(24)
    directory = ir.u32()
    dr = Reader(data, index + directory)
    data_at = dr.u32()
    nodes = []
    for _ in range(dr.u32()):
        offset, size, node_flags = dr.u64(), dr.u64(), dr.u32()
        nodes.append((dr.text(), offset, size, node_flags))
    count = dr.u32()
    stream = bytearray()
    if count:
        starts = [dr.u64() for _ in range(count + 1)]
        entries = [(dr.u64(), dr.u32(), dr.u32()) for _ in range(count + 1)]
        for i in range(count):
            stored = data[data_at + entries[i][0]:data_at + entries[i + 1][0]]
            stream += decode(entries[i][1] & 0x3F, stored, starts[i + 1] - starts[i])
    return "KavexArchive", count, bytes(stream), nodes


def summary(path):
    with open(path, "rb") as f:
        data = f.read()
    r = Reader(data)
    signature = r.text()
    if signature == "KavexFS":
        form = current_form(data, r, signature, False)
    elif signature == "KavexWeb" and int.from_bytes(data[r.at:r.at + 4], "big") == 6:
        form = current_form(data, r, signature, True)
    elif signature in ("KavexWeb", "KavexRaw"):
        form = legacy_stream(data, r, signature == "KavexWeb")
    elif signature == "KavexArchive":
        form = container(data, r)
    else:
        raise ValueError("unknown signature %r" % signature)
    name, blocks, stream, nodes = form
    lines = ["archive %s %d %d" % (name, blocks, len(stream))]
    for path, offset, size, flags in nodes:
        crc = zlib.crc32(stream[offset:offset + size]) & 0xFFFFFFFF
        lines.append("node %s %d %d %08x" % (path, size, flags, crc))
    return "\n".join(lines) + "\n"


def check(writer, folder):
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    subprocess.run([writer, "--seeds", folder], check=True)
    names = sorted(os.listdir(folder))
    failures = 0
    for name in names:
        path = os.path.join(folder, name)
        ours = subprocess.run([writer, "--summary", path], check=True, capture_output=True, text=True).stdout
        theirs = summary(path)
        if ours != theirs:
            failures += 1
            print("MISMATCH %s\n--- player\n%s--- python\n%s" % (name, ours, theirs))
        else:
            print("ok %s" % name)
    if not names:
        print("no archives written")
        return 1
    return 1 if failures else 0


def main(argv):
    if len(argv) == 4 and argv[1] == "--check":
        return check(argv[2], argv[3])
    if len(argv) == 2:
        sys.stdout.write(summary(argv[1]))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
