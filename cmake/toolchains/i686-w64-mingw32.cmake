# Cross build for i686 Windows with Debian's mingw-w64 (win32 thread model: the posix
# model links winpthread, which imports GetTickCount64 and so keeps the programs from
# starting on Windows XP).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KESTRANE_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${KESTRANE_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${KESTRANE_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${KESTRANE_TRIPLET}-windres)
set(CMAKE_OBJDUMP ${KESTRANE_TRIPLET}-objdump)
set(CMAKE_FIND_ROOT_PATH /usr/${KESTRANE_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
