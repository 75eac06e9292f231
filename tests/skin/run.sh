#!/usr/bin/env bash
# skin_test driver: $1 the test program, $2 its work folder.
# Runs the in-process tests, then shows each message kind with skindemo, saves a
# screenshot of it (msg-kind-N.png), checks its outline against the screen
# behind it and answers it with real X input. With KESTRANE_IMAGES=i686: the 32-bit
# skindemo (the shipped code, not itself shipped) under the 32-bit Wine, no in-process tests.
set -u
test_exe=$1 work=$2
top=$KESTRANE_SOURCE_DIR
demo=$KESTRANE_BINARY_DIR/bin/skindemo.exe
[ "${KESTRANE_IMAGES:-x86_64}" = i686 ] && demo=$KESTRANE_I686_DIR/bin/skindemo.exe
export DISPLAY=$KESTRANE_DISPLAY
python=/usr/bin/python3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ "${KESTRANE_IMAGES:-x86_64}" = i686 ] || "$top/scripts/wine-run.sh" "$test_exe" || fail "in-process tests"

# The message dialog's X window: 286x148 and belonging to skindemo.
find_dialog() {
  local id
  for id in $(xdotool search --onlyvisible --classname skindemo.exe 2>/dev/null); do
    if xwininfo -id "$id" 2>/dev/null | grep -q 'Width: 286' &&
       xwininfo -id "$id" | grep -q 'Height: 148'; then
      echo "$id"; return 0
    fi
  done
  return 1
}

wait_for() { # seconds, command...
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# kind, xdotool command answering it ($x, $y: the dialog's top left), expected exit status
check_kind() {
  local kind=$1 answer=$2 expected=$3 id x y
  local status=$work/status-$kind
  rm -f "$status"
  # The pointer away from where the box will be: an earlier answer left it over "确定",
  # which would then show its hover frame in the picture.
  xdotool mousemove 0 0
  ( "$top/scripts/wine-run.sh" "$demo" message "$kind" "Sample message of kind $kind"; echo $? >"$status" ) &
  if ! wait_for 60 find_dialog >/dev/null; then fail "kind $kind: no dialog"; return; fi
  id=$(find_dialog)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  x=$X y=$Y
  # Wait until the dialog has painted its body (white), then take the picture.
  local shot=$work/msg-kind-$kind.png
  wait_for 20 bash -c "xwd -root -silent | convert xwd:- '$shot' &&
    $python -c \"from PIL import Image; im=Image.open('$shot').convert('RGB'); import sys; sys.exit(im.getpixel(($x+143,$y+40))!=(255,255,255))\""
  $python - "$shot" "$x" "$y" <<'PY' || fail "kind $kind: outline"
import sys
from PIL import Image
shot, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
im = Image.open(shot).convert('RGB')
behind = im.getpixel((2, 2))  # the screen away from the dialog
ok = True
for cx, cy in ((0, 0), (285, 0), (0, 147), (285, 147), (1, 1), (284, 146)):
    if im.getpixel((x + cx, y + cy)) != behind:
        print(f'corner {cx},{cy} shows {im.getpixel((x + cx, y + cy))}, not the screen {behind}'); ok = False
for cx, cy in ((143, 10), (143, 74), (143, 140)):
    if im.getpixel((x + cx, y + cy)) == behind:
        print(f'body {cx},{cy} shows the screen behind'); ok = False
red = sum(1 for px in range(286) for py in range(148) if im.getpixel((x + px, y + py)) == (255, 0, 0))
if red:
    print(f'{red} key-red pixels shown'); ok = False
# The shot is the root window: the whole screen, which the dialog centres on.
if (x, y) != ((im.width - 286) // 2, (im.height - 148) // 2):
    print(f'at {x},{y}: not centred on the {im.width}x{im.height} screen'); ok = False
sys.exit(0 if ok else 1)
PY
  # Focus by a click on the body, then answer.
  xdotool mousemove $((x + 100)) $((y + 70)) click 1
  eval "xdotool $answer"
  if ! wait_for 30 test -s "$status"; then fail "kind $kind: still open after '$answer'"; return; fi
  [ "$(cat "$status")" = "$expected" ] || fail "kind $kind: '$answer' gave $(cat "$status"), not $expected"
}

check_kind 0 'key Return' 1
check_kind 1 'key Escape' 2
check_kind 2 'mousemove $((x + 252)) $((y + 131)) click 1' 2   # "否"

# The demo links the same libraries as the shipped programs, so it is held to
# their import rule: only libraries Windows always takes from its system folder.
image=${KESTRANE_I686_DIR:-}/bin/skindemo.exe
bash "$top/tests/install/setup_imports.sh" "$image" || fail "skindemo's static imports"

[ $failures -eq 0 ] && echo "skin_test driver: all passed"
[ $failures -eq 0 ]
