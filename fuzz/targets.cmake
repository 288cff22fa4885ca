# The fuzz targets, shared by the libFuzzer build (fuzz/CMakeLists.txt, clang)
# and the ordinary build, whose tests replay the seed corpus and the crash
# reproducers through replay_main.cpp. Needs the targets of base/, matrix/,
# platform/, reading/, solver/ and app/.
#
# gaussco1_fuzz_targets(<driver>): <driver> is LIBFUZZER or REPLAY. Defines
# fuzz_data_file, fuzz_number_text, fuzz_number_reading, fuzz_program,
# fuzz_strict_reading, fuzz_command_line_options and, on x86-64, where the
# x87 is there to compare with, fuzz_soft_extended.
function(gaussco1_fuzz_targets driver)
  set(dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})

  set(targets
    "fuzz_data_file\;data_file_fuzz.cpp\;reading platform"
    "fuzz_number_text\;number_text_fuzz.cpp\;matrix6"
    "fuzz_number_reading\;number_reading_fuzz.cpp\;matrix6"
    "fuzz_program\;program_fuzz.cpp\;gaussco1_program"
    "fuzz_strict_reading\;strict_reading_fuzz.cpp\;reading"
    "fuzz_command_line_options\;command_line_options_fuzz.cpp\;gaussco1_program")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    list(APPEND targets "fuzz_soft_extended\;soft_extended_fuzz.cpp\;gaussco1_base")
  endif()
  foreach(entry IN LISTS targets)
    list(GET entry 0 name)
    list(GET entry 1 source)
    list(GET entry 2 libs)
    separate_arguments(libs)
    add_executable(${name} ${dir}/${source})
    target_link_libraries(${name} PRIVATE ${libs})
    if(driver STREQUAL "LIBFUZZER")
      target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    else()
      target_sources(${name} PRIVATE ${dir}/replay_main.cpp)
    endif()
  endforeach()
endfunction()
