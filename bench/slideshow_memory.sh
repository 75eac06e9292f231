#!/usr/bin/env bash
# Benchmark: the memory of Pixavon.dll's slideshow (x86_64 build, under wine64 on an Xvfb
# screen) with four 50-megapixel JPEGs (8660 x 5774, as a camera makes them), from the
# process's working set: what one full decode of such a picture takes with GDI+ alone,
# then the slideshow's empty window and, after every picture was drawn (on to the last
# and back by hand), its steady state and its peak above that window.
# Display: KESTRANE_DISPLAY (default :77).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/x86_64
work=$top/build/bench/slideshow_memory
display=${KESTRANE_DISPLAY:-:77}

cmake --build "$build" --target Pixavon slides_art host_lockwren >/dev/null
mkdir -p "$work/lib" "$work/images"
x86_64-w64-mingw32-g++-posix -O2 -static -municode -o "$work/memory.exe" "$top/bench/slideshow/memory.cpp" -lpsapi -lole32
cp "$build/bin/Pixavon.dll" "$work/lib/"
cp -r "$build/art/slides/icons" "$work/"
/usr/bin/python3 - "$work/images" <<'PY'
import os, sys
from PIL import Image, ImageDraw
for i, colour in enumerate(((200, 40, 40), (40, 160, 60), (40, 60, 200), (220, 200, 40))):
    path = os.path.join(sys.argv[1], 'camera%d.jpg' % (i + 1))
    if os.path.exists(path):
        continue
    im = Image.new('RGB', (8660, 5774), colour)
    draw = ImageDraw.Draw(im)
    for x in range(0, 8660, 40):
        draw.line([(x, 0), (8660 - x, 5773)], fill=(x % 256, 255 - x % 256, 128), width=3)
    im.save(path, 'JPEG', quality=90)
PY
source "$top/bench/slideshow/settings.sh"
write_settings "$build" "$work" 'camera1.jpg|camera2.jpg|camera3.jpg|camera4.jpg'

export KESTRANE_WINE_ROOT=$work/wine KESTRANE_DISPLAY=$display
bash "$top/scripts/wine-env.sh" up >/dev/null
trap 'bash "$top/scripts/wine-env.sh" down' EXIT
DISPLAY=$display xdotool mousemove 2 2 2>/dev/null || true
"$top/scripts/wine-run.sh" "$work/memory.exe" decode 'images\camera1.jpg'
"$top/scripts/wine-run.sh" "$work/memory.exe" show
