#!/usr/bin/env bash
# Checks the export and import tables of both Lockwren.dll images (the x86_64 one of
# this tree and the shipped i686 one), then runs the test program under wine64.
# Arguments: the test program, the work folder.
set -u
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
top=${KESTRANE_SOURCE_DIR:-$(cd "$here/../.." && pwd)}
fail=0

check_dll() { # objdump, dll
  local objdump=$1 dll=$2 dump exports imports
  if [ ! -f "$dll" ]; then echo "missing: $dll"; return 1; fi
  dump=$("$objdump" -p "$dll") || return 1
  exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | awk '/\[/ && NR > 1 {print $NF}' | sort | tr '\n' ' ')
  imports=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$dump" | sort | tr '\n' ' ')
  if [ "$exports" != "hwl_decrypt_file hwl_encrypt_file " ]; then
    echo "$dll exports: $exports"; return 1
  fi
  if [ "$imports" != "kernel32.dll msvcrt.dll " ]; then
    echo "$dll imports: $imports"; return 1
  fi
  echo "ok: $dll exports $exports; imports $imports"
}

check_dll x86_64-w64-mingw32-objdump "$KESTRANE_BINARY_DIR/bin/Lockwren.dll" || fail=1
if [ -n "${KESTRANE_I686_DIR:-}" ]; then
  check_dll i686-w64-mingw32-objdump "$KESTRANE_I686_DIR/bin/Lockwren.dll" || fail=1
else
  echo "KESTRANE_I686_DIR is not set: the i686 image was not checked"; fail=1
fi

"$top/scripts/wine-run.sh" "$exe" || fail=1
exit $fail
