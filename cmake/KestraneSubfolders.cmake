# Adds every subfolder of the current source folder that has a CMakeLists.txt, so a
# new tool, test program or resource step needs no edit outside its own folder.
function(kestrane_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
