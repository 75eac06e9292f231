#!/usr/bin/env bash
# Benchmark: the wizard's install, from "安装" to the finished page, against
# `setup.exe -silent` (process start to exit) on the same payload (the demo payload this
# tree built), under the same Wine, RUNS each (default 5), alternating. The wizard's
# time includes its fixed 2000 ms wait before the work and the 200 ms pacing (the bar
# jumps to 100 % at the first check after the worker is done and the finished page
# follows 200 ms later); the script prints the medians, their ratio, and the wizard's
# time without the 2000 ms wait. Needs the tests' Xvfb screen (scripts/wine-env.sh up).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
build=$top/build/x86_64
work=$top/build/bench/wizard
probe=$build/test-bin/wizard_probe.exe

cmake --build "$build" --target setup wizard_probe >/dev/null
mkdir -p "$work"
export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export DISPLAY=${KESTRANE_DISPLAY:-:77}
wine() { LC_ALL=zh_CN.UTF-8 /usr/lib/wine/wine64 "$@"; }
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
mkdir -p "$work/home"
[ -f "$WINEPREFIX/system.reg" ] || { wine wineboot -i >/dev/null 2>&1; /usr/lib/wine/wineserver -w; }
/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
# The runtime counts as installed, so neither side runs its installer.
wine reg add 'HKLM\Software\Microsoft\NET Framework Setup\NDP\v2.0.50727' /v Install /t REG_DWORD /d 1 \
    /reg:32 /f >/dev/null 2>&1
appdata=$(wine winepath -u "$(wine cmd /c echo %APPDATA% | tr -d '\r')" 2>/dev/null)

ms() { echo $(( $(date +%s%N) / 1000000 )); }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
silent_times=() wizard_times=()
for ((i = 1; i <= runs; i++)); do
    rm -rf "$appdata/Ostrevo"
    start=$(ms)
    wine "$build/bin/setup.exe" -silent
    silent_times+=($(( $(ms) - start )))

    rm -rf "$appdata/Ostrevo" "$work/ready" "$work/time"
    wine "$build/bin/setup.exe" &
    setup_pid=$!
    wine "$probe" time-install "Z:${work//\//\\}\\ready" >"$work/time" &
    probe_pid=$!
    until [ -e "$work/ready" ]; do sleep 0.05; done
    id=$(xdotool search --sync --onlyvisible --name '^Kestrane-安装向导$' | head -1)
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove $((X + 30)) $((Y + 335)) click 1
    sleep 0.3
    xdotool mousemove $((X + 420)) $((Y + 366)) click 1
    wait "$probe_pid"
    wizard_times+=($(tr -d '\r' <"$work/time"))
    # Closed on the finished page (no launch); the click is repeated until it lands.
    for _ in $(seq 20); do
        sleep 0.5
        kill -0 "$setup_pid" 2>/dev/null || break
        xdotool mousemove $((X + 536)) $((Y + 13)) click 1
    done
    wait "$setup_pid" || true
    echo "run $i: -silent ${silent_times[-1]} ms, wizard 安装 -> finished page ${wizard_times[-1]} ms"
done
s=$(printf '%s\n' "${silent_times[@]}" | median)
w=$(printf '%s\n' "${wizard_times[@]}" | median)
echo "median: -silent $s ms, wizard $w ms, ratio $(awk "BEGIN {printf \"%.2f\", $w / $s}")"
echo "wizard without its fixed 2000 ms wait: $((w - 2000)) ms, ratio $(awk "BEGIN {printf \"%.2f\", ($w - 2000) / $s}")"
