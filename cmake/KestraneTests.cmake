# kestrane_add_test(NAME SOURCES ... [LIBS ...] [DRIVER script] [DISPLAY] [TIMEOUT s])
#
# Builds a GoogleTest program and registers it with CTest. Windows builds run it under
# wine64 through scripts/wine-run.sh, in the Wine prefix that the wine_env fixture makes
# inside this build tree (HOME is pointed there too, and LC_ALL=zh_CN.UTF-8 gives ANSI
# code page 936); a Linux tree of another CPU runs it through its
# CMAKE_CROSSCOMPILING_EMULATOR (KESTRANE_EMULATOR in the test's environment). DISPLAY
# marks tests that open windows on the shared Xvfb screen, so they never run at the same time. A DRIVER script, when given, is run by bash with the
# test program as its first argument and the test's own work folder as its second; it
# prepares fixtures with outside tools, runs the program and checks the results.
# SHIPPED (with a DRIVER) registers the driver a second time as NAME_i686, with
# KESTRANE_IMAGES=i686: it runs the shipped images of build/dist under the 32-bit Wine
# instead of this tree's x86_64 twins (the test program itself stays x86_64).

set(KESTRANE_WINE_RUN ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh)
set(KESTRANE_WINE_ROOT ${CMAKE_BINARY_DIR}/wine CACHE PATH "Wine prefix and HOME of the tests")
set(KESTRANE_DISPLAY ":77" CACHE STRING "X display of the tests' Xvfb server")
set(KESTRANE_I686_DIR "" CACHE PATH "Binary folder of the i686 build tree, for checks of shipped images")

# The folder the i686 tree leaves the shipped images in, from that tree's own settings.
set(KESTRANE_SHIPPED_DIR "")
if(KESTRANE_I686_DIR AND EXISTS ${KESTRANE_I686_DIR}/CMakeCache.txt)
  load_cache(${KESTRANE_I686_DIR} READ_WITH_PREFIX I686_ KESTRANE_DIST_DIR)
  set(KESTRANE_SHIPPED_DIR ${I686_KESTRANE_DIST_DIR})
endif()

set(KESTRANE_TEST_ENV
    KESTRANE_WINE_ROOT=${KESTRANE_WINE_ROOT}
    KESTRANE_DISPLAY=${KESTRANE_DISPLAY}
    KESTRANE_SOURCE_DIR=${CMAKE_SOURCE_DIR}
    KESTRANE_BINARY_DIR=${CMAKE_BINARY_DIR}
    KESTRANE_I686_DIR=${KESTRANE_I686_DIR}
    KESTRANE_DIST_DIR=${KESTRANE_SHIPPED_DIR}
    KESTRANE_EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR})

if(WIN32)
  add_test(NAME wine_env_up COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine-env.sh up)
  add_test(NAME wine_env_down COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine-env.sh down)
  set_tests_properties(wine_env_up PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${KESTRANE_TEST_ENV}")
  set_tests_properties(wine_env_down PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${KESTRANE_TEST_ENV}")
endif()

function(kestrane_add_test name)
  cmake_parse_arguments(T "DISPLAY;SHIPPED" "DRIVER;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest_main gtest)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-bin)
  set(work ${CMAKE_BINARY_DIR}/test-work/${name})
  file(MAKE_DIRECTORY ${work})
  if(T_DRIVER)
    set(cmd bash ${T_DRIVER} $<TARGET_FILE:${name}> ${work})
  elseif(WIN32)
    set(cmd ${KESTRANE_WINE_RUN} $<TARGET_FILE:${name}>)
  elseif(CMAKE_CROSSCOMPILING_EMULATOR)
    set(cmd ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
  else()
    set(cmd $<TARGET_FILE:${name}>)
  endif()
  add_test(NAME ${name} COMMAND ${cmd} WORKING_DIRECTORY ${work})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
                       ENVIRONMENT "${KESTRANE_TEST_ENV};KESTRANE_TEST_WORK=${work}")
  if(WIN32)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
  if(T_DISPLAY)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK display)
  endif()
  if(T_SHIPPED AND T_DRIVER AND WIN32)
    # Emulated 32-bit Wine starts programs more slowly: twice the time.
    math(EXPR twin_timeout "${T_TIMEOUT} * 2")
    set(twin_work ${CMAKE_BINARY_DIR}/test-work/${name}_i686)
    file(MAKE_DIRECTORY ${twin_work})
    add_test(NAME ${name}_i686 COMMAND bash ${T_DRIVER} $<TARGET_FILE:${name}> ${twin_work}
             WORKING_DIRECTORY ${twin_work})
    set_tests_properties(${name}_i686 PROPERTIES TIMEOUT ${twin_timeout} FIXTURES_REQUIRED wine
      ENVIRONMENT "${KESTRANE_TEST_ENV};KESTRANE_TEST_WORK=${twin_work};KESTRANE_IMAGES=i686")
    if(T_DISPLAY)
      set_tests_properties(${name}_i686 PROPERTIES RESOURCE_LOCK display)
    endif()
  endif()
endfunction()
