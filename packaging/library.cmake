# The library for other programs: the headers keep their own include form
# ("matrix/matrix6.h", "solver/linear_solve.h") under include/gaussco1,
# which the targets put on the include path.
include(CMakePackageConfigHelpers)

set(GAUSSCO1_HEADER_DIR ${CMAKE_INSTALL_INCLUDEDIR}/gaussco1)
set(GAUSSCO1_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/gaussco1)
# Every header that matrix/matrix6.h, matrix/number_text.h and the solver's
# entry points include, and nothing else.
foreach(header base/extended_precision.h base/soft_exact_update.h base/soft_extended.h base/wide_unsigned.h
    base/viewable_streambuf.h matrix/matrix6.h matrix/element_lines.h matrix/number_text.h matrix/number_reading.h
    solver/linear_solve.h solver/solve_system.h solver/solve_progress.h)
  get_filename_component(layer ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${GAUSSCO1_HEADER_DIR}/${layer} COMPONENT dev)
endforeach()

# Installed names that say whose they are, in a folder shared with every
# other library.
set_target_properties(gaussco1_base PROPERTIES EXPORT_NAME base)
set_target_properties(matrix6 PROPERTIES EXPORT_NAME matrix)
set_target_properties(gauss_solver PROPERTIES EXPORT_NAME solver OUTPUT_NAME gaussco1_solver)
set_target_properties(soft_exact_update_row PROPERTIES OUTPUT_NAME gaussco1_soft_exact_update_row)
install(TARGETS gaussco1_base matrix6 soft_exact_update_row gauss_solver EXPORT gaussco1Targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(EXPORT gaussco1Targets NAMESPACE gaussco1:: DESTINATION ${GAUSSCO1_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(gaussco1Config.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/gaussco1Config.cmake
  INSTALL_DESTINATION ${GAUSSCO1_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/gaussco1ConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/gaussco1Config.cmake ${CMAKE_CURRENT_BINARY_DIR}/gaussco1ConfigVersion.cmake
  DESTINATION ${GAUSSCO1_CMAKE_DIR} COMPONENT dev)

# pkg-config: the prefix found from the file's own folder, so that the
# package holds wherever the tree is installed.
file(RELATIVE_PATH GAUSSCO1_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" GAUSSCO1_PC_TO_PREFIX "${GAUSSCO1_PC_TO_PREFIX}")
set(GAUSSCO1_OPENMP_FLAGS ${OpenMP_CXX_FLAGS})
configure_file(gaussco1.pc.in ${CMAKE_CURRENT_BINARY_DIR}/gaussco1.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/gaussco1.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
