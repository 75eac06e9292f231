"""Builds setup's licence package (INSTALLCONF) from a UTF-8 licence file: checks its
structure, sets dataSize on InstallInfo to the payload's installed size (the sum of
the uncompressed sizes in MiB, two decimals) and writes it in GB2312 with
encoding="GB2312" and standalone="yes" declared.

usage: make_licence.py LICENCE.xml PAYLOAD.zip OUT.xml
"""
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

source, payload, out = sys.argv[1:4]
text = open(source, encoding="utf-8").read()
root = ET.fromstring(text.encode("utf-8"))
agreement = root.find("Agreement")
if root.tag != "InstallInfo" or agreement is None or agreement.find("Title") is None:
    sys.exit(f"make_licence: {source} needs an InstallInfo root with an Agreement that has a Title")

with zipfile.ZipFile(payload) as z:
    size = sum(i.file_size for i in z.infolist())
data_size = "%.2f" % (size / 1048576)

body = re.sub(r"^\s*<\?xml[^>]*\?>\s*", "", text)
start = re.search(r"<InstallInfo\b[^>]*>", body)
tag = re.sub(r'\s+dataSize\s*=\s*("[^"]*"|\'[^\']*\')', "", start.group(0))
tag = tag[:-1].rstrip() + f' dataSize="{data_size}">'
# What precedes the root (the source's own comments) is left out.
body = tag + body[start.end():]
declaration = '<?xml version="1.0" encoding="GB2312" standalone="yes"?>\r\n'
try:
    encoded = (declaration + body).encode("gb2312")
except UnicodeEncodeError as e:
    sys.exit(f"make_licence: {source}: {text[e.start:e.end]!r} has no GB2312 form")
open(out, "wb").write(encoded)
