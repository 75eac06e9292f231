#!/usr/bin/env bash
# Runs every fuzz target long: FUZZ_SECONDS each (default 600), one after the other,
# each from its test's seeds (the kept regressions among them) and a new random seed,
# keeping what it finds in build/bench/fuzz/<target>. An input that made a target fail
# goes into its regressions folder (tests/fuzz/regressions/<name>/, tests/crypto/regressions/),
# where every test run meets it again.
# Prints each target's executions per second, coverage and the end of its output; a
# crash leaves its input in that folder's artifacts/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tree=$top/build/native
export FUZZ_SECONDS=${FUZZ_SECONDS:-600}
export KESTRANE_SOURCE_DIR=$top KESTRANE_BINARY_DIR=$tree

cmake --build "$tree" --target crypto_fuzz_decrypt fuzz_unzip fuzz_install_conf lockwren >/dev/null
status=0
run() { # name, driver, arguments...
  local name=$1 log
  shift
  mkdir -p "$top/build/bench/fuzz/$name"
  log=$top/build/bench/fuzz/$name/log
  if bash "$@" "$top/build/bench/fuzz/$name" >"$log" 2>&1; then result=ok; else result=FAILED; status=1; fi
  printf '%-22s %-6s %8s exec/s  coverage %s\n' "$name" "$result" \
    "$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")" "$(grep -o 'cov: [0-9]*' "$log" | tail -n1)"
  [ "$result" = ok ] || tail -n 30 "$log"
}
run crypto_fuzz_decrypt "$top/tests/crypto/fuzz_driver.sh" "$tree/test-bin/crypto_fuzz_decrypt"
run fuzz_unzip "$top/tests/fuzz/fuzz_driver.sh" unzip "$tree/test-bin/fuzz_unzip"
run fuzz_install_conf "$top/tests/fuzz/fuzz_driver.sh" install_conf "$tree/test-bin/fuzz_install_conf"
exit $status
