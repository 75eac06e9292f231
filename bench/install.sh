#!/usr/bin/env bash
# Benchmark: a silent install of a payload of the shipped size (about 53 MB packed,
# 75 MB unpacked, 360 entries) against unpacking the same archive with minizip's own
# miniunz, built for x86_64 Windows with the same compiler and run under the same Wine.
# Runs alternate, RUNS each (default 5); prints each time, the medians and their ratio.
# Goal: the install takes at most 1.15 times the bare extraction. Then, over a full
# install, the checks a reinstall makes before replacing the folder: goal under 5 % of
# the install. BASELINE=path/to/an/older/setup.exe times that build too, in the same
# alternation, and prints the ratio of this build's median to its.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
build=$top/build/x86_64
work=$top/build/bench/install
minizip=$top/build/deps/src/minizip

cmake --build "$build" --target setup install_helper install_check_bench >/dev/null
mkdir -p "$work"
# Wine's menu builder, which Wine starts for every shortcut saved, is no cost of the
# install on Windows: it is switched off.
export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY
wine() { LC_ALL=zh_CN.UTF-8 /usr/lib/wine/wine64 "$@"; }
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT

# miniunz, compiled as the kit's own code is (Release: -O3), zlib from the same package.
cc=x86_64-w64-mingw32-gcc-posix
if [ ! -f "$work/miniunz.exe" ] || [ "$minizip/miniunz.c" -nt "$work/miniunz.exe" ]; then
    $cc -O3 -DNDEBUG -w -static -o "$work/miniunz.exe" "$minizip/miniunz.c" "$minizip/unzip.c" \
        "$minizip/ioapi.c" "$minizip/iowin32.c" -lz
fi

# The payload: 20 folders, 340 files; about 40 % of the bytes random (incompressible),
# the rest text-like data that deflate halves.
if [ ! -f "$work/payload.zip" ]; then
    python3 - "$work/payload.zip" "$top/resources/setup" <<'PY'
import random, sys, zipfile
sys.path.insert(0, sys.argv[2])
from ansizip import folder_entry, file_entry
rng = random.Random(1)
words = [("".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9)))).encode()
         for _ in range(5000)]
def text(size):
    parts, n = [], 0
    while n < size:
        w = rng.choice(words) + (b"\n" if rng.random() < 0.1 else b" ")
        parts.append(w); n += len(w)
    return b"".join(parts)[:size]
folders = ["client/2.1.19"] + [f"client/2.1.19/{n}" for n in
           ("bin", "data", "lang", "lang/zh", "res", "res/img", "res/ico", "plugins", "plugins/a",
            "plugins/b", "docs", "templates", "samples", "cache", "tools", "tools/x", "logs", "conf")] + ["images"]
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for f in folders:
        z.writestr(folder_entry(f), b"")
    big_random = [4_000_000] * 5 + [1_500_000] * 3   # 24.5 MB of incompressible data
    big_text = [3_000_000] * 12                       # 36 MB of text
    sizes = [("r", s) for s in big_random] + [("t", s) for s in big_text]
    while len(sizes) < 340:
        kind = "r" if rng.random() < 0.5 else "t"
        sizes.append((kind, rng.randint(1_000, 90_000)))
    for i, (kind, size) in enumerate(sizes):
        data = rng.randbytes(size) if kind == "r" else text(size)
        name = f"{folders[i % len(folders)]}/file{i:03}.{'bin' if kind == 'r' else 'txt'}"
        if i == 0: name = "StartUp.exe"
        if i == 1: name = "uninstall.exe"
        z.writestr(file_entry(name), data)
PY
fi
unpacked=$(python3 -c "import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); print(sum(i.file_size for i in z.infolist()), len(z.infolist()))" "$work/payload.zip")
echo "payload: $(stat -c %s "$work/payload.zip") bytes packed, ${unpacked% *} bytes unpacked, ${unpacked#* } entries"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$HOME"
    wine wineboot -i >/dev/null 2>&1
    /usr/lib/wine/wineserver -w
fi
/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
# The runtime counts as present, so both sides only unpack.
wine reg add 'HKLM\Software\Microsoft\NET Framework Setup\NDP\v2.0.50727' /v Install /t REG_DWORD /d 1 /reg:32 /f >/dev/null 2>&1
with_payload() { # setup program, name of the copy in the work folder
    cp "$1" "$work/$2"
    wine "$build/test-bin/install_helper.exe" putres "Z:${work//\//\\}\\$2" INSTALLDATA 199 \
        "Z:${work//\//\\}\\payload.zip"
}
with_payload "$build/bin/setup.exe" setup_bench.exe
[ -n "${BASELINE:-}" ] && with_payload "$BASELINE" setup_baseline.exe

user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 ! -name Public | head -n1)
install_dir="$user_dir/AppData/Roaming/Ostrevo/Kestrane"
target=$work/miniunz_out

now() { date +%s%N; }
setup_times=() miniunz_times=() baseline_times=()
for i in $(seq "$runs"); do
    if [ -n "${BASELINE:-}" ]; then
        rm -rf "$install_dir" "$target"; sync
        start=$(now); wine "$work/setup_baseline.exe" -silent; end=$(now)
        [ -f "$install_dir/StartUp.exe" ] || { echo "bench: the baseline install failed"; exit 1; }
        baseline_times+=($(((end - start) / 1000000)))
        echo "run $i: baseline setup -silent ${baseline_times[-1]} ms"
    fi
    rm -rf "$install_dir" "$target"; sync
    start=$(now); wine "$work/setup_bench.exe" -silent; end=$(now)
    [ -f "$install_dir/StartUp.exe" ] || { echo "bench: the install failed"; exit 1; }
    setup_times+=($(((end - start) / 1000000)))

    rm -rf "$install_dir" "$target"; mkdir -p "$target"; sync
    start=$(now); wine "$work/miniunz.exe" -x -o "Z:${work//\//\\}\\payload.zip" -d "Z:${target//\//\\}" >/dev/null; end=$(now)
    [ -f "$target/StartUp.exe" ] || { echo "bench: miniunz failed"; exit 1; }
    miniunz_times+=($(((end - start) / 1000000)))
    echo "run $i: setup -silent ${setup_times[-1]} ms, miniunz ${miniunz_times[-1]} ms"
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
ms=$(median "${setup_times[@]}") mu=$(median "${miniunz_times[@]}")
ratio() { awk -v a="$1" -v b="$2" -v minus="${3:-0}" 'BEGIN {printf "%.2f", (a - minus) / b}'; }
echo "median: setup -silent $ms ms, miniunz $mu ms, ratio $(ratio "$ms" "$mu") (goal: at most 1.15)"
if [ -n "${BASELINE:-}" ]; then
    mb=$(median "${baseline_times[@]}")
    echo "median: baseline setup -silent $mb ms; this build / baseline $(ratio "$ms" "$mb") (goal: at most 1.00)"
fi
# Reinstalls over a full install, the case where the old tree has to go as well.
if [ -n "${BASELINE:-}" ]; then
    re_times=() re_baseline_times=()
    for i in $(seq "$runs"); do
        for side in baseline bench; do
            start=$(now); wine "$work/setup_$side.exe" -silent; end=$(now)
            [ -f "$install_dir/StartUp.exe" ] || { echo "bench: the reinstall failed"; exit 1; }
            if [ $side = bench ]; then re_times+=($(((end - start) / 1000000))); else re_baseline_times+=($(((end - start) / 1000000))); fi
        done
        echo "reinstall $i: baseline ${re_baseline_times[-1]} ms, this build ${re_times[-1]} ms"
    done
    mr=$(median "${re_times[@]}") mrb=$(median "${re_baseline_times[@]}")
    echo "median reinstall: baseline $mrb ms, this build $mr ms; this build / baseline $(ratio "$mr" "$mrb") (goal: at most 1.00)"
fi
# The shortcut step pauses 500 ms between the launcher links and the uninstall link.
echo "without the shortcut step's fixed 500 ms pause: ratio $(ratio "$ms" "$mu" 500)"

# A reinstall reads the archive's directory (names, clusters) and tests each installed
# file for deletion before it exchanges the folders; over an empty folder only the first.
wine "$work/setup_bench.exe" -silent
[ -f "$install_dir/StartUp.exe" ] || { echo "bench: the install failed"; exit 1; }
appdata_win="C:\\users\\$(basename "$user_dir")\\AppData\\Roaming\\Ostrevo\\Kestrane\\"
check_times=($(wine "$build/test-bin/install_check_bench.exe" "Z:${work//\//\\}\\payload.zip" "$appdata_win" "$runs" | tr -d '\r'))
[ "${#check_times[@]}" = "$runs" ] || { echo "bench: the checks failed"; exit 1; }
mc=$(median "${check_times[@]}")
echo "checks before replacing a full install: ${check_times[*]} ms; median $mc ms," \
    "$(awk -v c="$mc" -v s="$ms" 'BEGIN {printf "%.1f", 100 * c / s}') % of the install (goal: under 5 %)"
