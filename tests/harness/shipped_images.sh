#!/usr/bin/env bash
# Every shipped 32-bit image must load on Windows XP: subsystem and OS version 5.01 in
# its header, and no import of a kernel32 function that XP lacks (the usual ones that
# runtimes pull in when built for newer systems).
set -u
dir=${KESTRANE_I686_DIR:?}/bin
objdump=i686-w64-mingw32-objdump
newer='GetTickCount64|ConditionVariable|SRWLock|InitOnce|FlsAlloc|FlsGetValue|FlsSetValue|FlsFree|CreateSymbolicLink|GetFinalPathNameByHandle|GetLocaleInfoEx|CompareStringEx|LCMapStringEx|GetCurrentProcessorNumber|CreateEventEx|CreateMutexEx|CreateSemaphoreEx|GetFileInformationByHandleEx|SetFileInformationByHandle|QueryFullProcessImageName'
status=0 checked=0
for image in "$dir"/*.exe "$dir"/*.dll; do
  [ -f "$image" ] || continue
  checked=$((checked + 1))
  header=$($objdump -p "$image")
  for field in MajorSubsystemVersion MajorOSystemVersion; do
    grep -qE "^$field[[:space:]]+5$" <<<"$header" || { echo "FAIL $image: $field is not 5"; status=1; }
  done
  for field in MinorSubsystemVersion MinorOSystemVersion; do
    grep -qE "^$field[[:space:]]+1$" <<<"$header" || { echo "FAIL $image: $field is not 1"; status=1; }
  done
  bad=$(grep -oE "\b[A-Za-z]*($newer)[A-Za-z]*\b" <<<"$header" | sort -u | tr '\n' ' ')
  [ -z "$bad" ] || { echo "FAIL $image imports what Windows XP lacks: $bad"; status=1; }
done
[ "$checked" -gt 0 ] || { echo "FAIL no shipped images in $dir"; exit 1; }
[ "$status" -eq 0 ] && echo "ok: $checked images load on Windows XP"
exit $status
