#!/usr/bin/env bash
# Prepares a Debian 12 machine (run as root) for building and testing the kit:
# cross compilers, Wine, the X tools, test peers, and the sources of the
# third-party libraries that the build compiles for each Windows target.
# Safe to run again: every step checks first and does nothing when done.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
deps_src=${KESTRANE_DEPS_SRC:-$top/build/deps/src}

packages=(
  cmake ninja-build make python3 python3-pil dpkg-dev ca-certificates
  g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  g++ clang libclang-rt-14-dev googletest
  wine64 xvfb xauth x11-apps x11-utils imagemagick xdotool fonts-wqy-microhei
  openssl zip unzip p7zip-full liblnk-utils locales time
  osslsigncode qemu-user-static g++-i686-linux-gnu
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  [ -n "$p" ] || continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Wine takes the encoding of Unix file names from the locale: without zh_CN.UTF-8 on
# the machine, Windows names outside ASCII (a Chinese shortcut name) cannot be created.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
  echo "setup: generating the zh_CN.UTF-8 locale"
  as_root localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

# Source packages need a deb-src entry mirroring the machine's own Debian entry.
srclist=/etc/apt/sources.list.d/kestrane-src.sources
if [ ! -f "$srclist" ]; then
  src=/etc/apt/sources.list.d/debian.sources
  if [ -f "$src" ]; then
    awk 'BEGIN{RS="";ORS="\n\n"} /Suites:[^\n]*bookworm([ \n]|$)/ && /debian\/?\n/ {print}' "$src" \
      | sed -e 's/^Types:.*/Types: deb-src/' -e 's/^Suites:.*/Suites: bookworm/' > /tmp/kestrane-src.$$
  fi
  if [ ! -s /tmp/kestrane-src.$$ ]; then
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' > /tmp/kestrane-src.$$
  fi
  as_root cp /tmp/kestrane-src.$$ "$srclist"
  rm -f /tmp/kestrane-src.$$
  as_root apt-get update -qq
fi

mkdir -p "$deps_src"
fetch_source() { # package, folder it unpacks to (glob), marker file inside
  local pkg=$1 marker=$2
  if ! compgen -G "$deps_src/$marker" >/dev/null; then
    echo "setup: fetching the $pkg source package"
    (cd "$deps_src" && apt-get source -qq "$pkg" >/dev/null)
  fi
}
fetch_source tinyxml 'tinyxml-*/tinyxml.cpp'
fetch_source zlib 'zlib-*/contrib/minizip/unzip.c'
ln -sfn "$(cd "$deps_src" && ls -d tinyxml-*/ | head -n1)" "$deps_src/tinyxml"
ln -sfn "$(cd "$deps_src" && ls -d zlib-*/ | head -n1)contrib/minizip" "$deps_src/minizip"
ln -sfn "$(cd "$deps_src" && ls -d zlib-*/ | head -n1)" "$deps_src/zlib"
# The 32-bit Wine for the shipped images. Without it the rest still works, and the
# tests of the shipped images fail with its reason.
bash "$top/scripts/setup-wine32.sh" || true
echo "setup: ready"
