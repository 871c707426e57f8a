#!/usr/bin/env python3
"""Writes a target file with what depends on the source's path masked.

The only such bytes are the debug part's file names: the paths of the source
and its include files exactly as the compile was given them and the include
resolver answered them. They are the length-prefixed names after the debug
part's 16-byte signature, format word and count; the part's size (header
word 15) changes with their lengths. Each name becomes "<file N>", so that two
compiles of the same sources from different paths, or on different systems,
give the same bytes. A file without a debug part is copied unchanged.

usage: mask_paths.py TARGET OUT    the masked file
       mask_paths.py --names TARGET  the file names themselves, one a line
"""
import struct
import sys

HEADER_WORDS = 17
DEBUG_SIZE_WORD = 15
NAMES_AT = 16 + 4  # the signature and the format word


def file_names(part: bytes):
    """The debug part's file names and the offset just past them."""
    (count,) = struct.unpack_from("<I", part, NAMES_AT)
    at = NAMES_AT + 4
    names = []
    for _ in range(count):
        (length,) = struct.unpack_from("<I", part, at)
        names.append(part[at + 4:at + 4 + length])
        at += 4 + length
    return names, at


def masked(data: bytes) -> bytes:
    header = list(struct.unpack_from("<%dI" % HEADER_WORDS, data))
    debug_size = header[DEBUG_SIZE_WORD]
    if debug_size == 0:
        return data
    start = len(data) - debug_size
    part = data[start:]
    names, end = file_names(part)
    replaced = b""
    for index in range(1, len(names) + 1):
        name = b"<file %d>" % index
        replaced += struct.pack("<I", len(name)) + name
    part = part[:NAMES_AT + 4] + replaced + part[end:]
    header[DEBUG_SIZE_WORD] = len(part)
    return struct.pack("<%dI" % HEADER_WORDS, *header) + data[HEADER_WORDS * 4:start] + part


def main() -> None:
    if sys.argv[1] == "--names":
        with open(sys.argv[2], "rb") as source:
            data = source.read()
        debug_size = struct.unpack_from("<%dI" % HEADER_WORDS, data)[DEBUG_SIZE_WORD]
        names, _ = file_names(data[len(data) - debug_size:]) if debug_size else ([], 0)
        sys.stdout.buffer.write(b"".join(name + b"\n" for name in names))
        return
    with open(sys.argv[1], "rb") as source:
        data = source.read()
    with open(sys.argv[2], "wb") as out:
        out.write(masked(data))


if __name__ == "__main__":
    main()
