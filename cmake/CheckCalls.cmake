# cmake -DNM=nm -DCALLER=objects.txt -DCALLEE=objects.txt -DALLOWED=a;b -DSTAMP=file -P CheckCalls.cmake
# Fails when an object listed in CALLER refers to a symbol that an object listed in CALLEE defines,
# unless the symbol's qualified name (its demangled form up to the parameter list) is in ALLOWED.
# Writes STAMP when all is well.

cmake_minimum_required(VERSION 3.25)

function(symbols out mode list)
  file(STRINGS "${list}" objects)
  execute_process(COMMAND "${NM}" -C ${mode} ${objects}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE failed ERROR_VARIABLE error)
  if(failed)
    message(FATAL_ERROR "${NM} failed: ${error}")
  endif()
  # Brackets (operator[]) would hold list items together; they matter nowhere here.
  string(REPLACE "[" "(lb)" listing "${listing}")
  string(REPLACE "]" "(rb)" listing "${listing}")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(names)
  foreach(line IN LISTS lines)
    # "<address> <type> <name>" for a defined symbol, "<blanks> U <name>" for one used. Only
    # global definitions count; weak ones are inline code every object carries of its own.
    if(line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) (.+)$")
      set(type "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      if(mode STREQUAL "--undefined-only" OR type MATCHES "^[TDBR]$")
        list(APPEND names "${name}")
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

symbols(used --undefined-only "${CALLER}")
symbols(defined --defined-only "${CALLEE}")

set(forbidden)
foreach(name IN LISTS used)
  if(name IN_LIST defined)
    string(REGEX REPLACE "\\(.*$" "" qualified "${name}")
    if(NOT qualified IN_LIST ALLOWED)
      list(APPEND forbidden "${name}")
    endif()
  endif()
endforeach()

if(forbidden)
  list(JOIN forbidden "\n  " shown)
  message(FATAL_ERROR "These may not be called from here (allowed: ${ALLOWED}):\n  ${shown}")
endif()
file(TOUCH "${STAMP}")
