#!/usr/bin/env bash
# make_dist.sh DIST IMAGE...: copies the shipped images into DIST and lists their SHA-256
# sums in DIST/SHA256SUMS (the format `sha256sum -c` reads). Images an earlier run left
# there and that are no longer shipped are removed; nothing else in DIST is touched.
set -euo pipefail
dist=$1; shift
mkdir -p "$dist"
if [ -f "$dist/SHA256SUMS" ]; then
  while read -r _ name; do
    name=${name#\*}
    case "$name" in */*|'') ;; *) rm -f "$dist/$name" ;; esac
  done <"$dist/SHA256SUMS"
  rm -f "$dist/SHA256SUMS"
fi
names=()
for image in "$@"; do
  cp "$image" "$dist/"
  names+=("$(basename "$image")")
done
(cd "$dist" && sha256sum "${names[@]}" >SHA256SUMS.tmp && mv SHA256SUMS.tmp SHA256SUMS)
