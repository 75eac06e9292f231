# Sourced: the 32-bit Wine that scripts/setup-wine32.sh set up.
# wine32_use sets $wine32 to the wine64 that sits beside the 32-bit loader: it runs
# 64-bit programs itself and hands 32-bit ones to the 32-bit Wine, in one win64 prefix.
# Where the 32-bit Wine cannot run, it says why on stderr and fails.
wine32_root=${KESTRANE_WINE32_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/deps/wine32}

wine32_use() {
    local sysroot=$wine32_root/sysroot mode
    if [ -s "$wine32_root/unavailable" ]; then
        echo "no 32-bit Wine: $(cat "$wine32_root/unavailable")" >&2
        return 1
    fi
    mode=$(cat "$wine32_root/mode" 2>/dev/null)
    case $mode in
    emulated)
        if ! grep -qx enabled /proc/sys/fs/binfmt_misc/kestrane-i386 2>/dev/null; then
            echo "no 32-bit Wine: the binfmt_misc entry kestrane-i386 is not registered (run scripts/setup.sh as root)" >&2
            return 1
        fi
        ;;
    native)
        # The sysroot's libraries under the machine's own 32-bit dynamic loader.
        case ":${LD_LIBRARY_PATH:-}:" in
        *":$sysroot/usr/lib/i386-linux-gnu:"*) ;;
        *) export LD_LIBRARY_PATH=$sysroot/lib/i386-linux-gnu:$sysroot/usr/lib/i386-linux-gnu${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} ;;
        esac
        ;;
    *)
        echo "no 32-bit Wine in $wine32_root (run scripts/setup.sh as root)" >&2
        return 1
        ;;
    esac
    wine32=$sysroot/usr/lib/wine/wine64
}

# is_pe32 FILE: a 32-bit x86 Windows image (machine 0x14c in its PE header).
is_pe32() {
    local at
    at=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ') || return 1
    [ -n "$at" ] && [ "$(od -An -tx2 -j$((at + 4)) -N2 "$1" 2>/dev/null | tr -d ' ')" = 014c ]
}
