# fuzz/run for a few seconds on one target, in each of libFuzzer's modes: with
# nothing found it ends with status 0 and says how many inputs it ran; a
# target that fails (here on a memory limit that any run exceeds) makes it
# fail and say so.
#   cmake -DRUN=<fuzz/run> -DLOGS=<scratch folder> -P run_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${LOGS})
file(MAKE_DIRECTORY ${LOGS})
# name | FUZZ_ARGS | exit status | standard output
set(cases
  "plain|-fork=0|0|^fuzz_number_text: 3s, [1-9][0-9]* inputs, nothing found\n$"
  "fork|-fork=2|0|^fuzz_number_text: 3s, [1-9][0-9]* inputs, nothing found\n$"
  "out of memory|-rss_limit_mb=1 -malloc_limit_mb=1 -artifact_prefix=${LOGS}/|1|^fuzz_number_text FAILED")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 args)
  list(GET fields 2 expected_status)
  list(GET fields 3 expected_output)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "FUZZ_ARGS=${args}" ${RUN} 3 number_text
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL expected_status OR NOT output MATCHES "${expected_output}")
    message(SEND_ERROR "${name}: fuzz/run ended with ${status} (expected ${expected_status}) and wrote:\n"
      "${output}${errors}")
  endif()
endforeach()
file(REMOVE_RECURSE ${LOGS})
