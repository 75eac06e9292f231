# Cross build for i686 Windows, the shipped target, with Debian's mingw-w64 in the win32
# thread model: the posix model links winpthreads, whose GetTickCount64 import keeps
# Windows XP from loading the image. Code therefore uses Win32 threads, not std::thread.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KESTRANE_TRIPLET i686-w64-mingw32)
set(KESTRANE_THREAD_MODEL win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
