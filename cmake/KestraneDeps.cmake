# Third-party libraries, compiled from the sources that scripts/setup.sh obtains
# (Debian source packages; GoogleTest from Debian's googletest package). Nothing of
# theirs is kept in this repository.

set(KESTRANE_DEPS_SRC "${CMAKE_SOURCE_DIR}/build/deps/src" CACHE PATH
    "Folder holding the unpacked tinyxml and minizip sources (made by scripts/setup.sh)")
set(KESTRANE_GTEST_SRC "/usr/src/googletest/googletest" CACHE PATH "GoogleTest sources")

if(WIN32)
  set(minizip_dir ${KESTRANE_DEPS_SRC}/minizip)
  set(tinyxml_dir ${KESTRANE_DEPS_SRC}/tinyxml)
  foreach(f ${minizip_dir}/unzip.c ${tinyxml_dir}/tinyxml.cpp)
    if(NOT EXISTS ${f})
      message(FATAL_ERROR "${f} is missing: run scripts/setup.sh first")
    endif()
  endforeach()

  # zlib comes from Debian's libz-mingw-w64-dev (static libz.a).
  add_library(minizip STATIC ${minizip_dir}/ioapi.c ${minizip_dir}/unzip.c ${minizip_dir}/zip.c)
  target_include_directories(minizip SYSTEM PUBLIC ${minizip_dir})
  target_link_libraries(minizip PUBLIC z)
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
