# Third-party libraries, compiled from the sources that scripts/setup.sh obtains
# (Debian source packages; GoogleTest from Debian's googletest package). Nothing of
# theirs is kept in this repository.

set(KESTRANE_DEPS_SRC "${CMAKE_SOURCE_DIR}/build/deps/src" CACHE PATH
    "Folder holding the unpacked tinyxml and minizip sources (made by scripts/setup.sh)")
set(KESTRANE_GTEST_SRC "/usr/src/googletest/googletest" CACHE PATH "GoogleTest sources")

if(WIN32)
  set(minizip_dir ${KESTRANE_DEPS_SRC}/minizip)
  set(tinyxml_dir ${KESTRANE_DEPS_SRC}/tinyxml)
  set(zlib_dir ${KESTRANE_DEPS_SRC}/zlib)
  foreach(f ${minizip_dir}/unzip.c ${tinyxml_dir}/tinyxml.cpp ${zlib_dir}/deflate.c)
    if(NOT EXISTS ${f})
      message(FATAL_ERROR "${f} is missing: run scripts/setup.sh first")
    endif()
  endforeach()

  # zlib from the same Debian source package as minizip, at -O2: the packaged mingw
  # libz.a deflated the install benchmark's tree about a quarter slower under Wine
  # (3.2 s against 2.3-2.7 s; -O3 gave 2.7-2.9 s), and deflate is most of zip_folder.
  add_library(zlib STATIC
    ${zlib_dir}/adler32.c ${zlib_dir}/compress.c ${zlib_dir}/crc32.c ${zlib_dir}/deflate.c
    ${zlib_dir}/infback.c ${zlib_dir}/inffast.c ${zlib_dir}/inflate.c ${zlib_dir}/inftrees.c
    ${zlib_dir}/trees.c ${zlib_dir}/uncompr.c ${zlib_dir}/zutil.c)
  target_include_directories(zlib SYSTEM PUBLIC ${zlib_dir})
  target_compile_options(zlib PRIVATE -w -O2)

  add_library(minizip STATIC ${minizip_dir}/ioapi.c ${minizip_dir}/unzip.c ${minizip_dir}/zip.c)
  target_include_directories(minizip SYSTEM PUBLIC ${minizip_dir})
  target_link_libraries(minizip PUBLIC zlib)
  target_compile_options(minizip PRIVATE -w)

  add_library(tinyxml STATIC ${tinyxml_dir}/tinyxml.cpp ${tinyxml_dir}/tinystr.cpp
                             ${tinyxml_dir}/tinyxmlerror.cpp ${tinyxml_dir}/tinyxmlparser.cpp)
  target_include_directories(tinyxml SYSTEM PUBLIC ${tinyxml_dir})
  target_compile_options(tinyxml PRIVATE -w)
endif()

add_library(gtest STATIC EXCLUDE_FROM_ALL ${KESTRANE_GTEST_SRC}/src/gtest-all.cc)
target_include_directories(gtest SYSTEM PUBLIC ${KESTRANE_GTEST_SRC}/include
                                         PRIVATE ${KESTRANE_GTEST_SRC})
target_compile_options(gtest PRIVATE -w)
add_library(gtest_main STATIC EXCLUDE_FROM_ALL ${KESTRANE_GTEST_SRC}/src/gtest_main.cc)
target_link_libraries(gtest_main PUBLIC gtest)
target_compile_options(gtest_main PRIVATE -w)
if(NOT WIN32)
  find_package(Threads REQUIRED)
  target_link_libraries(gtest PUBLIC Threads::Threads)
endif()
