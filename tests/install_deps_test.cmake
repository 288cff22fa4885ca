# tools/install-deps on this machine, where tools/check has installed
# everything, with one tool at a time hidden from it: it calls apt-get for
# exactly what is missing in the mode asked for, and never when nothing is.
# apt-get and sudo are stand-ins that only note their arguments.
#   cmake -DSCRIPT=<tools/install-deps> -DSCRATCH=<dir> -P install_deps_test.cmake
cmake_minimum_required(VERSION 3.25)
# The tools it looks for ("command -v NAME"), and those it runs itself.
file(STRINGS ${SCRIPT} lines REGEX "command -v ")
string(REGEX MATCHALL "command -v [^ ;\n]+" tools "${lines}")
list(TRANSFORM tools REPLACE "command -v " "")
list(APPEND tools bash env sh id ls cat grep dpkg)
list(REMOVE_DUPLICATES tools)
# name | mode | tool hidden | apt-get's calls, one a line ("-" none)
set(cases
  "NothingMissing|all|-|-"
  "TmuxMissing|all|tmux|update -q\ninstall -y -q --no-install-recommends tmux"
  "TmuxMissingForTheProgram|program|tmux|-"
  "MakeMissingForTheProgram|program|make|update -q\ninstall -y -q --no-install-recommends make"
  "TmuxMissingForTheCrossBuild|aarch64|tmux|-"
  "MakensisMissingForTheRelease|release|makensis|update -q\ninstall -y -q --no-install-recommends nsis"
  "TmuxMissingForTheRelease|release|tmux|-")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 mode)
  list(GET fields 2 hidden)
  list(GET fields 3 expected)
  set(bin ${SCRATCH}/${name}/bin)
  file(REMOVE_RECURSE ${SCRATCH}/${name})
  file(MAKE_DIRECTORY ${bin})
  foreach(tool IN LISTS tools)
    if(NOT tool STREQUAL hidden)
      find_program(path_${tool} ${tool} NO_CACHE REQUIRED)
      file(CREATE_LINK ${path_${tool}} ${bin}/${tool} SYMBOLIC)
    endif()
  endforeach()
  foreach(stand_in apt-get sudo)
    file(WRITE ${bin}/${stand_in} "#!/bin/sh\n[ ${stand_in} = sudo ] && exec \"$@\"\necho \"$*\" >> ${SCRATCH}/${name}/calls\n")
    file(CHMOD ${bin}/${stand_in} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=${bin} ${bin}/bash ${SCRIPT} ${mode}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  set(calls "-")
  if(EXISTS ${SCRATCH}/${name}/calls)
    file(READ ${SCRATCH}/${name}/calls calls)
    string(STRIP "${calls}" calls)
  endif()
  if(NOT status EQUAL 0 OR NOT calls STREQUAL expected)
    message(SEND_ERROR "${name}: tools/install-deps ${mode} ended with ${status} and called apt-get with:\n"
      "${calls}\ninstead of:\n${expected}\nIt wrote:\n${output}${errors}")
  endif()
  file(REMOVE_RECURSE ${SCRATCH}/${name})
endforeach()
