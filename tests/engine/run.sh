#!/usr/bin/env bash
# Prepares what the engine tests need from the Unix side (symbolic links, licence
# packages in GB2312, the built setup's payload listing), then runs them under wine64.
set -euo pipefail
exe=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)

chmod -R u+w "$work" 2>/dev/null || true
rm -rf "${work:?}"/*

# A folder link inside a tree, pointing outside it. (A Unix link to a file looks like
# a plain file to Wine 8, whose deletion then removes the target: not testable here.)
mkdir -p "$work/links/tree/sub" "$work/links/outside"
echo keep > "$work/links/outside/keep.txt"
echo file > "$work/links/outside/file.txt"
echo inner > "$work/links/tree/sub/inner.txt"
ln -s ../outside "$work/links/tree/folder_link"

# A scratch drive S: whose root holds a marker: an empty folder name handed to the
# delete helper from a current directory on S: must leave that root alone.
prefix=${KESTRANE_WINE_ROOT:-$KESTRANE_SOURCE_DIR/build/x86_64/wine}/prefix
mkdir -p "$work/drive/cwd"
printf marker > "$work/drive/marker.txt"
printf inner > "$work/drive/cwd/inner.txt"
ln -sfn "$work/drive" "$prefix/dosdevices/s:"

/usr/bin/python3 "$here/packages.py" "$work/packages"
/usr/bin/python3 "$here/check_setup.py" expect "$work"

"$KESTRANE_SOURCE_DIR/scripts/wine-run.sh" "$exe"
/usr/bin/python3 "$here/check_setup.py" payload "$work"

# wtsapi32 is loaded from the system folder at run time, never imported: a copy planted
# beside setup in a download folder would otherwise be loaded first.
for tree in "$KESTRANE_BINARY_DIR" "${KESTRANE_I686_DIR:-}"; do
  [ -n "$tree" ] && [ -f "$tree/bin/setup.exe" ] || continue
  if x86_64-w64-mingw32-objdump -p "$tree/bin/setup.exe" | grep -i 'DLL Name' | grep -qi wtsapi32; then
    echo "$tree/bin/setup.exe imports wtsapi32.dll" >&2
    exit 1
  fi
done
echo "setup imports no wtsapi32.dll"

# The stand-ins record that they ran, next to themselves, and end with status 0.
standin="$work/standin/~dotnet2.0.exe"
mkdir -p "$work/standin"
cp "$KESTRANE_BINARY_DIR/standins/runtime_standin.exe" "$standin"
"$KESTRANE_SOURCE_DIR/scripts/wine-run.sh" "$standin" -probe
iconv -f utf-16le -t utf-8 "$standin.ran" | grep -q -- '-probe'
echo "the runtime stand-in recorded its run"
