# check_run_path(<ELF file>): every folder of the file's run path (RUNPATH or
# RPATH) is absolute. An empty element, or a relative one, makes the loader
# search the current directory, or a folder under it, for the libraries.
function(check_run_path file)
  find_program(READELF readelf REQUIRED)
  execute_process(COMMAND ${READELF} -d ${file} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "readelf -d ${file} failed: ${status}")
    return()
  endif()
  string(REGEX MATCHALL "\\((RUNPATH|RPATH)\\)[^\n]*\\[[^]\n]*\\]" entries "${dynamic}")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" path "${entry}")
    # A list in CMake's sense: the folders, empty ones kept.
    string(REPLACE ":" ";" folders "${path}")
    foreach(folder IN LISTS folders)
      if(NOT folder MATCHES "^/")
        message(SEND_ERROR "${file}: the run path [${path}] holds the folder \"${folder}\"")
      endif()
    endforeach()
    if(path MATCHES "^:|:$|::|^$")
      message(SEND_ERROR "${file}: the run path [${path}] has an empty element")
    endif()
  endforeach()
endfunction()

# As a script: cmake -DFILES=<file;...> -P run_path.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(file IN LISTS FILES)
    check_run_path(${file})
  endforeach()
endif()
