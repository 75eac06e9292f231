#!/usr/bin/env bash
# Times `setup.exe -silent` of the shipped i686 image (build/dist, under the 32-bit Wine:
# emulated where the kernel cannot start 32-bit programs) against the x86_64 twin
# (build/x86_64/bin, natively), both started by the same wine64 in one prefix,
# alternating runs (RUNS=N, default 5 per side), each from an empty install folder.
# Prints the medians and their ratio. Needs a built tree and scripts/setup.sh done.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
work=$top/build/bench/shipped_install
source "$top/scripts/wine32.sh"
wine32_use || exit 1
echo "32-bit Wine: $(cat "$wine32_root/mode")"

export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY
/usr/lib/wine/wineserver -k 2>/dev/null || true
rm -rf "$work" && mkdir -p "$work/home"
"$wine32" wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -w
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k 2>/dev/null' EXIT
user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 ! -name Public | head -n1)
rm -f "$user_dir/Desktop" && mkdir -p "$user_dir/Desktop"
# The runtime present, as on most machines: setup starts no installer of it.
"$wine32" reg add 'HKLM\Software\Microsoft\NET Framework Setup\NDP\v2.0.50727' /v Install \
    /t REG_DWORD /d 1 /reg:32 /f >/dev/null 2>&1

once() { # setup.exe: milliseconds of one silent install from nothing
    rm -rf "$user_dir/AppData/Roaming/Ostrevo" "$user_dir/Temp"/* 2>/dev/null || true
    local start end
    start=$(date +%s%N)
    LC_ALL=zh_CN.UTF-8 "$wine32" "$1" -silent || { echo "setup failed: $1" >&2; exit 1; }
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
once "$top/build/dist/setup.exe" >/dev/null  # warm both: the first start loads the libraries
once "$top/build/x86_64/bin/setup.exe" >/dev/null
i686=() x64=()
for _ in $(seq "$runs"); do
    i686+=("$(once "$top/build/dist/setup.exe")")
    x64+=("$(once "$top/build/x86_64/bin/setup.exe")")
done
m32=$(printf '%s\n' "${i686[@]}" | median)
m64=$(printf '%s\n' "${x64[@]}" | median)
echo "i686 (build/dist):  ${i686[*]} ms, median $m32 ms"
echo "x86_64 twin:        ${x64[*]} ms, median $m64 ms"
awk -v a="$m32" -v b="$m64" 'BEGIN {printf "ratio i686 / x86_64: %.2f\n", a / b}'
