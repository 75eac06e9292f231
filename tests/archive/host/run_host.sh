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

# The tree 2,000 levels deep lies in a short folder of its own: Wine's Unix paths end
# near 4,096 bytes.
deep=$(mktemp -d /tmp/kzd.XXXXXX)
# Wine opens a file by its prefix's path followed by dosdevices/z: and the Unix path, so
# the prefix is reached through a short link as well, wherever the build tree lies.
short=$(mktemp -d /tmp/kzw.XXXXXX)
trap 'rm -rf "$deep" "$short"' EXIT
ln -s "${KESTRANE_WINE_ROOT:-$KESTRANE_SOURCE_DIR/build/x86_64/wine}/prefix" "$short/prefix"
ln -s "${KESTRANE_WINE_ROOT:-$KESTRANE_SOURCE_DIR/build/x86_64/wine}/home" "$short/home"
/usr/bin/python3 "$here/host_archives.py" make "$work" "$deep"
# Side by side, as a product ships them: the linked host finds setup.exe in its folder.
# prepared.exe is setup.exe marked as a DLL without an entry point, which the loader
# prepares in full (imports bound, relocations applied).
mkdir -p "$work/bin"
cp "$host" "$setup" "$work/bin/"
/usr/bin/python3 "$here/host_archives.py" prepared "$setup" "$work/bin/prepared.exe"
# Without Wine's debugger: a crash ends the host at once.
overrides="mscoree,mshtml=;winedbg.exe=d"
run() { # arguments after the host's
  local status=0
  KESTRANE_WINE_ROOT=$short WINEDLLOVERRIDES=$overrides $runner "$work/bin/$(basename "$host")" "$(windows "$work/bin/$(basename "$setup")")" \
    "$(windows "$work")" "$@" | iconv -f gbk -t utf-8 || status=$?
  return "$status"
}
status=0
run "$(windows "$deep")" "$(windows "$work/bin/prepared.exe")" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the host reports $status failed calls"
  exit 1
fi
/usr/bin/python3 "$here/host_archives.py" check "$work" "$variant"
# Where setup.exe cannot prepare itself (ole32, which it imports, disabled): every call
# fails and objects are still destroyed.
echo "--- with ole32 disabled"
overrides="mscoree,mshtml,ole32=;winedbg.exe=d"
run unprepared || status=$?
if [ "$status" -ne 0 ]; then
  echo "the host with ole32 disabled reports $status failed calls (or ended otherwise)"
  exit 1
fi
