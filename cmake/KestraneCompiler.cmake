# Compiler and linker settings per kind of build tree.

add_compile_options(-Wall -Wextra -Wshadow)

if(WIN32)
  # One code base for both Windows targets, held to the XP API level of the shipped build.
  add_compile_definitions(_WIN32_WINNT=0x0501 WINVER=0x0501 _WIN32_IE=0x0600
                          UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
  # No runtime DLLs beside the programs: the C++ runtime and winpthreads are linked in.
  add_link_options(-static -static-libgcc -static-libstdc++)
  # Small images: optimised for size, and every function and datum in a section of its
  # own so that the linker drops what nothing reaches (the static runtime most of all).
  # Hot code that needs speed says so per file (crypto/).
  add_compile_options(-Os -ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    # Windows XP refuses images that ask for a newer subsystem or OS version.
    add_link_options(-Wl,--major-subsystem-version,5 -Wl,--minor-subsystem-version,1
                     -Wl,--major-os-version,5 -Wl,--minor-os-version,1)
    # This tree builds what ships: no symbol tables or debug sections (the static runtime
    # libraries bring them), two thirds of Lockwren.dll before.
    add_link_options(-s)
  endif()
  set(KESTRANE_WINDOWS ON)
else()
  set(KESTRANE_WINDOWS OFF)
  # 64-bit file offsets in 32-bit builds as well: files of 2 GiB and more are sized, not refused.
  add_compile_definitions(_FILE_OFFSET_BITS=64)
  option(KESTRANE_SANITIZE "Build the native tree with AddressSanitizer and UBSan" ON)
  if(KESTRANE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
  endif()
endif()
