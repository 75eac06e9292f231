#!/usr/bin/env bash
# Runs a Windows program in the test prefix of a build tree, as on the product's Chinese
# Windows (ANSI code page 936), on the tests' Xvfb screen: a 64-bit one under wine64, a
# 32-bit one (the shipped i686 images) under the 32-bit Wine of scripts/setup-wine32.sh,
# both in the same win64 prefix. KESTRANE_WINE_ROOT picks the prefix; it defaults to the
# x86_64 build tree's.
top=$(cd "$(dirname "$0")/.." && pwd)
root=${KESTRANE_WINE_ROOT:-$top/build/x86_64/wine}
export WINEPREFIX=$root/prefix
export HOME=$root/home
export LC_ALL=zh_CN.UTF-8
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export DISPLAY=${KESTRANE_DISPLAY:-:77}
source "$top/scripts/wine32.sh"
if [ -f "$1" ] && is_pe32 "$1"; then
  wine32_use || exit 1
  exec "$wine32" "$@"
fi
exec /usr/lib/wine/wine64 "$@"
