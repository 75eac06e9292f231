#!/usr/bin/env bash
# wine-test.sh COMMAND...: runs one Windows test in surroundings of its own, so that the
# tests run side by side: a Wine prefix and HOME copied from the build tree's template,
# which KESTRANE_WINE_ROOT then names, the wineserver of that prefix, and an Xvfb screen
# of its own (KESTRANE_DISPLAY and DISPLAY), so that pointer and focus belong to this
# test alone. They live in test-wine/<test> beside test-work/<test> (drivers empty their
# work folder); a driver's own prefixes (new_prefix) are in its work folder.
# Whatever it started ends with it, also when the command fails or runs out of time:
# KESTRANE_TEST_TIMEOUT, CTest's limit, stops the command 20 s before CTest would stop
# this script, which leaves the time to clean up.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
work=${KESTRANE_TEST_WORK:?}
root=${KESTRANE_BINARY_DIR:?}/test-wine/$(basename "$work")
source "$top/scripts/wine-prefix.sh"

mkdir -p "$root"
# Held while the test runs: a second run of the same test waits for it, and
# `wine-env.sh down` of another CTest run in this tree leaves it alone. What this
# script starts does not inherit it (9>&-), or a server left running would hold it.
exec 9>"$root/running"
flock 9
cleanup() {
    # Volumes a test mounted in its prefix (small ones, for a full disk) go first.
    local mount
    awk -v w="$work/" 'index($2, w) == 1 {print $2}' /proc/mounts | sort -r |
        while read -r mount; do umount -l "$mount"; done
    wine_servers_stop "$work"
    wine_servers_stop "$root"
    xvfb_stop "$root"
}
# What a run stopped without this script's cleanup (CTest ends a test with SIGKILL) left.
cleanup
trap cleanup EXIT
trap 'exit 143' TERM INT

wine_prefix_copy "$root" || { echo "wine-test: no prefix for the test" >&2; exit 1; }
xvfb_start "$root" 9>&- || exit 1
export KESTRANE_WINE_TEMPLATE=$wine_template KESTRANE_WINE_ROOT=$root KESTRANE_DISPLAY=$DISPLAY
wine_services_start "$root/prefix" "$root/home" 9>&-
echo "wine-test: prefix $root/prefix, display $DISPLAY"

limit=${KESTRANE_TEST_TIMEOUT:-0}
if [ "$limit" -gt 40 ]; then
    # In a process group of its own, which timeout stops as a whole.
    timeout -k 10 $((limit - 20)) "$@" 9>&-
    status=$?
    [ $status = 124 ] && echo "wine-test: stopped after $((limit - 20)) s, CTest's limit being $limit s"
else
    "$@" 9>&-
    status=$?
fi
exit $status
