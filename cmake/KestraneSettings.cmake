# Build settings shared by every component that reads or writes the encrypted-file
# format, and the release's version. Defined here once; code sees them only through the
# generated header <kestrane_settings.h> (target kestrane::settings), the version
# resources through cmake/KestraneRelease.cmake.

set(KESTRANE_VERIFIER_SUFFIX "Kq7-Lw3*Rn" CACHE STRING
    "10 printable ASCII characters appended to the passphrase for the verifier digest")
set(KESTRANE_SLIDESHOW_PASSPHRASE "Pixavon-Slides-2026-Kt8q" CACHE STRING
    "24 printable ASCII characters: the passphrase of the slideshow settings file")

set(KESTRANE_VERSION "1.0.0.0" CACHE STRING
    "File and product version of every shipped image: four numbers of 0 to 65535, dot-separated")
set(version_ok OFF)
if(KESTRANE_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
  set(version_ok ON)
  string(REPLACE "." ";" version_numbers "${KESTRANE_VERSION}")
  foreach(number ${version_numbers})
    if(number GREATER 65535)
      set(version_ok OFF)
    endif()
  endforeach()
endif()
if(NOT version_ok)
  message(FATAL_ERROR "KESTRANE_VERSION must be four numbers of 0 to 65535 (like 1.0.0.0), not \"${KESTRANE_VERSION}\"")
endif()
set(KESTRANE_COMPANY_NAME "Ostrevo" CACHE STRING "Company name in the version resource of every shipped image")
if(KESTRANE_COMPANY_NAME STREQUAL "" OR KESTRANE_COMPANY_NAME MATCHES "[\"\\\\]")
  message(FATAL_ERROR "KESTRANE_COMPANY_NAME must be a name without quotes or backslashes")
endif()

function(kestrane_check_setting name length)
  set(value "${${name}}")
  string(LENGTH "${value}" actual)
  if(NOT actual EQUAL length)
    message(FATAL_ERROR "${name} must be ${length} characters long, not ${actual}")
  endif()
  if(NOT value MATCHES "^[ -~]+$" OR value MATCHES "[\"\\\\]")
    message(FATAL_ERROR "${name} must be printable ASCII without quotes or backslashes")
  endif()
endfunction()
kestrane_check_setting(KESTRANE_VERIFIER_SUFFIX 10)
kestrane_check_setting(KESTRANE_SLIDESHOW_PASSPHRASE 24)

configure_file(${CMAKE_CURRENT_LIST_DIR}/kestrane_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/kestrane_settings.h @ONLY)
add_library(kestrane_settings INTERFACE)
add_library(kestrane::settings ALIAS kestrane_settings)
target_include_directories(kestrane_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
