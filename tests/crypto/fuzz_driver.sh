#!/usr/bin/env bash
# Runs the decryption fuzz target for FUZZ_SECONDS (default 20) from a seed corpus made
# here with the lockwren tool; any crash, sanitizer report or broken invariant fails the test.
# Arguments: the fuzz program, the work folder.
set -eu
fuzzer=$1 work=$2
tool=$KESTRANE_BINARY_DIR/bin/lockwren
rm -rf "$work/corpus" "$work/seeds" "$work/artifacts"
mkdir -p "$work/corpus" "$work/seeds" "$work/artifacts"
export LOCKWREN_PASSPHRASE="fuzz passphrase"

n=0
for length in 0 1 15 16 100 4000 133104 133160; do
  head -c "$length" /dev/urandom >"$work/seeds/plain"
  "$tool" encrypt "$work/seeds/plain" "$work/seeds/enc"
  # Even first byte: the whole file. Odd: pad-count bytes and body behind a made header.
  { printf '\x00'; cat "$work/seeds/enc"; } >"$work/corpus/seed-$n-file"
  { printf '\x01'; tail -c +20 "$work/seeds/enc" | head -c 2; tail -c +26 "$work/seeds/enc"; } \
    >"$work/corpus/seed-$n-body"
  n=$((n + 1))
done
printf 'plain text, not encrypted\n' >"$work/corpus/seed-plain"

exec "$fuzzer" -max_total_time="${FUZZ_SECONDS:-20}" -max_len=270000 -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus"
