# The release steps of the shipped images: a version resource in each, Authenticode
# signing when the release names a certificate, the deliverables' places in setup's
# payload and the dist/ folder. The i686 Windows tree is the one that ships; its images
# are linked without symbols or debug sections (KestraneCompiler.cmake).
#
# The deliverables, by target: "target|place in the payload|file description". A
# deliverable takes part as soon as its folder (listed before resources/ in the top
# CMakeLists.txt) defines the target; its own resource script has no VERSIONINFO.
# @client@ stands for KESTRANE_CLIENT_FOLDER; setup itself is not in its payload.
set(KESTRANE_DELIVERABLES
    "setup||Kestrane 安装程序"
    "uninstall|uninstall.exe|卸载程序"
    "Pixavon|@client@/Pixavon.dll|Kestrane 介绍幻灯片"
    "Lockwren|@client@/Lockwren.dll|Kestrane 文件加密库")
set(KESTRANE_PRODUCT_NAME "Kestrane")  # as winutil/Product.h names it for folders and links

# One time for every stamp a release carries (the images' link time, the payload's entry
# times, the signing time): the time of the commit the sources come from, or the usual
# SOURCE_DATE_EPOCH of the environment when configuring. Two builds of one commit then
# give the same bytes wherever and whenever they run.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KESTRANE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  set(epoch_from "SOURCE_DATE_EPOCH")
else()
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE KESTRANE_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET RESULT_VARIABLE git_failed)
  set(epoch_from "the last commit")
  if(git_failed)
    # Sources without their history (an exported tree) still build the same bytes twice.
    set(KESTRANE_SOURCE_DATE_EPOCH 315532800)
    message(WARNING "release: ${CMAKE_SOURCE_DIR} is not a git checkout and SOURCE_DATE_EPOCH is not set: "
                    "every time stamp is 1980-01-01 00:00:00 UTC")
  endif()
  # A new commit or checkout configures again, and the stamps follow.
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} rev-parse --path-format=absolute --git-path logs/HEAD
                  OUTPUT_VARIABLE head_log OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(head_log AND EXISTS "${head_log}")
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${head_log}")
  endif()
endif()
# DOS times in the payload start in 1980.
if(NOT KESTRANE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$" OR KESTRANE_SOURCE_DATE_EPOCH LESS 315532800)
  message(FATAL_ERROR "release: no usable time from ${epoch_from} ('${KESTRANE_SOURCE_DATE_EPOCH}'): "
                      "build from a git checkout or set SOURCE_DATE_EPOCH (seconds since 1970, from 1980 on)")
endif()
# Kept in the cache for the release checks, which build the same sources again.
set(KESTRANE_SOURCE_DATE_EPOCH ${KESTRANE_SOURCE_DATE_EPOCH} CACHE INTERNAL "The release's one time")
if(WIN32)
  # ld stamps the image header and the export table with this time instead of the link's.
  foreach(lang C CXX)
    set(CMAKE_${lang}_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${KESTRANE_SOURCE_DATE_EPOCH})
  endforeach()
endif()

set(KESTRANE_CLIENT_FOLDER "client/2.1.19" CACHE STRING
    "Folder of the payload that receives Pixavon.dll and Lockwren.dll (\"/\" separated)")
if(NOT KESTRANE_CLIENT_FOLDER MATCHES "^[^/\\\\]+(/[^/\\\\]+)*$" OR KESTRANE_CLIENT_FOLDER MATCHES "(^|/)\\.\\.?(/|$)")
  message(FATAL_ERROR "KESTRANE_CLIENT_FOLDER must be a relative \"/\"-separated folder inside the payload, "
                      "not \"${KESTRANE_CLIENT_FOLDER}\"")
endif()

if(WIN32 AND CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  set(KESTRANE_SHIPPING ON)
else()
  set(KESTRANE_SHIPPING OFF)
endif()

set(KESTRANE_DIST_DIR "${CMAKE_BINARY_DIR}/dist" CACHE PATH
    "Where the i686 tree leaves the shipped deliverables and their SHA256SUMS")
set(KESTRANE_SIGN_CERT "" CACHE FILEPATH
    "Code-signing certificate: PEM (with KESTRANE_SIGN_KEY) or PKCS#12 holding the key too; empty: no signing")
set(KESTRANE_SIGN_KEY "" CACHE FILEPATH "PEM private key of KESTRANE_SIGN_CERT; empty when that is PKCS#12")
set(KESTRANE_SIGN_PASSWORD_FILE "" CACHE FILEPATH
    "File whose first line is the password of the key or PKCS#12 file; empty: not protected")
set(KESTRANE_SIGN_TIMESTAMP "" CACHE STRING "RFC 3161 timestamp server address; empty: signatures carry no timestamp")
set(KESTRANE_SIGN_TIME "" CACHE STRING
    "Signing time written into every signature (seconds since 1970); empty: the build's one time (the commit's)")
if(NOT KESTRANE_SIGN_TIME STREQUAL "" AND NOT KESTRANE_SIGN_TIME MATCHES "^[0-9]+$")
  message(FATAL_ERROR "KESTRANE_SIGN_TIME must be seconds since 1970, not \"${KESTRANE_SIGN_TIME}\"")
endif()

set(KESTRANE_SIGN_IMAGE ${CMAKE_SOURCE_DIR}/resources/release/sign_image.sh)
set(KESTRANE_SIGN_COMMAND)
if(KESTRANE_SHIPPING)
  if(KESTRANE_SIGN_CERT)
    foreach(setting KESTRANE_SIGN_CERT KESTRANE_SIGN_KEY KESTRANE_SIGN_PASSWORD_FILE)
      if(${setting} AND NOT EXISTS "${${setting}}")
        message(FATAL_ERROR "${setting}: ${${setting}} does not exist")
      endif()
    endforeach()
    set(KESTRANE_SIGN_COMMAND bash ${KESTRANE_SIGN_IMAGE} --cert ${KESTRANE_SIGN_CERT})
    if(KESTRANE_SIGN_KEY)
      list(APPEND KESTRANE_SIGN_COMMAND --key ${KESTRANE_SIGN_KEY})
    endif()
    if(KESTRANE_SIGN_PASSWORD_FILE)
      list(APPEND KESTRANE_SIGN_COMMAND --password-file ${KESTRANE_SIGN_PASSWORD_FILE})
    endif()
    if(KESTRANE_SIGN_TIMESTAMP)
      list(APPEND KESTRANE_SIGN_COMMAND --timestamp ${KESTRANE_SIGN_TIMESTAMP})
    endif()
    list(APPEND KESTRANE_SIGN_COMMAND --description ${KESTRANE_PRODUCT_NAME})
    if(KESTRANE_SIGN_TIME STREQUAL "")
      list(APPEND KESTRANE_SIGN_COMMAND --time ${KESTRANE_SOURCE_DATE_EPOCH})
    else()
      list(APPEND KESTRANE_SIGN_COMMAND --time ${KESTRANE_SIGN_TIME})
    endif()
  else()
    if(KESTRANE_SIGN_KEY OR KESTRANE_SIGN_PASSWORD_FILE OR KESTRANE_SIGN_TIMESTAMP OR KESTRANE_SIGN_TIME)
      message(FATAL_ERROR "KESTRANE_SIGN_KEY, _PASSWORD_FILE, _TIMESTAMP and _TIME need KESTRANE_SIGN_CERT")
    endif()
    message(NOTICE "release: KESTRANE_SIGN_CERT is not set, so the shipped images are not signed")
  endif()
endif()

# kestrane_deliverable(ENTRY TARGET_VAR PLACE_VAR DESCRIPTION_VAR): one table entry apart.
function(kestrane_deliverable entry target_var place_var description_var)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 target)
  list(GET fields 1 place)
  list(GET fields 2 description)
  string(REPLACE "@client@" "${KESTRANE_CLIENT_FOLDER}" place "${place}")
  set(${target_var} ${target} PARENT_SCOPE)
  set(${place_var} ${place} PARENT_SCOPE)
  set(${description_var} ${description} PARENT_SCOPE)
endfunction()

# kestrane_version_resource(TARGET DESCRIPTION): compiles a VERSIONINFO into the target.
function(kestrane_version_resource target description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(file_type VFT_DLL)
  else()
    set(file_type VFT_APP)
  endif()
  # A second VERSIONINFO would not fail the link: ld keeps one of the two and says so.
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
    if(source MATCHES "\\.rc$" AND EXISTS ${source})
      file(STRINGS ${source} own_version REGEX "^[^/]*[ \t]VERSIONINFO([ \t]|$)")
      if(own_version)
        message(FATAL_ERROR "${source} has a VERSIONINFO of its own: remove it, the build gives "
                            "${target} one from KESTRANE_VERSION and cmake/KestraneRelease.cmake")
      endif()
    endif()
  endforeach()
  set(file_name $<TARGET_FILE_NAME:${target}>)
  string(REPLACE "." "," version_commas "${KESTRANE_VERSION}")
  set(rc ${CMAKE_BINARY_DIR}/version/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/resources/release/version.rc.in ${rc}.in @ONLY)
  file(GENERATE OUTPUT ${rc} INPUT ${rc}.in)
  target_sources(${target} PRIVATE ${rc})
endfunction()

# The programs' own image bases. setup.exe is also loaded as a library by the programs
# that use its archive writer, whose own image sits at the default 0x400000: with a base
# of its own it is mapped where its code was linked for. Both lie below the system
# libraries of Windows XP (0x5A000000 and up) and clear of the defaults of programs
# (0x400000) and DLLs (0x10000000); the DLLs' bases come from their names, 0x6xxx0000.
set(KESTRANE_IMAGE_BASE_setup 0x42000000)
set(KESTRANE_IMAGE_BASE_uninstall 0x43000000)

# kestrane_release_image(TARGET): what every shipped image gets besides its version
# resource: the quiet terminate handler, and an image base of its own: for a program
# the one above, for a DLL one taken from its name (the linker's automatic one hashes
# the output path, which differs between checkouts).
function(kestrane_release_image target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/resources/release/QuietTerminate.cpp)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    string(MD5 hash "${target}")
    string(SUBSTRING "${hash}" 0 3 slot)
    target_link_options(${target} PRIVATE -Wl,--image-base,0x6${slot}0000)
  elseif(DEFINED KESTRANE_IMAGE_BASE_${target})
    target_link_options(${target} PRIVATE -Wl,--image-base,${KESTRANE_IMAGE_BASE_${target}})
  endif()
endfunction()

# kestrane_sign_step(TARGET STAMP_VAR): when the release signs, a build step of the
# current folder that signs the target's image in place after every link, and the stamp
# file it leaves (empty when nothing is signed).
function(kestrane_sign_step target stamp_var)
  set(${stamp_var} "" PARENT_SCOPE)
  if(NOT KESTRANE_SIGN_COMMAND)
    return()
  endif()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/signed/${target}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${KESTRANE_SIGN_COMMAND} $<TARGET_FILE:${target}>
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${target} ${KESTRANE_SIGN_IMAGE} ${KESTRANE_SIGN_CERT} ${KESTRANE_SIGN_KEY} ${KESTRANE_SIGN_PASSWORD_FILE}
    COMMENT "Signing ${target}"
    VERBATIM)
  set(${stamp_var} ${stamp} PARENT_SCOPE)
endfunction()
