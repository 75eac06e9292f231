#!/usr/bin/env bash
# Benchmark of the lockwren tool against openssl enc -aes-256-cbc on the same files:
# throughput per direction (median of 5 alternating runs each, 256 MiB of random data)
# and peak memory (maximum resident set) for a 16 MiB and a 256 MiB file.
# Builds its own release tree in build/bench; works in memory (/dev/shm) when it can.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tree=$top/build/bench
runs=5

cmake -S "$top" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRANE_SANITIZE=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$tree" --target lockwren >/dev/null
tool=$tree/bin/lockwren

base=/dev/shm
[ -w "$base" ] || base=$tree
work=$(mktemp -d "$base/lockwren-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

pass=bench-passphrase
printf '%s\n' "$pass" >"$work/pass"
key=$(printf '%s' "$pass" | openssl md5 -r | cut -c1-32 | tr a-f A-F)
keyhex=$(printf '%s' "$key" | od -An -tx1 | tr -d ' \n')
iv=00000000000000000000000000000000

head -c 256M /dev/urandom >"$work/plain256"
head -c 16M /dev/urandom >"$work/plain16"

seconds() { # command... ; prints the wall time in seconds
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }'
}
median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }

ours_enc=() ossl_enc=() ours_dec=() ossl_dec=()
for ((i = 0; i < runs; i++)); do
  rm -f "$work/enc.lw" "$work/enc.ossl" "$work/dec.lw" "$work/dec.ossl"
  ours_enc+=("$(seconds "$tool" encrypt "$work/plain256" "$work/enc.lw" --passphrase-file "$work/pass")")
  ossl_enc+=("$(seconds openssl enc -aes-256-cbc -K "$keyhex" -iv $iv -in "$work/plain256" -out "$work/enc.ossl")")
  ours_dec+=("$(seconds "$tool" decrypt "$work/enc.lw" "$work/dec.lw" --passphrase-file "$work/pass")")
  ossl_dec+=("$(seconds openssl enc -d -aes-256-cbc -K "$keyhex" -iv $iv -in "$work/enc.ossl" -out "$work/dec.ossl")")
done
cmp -s "$work/plain256" "$work/dec.lw" || { echo "bench: lockwren round trip differs" >&2; exit 1; }
cmp -s "$work/plain256" "$work/dec.ossl" || { echo "bench: openssl round trip differs" >&2; exit 1; }

report() { # label, our times, openssl times
  local ours ossl
  ours=$(tr ' ' '\n' <<<"$2" | median)
  ossl=$(tr ' ' '\n' <<<"$3" | median)
  awk -v label="$1" -v ours="$ours" -v ossl="$ossl" 'BEGIN {
    printf "%-8s lockwren %6.3f s (%5.0f MiB/s)  openssl %6.3f s (%5.0f MiB/s)  ratio %.2f\n",
      label, ours, 256 / ours, ossl, 256 / ossl, ossl / ours }'
}
echo "256 MiB, median of $runs runs; ratio = lockwren throughput / openssl throughput"
report encrypt "${ours_enc[*]}" "${ossl_enc[*]}"
report decrypt "${ours_dec[*]}" "${ossl_dec[*]}"

peak_kib() { # command...
  /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null
  cat "$work/rss"
}
echo "peak memory (maximum resident set, KiB)"
for size in 16 256; do
  rm -f "$work/enc$size" "$work/dec$size"
  enc=$(peak_kib "$tool" encrypt "$work/plain$size" "$work/enc$size" --passphrase-file "$work/pass")
  dec=$(peak_kib "$tool" decrypt "$work/enc$size" "$work/dec$size" --passphrase-file "$work/pass")
  printf '%4s MiB  encrypt %6s  decrypt %6s\n' "$size" "$enc" "$dec"
done
