#!/usr/bin/env bash
# The main job on the built-in demo payload: sets up the machine, builds the kit, then
# runs the shipped `setup.exe -silent` (the i686 image of build/dist, what a user gets)
# under Debian's 32-bit Wine (scripts/setup-wine32.sh) in a new win64 Wine prefix under
# build/demo, as on a Chinese Windows (ANSI code page 936), and shows what it did:
# the exit status, the installed tree and the three shortcuts read back with lnkinfo.
# Then it runs the installed (32-bit) uninstall.exe on an Xvfb screen (KESTRANE_DEMO_DISPLAY,
# default :78), answers it with real X input, saves a screenshot of each of its windows
# in build/demo and prints what is left.
# Arguments are passed to scripts/build.sh (for example -DKESTRANE_DISPLAY=:NN).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh" "$@"

demo=$top/build/demo
setup=$top/build/dist/setup.exe
export WINEPREFIX=$demo/prefix HOME=$demo/home WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
unset DISPLAY  # silent mode opens no window; the uninstaller gets a screen below
source "$top/scripts/wine32.sh"
wine32_use || { echo "demo: the shipped 32-bit images cannot run here"; exit 1; }
wine() { LC_ALL=zh_CN.UTF-8 "$wine32" "$@"; }

echo "demo: a new Wine prefix in $demo"
/usr/lib/wine/wineserver -k 2>/dev/null || true
rm -rf "$demo"
mkdir -p "$demo/home"
wine wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -w
# A real Desktop folder, so that the desktop shortcut stays inside the prefix.
user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 ! -name Public | head -n1)
rm -f "$user_dir/Desktop" && mkdir -p "$user_dir/Desktop"

echo "demo: $setup -silent (the shipped i686 image, under the 32-bit Wine)"
status=0
wine "$setup" -silent || status=$?
/usr/lib/wine/wineserver -w
[ "$status" -eq 255 ] && status=-1
echo
echo "exit status: $status"

install_dir="$user_dir/AppData/Roaming/Ostrevo/Kestrane"
echo
echo "installed tree (C:${install_dir#"$WINEPREFIX/drive_c"}):"
(cd "$install_dir" && find . -mindepth 1 | sort | while read -r path; do
    if [ -d "$path" ]; then echo "  ${path#./}/"; else echo "  ${path#./}  ($(stat -c %s "$path") bytes)"; fi
done)

echo
echo "shortcuts:"
show_link() { # label, .lnk file
    echo "  $1: ${2#"$WINEPREFIX/"}"
    if [ ! -f "$2" ]; then echo "    (missing)"; return; fi
    lnkinfo "$2" | sed -n -E 's/^[[:space:]]*(Local path|Working directory|Icon location)[[:space:]]*:[[:space:]]?(.*)$/    \1: \2/p'
}
group="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Corvane/Kestrane"
show_link "launcher (Start menu)" "$group/Kestrane.lnk"
show_link "uninstall (Start menu)" "$group/卸载Kestrane.lnk"
show_link "desktop" "$user_dir/Desktop/Kestrane.lnk"

temp_dir="$user_dir/Temp"
echo
echo "temporary folder:"
ls -l "$temp_dir" | sed -n 's/^/  /;2,$p'

# --- The uninstaller at work ------------------------------------------------------------
echo
echo "demo: the uninstaller, started as its Start-menu link starts it"
display=${KESTRANE_DEMO_DISPLAY:-:78}
xvfb=
if ! xdpyinfo -display "$display" >/dev/null 2>&1; then
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
fi
export DISPLAY=$display
wait_for() { # seconds, command...
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -lt $deadline ] || return 1; sleep 0.05; done
}
window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
shown() { [ -n "$(window "$1")" ]; }
gone() { [ -z "$(window "$1")" ]; }
click() { # title, x, y inside the window
  local id
  id=$(window "$1")
  [ -n "$id" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}
shot() { xwd -id "$(window "$1")" -silent | convert xwd:- "$2"; }
# Page 2 shows the page's background where page 1 has the progress bar's grey frame,
# at (300, 325); a window not painted yet shows neither.
on_page2() {
  local id
  id=$(window "Kestrane卸载向导")
  [ -n "$id" ] && xwd -id "$id" -silent | convert xwd:- -crop 1x1+300+325 -depth 8 txt:- | grep -q '(247,250,253'
}
now_ms() { date +%s%3N; }

cp -a "$install_dir" "$demo/removal-copy"  # the same tree, for rm -rf to remove
install_win="C:${install_dir#"$WINEPREFIX/drive_c"}"
install_win=${install_win//\//\\}
wine "${install_win}\\uninstall.exe" &
uninstaller=$!
wait_for 60 shown "提示" || { echo "demo: no confirmation box"; exit 1; }
sleep 0.5
shot "提示" "$demo/confirmation.png"
echo "  confirmation \"您确定要完全删除Kestrane？\" shown: $demo/confirmation.png"
for _ in 1 2 3 4 5; do  # "确定"; again if the box took no input yet
  # On a busy machine the box may go only after the wait: then there is nothing to click.
  click "提示" 199 131 || gone "提示" || true
  wait_for 2 gone "提示" && break
done
start=$(now_ms)
wait_for 30 shown "Kestrane卸载向导" || { echo "demo: no main window"; exit 1; }
shot "Kestrane卸载向导" "$demo/uninstall-page1.png"
wait_for 60 on_page2 || { echo "demo: no finish page"; exit 1; }
removal_ms=$(($(now_ms) - start))
sleep 0.3
shot "Kestrane卸载向导" "$demo/uninstall-page2.png"
echo "  removing page: $demo/uninstall-page1.png"
echo "  finish page:   $demo/uninstall-page2.png"
start=$(now_ms)
rm -rf "$demo/removal-copy"
rm_ms=$(($(now_ms) - start))
click "Kestrane卸载向导" 490 366  # "完成"
wait "$uninstaller" || true
wait_for 15 test ! -e "$install_dir/uninstall.exe" || true
echo
echo "after the uninstaller:"
echo "  install folder ($install_win): $(if [ -d "$install_dir" ]; then
  [ -z "$(ls -A "$install_dir")" ] && echo "present, empty" || echo "present, holds: $(ls -A "$install_dir" | tr '\n' ' ')"
else echo "missing"; fi)"
echo "  program file uninstall.exe: $([ -e "$install_dir/uninstall.exe" ] && echo "still there" || echo "gone")"
corvane="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Corvane"
echo "  Start-menu folder Corvane: $([ -d "$corvane" ] && echo "present, holds: [$(ls -A "$corvane" | tr '\n' ' ')]" || echo "missing")"
links=$(find "$WINEPREFIX/drive_c/users" -name 'Kestrane.lnk' -o -name '卸载Kestrane.lnk' | wc -l)
echo "  product links left anywhere: $links"
echo "  from \"确定\" to the finish page: ${removal_ms} ms (the pacing alone takes about 400 ms);"
echo "  rm -rf of a copy of the same install folder: ${rm_ms} ms"
/usr/lib/wine/wineserver -k 2>/dev/null || true
if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
