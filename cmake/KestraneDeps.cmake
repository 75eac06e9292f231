# Third-party libraries, compiled from the sources that scripts/setup.sh obtains
# (Debian source packages; GoogleTest from Debian's googletest package). Nothing of
# theirs is kept in this repository.

set(KESTRANE_DEPS_SRC "${CMAKE_SOURCE_DIR}/build/deps/src" CACHE PATH
    "Folder holding the unpacked tinyxml and minizip sources (made by scripts/setup.sh)")
set(KESTRANE_GTEST_SRC "/usr/src/googletest/googletest" CACHE PATH "GoogleTest sources")

# TinyXML as Debian ships it, with our patches (cmake/patches/tinyxml-*.patch) applied to
# a copy in the build tree: without its STL mode, and mended where it read past the end of
# a document. Windows trees link it into setup; the native tree runs the licence package
# reader on it under the sanitizers.
function(kestrane_tinyxml)
  set(tinyxml_src ${KESTRANE_DEPS_SRC}/tinyxml)
  if(NOT EXISTS ${tinyxml_src}/tinyxml.cpp)
    message(FATAL_ERROR "${tinyxml_src}/tinyxml.cpp is missing: run scripts/setup.sh first")
  endif()
  file(GLOB patches ${CMAKE_SOURCE_DIR}/cmake/patches/tinyxml-*.patch)
  set(script ${CMAKE_SOURCE_DIR}/cmake/patch_sources.sh)
  set(tinyxml_dir ${CMAKE_BINARY_DIR}/deps/tinyxml)
  execute_process(COMMAND bash ${script} ${tinyxml_src} ${tinyxml_dir} ${patches} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "TinyXML could not be patched")
  endif()
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${script} ${patches} ${tinyxml_src}/tinyxml.h ${tinyxml_src}/tinyxmlparser.cpp)
  add_library(tinyxml STATIC ${tinyxml_dir}/tinyxml.cpp ${tinyxml_dir}/tinystr.cpp
                             ${tinyxml_dir}/tinyxmlerror.cpp ${tinyxml_dir}/tinyxmlparser.cpp)
  target_include_directories(tinyxml SYSTEM PUBLIC ${tinyxml_dir})
  target_compile_options(tinyxml PRIVATE -w)
  # The patched copy, for the fuzz targets that build its sources themselves.
  set(KESTRANE_TINYXML_DIR ${tinyxml_dir} PARENT_SCOPE)
endfunction()

if(WIN32 OR NOT CMAKE_CROSSCOMPILING)
  kestrane_tinyxml()
endif()

if(WIN32)
  set(minizip_dir ${KESTRANE_DEPS_SRC}/minizip)
  set(zlib_dir ${KESTRANE_DEPS_SRC}/zlib)
  foreach(f ${minizip_dir}/unzip.c ${zlib_dir}/deflate.c)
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
