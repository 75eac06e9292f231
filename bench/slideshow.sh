#!/usr/bin/env bash
# Benchmark: the pace of a slide animation of Pixavon.dll (x86_64 build, under wine64 on
# an Xvfb screen) with the demo slides. Each of RUNS switches by hand (default 10,
# alternately next and back) is timed from the start of its animation thread to its
# end: 18 steps with 20 ms waits (360 ms) plus the final frame and the icons, drawn
# from the two pictures decoded at the animation's start. Prints each run, and the
# minimum, median and maximum of the runs, whole and per step beyond the step's wait.
# Display: KESTRANE_DISPLAY (default :77).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-10}
build=$top/build/x86_64
work=$top/build/bench/slideshow
display=${KESTRANE_DISPLAY:-:77}

cmake --build "$build" --target Pixavon slides_art host_lockwren >/dev/null
mkdir -p "$work/lib"
x86_64-w64-mingw32-g++-posix -O2 -static -municode -o "$work/pace.exe" "$top/bench/slideshow/pace.cpp"
cp "$build/bin/Pixavon.dll" "$work/lib/"
cp -r "$build/art/slides/images" "$build/art/slides/icons" "$work/"
# The demo slides, encrypted as the build does it.
source "$top/bench/slideshow/settings.sh"
write_settings "$build" "$work" '1.jpg|2.png|3.jpg|4.png'

export KESTRANE_WINE_ROOT=$work/wine KESTRANE_DISPLAY=$display
bash "$top/scripts/wine-env.sh" up >/dev/null
trap 'bash "$top/scripts/wine-env.sh" down' EXIT
DISPLAY=$display xdotool mousemove 2 2 2>/dev/null || true
"$top/scripts/wine-run.sh" "$work/pace.exe" "$runs"
