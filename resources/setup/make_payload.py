"""Builds setup's payload archive (INSTALLDATA).

Every folder is an entry of its own (name ending in "/", attributes 0x10), files carry
0x20, names are stored in code page 936 without the UTF-8 flag, "/" separates them,
and files are deflated.

usage: make_payload.py OUT.zip --time SECONDS [--tree FOLDER]... [--file SOURCE=NAME]...
                       [--folder NAME]... [--require NAME]... [--sign COMMAND...]
  --time     the time of every entry, folders and files alike (seconds since 1970, read
             as UTC): the build's one time, so the same sources give the same archive
  --tree     the whole tree below FOLDER, named relative to it
  --file     one file, stored under NAME ("client/2.1.19/Lockwren.dll"); a tree that has
             an entry of that name (in any letter case, as on Windows) is an error
  --folder   a folder entry even when nothing lies in it
  --require  a file the payload must have ("StartUp.exe")
  --sign     the rest of the line is a command that signs the image named after it: every
             program and DLL without a signature is packed as a signed copy
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ansizip import file_entry, folder_entry  # noqa: E402


def add_parents(name, folders):
    parts = name.split("/")[:-1]
    for i in range(1, len(parts) + 1):
        folders.add("/".join(parts[:i]))


def has_signature(path):
    """True when the file is a PE image whose certificate table is not empty."""
    with open(path, "rb") as f:
        head = f.read(4096)
    if len(head) < 64 or head[:2] != b"MZ":
        return False
    pe = struct.unpack_from("<I", head, 0x3C)[0]
    if pe + 24 + 2 > len(head) or head[pe:pe + 4] != b"PE\0\0":
        return False
    optional = pe + 24
    magic = struct.unpack_from("<H", head, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    security = directories + 4 * 8  # the fifth data directory
    if security + 8 > len(head):
        return False
    return struct.unpack_from("<II", head, security)[1] != 0


def signed_copies(files, command, staging):
    """Signs copies of the unsigned programs and DLLs; the sources stay as they are."""
    shutil.rmtree(staging, ignore_errors=True)
    for number, (name, source) in enumerate(sorted(files.items())):
        if not name.lower().endswith((".exe", ".dll")) or has_signature(source):
            continue
        copy = os.path.join(staging, str(number), os.path.basename(name))
        os.makedirs(os.path.dirname(copy))
        shutil.copyfile(source, copy)
        if subprocess.run(command + [copy]).returncode != 0:
            sys.exit(f"make_payload: {name} ({source}) could not be signed")
        files[name] = copy


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--time", type=int, required=True)
    parser.add_argument("--tree", action="append", default=[])
    parser.add_argument("--file", action="append", default=[])
    parser.add_argument("--folder", action="append", default=[])
    parser.add_argument("--require", action="append", default=[])
    parser.add_argument("--sign", nargs=argparse.REMAINDER)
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
    # Windows names ignore letter case: "Uninstall.exe" in a tree is the build's "uninstall.exe".
    taken = {name.lower(): name for name in list(files) + list(folders)}
    for source_and_name in args.file:
        source, _, name = source_and_name.partition("=")
        name = name.strip("/")
        if not name:
            sys.exit(f"make_payload: --file {source_and_name}: expected SOURCE=NAME")
        if name.lower() in taken:
            sys.exit(f"make_payload: the payload folder already has {taken[name.lower()]}, "
                     f"which the build adds itself ({source}): remove it from the folder")
        files[name] = source
        taken[name.lower()] = name
    for name in args.require:
        if name.lower() not in {n.lower() for n in files}:
            sys.exit(f"make_payload: the payload has no {name}: its shortcuts would point at nothing")
    for name in list(files) + list(folders):
        add_parents(name, folders)
    for name in list(files) + list(folders):
        try:
            name.encode("gbk")
        except UnicodeEncodeError:
            sys.exit(f"make_payload: {name!r} cannot be written in code page 936")

    if args.sign:
        signed_copies(files, args.sign, args.out + ".signed")

    # Parents before their content: sort by path components.
    entries = sorted([(f.split("/"), f, None) for f in folders] + [(n.split("/"), n, s) for n, s in files.items()])
    tmp = args.out + ".tmp"
    stamp = time.gmtime(max(args.time, 315532800))[:6]  # DOS dates start in 1980
    with zipfile.ZipFile(tmp, "w") as z:
        for _, name, source in entries:
            if source is None:
                z.writestr(folder_entry(name, stamp), b"")
                continue
            with open(source, "rb") as f:
                z.writestr(file_entry(name, stamp), f.read())
    os.replace(tmp, args.out)


main()
