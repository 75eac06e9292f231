# Cross build for x86_64 Windows with Debian's mingw-w64 in the posix thread model, which
# the GoogleTest programs of this tree need for std::mutex. This is the build the tests
# run, under wine64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KESTRANE_TRIPLET x86_64-w64-mingw32)
set(KESTRANE_THREAD_MODEL posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run.sh)
