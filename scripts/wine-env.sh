#!/usr/bin/env bash
# wine-env.sh up|down: starts (or stops) what the Windows tests run in: an Xvfb
# screen, the build tree's own Wine prefix (HOME inside it, so desktop links never
# reach the real home) and a persistent wineserver that makes each start quick.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
root=${KESTRANE_WINE_ROOT:-$top/build/x86_64/wine}
display=${KESTRANE_DISPLAY:-:77}
export WINEPREFIX=$root/prefix HOME=$root/home LC_ALL=zh_CN.UTF-8 WINEDEBUG=-all
export WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY=$display
num=${display#:}
# With the 32-bit Wine set up, the prefix is made by the wine64 beside its loader, so
# that it serves 32-bit programs as well (scripts/wine-run.sh runs both kinds in it).
source "$top/scripts/wine32.sh"
wine=/usr/lib/wine/wine64
wine32_use 2>/dev/null && wine=$wine32

case "${1:-up}" in
up)
  mkdir -p "$root/home"
  if ! xdpyinfo -display "$display" >/dev/null 2>&1; then
    rm -f "/tmp/.X$num-lock" "/tmp/.X11-unix/X$num"
    nohup Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$root/xvfb.log" 2>&1 &
    echo $! >"$root/xvfb.pid"
    for _ in $(seq 100); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine-env: creating the prefix $WINEPREFIX"
    "$wine" wineboot -i >/dev/null 2>&1
    /usr/lib/wine/wineserver -w </dev/null >/dev/null 2>&1
  fi
  # Detached from our output, or CTest would wait for it to close the pipe.
  /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
  # Start Wine's background services now, detached from our output, or CTest would
  # wait for them to close the pipe of the first test that happened to start them.
  "$wine" wineboot </dev/null >/dev/null 2>&1
  xdpyinfo -display "$display" >/dev/null 2>&1 && [ -f "$WINEPREFIX/system.reg" ]
  ;;
down)
  /usr/lib/wine/wineserver -k </dev/null >/dev/null 2>&1
  if [ -f "$root/xvfb.pid" ]; then kill "$(cat "$root/xvfb.pid")" 2>/dev/null; rm -f "$root/xvfb.pid"; fi
  true
  ;;
esac
