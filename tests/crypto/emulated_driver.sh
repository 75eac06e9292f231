#!/usr/bin/env bash
# Runs the 32-bit crypto test program under the tree's emulator. The program must be a
# 32-bit x86 image, and no test may be skipped: a CPU model without AES-NI would skip
# the AES-NI half and leave that path untried.
# Arguments: the test program, the work folder.
set -u
exe=$1
header=$(readelf -h "$exe")
if ! grep -qE 'Class:[[:space:]]+ELF32$' <<<"$header" || ! grep -qE 'Machine:[[:space:]]+Intel 80386$' <<<"$header"; then
  echo "FAIL $exe is not a 32-bit x86 program:"; grep -E 'Class|Machine' <<<"$header"; exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"${KESTRANE_EMULATOR:?}" "$exe" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if grep -q '^\[  SKIPPED \]' "$log"; then
  echo "FAIL tests were skipped under emulation (is AES-NI offered?)"
  status=1
fi
exit "$status"
