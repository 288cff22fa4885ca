# Windows x64: gaussco1-VERSION-windows-x64.zip, the .exe at its top beside
# the README, the manual page as text and the licence, each text in UTF-8
# with a byte order mark and CR LF line ends, as Notepad opens them. The
# installer (windows/gaussco1.nsi, built by tools/release) installs the same
# files.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME gaussco1-${PROJECT_VERSION}-windows-x64)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
find_program(GAUSSCO1_GROFF groff REQUIRED)
set(texts ${CMAKE_CURRENT_BINARY_DIR}/windows)
add_custom_command(OUTPUT ${texts}/README.txt ${texts}/gaussco1.txt ${texts}/LICENSE.txt
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/windows-text ${PROJECT_SOURCE_DIR}/README.md ${texts}/README.txt
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/windows-text --manual ${PROJECT_BINARY_DIR}/app/gaussco1.1
    ${texts}/gaussco1.txt
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/windows-text ${PROJECT_SOURCE_DIR}/LICENSE ${texts}/LICENSE.txt
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_BINARY_DIR}/app/gaussco1.1 ${PROJECT_SOURCE_DIR}/LICENSE
    ${CMAKE_CURRENT_SOURCE_DIR}/windows/windows-text
  VERBATIM)
add_custom_target(windows_texts ALL DEPENDS ${texts}/README.txt ${texts}/gaussco1.txt ${texts}/LICENSE.txt)
install(FILES ${texts}/README.txt ${texts}/gaussco1.txt ${texts}/LICENSE.txt DESTINATION . COMPONENT program)
