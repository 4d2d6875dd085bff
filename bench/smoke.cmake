# One smoke run of a benchmark (cmake -DPROGRAM=<file> -DARGS=<a;b> -P smoke.cmake), as the test
# suite runs every benchmark at its smallest size. It fails when the program fails, prints no
# figure, or prints a figure it could not measure: every line of its output is
# "name value unit" (or several values of runs before the unit), each a finite number not below
# zero (a division by a zero time gives inf or nan, a failed measure -1). The figures themselves
# are judged by reading them.
execute_process(COMMAND ${PROGRAM} ${ARGS}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${rc}\n${out}\n${err}")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(figures 0)
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^[A-Za-z0-9_.]+( [0-9]+(\\.[0-9]+)?([eE][+-]?[0-9]+)?)+ [^ ]+$")
    message(FATAL_ERROR "${PROGRAM}: a figure that is not a measured value: \"${line}\"\n${err}")
  endif()
  math(EXPR figures "${figures} + 1")
endforeach()
if(figures EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} printed no figure\n${err}")
endif()
message(STATUS "${figures} figures")
