"""The Unix side of the Zipper tests.

  zipper_fixtures.py make WORK    source trees (code page 936 names, a read-only file,
                                  a folder link back up, a sparse 4 GiB file) and
                                  archives made by Info-ZIP and Python to append to
  zipper_fixtures.py check WORK   every archive the tests wrote, read by Python's
                                  zipfile, 7-Zip and Info-ZIP unzip; the tree archive
                                  compared entry by entry with its source on disk

Run with TZ set: entry times are the sources' local modification times.
"""
import binascii
import os
import random
import shutil
import stat
import subprocess
import sys
import time
import zipfile
import zlib

FOLDER = 0x10
ARCHIVE = 0x20
READONLY = 0x01


# Folder names with dots (the last two in code page 936: 版本, and 乗 whose second
# byte is "\\"). The Windows side has the same list; it spells "v1" as "v1.", which
# Windows reads as "v1" (a name cannot end in a dot there).
DOT_NAMES = ["a.b", "a.b.c", ".config", "v1", "name with space.d", "版本.2024", "乗.b"]


def stamp(year, month, day, hour, minute, second):
    return time.mktime((year, month, day, hour, minute, second, 0, 0, -1))


def put(path, data, when):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    os.utime(path, (when, when))


def make(work):
    src = os.path.join(work, "zsrc")
    shutil.rmtree(src, ignore_errors=True)
    rng = random.Random(11)

    tree = os.path.join(src, "tree")
    put(os.path.join(tree, "说明", "乗.txt"), "乗表".encode("gbk"), stamp(2016, 9, 29, 10, 51, 8))
    put(os.path.join(tree, "a", "b", "c", "deep.txt"), b"deep\r\n" * 500, stamp(2020, 2, 29, 23, 59, 58))
    put(os.path.join(tree, "empty.txt"), b"", stamp(2001, 1, 1, 0, 0, 0))
    put(os.path.join(tree, "random.bin"), rng.randbytes(3 * 1024 * 1024),
        stamp(2019, 6, 15, 12, 30, 44))
    put(os.path.join(tree, "readonly.txt"), b"read only", stamp(2018, 3, 4, 5, 6, 8))
    os.chmod(os.path.join(tree, "readonly.txt"), 0o444)
    put(os.path.join(tree, ".hidden.txt"), b"skipped", stamp(2018, 1, 1, 0, 0, 0))
    put(os.path.join(tree, ".git", "config"), b"skipped", stamp(2018, 1, 1, 0, 0, 0))
    os.makedirs(os.path.join(tree, "empty"))
    os.makedirs(os.path.join(tree, "空的"))
    for folder in ("a/b/c", "a/b", "a", "说明", "empty", "空的"):
        os.utime(os.path.join(tree, folder), (stamp(2015, 5, 5, 5, 5, 4),) * 2)

    # A small tree: a file, a subfolder with a file, a "."-file.
    put(os.path.join(src, "small", "f.txt"), b"f", stamp(2016, 9, 29, 10, 51, 8))
    put(os.path.join(src, "small", "sub", "g.txt"), b"g", stamp(2016, 9, 29, 10, 51, 8))
    put(os.path.join(src, "small", ".dot.txt"), b"dot", stamp(2016, 9, 29, 10, 51, 8))

    # Times the MS-DOS date field cannot hold (it spans 1980 to 2107).
    put(os.path.join(src, "times", "1975.txt"), b"old", stamp(1975, 6, 1, 12, 0, 0))
    put(os.path.join(src, "times", "2110.txt"), b"new", stamp(2110, 6, 1, 12, 0, 0))

    # A folder link that leads back up the tree.
    put(os.path.join(src, "loop", "in.txt"), b"in", stamp(2016, 9, 29, 10, 51, 8))
    put(os.path.join(src, "loop", "sub", "s.txt"), b"s", stamp(2016, 9, 29, 10, 51, 8))
    os.symlink("..", os.path.join(src, "loop", "sub", "back"))

    # A file the format cannot hold without ZIP64, and a small one beside it.
    put(os.path.join(src, "big", "small.txt"), b"small", stamp(2016, 9, 29, 10, 51, 8))
    with open(os.path.join(src, "big", "huge.bin"), "wb") as f:
        f.truncate(4 << 30)

    # A real archive that zip_file must not swallow.
    os.makedirs(os.path.join(src, "self"))
    with zipfile.ZipFile(os.path.join(src, "self", "keep.zip"), "w") as z:
        z.writestr("inside.txt", b"precious")

    # A name that code page 936 cannot spell (Thai ko kai).
    put(os.path.join(src, "wide", "\u0e01.txt"), b"thai", stamp(2016, 9, 29, 10, 51, 8))
    put(os.path.join(src, "wide", "表.txt"), b"gbk", stamp(2016, 9, 29, 10, 51, 8))

    # Folders whose names hold dots, each beside an unrelated "a.zip" and a stale
    # "a.b.zip": zipped once in place ("here") and once to a destination ("away").
    for i, name in enumerate(DOT_NAMES):
        for where in ("here", "away"):
            parent = os.path.join(src, "dots", str(i), where)
            put(os.path.join(parent, name, "in.txt"), b"in", stamp(2016, 9, 29, 10, 51, 8))
            put(os.path.join(parent, "a.zip"), b"unrelated", stamp(2016, 9, 29, 10, 51, 8))
            put(os.path.join(parent, "a.b.zip"), b"stale", stamp(2016, 9, 29, 10, 51, 8))

    # Files the narrow interface cannot name (Thai ko kai is not in code page 936).
    put(os.path.join(src, "leftout", "ok.txt"), b"ok", stamp(2016, 9, 29, 10, 51, 8))
    put(os.path.join(src, "leftout", "\u0e01.txt"), b"thai", stamp(2016, 9, 29, 10, 51, 8))

    # 200 levels deep, far past MAX_PATH, with 11 files on the way down.
    level = os.path.join(src, "deep")
    for depth in range(1, 201):
        level = os.path.join(level, "d")
        if depth % 20 == 0 or depth == 1:
            put(os.path.join(level, f"f{depth}.txt"), b"depth %d" % depth, stamp(2016, 9, 29, 10, 51, 8))

    # Deflated data beyond one read of the writer, compressible and not, and many small
    # files: written by several writers at once, every entry must be zlib's level 6.
    words = [bytes(rng.choice(b"abcdefghij") for _ in range(rng.randint(2, 8))) for _ in range(400)]
    put(os.path.join(src, "deflate", "text.txt"), b" ".join(rng.choice(words) for _ in range(150000)),
        stamp(2016, 9, 29, 10, 51, 8))
    put(os.path.join(src, "deflate", "random.bin"), rng.randbytes(700 * 1024), stamp(2016, 9, 29, 10, 51, 8))
    put(os.path.join(src, "deflate", "empty.txt"), b"", stamp(2016, 9, 29, 10, 51, 8))
    text = b" ".join(rng.choice(words) for _ in range(60000))
    put(os.path.join(src, "deflate", "mixed.bin"), text + rng.randbytes(500 * 1024) + text,
        stamp(2016, 9, 29, 10, 51, 8))
    # Random bytes, but repeating every 30 KB, within deflate's window: it finds them all.
    put(os.path.join(src, "deflate", "repeat.bin"), rng.randbytes(30 * 1024) * 20, stamp(2016, 9, 29, 10, 51, 8))
    for i in range(200):
        put(os.path.join(src, "deflate", "small", f"{i:03}.txt"), rng.choice(words) * rng.randint(1, 300),
            stamp(2016, 9, 29, 10, 51, 8))

    # Archives made by other programs, to be appended to.
    put(os.path.join(src, "append", "old", "one.txt"), b"one\n" * 100, stamp(2016, 9, 29, 10, 51, 8))
    put(os.path.join(src, "append", "old", "two.txt"), b"two", stamp(2016, 9, 29, 10, 51, 8))
    subprocess.run(["zip", "-q", "-r", "../by_zip.zip", "."], cwd=os.path.join(src, "append", "old"), check=True)
    with zipfile.ZipFile(os.path.join(src, "append", "by_python.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("one.txt", b"one\n" * 100)
        z.writestr("two.txt", b"two")
        z.comment = b"made by python"


def dos_time(path):
    t = time.localtime(os.stat(path).st_mtime)
    return (t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec - t.tm_sec % 2)


def expected_tree(root):
    """name -> (is folder, size, crc, attributes, date_time) as the writer should store it."""
    out = {}
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".") and not os.path.islink(os.path.join(folder, d))]
        rel = os.path.relpath(folder, root)
        prefix = "" if rel == "." else rel.replace("/", "\\") + "\\"
        if rel != ".":
            out[prefix[:-1]] = (True, 0, 0, FOLDER, dos_time(folder))
        for name in files:
            if name.startswith("."):
                continue
            path = os.path.join(folder, name)
            data = open(path, "rb").read()
            # Read-only is dropped for files named relative to the root.
            out[prefix + name] = (False, len(data), binascii.crc32(data), ARCHIVE, dos_time(path))
    return out


def gbk_name(info):
    raw = info.filename.encode("cp437") if not info.flag_bits & 0x800 else info.filename.encode("utf-8")
    return raw.decode("gbk")


failures = []


def fail(message):
    failures.append(message)
    print("FAIL " + message)


def check_tree(archive, root):
    expected = expected_tree(root)
    with zipfile.ZipFile(archive) as z:
        found = {}
        for info in z.infolist():
            name = gbk_name(info)
            if info.create_system != 0:
                fail(f"{archive}: {name} not made on MS-DOS/Windows")
            if info.flag_bits & 0x800:
                fail(f"{archive}: {name} flagged UTF-8")
            if "/" in name or name.endswith("\\"):
                fail(f"{archive}: {name} has '/' or a trailing separator")
            if info.compress_type != zipfile.ZIP_DEFLATED:
                fail(f"{archive}: {name} not deflated")
            if info.extra or info.comment:
                fail(f"{archive}: {name} has extra fields or a comment")
            folder = bool(info.external_attr & FOLDER)
            crc = binascii.crc32(z.read(info)) if not folder else 0
            if crc != info.CRC:
                fail(f"{archive}: {name} data do not match the stored CRC")
            found[name] = (folder, info.file_size, crc, info.external_attr & 0xFF, info.date_time)
    for name in sorted(set(expected) | set(found)):
        if expected.get(name) != found.get(name):
            fail(f"{archive}: {name}: expected {expected.get(name)}, found {found.get(name)}")
    print(f"checked {archive}: {len(found)} entries match the tree")


def check_readers(archive):
    try:
        with zipfile.ZipFile(archive) as z:
            bad = z.testzip()
            if bad:
                fail(f"{archive}: zipfile finds {bad} damaged")
    except zipfile.BadZipFile as e:
        fail(f"{archive}: zipfile cannot read it: {e}")
        return
    commands = [["7z", "t", archive]]
    with zipfile.ZipFile(archive) as z:
        if z.namelist():  # Info-ZIP warns about an empty archive
            commands.append(["unzip", "-tqq", archive])
    for command in commands:
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if result.returncode != 0:
            fail(f"{archive}: {' '.join(command[:2])} exit {result.returncode}: {result.stdout[-400:]!r}")
    listing = subprocess.run(["7z", "l", "-slt", archive], stdout=subprocess.PIPE, check=False).stdout
    if b"Headers Error" in listing or b"Unexpected end" in listing:
        fail(f"{archive}: 7z l reports errors")


def check(work):
    archives = []
    for top in ("zsrc", "zout"):
        for folder, _, files in os.walk(os.path.join(work, top)):
            for f in files:
                path = os.path.join(folder, f)
                # Files named .zip by the tests that are meant to stay something else.
                if f.lower().endswith(".zip") and open(path, "rb").read(2) == b"PK":
                    archives.append(path)
    if len(archives) < 10:
        fail(f"only {len(archives)} archives written")
    for archive in sorted(archives):
        check_readers(archive)
    print(f"{len(archives)} archives read whole by zipfile, 7z t and unzip -t")

    src = os.path.join(work, "zsrc")
    check_tree(os.path.join(src, "tree.zip"), os.path.join(src, "tree"))
    check_tree(os.path.join(src, "deep.zip"), os.path.join(src, "deep"))
    # 7-Zip sees the folder entries as folders, by their MS-DOS attribute.
    listing = subprocess.run(["7z", "l", "-slt", os.path.join(src, "tree.zip")], stdout=subprocess.PIPE,
                             check=True).stdout.decode("utf-8", "replace")
    folders = [block for block in listing.split("\n\n") if "Folder = +" in block]
    expected = sum(1 for entry in expected_tree(os.path.join(src, "tree")).values() if entry[0])
    if len(folders) != expected:
        fail(f"7z l sees {len(folders)} folders in tree.zip, expected {expected}")

    # Every text entry of the concurrently written archives is exactly the raw deflate
    # stream that zlib gives at level 6 (minizip's own settings); the random data
    # (.bin), partly in stored blocks, come out no larger than that.
    deflated = [os.path.join(work, "zout", "concurrent", f"deflate{i}.zip") for i in range(4)]
    for archive in deflated:
        with open(archive, "rb") as f:
            raw = f.read()
        with zipfile.ZipFile(archive) as z:
            infos = [i for i in z.infolist() if not i.external_attr & 0x10]
            if len(infos) != 205:
                fail(f"{archive}: {len(infos)} files")
            for info in infos:
                start = info.header_offset + 30 + int.from_bytes(raw[info.header_offset + 26:info.header_offset + 28], "little") \
                    + int.from_bytes(raw[info.header_offset + 28:info.header_offset + 30], "little")
                stored = raw[start:start + info.compress_size]
                c = zlib.compressobj(6, zlib.DEFLATED, -15, 8)
                data = z.read(info)
                level6 = c.compress(data) + c.flush()
                if info.compress_type != zipfile.ZIP_DEFLATED or zlib.decompress(stored, -15) != data:
                    fail(f"{archive}: {info.filename} does not inflate to its content")
                elif info.filename.endswith(".bin") and len(stored) > len(level6):
                    fail(f"{archive}: {info.filename} {len(stored)} bytes, zlib's level 6 {len(level6)}")
                elif not info.filename.endswith(".bin") and stored != level6:
                    fail(f"{archive}: {info.filename} is not zlib's level 6 deflate of its content")
    if len(deflated) != 4:
        fail("concurrent archives missing")

    # Appending kept what the other programs wrote, comment included.
    for name, comment in (("by_zip.zip", b""), ("by_python.zip", b"made by python")):
        with zipfile.ZipFile(os.path.join(work, "zout", "append", name)) as z:
            names = z.namelist()
            if sorted(names[:2]) != ["one.txt", "two.txt"] or "added.txt" not in names or "buffer.txt" not in names:
                fail(f"appended {name}: entries {names}")
            if z.read("one.txt") != b"one\n" * 100 or z.read("added.txt") != b"added":
                fail(f"appended {name}: contents changed")
            if z.comment != comment:
                fail(f"appended {name}: comment {z.comment!r}")

    keep = os.path.join(src, "self", "keep.zip")
    with zipfile.ZipFile(keep) as z:
        if z.read("inside.txt") != b"precious":
            fail("keep.zip changed")
    if os.path.getsize(os.path.join(src, "big", "huge.bin")) != 4 << 30:
        fail("huge.bin changed")
    if failures:
        sys.exit(f"{len(failures)} archive checks failed")


if __name__ == "__main__":
    {"make": make, "check": check}[sys.argv[1]](os.path.abspath(sys.argv[2]))
