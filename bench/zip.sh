#!/usr/bin/env bash
# Benchmark: zip_folder under wine64 against Python's zipfile at deflate level 6 and
# 7-Zip (7z a -tzip -mx=5) on the same tree on the same disk, and against walking the
# tree and reading every file (the floor for any archiver, through the same calls, under
# the same Wine). Runs alternate, RUNS each (default 9); prints medians of the wall time
# (zip_folder as a whole process and the call alone), of the processor time (user and
# kernel) of zip_folder's call and of Python's process, the archive sizes and the ratios.
# The tree: the demo payload unpacked; PAYLOAD=x.zip unpacks another archive (the
# install benchmark's 75 MB one: build/bench/install/payload.zip); FILES=N makes N
# small files (0.1-4 KB, text-like, in 100 folders) instead.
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
  "$top/bench/zip_folder_timer.cpp" "${objects[@]}" -L"$build/lib" -larchive -lwinutil -lframework -lminizip -lzlib \
  -lshell32 -lole32

rm -rf "$work/tree"
if [ -n "${FILES:-}" ]; then
  source="$FILES small files"
  /usr/bin/python3 - "$work/tree" "$FILES" <<'PY'
import os, random, sys
rng = random.Random(3)
words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(3000)]
for i in range(int(sys.argv[2])):
    folder = os.path.join(sys.argv[1], f"d{i % 100:02}")
    os.makedirs(folder, exist_ok=True)
    size = rng.randint(100, 4000)
    data = b" ".join(rng.choice(words) for _ in range(size // 5))[:size]
    open(os.path.join(folder, f"f{i:05}.txt"), "wb").write(data)
PY
else
  # The shipped (i686) demo payload when built, else the x86_64 one, unpacked.
  payload=${PAYLOAD:-$top/build/i686/resources/setup/payload.zip}
  [ -f "$payload" ] || payload=$build/resources/setup/payload.zip
  source="$payload unpacked"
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
fi
files=$(find "$work/tree" -type f | wc -l)
bytes=$(find "$work/tree" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
wine wineboot -i >/dev/null 2>&1 || true
# Wine's server stays up between runs, as bench/install.sh keeps it: its start-up is no
# cost of a program on Windows.
/usr/lib/wine/wineserver -w
/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1

now() { date +%s%N; }
median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }
secs() { awk -v ns="$1" 'BEGIN { printf "%.4f", ns / 1e9 }'; }
tree_arg='Z:'"${work//\//\\}"'\tree'

ours=() inside=() ours_cpu=() walk=() walk_cpu=() sevenzip=() python=() python_cpu=()
for ((i = 0; i < runs; i++)); do
  rm -f "$work/tree.zip"
  start=$(now)
  read -r wall cpu < <(wine "$work/zip_folder_timer.exe" "$tree_arg" | tr -d '\r')
  ours+=("$(secs $(($(now) - start)))") inside+=("$wall") ours_cpu+=("$cpu")
  cp "$work/tree.zip" "$work/ours.zip"

  read -r wall cpu < <(wine "$work/zip_folder_timer.exe" --walk "$tree_arg" | tr -d '\r')
  walk+=("$wall") walk_cpu+=("$cpu")

  rm -f "$work/7z.zip"
  start=$(now)
  (cd "$work/tree" && 7z a -tzip -mx=5 -bd "$work/7z.zip" . >/dev/null)
  sevenzip+=("$(secs $(($(now) - start)))")

  rm -f "$work/py.zip"
  start=$(now)
  cpu=$(/usr/bin/python3 - "$work/tree" "$work/py.zip" <<'PY'
import os, sys, time, zipfile
root = sys.argv[1]
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
    for folder, dirs, names in os.walk(root):
        for name in dirs + names:
            path = os.path.join(folder, name)
            z.write(path, os.path.relpath(path, root))
print("%.4f" % time.process_time())
PY
)
  python+=("$(secs $(($(now) - start)))") python_cpu+=("$cpu")
done

m() { printf '%s\n' "$@" | median; }
m_ours=$(m "${ours[@]}") m_inside=$(m "${inside[@]}") m_ours_cpu=$(m "${ours_cpu[@]}")
m_walk=$(m "${walk[@]}") m_walk_cpu=$(m "${walk_cpu[@]}")
m_7z=$(m "${sevenzip[@]}") m_py=$(m "${python[@]}") m_py_cpu=$(m "${python_cpu[@]}")
s_ours=$(stat -c %s "$work/ours.zip")
s_7z=$(stat -c %s "$work/7z.zip")
s_py=$(stat -c %s "$work/py.zip")
unzip -tqq "$work/ours.zip" >/dev/null

echo "tree: $source, $files files, $bytes bytes; $runs runs each, alternating, medians"
printf '%-36s %9s s  cpu %9s s  %10s bytes\n' "zip_folder (wine64, whole process)" "$m_ours" "" "$s_ours"
printf '%-36s %9s s  cpu %9s s\n' "zip_folder (the call alone)" "$m_inside" "$m_ours_cpu"
printf '%-36s %9s s  cpu %9s s\n' "walk and read the tree (wine64)" "$m_walk" "$m_walk_cpu"
printf '%-36s %9s s  cpu %9s s  %10s bytes\n' "7z a -tzip -mx=5" "$m_7z" "" "$s_7z"
printf '%-36s %9s s  cpu %9s s  %10s bytes\n' "python zipfile, deflate 6" "$m_py" "$m_py_cpu" "$s_py"
awk -v o="$m_ours" -v i="$m_inside" -v oc="$m_ours_cpu" -v w="$m_walk" -v z="$m_7z" -v p="$m_py" -v pc="$m_py_cpu" \
    -v so="$s_ours" -v sz="$s_7z" -v sp="$s_py" 'BEGIN {
  printf "time ratio  zip_folder/python %.2f (call alone %.2f, cpu %.2f), zip_folder/7z %.2f (call alone %.2f)\n", o / p, i / p, oc / pc, o / z, i / z
  printf "            zip_folder/walk-and-read %.2f (call alone)\n", i / w
  printf "size ratio  zip_folder/python %.3f, zip_folder/7z %.3f\n", so / sp, so / sz }'
