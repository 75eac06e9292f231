"""Derives what setup's licence package must read as (from the UTF-8 licence, by the
rules of the licence page), and checks the payload archives taken out of the built
setup programs.

usage: check_setup.py expect WORK      writes expected_agreement.utf16 and expected_size_<arch>.txt
       check_setup.py payload WORK     checks WORK/setup_<arch>_payload.zip
"""
import os
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

mode, work = sys.argv[1:3]
binary = os.environ["KESTRANE_BINARY_DIR"]
TREES = (("x86_64", binary), ("i686", os.environ.get("KESTRANE_I686_DIR", "")))


def cache_value(name):
    for line in open(os.path.join(binary, "CMakeCache.txt"), encoding="utf-8"):
        if line.startswith(name + ":"):
            return line.split("=", 1)[1].strip()
    return ""


def collapse(text):
    return re.sub(r"[ \t\r\n]+", " ", text or "").strip()


def expect():
    root = ET.parse(cache_value("KESTRANE_LICENCE_FILE")).getroot()
    children = list(root.find("Agreement"))
    title = next(i for i, e in enumerate(children) if e.tag == "Title")
    text = "\t\t\t\t" + collapse(children[title].text)
    for e in children[title + 1:]:
        if e.tag == "NewLine":
            text += "\n" + collapse(e.text)
        elif e.tag == "Section":
            text += "\n    " + collapse(e.text)
    open(os.path.join(work, "expected_agreement.utf16"), "wb").write(text.encode("utf-16-le"))
    for arch, tree in TREES:
        payload = os.path.join(tree, "resources", "setup", "payload.zip")
        if tree and os.path.exists(payload):
            size = sum(i.file_size for i in zipfile.ZipFile(payload).infolist())
            open(os.path.join(work, f"expected_size_{arch}.txt"), "w").write("%.2f" % (size / 1048576))


def check(path, tree):
    z = zipfile.ZipFile(path, metadata_encoding="gbk")
    assert z.comment == b"", "archive comment"
    infos = z.infolist()
    names = [i.filename for i in infos]
    for i in infos:
        assert i.flag_bits & 0x801 == 0, f"{i.filename}: UTF-8 or encryption flag"
        assert i.compress_type in (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED), i.filename
        assert "\\" not in i.filename, i.filename
        if i.filename.endswith("/"):
            assert i.external_attr == 0x10 and i.file_size == 0, f"{i.filename}: {i.external_attr:#x}"
        else:
            assert i.external_attr == 0x20, f"{i.filename}: {i.external_attr:#x}"
        parent = i.filename.rstrip("/").rpartition("/")[0]
        if parent:
            assert parent + "/" in names[: names.index(i.filename)], f"{i.filename}: no folder entry before it"
    for required in ("StartUp.exe", "tool.ico", "LocalConfig.xml", "使用说明.txt", "client/", "client/2.1.19/"):
        assert required in names, f"{required} missing from {names}"
    assert z.read("StartUp.exe")[:2] == b"MZ"
    assert z.read("tool.ico")[:4] == b"\0\0\1\0"
    config = ET.fromstring(z.read("LocalConfig.xml"))
    for element in ("server/addr", "server/port", "server/epAddr", "server/epPort", "version/startup/current",
                    "version/startup/previous", "version/client/current", "version/client/previous",
                    "version/client/mainProg"):
        assert config.find(element) is not None, f"LocalConfig.xml lacks {element}"
    assert config.find("server").get("useProxy") is not None
    assert config.find("version/client").get("appId") is not None
    # The kit's own deliverables travel as this build tree made them.
    for built, name in (("uninstall.exe", "uninstall.exe"), ("Pixavon.dll", "client/2.1.19/Pixavon.dll"),
                        ("Lockwren.dll", "client/2.1.19/Lockwren.dll")):
        built_path = os.path.join(tree, "bin", built)
        if os.path.exists(built_path):
            assert z.read(name) == open(built_path, "rb").read(), f"{name} differs from {built_path}"
        else:
            assert name not in names, f"{name} without a built {built}"
    print(f"{os.path.basename(path)}: {len(infos)} entries checked")


if mode == "expect":
    expect()
else:
    for arch, tree in TREES:
        path = os.path.join(work, f"setup_{arch}_payload.zip")
        if tree and os.path.exists(os.path.join(tree, "bin", "setup.exe")):
            check(path, tree)
