"""The Unix side of the ZIP host programs.

  host_archives.py make WORK DEEP       the source trees the host zips (WORK/src), and
                                        DEEP/d, a tree LEVELS folders deep
  host_archives.py prepared SETUP COPY  a copy of setup.exe marked as a DLL without an
                                        entry point: the loader prepares it in full
  host_archives.py check WORK VARIANT   every archive the host wrote, read back with
                                        Python's zipfile and 7z and compared with its
                                        sources; nothing else written

VARIANT is "linked" or "loaded" (the linked host also builds a Zipper on its stack).
"""
import os
import shutil
import subprocess
import sys
import time
import struct
import zipfile

DIR = None  # an entry that is a folder
LEVELS = 2000  # of the deep tree: one-letter names keep its Unix path below 4,096 bytes


def stamp(year, month, day, hour, minute, second):
    return time.mktime((year, month, day, hour, minute, second, 0, 0, -1))


def put(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    when = stamp(2016, 9, 29, 10, 51, 8)
    os.utime(path, (when, when))


def make(work):
    shutil.rmtree(work, ignore_errors=True)
    src = os.path.join(work, "src")
    put(os.path.join(src, "tree", "a.txt"), b"a" * 1000)
    put(os.path.join(src, "tree", "sub", "b.txt"), b"b")
    put(os.path.join(src, "tree", "说明", "乗.txt"), "乗表".encode("gbk"))
    put(os.path.join(src, "tree", ".hidden.txt"), b"skipped")
    os.makedirs(os.path.join(src, "tree", "空的"))
    put(os.path.join(src, "single", "f.txt"), b"f")
    put(os.path.join(src, "single", "表.txt"), b"gbk")
    put(os.path.join(src, "single", "\u0e01.txt"), b"thai")
    put(os.path.join(src, "beside", "f.txt"), b"beside")
    for i in range(4):
        put(os.path.join(src, "race", f"{i}.txt"), b"race %d" % i)
    put(os.path.join(src, "cycle", "c.txt"), b"cycle")


def make_deep(top):
    # Each level opened relative to the one above: the whole path exceeds no limit here.
    shutil.rmtree(os.path.join(top, "d"), ignore_errors=True)
    fd = os.open(top, os.O_RDONLY)
    for _ in range(LEVELS):
        os.mkdir("d", dir_fd=fd)
        inner = os.open("d", os.O_RDONLY, dir_fd=fd)
        os.close(fd)
        fd = inner
    with open(os.open("f.txt", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd), "wb") as f:
        f.write(b"deep")
    os.close(fd)


def prepared(setup, copy):
    image = bytearray(open(setup, "rb").read())
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    characteristics = pe + 4 + 18
    struct.pack_into("<H", image, characteristics, struct.unpack_from("<H", image, characteristics)[0] | 0x2000)
    struct.pack_into("<I", image, pe + 24 + 16, 0)  # AddressOfEntryPoint
    with open(copy, "wb") as f:
        f.write(image)


TREE = {"a.txt": b"a" * 1000, "sub": DIR, "sub\\b.txt": b"b", "说明": DIR, "说明\\乗.txt": "乗表".encode("gbk"),
        "空的": DIR}
FLAT = {"tree": DIR, "a.txt": b"a" * 1000, "sub": DIR, "b.txt": b"b", "说明": DIR, "乗.txt": "乗表".encode("gbk"),
        "空的": DIR}


def under(prefix, tree):
    return {prefix + "\\" + name: data for name, data in tree.items()}


def expected(variant):
    rooted = dict(under("tree", TREE), tree=DIR)
    archives = {
        "src/add_folder.zip": rooted,
        "out/add_folder_w.zip": FLAT,
        "src/single/add_file.zip": {"f.txt": b"f"},
        "src/single/add_file_w.zip": {"表.txt": b"gbk"},
        "out/zip_file.zip": {"f.txt": b"f"},
        "out/zip_file_w.zip": {"表.txt": b"gbk"},
        "out/zip_folder.zip": FLAT,
        "out/zip_folder_w.zip": TREE,
        "src/beside/f.zip": {"f.txt": b"beside"},
        "src/tree.zip": TREE,
        "out/class.zip": dict(rooted, **{"single\\f.txt": b"f", "kept\\here\\f.txt": b"f",
                                         "mem\\bytes.txt": b"from memory"}),
        "out/reopened.zip": {"from": b"from"},
    }
    if variant == "linked":
        archives["out/stack.zip"] = {"f": b"f"}
    else:
        for i in range(4):
            archives[f"src/race/{i}.zip"] = {f"{i}.txt": b"race %d" % i}
        archives["src/cycle/c.zip"] = {"c.txt": b"cycle"}
        # zip_folder of DEEP/d: every folder below it, and the file at the bottom.
        deep = {"\\".join(["d"] * n): DIR for n in range(1, LEVELS)}
        deep["\\".join(["d"] * (LEVELS - 1) + ["f.txt"])] = b"deep"
        archives["out/deep.zip"] = deep
    return archives


failures = []


def fail(message):
    failures.append(message)
    print("FAIL " + message)


def entries(path):
    found = {}
    with zipfile.ZipFile(path) as z:
        bad = z.testzip()
        if bad:
            fail(f"{path}: zipfile finds {bad} damaged")
        for info in z.infolist():
            raw = info.filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437")
            name = raw.decode("gbk")
            found[name] = DIR if info.external_attr & 0x10 else z.read(info)
    return found


def check(work, variant):
    wanted = expected(variant)
    for relative, tree in sorted(wanted.items()):
        path = os.path.join(work, relative)
        if not os.path.isfile(path):
            fail(f"{relative}: not written")
            continue
        result = subprocess.run(["7z", "t", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if result.returncode != 0:
            fail(f"{relative}: 7z t exit {result.returncode}")
        found = entries(path)
        if found != tree:
            missing, extra = sorted(set(tree) - set(found)), sorted(set(found) - set(tree))
            fail(f"{relative}: {len(found)} entries, {len(missing)} missing {missing[:3]}, "
                 f"{len(extra)} unexpected {extra[:3]}, or contents differ")
        else:
            print(f"checked {relative}: {len(found)} entries")
    # Nothing else: no temporary archive left behind, no source changed.
    written = set()
    for folder, _, files in os.walk(work):
        if os.path.relpath(folder, work).split(os.sep)[0] == "bin":
            continue
        for name in files:
            written.add(os.path.relpath(os.path.join(folder, name), work))
    sources = {"src/tree/a.txt", "src/tree/sub/b.txt", "src/tree/说明/乗.txt", "src/tree/.hidden.txt",
               "src/single/f.txt", "src/single/表.txt", "src/single/\u0e01.txt", "src/beside/f.txt"}
    sources |= {f"src/race/{i}.txt" for i in range(4)} | {"src/cycle/c.txt"}
    extra = written - sources - set(wanted)
    if extra:
        fail(f"files nobody asked for: {sorted(extra)}")
    if failures:
        sys.exit(f"{len(failures)} checks of the host's archives failed")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(os.path.abspath(sys.argv[2]))
        make_deep(sys.argv[3])
    elif sys.argv[1] == "prepared":
        prepared(sys.argv[2], sys.argv[3])
    else:
        check(os.path.abspath(sys.argv[2]), sys.argv[3])
