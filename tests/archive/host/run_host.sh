#!/usr/bin/env bash
# run_host.sh HOST.EXE SETUP.EXE WORK VARIANT: makes the sources, runs the host program
# against setup.exe and reads every archive it wrote with Python's zipfile and 7z.
# KESTRANE_HOST_RUNNER runs a Windows program (default: scripts/wine-run.sh, wine64);
# a 32-bit host and setup.exe need a runner that starts 32-bit programs.
set -euo pipefail
host=$1 setup=$2 work=$3 variant=$4
here=$(cd "$(dirname "$0")" && pwd)
runner=${KESTRANE_HOST_RUNNER:-$KESTRANE_SOURCE_DIR/scripts/wine-run.sh}
export TZ=Asia/Shanghai

# The prefix maps the Unix root to Z:.
windows() { printf 'Z:%s' "$(realpath "$1" | tr / '\\')"; }

/usr/bin/python3 "$here/host_archives.py" make "$work"
# Side by side, as a product ships them: the linked host finds setup.exe in its folder.
mkdir -p "$work/bin"
cp "$host" "$setup" "$work/bin/"
status=0
$runner "$work/bin/$(basename "$host")" "$(windows "$work/bin/$(basename "$setup")")" "$(windows "$work")" |
  iconv -f gbk -t utf-8 || status=$?
if [ "$status" -ne 0 ]; then
  echo "the host reports $status failed calls"
  exit 1
fi
/usr/bin/python3 "$here/host_archives.py" check "$work" "$variant"
