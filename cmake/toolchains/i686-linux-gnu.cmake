# The portable code (crypto and its tests) as 32-bit x86 Linux programs, linked
# statically and run under user-mode emulation: the shipped images are 32-bit, and this
# machine's kernel cannot start 32-bit programs of its own. "-cpu max" offers AES-NI.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/qemu-i386.sh)
# The sanitizer runtimes do not link statically.
set(KESTRANE_SANITIZE OFF CACHE BOOL "Build the native tree with AddressSanitizer and UBSan")
