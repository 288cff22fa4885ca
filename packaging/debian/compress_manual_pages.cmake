# Run by CPack over its staging folder before the .deb files are made:
# every manual page gzip -9n compressed, as Debian ships them.
if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}")
  message(FATAL_ERROR "no staging folder: \"${CPACK_TEMPORARY_DIRECTORY}\"")
endif()
file(GLOB_RECURSE staged ${CPACK_TEMPORARY_DIRECTORY}/*)
list(FILTER staged INCLUDE REGEX "/share/man/man[1-9]/[^/]+\\.[1-9]$")
foreach(page IN LISTS staged)
  execute_process(COMMAND gzip -9nf ${page} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
