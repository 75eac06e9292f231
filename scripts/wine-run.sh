#!/usr/bin/env bash
# Runs a Windows program under wine64 in the test prefix of a build tree, as on the
# product's Chinese Windows (ANSI code page 936), on the tests' Xvfb screen.
# KESTRANE_WINE_ROOT picks the prefix; it defaults to the x86_64 build tree's.
top=$(cd "$(dirname "$0")/.." && pwd)
root=${KESTRANE_WINE_ROOT:-$top/build/x86_64/wine}
export WINEPREFIX=$root/prefix
export HOME=$root/home
export LC_ALL=zh_CN.UTF-8
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export DISPLAY=${KESTRANE_DISPLAY:-:77}
exec /usr/lib/wine/wine64 "$@"
