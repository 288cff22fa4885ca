# Cross build for Windows x64 with Debian's MinGW-w64, POSIX thread model
# (g++-mingw-w64-x86-64-posix), which std::thread and OpenMP need.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GAUSSCO1_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GAUSSCO1_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GAUSSCO1_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${GAUSSCO1_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GAUSSCO1_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)


# The .exe carries the compiler's libraries and needs no DLL beside it:
# -static for libgcc, libstdc++ and libwinpthread, and OpenMP's libgomp.a
# (FindOpenMP would take the import library libgomp.dll.a).
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgomp.a OUTPUT_VARIABLE GAUSSCO1_MINGW_LIBGOMP
  OUTPUT_STRIP_TRAILING_WHITESPACE)
set(OpenMP_gomp_LIBRARY ${GAUSSCO1_MINGW_LIBGOMP} CACHE FILEPATH "libgomp, linked statically")
