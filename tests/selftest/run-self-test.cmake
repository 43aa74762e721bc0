# Runs a self-test program with no display, in a folder of its own for its
# temporary files and settings, and checks how it ended:
#   PROGRAM          the program, ARGS its arguments separated by "|"
#   WORK             a folder for this run only; emptied first
#   EXPECT_STATUS    the exit status expected
#   GOLDEN           when set, standard output must equal this file, apart from
#                    the loopback port of the sign-in's redirect
#   EXPECT_FAILURE   when set, standard error must carry exactly this "FAIL: " line
# Whatever the outcome, no scratch folder of the run may be left behind.

foreach(var PROGRAM WORK EXPECT_STATUS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run-self-test.cmake needs ${var}")
  endif()
endforeach()

string(REPLACE "|" ";" ARGS "${ARGS}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/tmp" "${WORK}/config")

# No display at all: the program must pick its headless platform itself.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env --unset=QT_QPA_PLATFORM --unset=DISPLAY --unset=WAYLAND_DISPLAY
          "TMPDIR=${WORK}/tmp" "XDG_CONFIG_HOME=${WORK}/config" "XDG_DATA_HOME=${WORK}/data"
          "${PROGRAM}" ${ARGS}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE status
  TIMEOUT 240)

set(problems "")
if(NOT status STREQUAL EXPECT_STATUS)
  string(APPEND problems "exit status ${status}, expected ${EXPECT_STATUS}\n")
endif()

# The sign-in listens on port 1455 when it is free, else on any free port.
function(without_port text result)
  string(REGEX REPLACE "(loopback redirect http://127\\.0\\.0\\.1:)[0-9]+/" "\\1<port>/" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

if(DEFINED GOLDEN)
  file(READ "${GOLDEN}" expected)
  without_port("${expected}" expected)
  without_port("${out}" found)
  if(NOT found STREQUAL expected)
    string(APPEND problems "standard output differs from ${GOLDEN}:\n--- expected\n${expected}--- found\n${found}")
  endif()
endif()

if(DEFINED EXPECT_FAILURE)
  string(REGEX MATCHALL "FAIL: [^\n]*" failures "${err}")
  if(NOT failures STREQUAL "FAIL: ${EXPECT_FAILURE}")
    string(APPEND problems "standard error should say \"FAIL: ${EXPECT_FAILURE}\" once; it holds:\n${err}\n")
  endif()
endif()

file(GLOB left LIST_DIRECTORIES true "${WORK}/tmp/corvane-selftest-*" "${WORK}/tmp/corvane-import-*")
if(left)
  string(APPEND problems "scratch folders left behind: ${left}\n")
endif()

if(problems)
  message(FATAL_ERROR "${problems}\nstandard error:\n${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
