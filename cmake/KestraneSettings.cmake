# Build settings shared by every component that reads or writes the encrypted-file
# format. Defined here once; code sees them only through the generated header
# <kestrane_settings.h> (target kestrane::settings).

set(KESTRANE_VERIFIER_SUFFIX "Kq7-Lw3*Rn" CACHE STRING
    "10 printable ASCII characters appended to the passphrase for the verifier digest")
set(KESTRANE_SLIDESHOW_PASSPHRASE "Pixavon-Slides-2026-Kt8q" CACHE STRING
    "24 printable ASCII characters: the passphrase of the slideshow settings file")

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
