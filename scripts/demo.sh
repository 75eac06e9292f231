#!/usr/bin/env bash
# The main job on the built-in demo payload: sets up the machine, builds the kit, then
# runs `setup.exe -silent` (the x86_64 build) under wine64 in a new Wine prefix under
# build/demo, as on a Chinese Windows (ANSI code page 936), and shows what it did:
# the exit status, the installed tree and the three shortcuts read back with lnkinfo.
# Arguments are passed to scripts/build.sh (for example -DKESTRANE_DISPLAY=:NN).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh" "$@"

demo=$top/build/demo
setup=$top/build/x86_64/bin/setup.exe
export WINEPREFIX=$demo/prefix HOME=$demo/home WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
unset DISPLAY  # silent mode opens no window
wine() { LC_ALL=zh_CN.UTF-8 /usr/lib/wine/wine64 "$@"; }

echo "demo: a new Wine prefix in $demo"
/usr/lib/wine/wineserver -k 2>/dev/null || true
rm -rf "$demo"
mkdir -p "$demo/home"
wine wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -w
# A real Desktop folder, so that the desktop shortcut stays inside the prefix.
user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 ! -name Public | head -n1)
rm -f "$user_dir/Desktop" && mkdir -p "$user_dir/Desktop"

echo "demo: $setup -silent"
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
/usr/lib/wine/wineserver -k 2>/dev/null || true
