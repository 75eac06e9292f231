# The demo payload's slideshow: the launcher StartUp.exe (tools/launcher), the slides and
# icons (resources/art), and sys_window.ini beside Pixavon.dll (in KESTRANE_CLIENT_FOLDER),
# encrypted under the slideshow passphrase by the lockwren tool built for this machine.
# Sets slides_payload_args and slides_payload_depends.
include(ExternalProject)

set(slides_out ${CMAKE_CURRENT_BINARY_DIR}/slides)
set(host_tools ${CMAKE_BINARY_DIR}/host-tools)
set(host_lockwren ${host_tools}/bin/lockwren)
ExternalProject_Add(host_lockwren
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${host_tools}
  CMAKE_CACHE_ARGS -DCMAKE_BUILD_TYPE:STRING=Release -DKESTRANE_SANITIZE:BOOL=OFF
                   -DKESTRANE_DEPS_SRC:PATH=${KESTRANE_DEPS_SRC}
                   -DKESTRANE_VERIFIER_SUFFIX:STRING=${KESTRANE_VERIFIER_SUFFIX}
                   -DKESTRANE_SLIDESHOW_PASSPHRASE:STRING=${KESTRANE_SLIDESHOW_PASSPHRASE}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_tools} --target lockwren
  BUILD_BYPRODUCTS ${host_lockwren}
  BUILD_ALWAYS ON  # the crypto sources may have changed
  INSTALL_COMMAND ""
  EXCLUDE_FROM_ALL ON)

execute_process(COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/resources/art/make_slides_art.py --button
                OUTPUT_VARIABLE slides_button OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/sys_window.ini.in ${slides_out}/sys_window.plain.ini @ONLY)
# The tool reads the passphrase from a file, so it never stands on a command line.
file(CONFIGURE OUTPUT ${slides_out}/passphrase.txt CONTENT "${KESTRANE_SLIDESHOW_PASSPHRASE}\n")
add_custom_command(OUTPUT ${slides_out}/sys_window.ini
  COMMAND ${CMAKE_COMMAND} -E rm -f ${slides_out}/sys_window.ini
  COMMAND ${host_lockwren} --passphrase-file ${slides_out}/passphrase.txt
          encrypt ${slides_out}/sys_window.plain.ini ${slides_out}/sys_window.ini
  DEPENDS host_lockwren ${host_lockwren} ${slides_out}/sys_window.plain.ini ${slides_out}/passphrase.txt
  COMMENT "Encrypting the demo slideshow's settings"
  VERBATIM)

set(slides_payload_args --file $<TARGET_FILE:StartUp>=StartUp.exe
    --file ${slides_out}/sys_window.ini=${KESTRANE_CLIENT_FOLDER}/sys_window.ini)
set(slides_payload_depends StartUp ${slides_out}/sys_window.ini)
get_target_property(slides_art_dir slides_art ART_DIR)
get_target_property(slides_art_files slides_art ART_FILES)
foreach(file ${slides_art_files})
  list(APPEND slides_payload_args --file ${slides_art_dir}/${file}=${file})
  list(APPEND slides_payload_depends ${slides_art_dir}/${file})
endforeach()
list(APPEND slides_payload_depends slides_art)
