# cmake --install into a fresh prefix: the program in bin, the manual page in
# share/man/man1, the accuracy module in LIBDIR/gaussco1 (the build's
# library folder), the installed program runs and finds the module, their run
# paths hold absolute folders only, and the page has no warnings and names the
# version in its header.
#   cmake -DBUILD=<build dir> -DPREFIX=<prefix> -DLIBDIR=<lib dir> -DVERSION=<version> -P install_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/run_path.cmake)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(installed bin/gaussco1 share/man/man1/gaussco1.1 ${LIBDIR}/gaussco1/libgaussco1_accuracy.so)
  if(NOT EXISTS ${PREFIX}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
foreach(installed bin/gaussco1 ${LIBDIR}/gaussco1/libgaussco1_accuracy.so)
  check_run_path(${PREFIX}/${installed})
endforeach()
execute_process(COMMAND ${PREFIX}/bin/gaussco1 --version OUTPUT_VARIABLE version RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version MATCHES "^gaussco1 ")
  message(FATAL_ERROR "the installed program does not run: ${status} ${version}")
endif()
file(WRITE ${PREFIX}/sys.txt "2\n2 1 3\n1 3 5\n")
execute_process(COMMAND ${PREFIX}/bin/gaussco1 --refine --report ${PREFIX}/sys.txt OUTPUT_VARIABLE solution
  ERROR_VARIABLE report RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT solution STREQUAL "0.8\n1.4\n" OR NOT report MATCHES "\nуточнение, шаг 1")
  message(FATAL_ERROR "the installed program does not refine: ${status} ${solution} ${report}")
endif()
file(STRINGS ${PREFIX}/share/man/man1/gaussco1.1 header REGEX "^\\.TH ")
if(NOT header MATCHES "\"gaussco1 ${VERSION}\"")
  message(FATAL_ERROR "the manual page's header does not name version ${VERSION}: ${header}")
endif()
find_program(GROFF groff)
if(GROFF)
  # The page is UTF-8 (Russian): preconv (-k) and a UTF-8 device, as man uses.
  execute_process(COMMAND ${GROFF} -k -Tutf8 -man -ww -z ${PREFIX}/share/man/man1/gaussco1.1 ERROR_VARIABLE warnings)
  if(NOT warnings STREQUAL "")
    message(FATAL_ERROR "the manual page has warnings:\n${warnings}")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
