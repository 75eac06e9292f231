# kestrane_add_test(NAME SOURCES ... [LIBS ...] [DRIVER script] [DISPLAY] [TIMEOUT s]
#                   [SHIPPED [SHIPPED_TIMEOUT s]] [PARTS part...])
#
# Builds a GoogleTest program and registers it with CTest. Windows builds run it under
# wine64 through scripts/wine-run.sh; every Windows test runs through
# scripts/wine-test.sh, in a Wine prefix of its own (a copy of the template that the
# wine_env fixture makes once per tree, HOME inside it, LC_ALL=zh_CN.UTF-8 giving ANSI
# code page 936) with its own wineserver and Xvfb screen, so that they run side by side;
# a Linux tree of another CPU runs it through its CMAKE_CROSSCOMPILING_EMULATOR
# (KESTRANE_EMULATOR in the test's environment). DISPLAY marks tests that open windows
# (each has a screen of its own). A DRIVER script, when given, is run by bash with the
# test program as its first argument and the test's own work folder as its second; it
# prepares fixtures with outside tools, runs the program and checks the results.
# PARTS (with a DRIVER) registers the driver once per part, as NAME.PART, each with
# KESTRANE_TEST_PART=PART and a work folder of its own: the driver runs that group of its
# scenarios, so that a long table runs in pieces side by side. TIMEOUT is then per part.
# SHIPPED (with a DRIVER) registers the driver a second time as NAME_i686 (or
# NAME_i686.PART), with KESTRANE_IMAGES=i686: it runs the shipped images of build/dist
# under the 32-bit Wine instead of this tree's x86_64 twins (the test program itself
# stays x86_64). Its timeout is SHIPPED_TIMEOUT (default TIMEOUT), three times that
# where the 32-bit Wine is emulated.
set(KESTRANE_WINE_RUN ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh)
set(KESTRANE_WINE_ROOT ${CMAKE_BINARY_DIR}/wine CACHE PATH "The tests' template prefix, and the prefix and HOME for programs run by hand")
set(KESTRANE_DISPLAY ":77" CACHE STRING "X display of the Xvfb server for programs run by hand (each test has its own)")
set(KESTRANE_I686_DIR "" CACHE PATH "Binary folder of the i686 build tree, for checks of shipped images")

# The folder the i686 tree leaves the shipped images in, from that tree's own settings.
set(KESTRANE_SHIPPED_DIR "")
if(KESTRANE_I686_DIR AND EXISTS ${KESTRANE_I686_DIR}/CMakeCache.txt)
  load_cache(${KESTRANE_I686_DIR} READ_WITH_PREFIX I686_ KESTRANE_DIST_DIR)
  set(KESTRANE_SHIPPED_DIR ${I686_KESTRANE_DIST_DIR})
endif()

set(KESTRANE_TEST_ENV
    KESTRANE_WINE_ROOT=${KESTRANE_WINE_ROOT}
    KESTRANE_WINE_TEMPLATE=${KESTRANE_WINE_ROOT}/template
    KESTRANE_DISPLAY=${KESTRANE_DISPLAY}
    KESTRANE_SOURCE_DIR=${CMAKE_SOURCE_DIR}
    KESTRANE_BINARY_DIR=${CMAKE_BINARY_DIR}
    KESTRANE_I686_DIR=${KESTRANE_I686_DIR}
    KESTRANE_DIST_DIR=${KESTRANE_SHIPPED_DIR}
    KESTRANE_EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR})

# The 32-bit Wine's mode, as scripts/setup-wine32.sh chose it: emulated, it starts and
# runs the shipped images about three times more slowly than native.
set(KESTRANE_WINE32_MODE_FILE ${CMAKE_SOURCE_DIR}/build/deps/wine32/mode)
set(KESTRANE_WINE32_SLOWDOWN 1)
if(EXISTS ${KESTRANE_WINE32_MODE_FILE})
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KESTRANE_WINE32_MODE_FILE})
  file(STRINGS ${KESTRANE_WINE32_MODE_FILE} wine32_mode LIMIT_COUNT 1)
  if(wine32_mode STREQUAL "emulated")
    set(KESTRANE_WINE32_SLOWDOWN 3)
  endif()
endif()

# Put before a Windows test's command: the test then runs in a prefix, wineserver and
# Xvfb screen of its own (its environment must name KESTRANE_TEST_WORK; see
# kestrane_wine_test_properties).
set(KESTRANE_WINE_TEST bash ${CMAKE_SOURCE_DIR}/scripts/wine-test.sh)

if(WIN32)
  add_test(NAME wine_env_up COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine-env.sh up)
  add_test(NAME wine_env_down COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine-env.sh down)
  set_tests_properties(wine_env_up PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${KESTRANE_TEST_ENV}" TIMEOUT 600)
  set_tests_properties(wine_env_down PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${KESTRANE_TEST_ENV}")
endif()

# kestrane_wine_test_properties(NAME WORK TIMEOUT [ENV...]): the properties of a Windows
# test whose command starts with ${KESTRANE_WINE_TEST}: its work folder (the prefix goes
# there), its timeout (which wine-test.sh keeps inside), the wine fixture.
function(kestrane_wine_test_properties name work timeout)
  file(MAKE_DIRECTORY ${work})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} FIXTURES_REQUIRED wine
    ENVIRONMENT "${KESTRANE_TEST_ENV};KESTRANE_TEST_WORK=${work};KESTRANE_TEST_TIMEOUT=${timeout};${ARGN}")
endfunction()

function(kestrane_add_test name)
  cmake_parse_arguments(T "DISPLAY;SHIPPED" "DRIVER;TIMEOUT;SHIPPED_TIMEOUT" "SOURCES;LIBS;PARTS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest_main gtest)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-bin)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  if(NOT T_SHIPPED_TIMEOUT)
    set(T_SHIPPED_TIMEOUT ${T_TIMEOUT})
  endif()
  math(EXPR shipped_timeout "${T_SHIPPED_TIMEOUT} * ${KESTRANE_WINE32_SLOWDOWN}")

  if(NOT WIN32)
    set(work ${CMAKE_BINARY_DIR}/test-work/${name})
    file(MAKE_DIRECTORY ${work})
    if(T_DRIVER)
      set(cmd bash ${T_DRIVER} $<TARGET_FILE:${name}> ${work})
    elseif(CMAKE_CROSSCOMPILING_EMULATOR)
      set(cmd ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
    else()
      set(cmd $<TARGET_FILE:${name}>)
    endif()
    add_test(NAME ${name} COMMAND ${cmd} WORKING_DIRECTORY ${work})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
                         ENVIRONMENT "${KESTRANE_TEST_ENV};KESTRANE_TEST_WORK=${work}")
    return()
  endif()

  # Windows: each entry (per part, per kind of images) in surroundings of its own.
  set(parts "")
  if(T_DRIVER AND T_PARTS)
    set(parts ${T_PARTS})
  endif()
  set(kinds x86_64)
  if(T_SHIPPED AND T_DRIVER)
    list(APPEND kinds i686)
  endif()
  foreach(kind ${kinds})
    set(base ${name})
    set(timeout ${T_TIMEOUT})
    set(env "")
    if(kind STREQUAL "i686")
      set(base ${name}_i686)
      set(timeout ${shipped_timeout})
      set(env KESTRANE_IMAGES=i686)
    endif()
    if(parts)
      set(entries)
      foreach(part ${parts})
        list(APPEND entries ${base}.${part})
      endforeach()
    else()
      set(entries ${base})
    endif()
    foreach(entry ${entries})
      set(work ${CMAKE_BINARY_DIR}/test-work/${entry})
      set(entry_env ${env})
      if(parts)
        string(REGEX REPLACE "^.*\\." "" part ${entry})
        list(APPEND entry_env KESTRANE_TEST_PART=${part})
      endif()
      if(T_DRIVER)
        set(cmd bash ${T_DRIVER} $<TARGET_FILE:${name}> ${work})
      else()
        set(cmd ${KESTRANE_WINE_RUN} $<TARGET_FILE:${name}>)
      endif()
      add_test(NAME ${entry} COMMAND ${KESTRANE_WINE_TEST} ${cmd} WORKING_DIRECTORY ${work})
      kestrane_wine_test_properties(${entry} ${work} ${timeout} ${entry_env})
    endforeach()
  endforeach()
endfunction()
