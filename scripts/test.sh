#!/usr/bin/env bash
# Sets up the machine, builds every tree and runs every test: the native sanitizer
# and fuzz tests, the 32-bit crypto tests under qemu, then the Windows test programs
# under wine64. Ends with one summary.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

bash "$top/scripts/setup.sh" || exit 1
bash "$top/scripts/build.sh" "$@" || exit 1

passed=0 failed=0
run_ctest() { # tree
  local log="$top/build/$1/ctest.log"
  (cd "$top/build/$1" && ctest --output-on-failure -j "$(nproc)" 2>&1) | tee "$log"
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    local total fail
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    fail=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
    passed=$((passed + total - fail)); failed=$((failed + fail))
  elif ! grep -q 'No tests were found' "$log"; then
    failed=$((failed + 1))
  fi
}
run_ctest native
run_ctest linux-i686
run_ctest x86_64

echo "kestrane tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
