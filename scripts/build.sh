#!/usr/bin/env bash
# Configures and builds the three build trees under build/:
#   build/i686    the shipped 32-bit Windows deliverables
#   build/x86_64  the same code for 64-bit Windows, plus the test programs run under wine64
#   build/native  the portable code for Linux, with AddressSanitizer and UBSan
# Extra arguments are passed to every configure step (for example -DKESTRANE_VERIFIER_SUFFIX=...).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

configure() { # tree, extra cmake arguments...
  local tree=$1; shift
  cmake -S "$top" -B "$top/build/$tree" -G Ninja "$@" >/dev/null
}

# CMake keeps the compilers of a tree's first configure: a tree made with other
# compilers than its toolchain file now names is configured anew.
refresh_if_compilers_changed() { # tree, toolchain file
  local tree="$top/build/$1" compiler
  compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER \${KESTRANE_TRIPLET}\(.*\))$/\1/p' "$2")
  [ -n "$compiler" ] || return 0
  if compgen -G "$tree/CMakeFiles/*/CMakeCXXCompiler.cmake" >/dev/null &&
     ! grep -q "^set(CMAKE_CXX_COMPILER \".*${compiler}\")" "$tree"/CMakeFiles/*/CMakeCXXCompiler.cmake; then
    rm -rf "$tree/CMakeCache.txt" "$tree/CMakeFiles"
  fi
}
refresh_if_compilers_changed i686 "$top/cmake/toolchains/i686-w64-mingw32.cmake"
refresh_if_compilers_changed x86_64 "$top/cmake/toolchains/x86_64-w64-mingw32.cmake"

configure i686 -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/i686-w64-mingw32.cmake" "$@"
configure x86_64 -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/x86_64-w64-mingw32.cmake" \
  -DKESTRANE_I686_DIR="$top/build/i686" "$@"
configure native -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "$@"

for tree in i686 x86_64 native; do
  echo "build: $tree"
  cmake --build "$top/build/$tree" -j "$jobs"
done
