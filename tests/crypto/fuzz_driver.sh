#!/usr/bin/env bash
# Runs the decryption fuzz target from a seed corpus made here with the lockwren tool and
# the inputs kept in regressions/, a fixed number of executions from a fixed random seed
# (tests/common/fuzz.sh; FUZZ_SECONDS runs it long instead); any crash, sanitizer report or
# broken invariant fails the test. Arguments: the fuzz program, the work folder.
set -eu
fuzzer=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common/fuzz.sh"
tool=$KESTRANE_BINARY_DIR/bin/lockwren
rm -rf "$work/corpus" "$work/seeds" "$work/artifacts"
mkdir -p "$work/corpus" "$work/seeds" "$work/artifacts"
export LOCKWREN_PASSPHRASE="fuzz passphrase"

n=0
for length in 0 1 15 16 100 4000 133104 133160; do
  # The same bytes on every run: the seeds decide what the fixed runs explore.
  python3 -c 'import random, sys; sys.stdout.buffer.write(random.Random(int(sys.argv[1])).randbytes(int(sys.argv[1])))' \
    "$length" >"$work/seeds/plain"
  "$tool" encrypt "$work/seeds/plain" "$work/seeds/enc"
  # Even first byte: the whole file. Odd: pad-count bytes and body behind a made header.
  { printf '\x00'; cat "$work/seeds/enc"; } >"$work/corpus/seed-$n-file"
  { printf '\x01'; tail -c +20 "$work/seeds/enc" | head -c 2; tail -c +26 "$work/seeds/enc"; } \
    >"$work/corpus/seed-$n-body"
  n=$((n + 1))
done
printf 'plain text, not encrypted\n' >"$work/corpus/seed-plain"
keep_regressions "$here/regressions" "$work/corpus"
run_fuzzer "$fuzzer" 60000 "$work" -max_len=270000
