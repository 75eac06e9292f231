#!/usr/bin/env bash
# Sets up Debian's own 32-bit Wine for the shipped i686 images, without installing
# anything system-wide: the wine32/libwine i386 closure at the installed wine64's
# version unpacked into $root/sysroot, a static qemu-i386 (8.1 or newer, from
# bookworm-backports) in $root/qemu, and the binfmt_misc entry that hands 32-bit x86
# programs to it. Run as root by scripts/setup.sh; quick when done. The binfmt entry
# is registered again on every run (it does not survive a reboot). Where the kernel
# runs 32-bit programs itself (and the machine's /lib/ld-linux.so.2 suits the sysroot's
# libraries), no emulation is set up: KESTRANE_WINE32_MODE=emulated asks for it anyway.
# $root/mode tells scripts/wine32.sh which way was set up.
# On failure: one line on stderr, the reason in $root/unavailable (the i686 tests read
# it and fail), and exit status 1.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${KESTRANE_WINE32_DIR:-$top/build/deps/wine32}
sysroot=$root/sysroot
entry=kestrane-i386
binfmt=/proc/sys/fs/binfmt_misc

mkdir -p "$root"
rm -f "$root/unavailable" "$root/mode"
give_up() {
  echo "$*" >"$root/unavailable"
  echo "setup: no 32-bit Wine, the i686 tests will fail: $*" >&2
  exit 1
}

version=$(dpkg-query -W -f='${Version}' wine64 2>/dev/null) || give_up "wine64 is not installed"

# A private apt configuration: its own lists, cache and empty dpkg status, so that
# nothing of the machine's package state changes. $1 names it, $2 is its architecture,
# the rest are "URI suite" pairs of its sources.
private_apt() {
  local dir=$root/apt-$1 arch=$2; shift 2
  mkdir -p "$dir/lists/partial" "$dir/archives/partial" "$dir/cache" "$dir/parts" "$dir/prefs"
  : >"$dir/status"
  : >"$dir/sources.list"
  while [ $# -gt 0 ]; do
    echo "deb [arch=$arch signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $1 $2 main" >>"$dir/sources.list"
    shift 2
  done
  cat >"$dir/apt.conf" <<EOF
APT::Architecture "$arch";
APT::Architectures { "$arch"; };
Dir::State "$dir";
Dir::State::Lists "$dir/lists";
Dir::State::status "$dir/status";
Dir::Cache "$dir/cache";
Dir::Cache::Archives "$dir/archives";
Dir::Etc::SourceList "$dir/sources.list";
Dir::Etc::SourceParts "$dir/parts";
Dir::Etc::Preferences "$dir/prefs/none";
Dir::Etc::PreferencesParts "$dir/prefs";
APT::Install-Recommends "false";
Debug::NoLocking "true";
EOF
  echo "$dir/apt.conf"
}
# The machine's Debian archive, as its own sources name it.
mirror=$(sed -n 's/^URIs:[[:space:]]*\(http[^ ]*\/debian\/\?\)[[:space:]]*$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)
security=$(sed -n 's/^URIs:[[:space:]]*\(http[^ ]*\/debian-security\/\?\)[[:space:]]*$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)
mirror=${mirror:-http://deb.debian.org/debian} security=${security:-http://deb.debian.org/debian-security}

# --- Does the kernel start 32-bit programs itself? ------------------------------------------
# A 32-bit x86 program that only exits, tried without our binfmt entry.
tiny=$root/exit32
python3 - "$tiny" <<'PY'
import struct, sys
code = bytes.fromhex("b801000000" "31db" "cd80")  # exit(0) through int 0x80
base, size = 0x08048000, 52 + 32 + 9
elf = (b"\x7fELF\x01\x01\x01" + bytes(9) +
       struct.pack("<HHIIIIIHHHHHH", 2, 3, 1, base + 84, 52, 0, 0, 52, 32, 1, 0, 0, 0) +
       struct.pack("<IIIIIIII", 1, 0, base, base, size, size, 5, 0x1000) + code)
open(sys.argv[1], "wb").write(elf)
PY
chmod +x "$tiny"
[ -e "$binfmt/$entry" ] && echo -1 >"$binfmt/$entry"
native=no
if [ "${KESTRANE_WINE32_MODE:-auto}" != emulated ] && "$tiny" 2>/dev/null; then
  native=maybe
fi

# --- The i386 Wine --------------------------------------------------------------------------
if [ "$(cat "$sysroot/.wine-version" 2>/dev/null)" != "$version" ]; then
  echo "setup: fetching wine32 and libwine $version (i386) and their libraries"
  conf=$(private_apt i386 i386 "$mirror" bookworm "$mirror" bookworm-updates "$security" bookworm-security)
  APT_CONFIG=$conf apt-get update -qq >/dev/null 2>&1 || give_up "the i386 package lists cannot be had"
  APT_CONFIG=$conf DEBIAN_FRONTEND=noninteractive apt-get install -qq -y --download-only \
    "wine32=$version" "libwine=$version" >"$root/apt.log" 2>&1 ||
    give_up "wine32 and libwine $version (i386) cannot be downloaded; see $root/apt.log"
  rm -rf "$sysroot.new" && mkdir -p "$sysroot.new"
  for deb in "$root"/apt-i386/archives/*.deb; do
    dpkg-deb -x "$deb" "$sysroot.new" || give_up "$(basename "$deb") does not unpack"
  done
  # What libwine's maintainer script would make: Wine's builtin zlib1.dll from mingw's.
  out=$sysroot.new/usr/lib/i386-linux-gnu/wine/i386-windows/zlib1.dll
  in=/usr/i686-w64-mingw32/lib/zlib1.dll
  [ -f "$in" ] || give_up "$in is missing (package libz-mingw-w64)"
  { head -c 64 "$in"; printf 'Wine builtin DLL'; head -c 16 /dev/zero; tail -c +97 "$in"; } >"$out"
  # wine64 started from beside the 32-bit loader hands 32-bit programs to it. A copy:
  # Wine finds its loader next to its own real path.
  cp /usr/lib/wine/wine64 "$sysroot.new/usr/lib/wine/wine64"
  # The same font configuration and fonts as the 64-bit Wine: under emulation the
  # sysroot's own (DejaVu only) would hide the machine's, CJK ones included. The 32-bit
  # font cache stays in the sysroot.
  rm -rf "$sysroot.new/etc/fonts" "$sysroot.new/usr/share/fonts"
  ln -s /etc/fonts "$sysroot.new/etc/fonts"
  ln -s /usr/share/fonts "$sysroot.new/usr/share/fonts"
  mkdir -p "$sysroot.new/var/cache/fontconfig"
  rm -rf "$sysroot.new/usr/lib/x86_64-linux-gnu/wine"
  mkdir -p "$sysroot.new/usr/lib/x86_64-linux-gnu"
  ln -s /usr/lib/x86_64-linux-gnu/wine "$sysroot.new/usr/lib/x86_64-linux-gnu/wine"
  echo "$version" >"$sysroot.new/.wine-version"
  rm -rf "$sysroot" && mv "$sysroot.new" "$sysroot"
  rm -f "$root"/apt-i386/archives/*.deb
fi

# --- binfmt_misc ----------------------------------------------------------------------------
# Natively the sysroot's libraries are found through LD_LIBRARY_PATH (scripts/wine32.sh),
# under the machine's 32-bit dynamic loader, which must be of the same C library.
libs=$sysroot/lib/i386-linux-gnu:$sysroot/usr/lib/i386-linux-gnu
if [ $native = maybe ] && LD_LIBRARY_PATH=$libs "$sysroot/usr/lib/wine/wine" --version >/dev/null 2>&1; then
  echo native >"$root/mode"
  echo "setup: 32-bit Wine $version ready in $sysroot (the kernel runs it natively, no emulation)"
  exit 0
fi

qemu=$root/qemu/usr/bin/qemu-i386
qemu_ok() { [ -x "$qemu" ] && "$qemu" -version 2>/dev/null | awk 'NR == 1 {split($3, v, "."); exit !(v[1] > 8 || (v[1] == 8 && v[2] >= 1))}'; }
if ! qemu_ok; then
  echo "setup: fetching a static qemu-i386 from bookworm-backports"
  conf=$(private_apt backports amd64 "$mirror" bookworm-backports)
  APT_CONFIG=$conf apt-get update -qq >/dev/null 2>&1 || give_up "the bookworm-backports package list cannot be had"
  (cd "$root" && rm -f qemu-user_*.deb &&
    APT_CONFIG=$conf apt-get download -qq qemu-user/bookworm-backports >/dev/null 2>&1) ||
    give_up "qemu-user cannot be downloaded from bookworm-backports"
  rm -rf "$root/qemu" && dpkg-deb -x "$root"/qemu-user_*.deb "$root/qemu" && rm -f "$root"/qemu-user_*.deb
  qemu_ok || give_up "no static qemu-i386 of version 8.1 or newer in the qemu-user package"
fi

if [ ! -e "$binfmt/register" ]; then
  mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || give_up "binfmt_misc cannot be mounted on $binfmt"
fi
# The sysroot goes in the wrapper, not the environment: programs that pass their own
# environment to their children still reach it. The entry is one for the machine, so
# Wine's 32-bit loader takes the sysroot it lies in (another checkout's keeps its own).
wrapper=$root/qemu-i386-wrapper
cat >"$wrapper" <<EOF
#!/bin/sh
case \$1 in
*/usr/lib/wine/wine) root=\${1%/usr/lib/wine/wine} ;;
*) root="$sysroot" ;;
esac
exec "$qemu" -L "\$root" -cpu max "\$@"
EOF
chmod +x "$wrapper"
[ -e "$binfmt/$entry" ] && echo -1 >"$binfmt/$entry"
# qemu-binfmt-conf.sh's magic and mask for i386 ELF programs.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
echo ":$entry:M::$magic:$mask:$wrapper:F" >"$binfmt/register" 2>/dev/null ||
  give_up "the i386 binfmt_misc entry cannot be registered"
"$tiny" || give_up "a 32-bit program does not start through $wrapper"
echo emulated >"$root/mode"
echo "setup: 32-bit Wine $version ready in $sysroot (emulated by $("$qemu" -version | head -n1))"
