# Fails when a C++ source other than base/extended_precision.h names the x87's
# type directly: long double, its literals (1.0L) or the compilers' own names
# for it. Everything else computes in `extended`, which that header chooses.
#
#   cmake -DROOT=<project root> -P no_long_double.cmake
cmake_minimum_required(VERSION 3.25)  # GLOB_RECURSE follows no symlinks (a Wine prefix links to /)
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/*.h ${ROOT}/*.cpp)
# Build trees hold no sources of the project's own.
list(FILTER sources EXCLUDE REGEX "^(build[^/]*|\\.git)/")
list(REMOVE_ITEM sources base/extended_precision.h)
set(pattern "long[ \t\n]+double|__float80|_Float64x|[0-9]\\.[0-9]*([eEpP][-+]?[0-9]+)?[lL]([^a-zA-Z0-9_]|$)|[0-9][eEpP][-+]?[0-9]+[lL]([^a-zA-Z0-9_]|$)")
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS ${ROOT}/${source} lines REGEX "${pattern}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(APPEND found "  ${source}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "long double outside base/extended_precision.h (use extended):\n${found}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources, none names long double")
