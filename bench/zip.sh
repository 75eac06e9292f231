#!/usr/bin/env bash
# Benchmark: zip_folder on the demo payload tree (setup's payload unpacked; PAYLOAD=x.zip
# unpacks another archive instead), under wine64, against 7-Zip (7z a -tzip -mx=5) and Python's zipfile at deflate level 6 on
# the same tree on the same disk. Runs alternate, RUNS each (default 9); prints the
# median wall time of each (zip_folder also without Wine's start-up), the archive
# sizes, and the ratios to zip_folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-9}
build=$top/build/x86_64
work=$top/build/bench/zip

cmake --build "$build" --target zipper archive setup >/dev/null
mkdir -p "$work"
export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
wine() { LC_ALL=zh_CN.UTF-8 /usr/lib/wine/wine64 "$@"; }
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT

# The timer program, linked with the writer as setup is, Release flags.
objects=("$build"/archive/CMakeFiles/zipper.dir/*.obj)
x86_64-w64-mingw32-g++-posix -O2 -DNDEBUG -std=c++17 -static -I"$top" -o "$work/zip_folder_timer.exe" \
  "$top/bench/zip_folder_timer.cpp" "${objects[@]}" -L"$build/lib" -larchive -lwinutil -lframework -lminizip -lz \
  -lshell32 -lole32

# The shipped (i686) demo payload when built, else the x86_64 one, unpacked.
payload=${PAYLOAD:-$top/build/i686/resources/setup/payload.zip}
[ -f "$payload" ] || payload=$build/resources/setup/payload.zip
rm -rf "$work/tree"
/usr/bin/python3 - "$payload" "$work/tree" <<'PY'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for info in z.infolist():
        raw = info.filename.encode("cp437") if not info.flag_bits & 0x800 else info.filename.encode()
        path = os.path.join(sys.argv[2], raw.decode("gbk"))
        if info.is_dir():
            os.makedirs(path, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "wb").write(z.read(info))
PY
files=$(find "$work/tree" -type f | wc -l)
bytes=$(find "$work/tree" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
wine wineboot -i >/dev/null 2>&1 || true

now() { date +%s%N; }
median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }
secs() { awk -v ns="$1" 'BEGIN { printf "%.4f", ns / 1e9 }'; }

ours=() inside=() sevenzip=() python=()
for ((i = 0; i < runs; i++)); do
  rm -f "$work/tree.zip"
  start=$(now)
  inside+=("$(wine "$work/zip_folder_timer.exe" 'Z:'"${work//\//\\}"'\tree' | tr -d '\r')")
  ours+=("$(secs $(($(now) - start)))")
  cp "$work/tree.zip" "$work/ours.zip"

  rm -f "$work/7z.zip"
  start=$(now)
  (cd "$work/tree" && 7z a -tzip -mx=5 -bd "$work/7z.zip" . >/dev/null)
  sevenzip+=("$(secs $(($(now) - start)))")

  rm -f "$work/py.zip"
  start=$(now)
  /usr/bin/python3 - "$work/tree" "$work/py.zip" <<'PY'
import os, sys, zipfile
root = sys.argv[1]
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
    for folder, dirs, names in os.walk(root):
        for name in dirs + names:
            path = os.path.join(folder, name)
            z.write(path, os.path.relpath(path, root))
PY
  python+=("$(secs $(($(now) - start)))")
done

m_ours=$(printf '%s\n' "${ours[@]}" | median)
m_inside=$(printf '%s\n' "${inside[@]}" | median)
m_7z=$(printf '%s\n' "${sevenzip[@]}" | median)
m_py=$(printf '%s\n' "${python[@]}" | median)
s_ours=$(stat -c %s "$work/ours.zip")
s_7z=$(stat -c %s "$work/7z.zip")
s_py=$(stat -c %s "$work/py.zip")
unzip -tqq "$work/ours.zip" >/dev/null

echo "tree: $payload unpacked, $files files, $bytes bytes; $runs runs each, medians"
printf '%-34s %9s s %10s bytes\n' "zip_folder (wine64, whole process)" "$m_ours" "$s_ours"
printf '%-34s %9s s\n' "zip_folder (the call alone)" "$m_inside"
printf '%-34s %9s s %10s bytes\n' "7z a -tzip -mx=5" "$m_7z" "$s_7z"
printf '%-34s %9s s %10s bytes\n' "python zipfile, deflate 6" "$m_py" "$s_py"
awk -v o="$m_ours" -v i="$m_inside" -v z="$m_7z" -v p="$m_py" -v so="$s_ours" -v sz="$s_7z" -v sp="$s_py" 'BEGIN {
  printf "time ratio  zip_folder/7z %.2f (call alone %.2f), zip_folder/python %.2f (call alone %.2f)\n", o / z, i / z, o / p, i / p
  printf "size ratio  zip_folder/7z %.3f, zip_folder/python %.3f\n", so / sz, so / sp }'
