# tools/check-format with stand-ins for clang-format that only say their
# version: it checks with the major version .clang-format is written for,
# prefers clang-format-<major> beside another, and refuses any other version
# with a line that names both.
#   cmake -DSCRIPT=<tools/check-format> -DSCRATCH=<dir> -P check_format_test.cmake
cmake_minimum_required(VERSION 3.25)
set(tools bash env git xargs dirname)
# name | stand-ins (file=version text) | exit status | regular expression on standard error
set(cases
  "Version14|clang-format=Debian clang-format version 14.0.6|0|^$"
  "Version15|clang-format=Ubuntu clang-format version 15.0.7|1|written for clang-format 14, but .*version 15.0.7"
  "Version14Beside15|clang-format=clang-format version 15.0.7,clang-format-14=clang-format version 14.0.6|0|^$"
  "None||1|no clang-format")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 stand_ins)
  list(GET fields 2 expected_status)
  list(GET fields 3 expected_errors)
  set(bin ${SCRATCH}/${name}/bin)
  file(REMOVE_RECURSE ${SCRATCH}/${name})
  file(MAKE_DIRECTORY ${bin})
  foreach(tool IN LISTS tools)
    find_program(path_${tool} ${tool} NO_CACHE REQUIRED)
    file(CREATE_LINK ${path_${tool}} ${bin}/${tool} SYMBOLIC)
  endforeach()
  string(REPLACE "," ";" stand_ins "${stand_ins}")
  foreach(stand_in IN LISTS stand_ins)
    string(REGEX REPLACE "=.*" "" file "${stand_in}")
    string(REGEX REPLACE "^[^=]*=" "" version "${stand_in}")
    file(WRITE ${bin}/${file} "#!/bin/sh\n[ \"$1\" = --version ] && echo '${version}'\nexit 0\n")
    file(CHMOD ${bin}/${file} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=${bin} ${bin}/bash ${SCRIPT}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL expected_status OR NOT errors MATCHES "${expected_errors}")
    message(SEND_ERROR "${name}: tools/check-format ended with ${status} (expected ${expected_status}) and wrote:\n"
      "${output}${errors}")
  endif()
  file(REMOVE_RECURSE ${SCRATCH}/${name})
endforeach()
