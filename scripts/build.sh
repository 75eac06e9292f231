#!/usr/bin/env bash
# Configures and builds the four build trees under build/:
#   build/i686    the shipped 32-bit Windows deliverables (copied with their SHA-256 sums
#                 to build/dist)
#   build/x86_64  the same code for 64-bit Windows, plus the test programs run under wine64
#   build/native  the portable code for Linux, with AddressSanitizer and UBSan
#   build/linux-i686  the portable code as static 32-bit x86 Linux programs, run under qemu
# Extra arguments are passed to every configure step (for example -DKESTRANE_VERIFIER_SUFFIX=...).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

configure() { # tree, extra cmake arguments...
  local tree=$1; shift
  cmake -S "$top" -B "$top/build/$tree" -G Ninja "$@" >/dev/null
}

configure i686 -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/i686-w64-mingw32.cmake" \
  -DKESTRANE_DIST_DIR="$top/build/dist" "$@"
configure x86_64 -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/x86_64-w64-mingw32.cmake" \
  -DKESTRANE_I686_DIR="$top/build/i686" "$@"
configure native -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "$@"
configure linux-i686 -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/i686-linux-gnu.cmake" "$@"

for tree in i686 x86_64 native linux-i686; do
  echo "build: $tree"
  cmake --build "$top/build/$tree" -j "$jobs"
done
