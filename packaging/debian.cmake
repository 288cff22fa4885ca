# The .deb files: gaussco1 (the program component) and gaussco1-dev, named
# gaussco1_VERSION_ARCH.deb and gaussco1-dev_VERSION_ARCH.deb, for the
# architecture of the build (amd64 here, arm64 from the aarch64 cross build).
# They are built from a build configured with the prefix /usr, where the
# program's own path to its accuracy module is the installed one.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME gaussco1)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME gaussco1-dev)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(GAUSSCO1_PACKAGE_MAINTAINER "The gaussco1 developers <gaussco1@users.noreply.github.com>" CACHE STRING
  "The Maintainer field of the .deb files")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${GAUSSCO1_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
  "solves systems of linear equations by Gaussian elimination
gaussco1 solves n linear equations A x = b by Gaussian elimination with the
pivot chosen by column: an interactive menu in Russian that loads a system
from a text file, solves it and writes result.txt, and a command line that
solves a data file with the solution's exact bits (-f hex), an accuracy
report (--report) and iterative refinement (--refine) over OpenBLAS.")
set(CPACK_DEBIAN_DEV_DESCRIPTION
  "TMatrix and the Gaussian elimination solver of gaussco1 for C++ programs
The headers of the matrix class template TMatrix, its number text and
reading, and the solver with the pivot chosen by column, with the solver's
static library, a CMake package (find_package(gaussco1 CONFIG), targets
gaussco1::matrix and gaussco1::solver) and a pkg-config file (gaussco1).")

if(CMAKE_CROSSCOMPILING)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  endif()
endif()

# Depends from the binaries, and the OpenBLAS build that the accuracy module
# is linked against by name: dpkg-shlibdeps names only the libopenblas0
# metapackage, which may bring another build (and the module's run path
# would then find none).
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
get_filename_component(openblas_file ${GAUSSCO1_OPENBLAS_OPENMP} REALPATH)
execute_process(COMMAND dpkg-query -S ${openblas_file} OUTPUT_VARIABLE openblas_owner RESULT_VARIABLE status
  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT status EQUAL 0 OR NOT openblas_owner MATCHES "^([^:,]+)")
  message(FATAL_ERROR "no package owns ${openblas_file}, which the accuracy module links against")
endif()
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS ${CMAKE_MATCH_1})
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS gaussco1)

# /usr/share/doc/<package>: the copyright in Debian's machine-readable form,
# and the Debian changelog, its entry dated as CHANGELOG.md dates this
# version.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" copyright_line "${licence}")
set(GAUSSCO1_COPYRIGHT ${CMAKE_MATCH_1})
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " GAUSSCO1_LICENCE_TEXT " ${licence}")
configure_file(debian/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright @ONLY)

file(READ ${PROJECT_SOURCE_DIR}/CHANGELOG.md changes)
string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
if(NOT changes MATCHES "\n## \\[${version_pattern}\\] - ([0-9]+-[0-9]+-[0-9]+)")
  message(FATAL_ERROR "CHANGELOG.md has no dated entry for ${PROJECT_VERSION}")
endif()
execute_process(COMMAND date -u -R -d "${CMAKE_MATCH_1} 00:00:00" OUTPUT_VARIABLE GAUSSCO1_RELEASE_DATE
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog @ONLY)
execute_process(COMMAND gzip -9nc ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog
  OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
foreach(component program dev)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
install(FILES debian/gaussco1.lintian-overrides RENAME gaussco1
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT program EXCLUDE_FROM_ALL)

# The manual page gzip-compressed in the package, as Debian has them; a
# plain cmake --install leaves it as it is.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/debian/compress_manual_pages.cmake)
