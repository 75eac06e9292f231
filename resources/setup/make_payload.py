"""Builds setup's payload archive (INSTALLDATA).

Every folder is an entry of its own (name ending in "/", attributes 0x10), files carry
0x20, names are stored in code page 936 without the UTF-8 flag, "/" separates them,
and files are deflated.

usage: make_payload.py OUT.zip [--tree FOLDER]... [--file SOURCE=NAME]... [--folder NAME]...
  --tree    the whole tree below FOLDER, named relative to it
  --file    one file, stored under NAME ("client/2.1.19/Lockwren.dll")
  --folder  a folder entry even when nothing lies in it
"""
import argparse
import os
import sys
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ansizip import file_entry, folder_entry  # noqa: E402


def add_parents(name, folders):
    parts = name.split("/")[:-1]
    for i in range(1, len(parts) + 1):
        folders.add("/".join(parts[:i]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--tree", action="append", default=[])
    parser.add_argument("--file", action="append", default=[])
    parser.add_argument("--folder", action="append", default=[])
    args = parser.parse_args()

    files = {}  # archive name -> source path
    folders = set(f.strip("/") for f in args.folder)
    for tree in args.tree:
        for folder, dirs, names in os.walk(tree):
            rel = os.path.relpath(folder, tree).replace(os.sep, "/")
            if rel != ".":
                folders.add(rel)
            for n in names:
                files[n if rel == "." else rel + "/" + n] = os.path.join(folder, n)
    for source_and_name in args.file:
        source, _, name = source_and_name.partition("=")
        if not name:
            sys.exit(f"make_payload: --file {source_and_name}: expected SOURCE=NAME")
        files[name.strip("/")] = source
    for name in list(files) + list(folders):
        add_parents(name, folders)
    for name in list(files) + list(folders):
        try:
            name.encode("gbk")
        except UnicodeEncodeError:
            sys.exit(f"make_payload: {name!r} cannot be written in code page 936")

    # Parents before their content: sort by path components.
    entries = sorted([(f.split("/"), f, None) for f in folders] + [(n.split("/"), n, s) for n, s in files.items()])
    tmp = args.out + ".tmp"
    with zipfile.ZipFile(tmp, "w") as z:
        for _, name, source in entries:
            if source is None:
                z.writestr(folder_entry(name, time.localtime()[:6]), b"")
                continue
            stamp = time.localtime(max(os.path.getmtime(source), 315532800))[:6]  # DOS dates start in 1980
            with open(source, "rb") as f:
                z.writestr(file_entry(name, stamp), f.read())
    os.replace(tmp, args.out)


main()
