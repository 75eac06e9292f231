"""Archives for the Unzipper tests, written by programs not written here: Info-ZIP's
zip, 7-Zip and Python's zipfile. Hostile ones are built with zipfile's writestr and
then patched byte by byte where a writer would refuse.

usage: make_fixtures.py FOLDER   (KESTRANE_SOURCE_DIR must be set)
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.join(os.environ["KESTRANE_SOURCE_DIR"], "resources", "setup"))
from ansizip import file_entry, folder_entry  # noqa: E402

out = os.path.abspath(sys.argv[1])
shutil.rmtree(out, ignore_errors=True)
os.makedirs(out)
STAMP = (2016, 9, 29, 10, 51, 8)


def make_source_tree():
    src = os.path.join(out, "src")
    os.makedirs(os.path.join(src, "docs", "sub"))
    with open(os.path.join(src, "docs", "readme.txt"), "w") as f:
        f.write("Kestrane unpacking test\r\n" * 40)
    rng = random.Random(7)
    # Compressible and incompressible halves, larger than the 2048-byte copy chunk.
    data = (b"abcdefgh" * 20000) + bytes(rng.getrandbits(8) for _ in range(70001))
    with open(os.path.join(src, "docs", "sub", "data.bin"), "wb") as f:
        f.write(data)
    with open(os.path.join(src, "top.txt"), "w") as f:
        f.write("top\n")
    with open(os.path.join(src, "empty.txt"), "w"):
        pass
    # Fixed times: zip and 7z record them, and the fuzz tests need the same seeds every run.
    stamp = time.mktime(STAMP + (0, 0, -1))
    for folder, dirs, files in os.walk(src):
        for name in dirs + files:
            os.utime(os.path.join(folder, name), (stamp, stamp))
    os.utime(src, (stamp, stamp))
    return src


def tool_archives(src):
    items = ["docs", "top.txt", "empty.txt"]
    subprocess.run(["zip", "-q", "-r", "-X", "-0", os.path.join(out, "zip_stored.zip")] + items,
                   cwd=src, check=True)
    subprocess.run(["zip", "-q", "-r", "-X", "-9", os.path.join(out, "zip_deflated.zip")] + items,
                   cwd=src, check=True)
    subprocess.run(["7z", "a", "-bd", "-tzip", "-mm=Deflate", os.path.join(out, "7z_deflated.zip")] + items,
                   cwd=src, check=True, stdout=subprocess.DEVNULL)
    for name, method in (("py_stored.zip", zipfile.ZIP_STORED), ("py_deflated.zip", zipfile.ZIP_DEFLATED)):
        with zipfile.ZipFile(os.path.join(out, name), "w") as z:
            for folder, dirs, files in sorted(os.walk(src)):
                dirs.sort()
                rel = os.path.relpath(folder, src)
                if rel != ".":
                    z.writestr(folder_entry(rel), b"")
                for f in sorted(files):
                    arc = f if rel == "." else rel + "/" + f
                    with open(os.path.join(folder, f), "rb") as fh:
                        z.writestr(file_entry(arc, compress_type=method), fh.read())


def write(name, entries):
    """entries: (ZipInfo, bytes) pairs in archive order."""
    path = os.path.join(out, name)
    with zipfile.ZipFile(path, "w") as z:
        for info, data in entries:
            z.writestr(info, data)
    return path


def plain(name, data=b"x", **kw):
    return (file_entry(name, **kw), data)


def shapes():
    write("folders_only.zip", [(folder_entry("a"), b""), (folder_entry("a/b"), b""), (folder_entry("c"), b"")])
    write("no_folders.zip", [plain("x/y/z.txt", b"z"), plain("x/w.txt", b"w"), plain("v.txt", b"v")])
    write("empty.zip", [])
    write("ignore.zip", [(folder_entry("a"), b""), (folder_entry("a/b"), b""), plain("a/b/c.txt", b"c"),
                         plain("d.txt", b"d")])
    write("ext.zip", [plain("a.TXT"), plain("b.bin"), (folder_entry("c"), b""), plain("c/d.txt"),
                      plain("e.txt.gz"), plain("f.txt")])
    write("times_attrs.zip", [plain("stamp.txt", b"stamp", date_time=STAMP),
                              plain("readonly.txt", b"ro", attributes=0x21),
                              plain("hidden.txt", b"hid", attributes=0x22)])
    # Names in code page 936; 乗 is 0x81 0x5C, whose trail byte is a backslash.
    write("ansi_names.zip", [(folder_entry("说明"), b""), plain("说明/乗.txt", "乗".encode("gbk")),
                             plain("乗/表.txt", b"t")])
    write("folder_no_attr.zip", [(file_entry("plain/", attributes=0), b""), plain("plain/in.txt", b"in")])
    # Python's zipfile sets the UTF-8 flag (bit 11) for names outside ASCII, as
    # current tools do; one name has no form in code page 936.
    def utf8(name, data=b"x"):
        info = zipfile.ZipInfo(name, STAMP)
        info.external_attr = 0x10 if name.endswith("/") else 0x20
        info.create_system = 0
        return (info, data)

    write("utf8_names.zip", [utf8("资料/", b""), utf8("资料/说明.txt", "说明".encode("utf-8")),
                             utf8("乗/表.txt", b"t"), utf8("plain.txt", b"ascii")])
    write("utf8_outside.zip", [utf8("ok.txt", b"ok"), utf8("caf\u00e2.txt"), utf8("after.txt")])
    os.makedirs(os.path.join(out, "default"))
    write("default/pack.zip", [plain("top.txt", b"default")])


def corrupt(name, entries, patch):
    path = write(name, entries)
    data = bytearray(open(path, "rb").read())
    patch(data)
    open(path, "wb").write(bytes(data))


def local_data_offset(data, index):
    """Offset of the data of the index-th local header."""
    pos = -4
    for _ in range(index + 1):
        pos = data.index(b"PK\x03\x04", pos + 4)
    name_len, extra_len = struct.unpack_from("<HH", data, pos + 26)
    return pos, pos + 30 + name_len + extra_len


def hostile():
    h = lambda name, entries: write("hostile_" + name + ".zip", entries)
    h("dotdot_slash", [plain("../evil.txt")])
    h("dotdot_backslash", [plain("..\\evil.txt")])
    h("dotdot_inner", [plain("a/../../evil.txt")])
    h("dotdot_folder", [(folder_entry("../evil_folder"), b"")])
    h("leading_slash", [plain("/evil.txt")])
    h("leading_backslash", [plain("\\evil.txt")])
    h("drive", [plain("C:/evil.txt")])
    h("drive_relative", [plain("C:evil.txt")])
    h("stops_at_bad", [plain("ok.txt", b"ok"), plain("../evil.txt"), plain("after.txt", b"after")])
    long_dir = "d" * 150
    h("long_target", [plain(long_dir + "/" + "f" * 120 + ".txt")])
    h("long_name", [plain("n" * 300 + ".txt")])

    def flip_stored(data):  # one byte of bad.txt's stored data
        _, start = local_data_offset(data, 1)
        data[start] ^= 0x55

    corrupt("crc_stored.zip", [plain("good.txt", b"good"), plain("bad.txt", b"B" * 5000, compress_type=zipfile.ZIP_STORED),
                               plain("after.txt", b"after")], flip_stored)

    def wrong_crc(data):  # the data inflate cleanly, the recorded CRC-32 is wrong
        pos, _ = local_data_offset(data, 0)
        data[pos + 14] ^= 0x01
        central = data.index(b"PK\x01\x02")
        data[central + 16] ^= 0x01

    corrupt("crc_deflated.zip", [plain("bad.txt", b"deflated " * 3000)], wrong_crc)

    def garble(data):
        _, start = local_data_offset(data, 0)
        for i in range(start + 10, start + 60):
            data[i] = 0xFF

    rng = random.Random(3)
    noise = bytes(rng.getrandbits(8) for _ in range(20000))
    corrupt("corrupt_deflate.zip", [plain("bad.bin", noise + b"tail" * 5000)], garble)
    # A central directory whose last record is damaged: the first entries read, the
    # walk to the end does not.
    def break_last_record(data):
        central = data.rindex(b"PK\x01\x02")
        data[central:central + 4] = b"PK\x09\x09"

    corrupt("broken_directory.zip", [plain("a.txt", b"a"), plain("b.txt", b"b"), plain("c.txt", b"c")],
            break_last_record)
    # End records whose count disagrees with the directory they end: one that counts
    # none while the directory holds one entry (once a crash of the fuzz target), and
    # one that counts two of three.
    def count_entries(count):
        def patch(data):
            end = data.rindex(b"PK\x05\x06")
            struct.pack_into("<HH", data, end + 8, count, count)
        return patch

    corrupt("count_none.zip", [plain("a.txt", b"a")], count_entries(0))
    corrupt("count_short.zip", [plain("a.txt", b"a"), plain("b.txt", b"b"), plain("c.txt", b"c")],
            count_entries(2))
    whole = open(os.path.join(out, "zip_deflated.zip"), "rb").read()
    open(os.path.join(out, "truncated.zip"), "wb").write(whole[: len(whole) // 2])


make_source_tree()
tool_archives(os.path.join(out, "src"))
shapes()
hostile()
