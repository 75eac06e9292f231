#!/usr/bin/env bash
# check.sh NAME [--i686] [CTEST ARGUMENTS...]: the developer's inner loop. Rebuilds what
# changed in the trees that scripts/build.sh configured (i686 first: the x86_64 tree's
# tests read the shipped images in build/dist), then runs the tests whose names match
# the regular expression NAME, side by side, with the output of those that fail:
# the x86_64 twins' entries (and the native and 32-bit Linux trees' tests of that name),
# or with --i686 the entries that run the shipped images under the 32-bit Wine
# (NAME_i686, NAME_i686.PART). Example: scripts/check.sh install_test --i686
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { sed -n '2,8s/^# \{0,1\}//p' "$0"; exit 2; }
name=$1; shift
shipped=no
args=()
for arg in "$@"; do
    if [ "$arg" = --i686 ]; then shipped=yes; else args+=("$arg"); fi
done

for tree in i686 x86_64 native linux-i686; do
    [ -f "$top/build/$tree/build.ninja" ] || continue
    cmake --build "$top/build/$tree" -j "$(nproc)" >"$top/build/$tree/check-build.log" 2>&1 ||
        { tail -n 40 "$top/build/$tree/check-build.log"; echo "check: the $tree build failed"; exit 1; }
done

status=0 ran=0
run() { # tree, ctest arguments...
    local tree=$1 out; shift
    [ -f "$top/build/$tree/CTestTestfile.cmake" ] || return 0
    out=$(cd "$top/build/$tree" && ctest -j "$(nproc)" --output-on-failure "$@" "${args[@]}" 2>&1)
    local rc=$?
    grep -q 'No tests were found' <<<"$out" && return 0
    echo "== $tree"
    echo "$out"
    ran=$((ran + 1))
    [ $rc -eq 0 ] || status=1
}
if [ $shipped = yes ]; then
    # The matching names that run the shipped images, as one exact expression.
    names=$(cd "$top/build/x86_64" && ctest -N -R "$name" | sed -n 's/^ *Test *#[0-9]*: //p' |
        grep -- '_i686' | sed 's/\./\\./g' | paste -sd '|')
    [ -n "$names" ] && run x86_64 -R "^($names)\$"
else
    run x86_64 -R "$name" -E '_i686'
    run native -R "$name"
    run linux-i686 -R "$name"
fi
[ $ran -gt 0 ] || { echo "check: no test matches $name"; exit 1; }
exit $status
