"""Independent checks of a silent install, used by install_test.sh.

  check_install.py tree ZIP LISTING FOLDER [SKIP...]
      The installed tree (LISTING from `install_helper list`, FOLDER its Unix path)
      holds exactly the archive's entries (SKIP: names that must be absent instead),
      with the same bytes, last-write and creation times and attributes.
  check_install.py link LNK TARGET WORKDIR ICON
      The shortcut (read with lnkinfo) points at TARGET with working folder WORKDIR;
      ICON is the icon path, "" for a cleared icon location, or "-" for none set.
  check_install.py debug WINE_LOG
      Prints the debugger output found in a WINEDEBUG=warn+seh log as UTF-8 lines.
"""
import ast
import re
import subprocess
import sys
import time
import zipfile

EPOCH_AS_FILETIME = 116444736000000000


def entry_name(info):
    if info.flag_bits & 0x800:
        return info.filename
    # zipfile decodes names without the UTF-8 flag as code page 437; the payload's are 936.
    return info.filename.encode("cp437").decode("gbk")


def dos_time_as_filetime(date_time):
    # The entry's time is wall-clock time in the machine's zone, as Windows reads it.
    seconds = time.mktime(date_time + (0, 0, -1))
    return int(seconds) * 10_000_000 + EPOCH_AS_FILETIME


def read_listing(path):
    tree = {}
    with open(path, encoding="utf-8") as listing:
        for line in listing:
            line = line.rstrip("\r\n")
            if not line:
                continue
            name, attributes, size, written, created = line.split("\t")
            tree[name] = (int(attributes), int(size), int(written), int(created))
    return tree


def check_tree(zip_path, listing_path, folder, skip):
    tree = read_listing(listing_path)
    problems = []
    expected = set()
    with zipfile.ZipFile(zip_path) as archive:
        for info in archive.infolist():
            name = entry_name(info).rstrip("/")
            parts = name.split("/")
            for depth in range(1, len(parts)):
                expected.add("/".join(parts[:depth]))
            if name in skip:
                continue
            expected.add(name)
            if name not in tree:
                problems.append(f"missing: {name}")
                continue
            attributes, size, written, created = tree[name]
            if info.is_dir():
                if not attributes & 0x10:
                    problems.append(f"not a folder: {name}")
                continue
            dos_attributes = info.external_attr & 0xFF
            want = dos_attributes if dos_attributes else 0x80  # FILE_ATTRIBUTE_NORMAL
            # Only archives made on MS-DOS or Windows carry attributes Windows can read.
            if info.create_system == 0 and attributes != want:
                problems.append(f"attributes of {name}: {attributes:#x}, want {want:#x}")
            with open(f"{folder}/{name}", "rb") as installed:
                if installed.read() != archive.read(info):
                    problems.append(f"content differs: {name}")
            want_time = dos_time_as_filetime(info.date_time)
            if written != want_time or created != want_time:
                problems.append(f"times of {name}: written {written}, created {created}, want {want_time}")
    for name in skip:
        if name in tree:
            problems.append(f"present but should be gone: {name}")
    for name in sorted(set(tree) - expected):
        problems.append(f"not in the archive: {name}")
    return problems


def lnk_fields(path):
    text = subprocess.run(["lnkinfo", path], capture_output=True, text=True, check=True).stdout
    fields = {}
    for key in ("Local path", "Working directory", "Icon location"):
        match = re.search(rf"^\s*{key}\s*:[ \t]?(.*)$", text, re.MULTILINE)
        if match:
            fields[key] = match.group(1).rstrip()
    return fields


def check_link(path, target, workdir, icon):
    fields = lnk_fields(path)
    problems = []
    if fields.get("Local path") != target:
        problems.append(f"{path}: target {fields.get('Local path')!r}, want {target!r}")
    if fields.get("Working directory") != workdir:
        problems.append(f"{path}: working folder {fields.get('Working directory')!r}, want {workdir!r}")
    have_icon = fields.get("Icon location", "-")
    if have_icon != icon:
        problems.append(f"{path}: icon {have_icon!r}, want {icon!r}")
    return problems


def debug_lines(log_path):
    with open(log_path, "rb") as log:
        for raw in log:
            # Every debugger string passes through the exception that carries it.
            match = re.search(rb'seh:dispatch_exception "(.*)"\s*$', raw)
            if match:
                # Wine prints the narrow text C-escaped; the bytes are code page 936.
                data = ast.literal_eval("b'" + match.group(1).decode("latin-1").replace("'", "\\'") + "'")
                print(data.decode("gbk", errors="replace"))


def main(argv):
    if argv[0] == "tree":
        problems = check_tree(argv[1], argv[2], argv[3], set(argv[4:]))
    elif argv[0] == "link":
        problems = check_link(*argv[1:5])
    elif argv[0] == "debug":
        debug_lines(argv[1])
        return 0
    else:
        raise SystemExit(__doc__)
    for problem in problems:
        print("   ", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
