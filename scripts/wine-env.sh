#!/usr/bin/env bash
# wine-env.sh up|down: makes (or stops) what the Windows tests run in.
# up: the build tree's template prefix and HOME (made once; each test runs in a copy of
# its own, scripts/wine-test.sh), and for programs run by hand with scripts/wine-run.sh
# the tree's own prefix (a copy too, HOME inside it, so desktop links never reach the
# real home) with a persistent wineserver that makes each start quick, on an Xvfb screen
# on KESTRANE_DISPLAY.
# down: stops that, and whatever a test stopped without its cleanup left running.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
root=${KESTRANE_WINE_ROOT:-$top/build/x86_64/wine}
display=${KESTRANE_DISPLAY:-:77}
export KESTRANE_WINE_TEMPLATE=${KESTRANE_WINE_TEMPLATE:-$root/template}
source "$top/scripts/wine-prefix.sh"
export LC_ALL=zh_CN.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY=$display
num=${display#:}
# With the 32-bit Wine set up, the prefix is made by the wine64 beside its loader, so
# that it serves 32-bit programs as well (scripts/wine-run.sh runs both kinds in it).
source "$top/scripts/wine32.sh"
wine=/usr/lib/wine/wine64

# The template, made in place (its user folders link to its HOME); "ready" says it is
# whole. A new prefix was once left without its system libraries on a busy machine; the
# programs then cannot start at all, so it is made again.
make_template() (
    wine32_use 2>/dev/null && wine=$wine32
    [ -f "$wine_template/ready" ] && exit 0
    echo "wine-env: creating the template prefix $wine_template"
    export WINEPREFIX=$wine_template/prefix HOME=$wine_template/home
    for attempt in 1 2 3; do
        rm -rf "$wine_template" && mkdir -p "$HOME"
        "$wine" wineboot -i </dev/null >/dev/null 2>&1
        /usr/lib/wine/wineserver -w </dev/null >/dev/null 2>&1
        if [ -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]; then
            : >"$wine_template/ready"
            exit 0
        fi
        echo "wine-env: no system libraries in the new prefix (attempt $attempt)" >&2
    done
    exit 1
)

case "${1:-up}" in
up)
    mkdir -p "$root"
    if ! xdpyinfo -display "$display" >/dev/null 2>&1; then
        rm -f "/tmp/.X$num-lock" "/tmp/.X11-unix/X$num"
        nohup Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$root/xvfb.log" 2>&1 &
        echo $! >"$root/xvfb.pid"
        for _ in $(seq 100); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
    fi
    # One maker at a time: CTest runs one fixture per tree, a developer may run another.
    (flock 9 && make_template) 9>"$root/template.lock" || exit 1
    if [ ! -f "$root/prefix/system.reg" ]; then
        wine_prefix_copy "$root" || exit 1
    fi
    wine_services_start "$root/prefix" "$root/home"
    xdpyinfo -display "$display" >/dev/null 2>&1 && [ -f "$root/prefix/system.reg" ]
    ;;
down)
    WINEPREFIX=$root/prefix /usr/lib/wine/wineserver -k </dev/null >/dev/null 2>&1
    if [ -f "$root/xvfb.pid" ]; then kill "$(cat "$root/xvfb.pid")" 2>/dev/null; rm -f "$root/xvfb.pid"; fi
    # Tests that CTest stopped (it ends them with SIGKILL) could not clean up.
    # A test still running (in another CTest run of this tree) holds its lock.
    tree=${KESTRANE_BINARY_DIR:-$(dirname "$root")}
    for folder in "$tree"/test-wine/*; do
        [ -d "$folder" ] && flock -n "$folder/running" true || continue
        wine_servers_stop "$tree/test-work/$(basename "$folder")"
        wine_servers_stop "$folder"
        xvfb_stop "$folder"
    done
    true
    ;;
esac
