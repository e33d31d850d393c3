#!/usr/bin/env python3
"""Copies the text files of folders into a scratch tree of DOS names.

    copy_text.py DEST SOURCE...

Every regular file (links are not followed) that SEARCH reads as text is
copied: no NUL byte, no Ctrl-Z, and a first line that ends in a newline
within 254 characters. Folders become D000, D001, ... (base 36) and files
F0000001.TXT, ... in the order they are met; folders deeper than eight
levels put their files into their eighth-level ancestor, so that no DOS path
passes 63 characters. The sources are only read.
"""
import os
import sys

MAX_DEPTH = 8
DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def base36(n, width):
    out = ""
    for _ in range(width):
        out = DIGITS[n % 36] + out
        n //= 36
    return out


def is_text(data):
    if b"\0" in data or b"\x1a" in data:
        return False
    newline = data.find(b"\n")
    first = data[:newline].rstrip(b"\r") if newline >= 0 else data
    return 0 <= newline and len(first) < 254


def main():
    dest, sources = sys.argv[1], sys.argv[2:]
    os.makedirs(dest, exist_ok=True)
    folders = {}  # (source folder) -> destination folder
    counts = {"folders": 0, "files": 0}

    def folder_for(parent_dest, depth):
        if depth > MAX_DEPTH:
            return parent_dest
        name = "D" + base36(counts["folders"], 3)
        counts["folders"] += 1
        path = os.path.join(parent_dest, name)
        os.mkdir(path)
        return path

    for source in sources:
        for top, dirs, files in os.walk(source, followlinks=False):
            dirs.sort()
            rel_depth = 0 if top == source else top[len(source):].strip("/").count("/") + 1
            here = folders.get(top)
            if here is None:
                here = folder_for(dest, 1)
                folders[top] = here
            for d in dirs:
                folders[os.path.join(top, d)] = folder_for(here, rel_depth + 2)
            for f in sorted(files):
                path = os.path.join(top, f)
                if os.path.islink(path) or not os.path.isfile(path):
                    continue
                try:
                    with open(path, "rb") as src:
                        data = src.read()
                except OSError:
                    continue
                if not is_text(data):
                    continue
                counts["files"] += 1
                with open(os.path.join(here, "F%07d.TXT" % counts["files"]), "wb") as out:
                    out.write(data)
    print(counts["files"], "files in", counts["folders"], "folders")


if __name__ == "__main__":
    main()
