#!/usr/bin/env bash
# setup_imports.sh SETUP.EXE...: every library a shipped setup.exe imports statically is
# one that Windows always takes from its system folder (a known DLL) or the C runtime.
# Anything else (comctl32, wtsapi32, msimg32, riched20, gdiplus, ...) must be loaded at
# run time by full path, or a DLL of that name beside the downloaded setup.exe would
# be loaded in its place. (That the 32-bit images load on Windows XP at all is checked
# for every shipped image by tests/harness/shipped_images.sh.)
set -uo pipefail
allowed=(kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
         comdlg32.dll shlwapi.dll rpcrt4.dll msvcrt.dll)
is_allowed() {
    local name
    for name in "${allowed[@]}"; do [ "$1" = "$name" ] && return 0; done
    return 1
}
status=0
for image in "$@"; do
    if [ ! -f "$image" ]; then
        echo "FAIL  $image: missing"
        status=1
        continue
    fi
    imports=$(x86_64-w64-mingw32-objdump -p "$image" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    if [ -z "$imports" ]; then
        echo "FAIL  $image: no import table read"
        status=1
        continue
    fi
    for dll in $imports; do
        if ! is_allowed "$dll"; then
            echo "FAIL  $image imports $dll statically"
            status=1
        fi
    done
    echo "checked $image: $(echo $imports)"
done
exit $status
