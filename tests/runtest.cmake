# Runs one Qt Test program for ctest: its output as it comes, its exit code as the result, and
# its skipped rows made visible. A program that passes with rows skipped prints the marker that
# the test's SKIP_REGULAR_EXPRESSION turns into « Skipped » (never on a failure: ctest would
# then take the failure for a skip). With CI=true as root, where every row can run, a skipped
# row fails the test, unless it is one that only an ordinary user can run (VANTORI_SKIP_AS_ROOT
# in testsupport.h), or, in the Windows build, one that Windows cannot run (its reason starts with
# "Windows: ").
# cmake -DTEST=<program> -DTIMEOUT=<seconds> [-DEMULATOR=<runner>] -P runtest.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${EMULATOR} "${TEST}" RESULT_VARIABLE code TIMEOUT ${TIMEOUT}
                OUTPUT_VARIABLE output ERROR_VARIABLE output
                ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${TEST}: ${code}")
endif()

string(REGEX MATCHALL "(^|\n)SKIP   : " skips "${output}")
list(LENGTH skips skipped)
if(skipped EQUAL 0)
  return()
endif()

execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
if("$ENV{CI}" STREQUAL "true" AND user STREQUAL "0")
  string(REGEX REPLACE "(^|\n)SKIP   : [^\n]* ordinary user only: " "\n" left "${output}")
  if(EMULATOR)
    string(REGEX REPLACE "(^|\n)SKIP   : [^\n]* Windows: " "\n" left "${left}")
  endif()
  if(left MATCHES "(^|\n)(SKIP   : [^\n]*)")
    message(FATAL_ERROR "a row that runs as root was skipped (CI=true as root): "
                        "${CMAKE_MATCH_2}")
  endif()
endif()
message("vantori-skipped-rows: ${skipped}")
