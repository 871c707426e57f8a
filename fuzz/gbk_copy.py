#!/usr/bin/env python3
"""Copies the library, host and test sources into DEST with every non-ASCII
character written as octal escapes of its GBK bytes (converted by iconv).

clang has no -fexec-charset=GBK; with the escapes its string literals hold the
same bytes that g++ -fexec-charset=GBK gives, and a GBK trail byte that
happens to be a backslash can never end a literal or splice a line.

usage: gbk_copy.py SOURCE_ROOT DEST
"""
import os
import re
import subprocess
import sys

DIRS = ["api", "core", "preprocessor", "parser", "codegen", "output", "debugger", "host",
        "tests", "fuzz/targets"]
NON_ASCII = re.compile(r"[^\x00-\x7f]+")


def to_gbk(runs):
    """The GBK bytes of each run, through one iconv call."""
    if not runs:
        return []
    joined = "\n".join(runs).encode("utf-8")
    out = subprocess.run(["iconv", "-f", "UTF-8", "-t", "GBK"], input=joined,
                         stdout=subprocess.PIPE, check=True).stdout
    return out.split(b"\n")


def escaped(text):
    runs = NON_ASCII.findall(text)
    converted = iter(to_gbk(runs))

    def octal(_match):
        return "".join("\\%03o" % b for b in next(converted))

    return NON_ASCII.sub(octal, text)


def copy_tree(root, dest):
    copied = set()
    for top in DIRS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            # The test fixtures are input files in their own encodings, not sources.
            dirs[:] = [d for d in dirs if d != "fixtures"]
            target = os.path.join(dest, os.path.relpath(folder, root))
            os.makedirs(target, exist_ok=True)
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    text = escaped(f.read())
                path = os.path.join(target, name)
                copied.add(os.path.abspath(path))
                # Unchanged files keep their time stamps, so rebuilds stay incremental.
                try:
                    with open(path, encoding="ascii") as f:
                        if f.read() == text:
                            continue
                except OSError:
                    pass
                with open(path, "w", encoding="ascii") as f:
                    f.write(text)
    # A source removed since the last copy must not stay in the build.
    for folder, _dirs, files in os.walk(dest):
        for name in files:
            path = os.path.abspath(os.path.join(folder, name))
            if path not in copied:
                os.remove(path)


if __name__ == "__main__":
    copy_tree(sys.argv[1], sys.argv[2])
