#!/usr/bin/env bash
# Every shipped 32-bit image must load on Windows XP: subsystem and OS version 5.01 in
# its header, and no imported function that came after XP (runtime libraries pull some
# in when built for newer systems: winpthread's GetTickCount64, for one).
set -u
dir=${KESTRANE_I686_DIR:?}/bin
objdump=i686-w64-mingw32-objdump
after_xp='^(GetTickCount64|(Initialize|Acquire|Release|TryAcquire)SRWLock.*|.*ConditionVariable.*|InitOnce.*|Fls(Alloc|Free|GetValue|SetValue)|GetFileInformationByHandleEx|SetFileInformationByHandle|CreateSymbolicLink[AW]|GetFinalPathNameByHandle[AW]|CompareStringOrdinal|CompareStringEx|LCMapStringEx|GetLocaleInfoEx|GetUserDefaultLocaleName|Create(Event|Mutex|Semaphore)Ex[AW]|WaitOnAddress|WakeByAddress.*|GetSystemTimePreciseAsFileTime|GetCurrentProcessorNumber|QueryFullProcessImageName[AW]|SetDefaultDllDirectories|AddDllDirectory|RegDeleteKeyEx[AW]|RegGetValue[AW]|SHGetKnownFolderPath|K32.*)$'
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
  functions=$(awk '/DLL Name:/ {table = 1} table && /^\t[ 0-9a-f]+\t/ {print $NF}' <<<"$header")
  for name in $(grep -E "$after_xp" <<<"$functions"); do
    echo "FAIL $image imports $name, which Windows XP does not have"
    status=1
  done
done
[ "$checked" -gt 0 ] || { echo "FAIL no shipped images in $dir"; exit 1; }
[ "$status" -eq 0 ] && echo "ok: $checked images load on Windows XP"
exit $status
