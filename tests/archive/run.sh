#!/usr/bin/env bash
# Makes the archives and source trees with outside tools, runs the Unzipper and Zipper
# tests under wine64 in a fixed time zone, then checks from the Unix side the restored
# modification time and every archive the Zipper tests wrote.
set -euo pipefail
exe=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
export TZ=Asia/Shanghai

chmod -R u+w "$work" 2>/dev/null || true
rm -rf "${work:?}"/*
/usr/bin/python3 "$here/make_fixtures.py" "$work/fixtures"
/usr/bin/python3 "$here/zipper_fixtures.py" make "$work"
# A target folder holding a link "x" to a folder outside it.
mkdir -p "$work/links/target" "$work/links/outside"
echo keep > "$work/links/outside/keep.txt"
ln -s ../outside "$work/links/target/x"
# Wine writes the programs' debugger output to standard error with +debugstr.
if ! WINEDEBUG=-all,+debugstr "$KESTRANE_SOURCE_DIR/scripts/wine-run.sh" "$exe" 2>"$work/debugger-output.txt"; then
  grep -v 'debugstr' "$work/debugger-output.txt" | tail -n 40
  exit 1
fi

# Each file a zipped tree left out is named in the debugger output: the name outside
# code page 936 (ZipperMends.NoSuccessThatSkippedFiles) with "?" for its character,
# and the file held without sharing.
for name in 'leftout\\\\?\.txt' 'held\\\\tree\\\\log\.txt'; do
  grep -q "Zipper - left out: .*$name" "$work/debugger-output.txt" && continue
  echo "FAIL  no debugger line names $name:"
  grep 'Zipper' "$work/debugger-output.txt" | head -n 20
  exit 1
done

# 2016-09-29 10:51:08 in Shanghai (UTC+8) is 02:51:08 UTC.
/usr/bin/python3 - "$work/out/times/stamp.txt" <<'PY'
import os, sys, calendar
expected = calendar.timegm((2016, 9, 29, 2, 51, 8))
actual = int(os.stat(sys.argv[1]).st_mtime)
if actual != expected:
    sys.exit(f"stamp.txt mtime {actual}, expected {expected}")
print("stamp.txt mtime checked from the Unix side")
PY
/usr/bin/python3 "$here/zipper_fixtures.py" check "$work"
