#!/usr/bin/env bash
# patch_sources.sh SRC OUT PATCH...: a fresh copy of the C/C++ sources and headers at the
# top of SRC in OUT, with each patch applied (-p1) in turn. The unpacked source package
# stays as it came; a patch that does not apply fails the step. An OUT that already holds
# the same result is left alone, so that nothing is compiled again.
set -euo pipefail
src=$1 out=$2; shift 2
rm -rf "$out.tmp"
mkdir -p "$out.tmp"
find "$src/" -maxdepth 1 -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -exec cp {} "$out.tmp/" \;
for p in "$@"; do
  if ! patch -p1 --quiet --forward --no-backup-if-mismatch -d "$out.tmp" <"$p"; then
    echo "patch_sources: $p does not apply to $src" >&2
    rm -rf "$out.tmp"
    exit 1
  fi
done
if [ -d "$out" ] && diff -r -q "$out" "$out.tmp" >/dev/null; then
  rm -rf "$out.tmp"
else
  rm -rf "$out"
  mv "$out.tmp" "$out"
fi
