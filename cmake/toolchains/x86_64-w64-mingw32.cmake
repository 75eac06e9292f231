# Cross build for x86_64 Windows with Debian's mingw-w64 (posix thread model, which the
# GoogleTest programs of this tree need for std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KESTRANE_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KESTRANE_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTRANE_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTRANE_TRIPLET}-windres)
set(CMAKE_OBJDUMP ${KESTRANE_TRIPLET}-objdump)
set(CMAKE_FIND_ROOT_PATH /usr/${KESTRANE_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# This build is the one the tests run, under wine64.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run.sh)
