#!/usr/bin/env bash
# The kit's main job on its demo data: sets up the machine, builds everything, then
# encrypts and decrypts a sample file with the lockwren tool (native and under Wine).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh"

work=$top/build/demo
rm -rf "$work" && mkdir -p "$work"
printf 'Kestrane 演示文件\n%.0s' $(seq 1000) >"$work/sample.txt"
export LOCKWREN_PASSPHRASE="demo passphrase"
"$top/build/native/bin/lockwren" encrypt "$work/sample.txt" "$work/sample.enc"
"$top/build/native/bin/lockwren" decrypt "$work/sample.enc" "$work/sample.out"
cmp "$work/sample.txt" "$work/sample.out"
echo "native: $(stat -c %s "$work/sample.txt") bytes -> $(stat -c %s "$work/sample.enc") encrypted -> decrypted identical"
bash "$top/scripts/wine-env.sh" up
KESTRANE_WINE_ROOT=$top/build/x86_64/wine "$top/scripts/wine-run.sh" "$top/build/x86_64/bin/lockwren.exe" \
  decrypt "Z:$work/sample.enc" "Z:$work/sample.win.out"
bash "$top/scripts/wine-env.sh" down
cmp "$work/sample.txt" "$work/sample.win.out"
echo "wine: the Windows lockwren.exe decrypts the same file identically"
