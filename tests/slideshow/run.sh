#!/usr/bin/env bash
# slideshow_test driver: $1 the test program, $2 its work folder.
# 1. Both Pixavon.dll images: the one export, imports by the kit's rule, and a link that
#    took no encryption code of the crypto library (read from the link map).
# 2. The test program runs from a host folder laid out as the product's: images\ and
#    icons\ beside it, the library in lib\ (where each test writes its settings).
# 3. The demo payload's launcher shows the demo slides and ends when they are closed.
# With KESTRANE_IMAGES=i686 only 3., with the shipped setup's payload, whose libraries
# must be the bytes of build/dist, under the 32-bit Wine.
set -u
test_exe=$1 work=$2
top=$KESTRANE_SOURCE_DIR
export DISPLAY=$KESTRANE_DISPLAY
python=/usr/bin/python3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

check_dll() { # objdump, build tree
  local objdump=$1 tree=$2 dll=$2/bin/Pixavon.dll map=$2/slideshow/Pixavon.map exports
  if [ ! -f "$dll" ]; then fail "missing: $dll"; return; fi
  exports=$("$objdump" -p "$dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/\[/ && NR > 1 {print $NF}' | tr '\n' ' ')
  [ "$exports" = "showWindow " ] || fail "$dll exports: $exports"
  bash "$top/tests/install/setup_imports.sh" "$dll" || fail "$dll imports"
  if [ ! -f "$map" ]; then fail "missing link map $map"; return; fi
  grep -q 'my_aes_decrypt\.cpp\.obj' "$map" || fail "$map: the decryption code is not linked in"
  if grep -E '(aes_encrypt|aes_ni_encrypt|my_aes_encrypt)\.cpp\.obj' "$map"; then
    fail "$dll links encryption code"
  else
    echo "ok: $dll exports $exports and links no encryption code"
  fi
}
payload_tree=$KESTRANE_BINARY_DIR
if [ "${KESTRANE_IMAGES:-x86_64}" = i686 ]; then
payload_tree=$KESTRANE_I686_DIR
else
check_dll x86_64-w64-mingw32-objdump "$KESTRANE_BINARY_DIR"
if [ -n "${KESTRANE_I686_DIR:-}" ]; then
  check_dll i686-w64-mingw32-objdump "$KESTRANE_I686_DIR"
  bash "$top/tests/install/setup_imports.sh" "$KESTRANE_I686_DIR/bin/StartUp.exe" || fail "StartUp.exe imports"
else
  fail "KESTRANE_I686_DIR is not set: the i686 image was not checked"
fi

# Without a window manager Wine waits two seconds for every captioned window it hides
# (each message box the tests answer): this program's windows are not left to one.
"$top/scripts/wine-run.sh" reg add 'HKCU\Software\Wine\AppDefaults\slideshow_test.exe\X11 Driver' \
  /v Managed /d N /f >/dev/null || fail "the test program's Wine settings"

# The library folder as hosts meet it, with settings written here: two copies of the
# test program at once, then one with the folder read-only (HostFolderTest.cpp).
host_folder_checks() { # host folder
  local host=$1 exe status=0 first second
  exe=$host/$(basename "$test_exe")
  printf '[Images]\r\nswitchTime=60\r\nswitchImages=s1.jpg|s2.png\r\n' >"$work/shared.ini"
  sed -n 's/^KESTRANE_SLIDESHOW_PASSPHRASE:STRING=//p' "$KESTRANE_BINARY_DIR/CMakeCache.txt" >"$work/passphrase.txt"
  rm -f "$host/lib/sys_window.ini"
  "$KESTRANE_BINARY_DIR/host-tools/bin/lockwren" --passphrase-file "$work/passphrase.txt" encrypt \
    "$work/shared.ini" "$host/lib/sys_window.ini" >/dev/null || return 1
  rm -f "$work/passphrase.txt" "$work/shared.ini"
  KESTRANE_SLIDESHOW_SHARED=1 "$top/scripts/wine-run.sh" "$exe" --gtest_filter='HostFolders.HostsAtOnce*' & first=$!
  KESTRANE_SLIDESHOW_SHARED=1 "$top/scripts/wine-run.sh" "$exe" --gtest_filter='HostFolders.HostsAtOnce*' & second=$!
  wait $first || status=1
  wait $second || status=1
  # Immutable: not even root (these tests run as root) makes or removes a file in it.
  chattr +i "$host/lib" || return 1
  KESTRANE_SLIDESHOW_SHARED=1 "$top/scripts/wine-run.sh" "$exe" --gtest_filter='HostFolders.ReadOnly*' \
    >"$work/read-only.log" || status=1
  chattr -i "$host/lib"
  cat "$work/read-only.log"
  if grep -q '^\[  SKIPPED \]' "$work/read-only.log"; then echo "the read-only check was skipped"; status=1; fi
  return $status
}

host=$work/host
[ -d "$host/lib" ] && chattr -i "$host/lib" 2>/dev/null
rm -rf "$host" && mkdir -p "$host/lib"
cp "$test_exe" "$host/"
cp "$KESTRANE_BINARY_DIR/bin/Pixavon.dll" "$host/lib/"
# Decoys: a library named gdiplus.dll where a load by bare name would look first.
cp "$KESTRANE_BINARY_DIR/bin/Lockwren.dll" "$host/gdiplus.dll"
cp "$KESTRANE_BINARY_DIR/bin/Lockwren.dll" "$host/lib/gdiplus.dll"
$python "$(dirname "$0")/make_fixtures.py" "$host"
"$top/scripts/wine-run.sh" "$host/$(basename "$test_exe")" || fail "in-process tests"
host_folder_checks "$host" || fail "the library folder shared by two hosts, or read-only"
if [ -f "$host/mid-animation.bmp" ]; then
  convert "$host/mid-animation.bmp" "$work/mid-animation.png" && echo "saved $work/mid-animation.png"
fi
fi

# The demo payload, unpacked as setup would, and its launcher.
demo=$work/demo
rm -rf "$demo" && mkdir -p "$demo"
$python - "$payload_tree/resources/setup/payload.zip" "$demo" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for info in z.infolist():
        if info.filename.isascii():
            z.extract(info, sys.argv[2])
PY
if [ "${KESTRANE_IMAGES:-x86_64}" = i686 ]; then
  for dll in Pixavon.dll Lockwren.dll; do
    cmp -s "$(find "$demo" -name "$dll" | head -n1)" "$KESTRANE_DIST_DIR/$dll" ||
      fail "the payload's $dll is not the one in $KESTRANE_DIST_DIR"
  done
fi
status=$work/launcher-status
rm -f "$status"
( "$top/scripts/wine-run.sh" "$demo/StartUp.exe"; echo $? >"$status" ) &
find_window() {
  local id
  for id in $(xdotool search --onlyvisible --classname startup.exe 2>/dev/null); do
    if xwininfo -id "$id" | grep -q 'Width: 650' && xwininfo -id "$id" | grep -q 'Height: 380'; then
      echo "$id"; return 0
    fi
  done
  return 1
}
wait_for() { # seconds, command...
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -lt $deadline ] || return 1; sleep 0.1; done
}
xdotool mousemove 2 2
if ! wait_for 60 find_window >/dev/null; then
  fail "the launcher showed no slideshow window"
else
  id=$(find_window)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  shot=$work/demo-slides.png
  # The first slide as drawn by the art script, at rest: the twins' pictures are compared.
  if ! $python "$(dirname "$0")/first_slide.py" "$shot" "$demo/images/1.jpg" "$X" "$Y" 20; then
    fail "the launcher's window does not show the first demo slide at rest (saved $shot)"
  else
    echo "ok: the launcher shows the first demo slide (saved $shot)"
  fi
  # The close icon (the template's control 5002 near the top right corner); clicked again
  # while the launcher is still there.
  closed() { xdotool mousemove $((X + 630)) $((Y + 19)) click 1; wait_for 3 test -s "$status"; }
  wait_for 30 closed || fail "the launcher did not end when the slideshow was closed"
  [ -s "$status" ] && { [ "$(cat "$status")" = 0 ] || fail "the launcher ended with $(cat "$status")"; }
fi

[ $failures -eq 0 ] && echo "slideshow_test driver: all passed"
[ $failures -eq 0 ]
