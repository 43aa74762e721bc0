# Fails when PROGRAM loads, directly or through another library, a shared library whose name
# contains FORBIDDEN.
if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "No program at ${PROGRAM}")
endif()
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES "${PROGRAM}"
  RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved)
list(LENGTH resolved count)
if(count EQUAL 0)
  message(FATAL_ERROR "Found no libraries of ${PROGRAM}; the check would prove nothing")
endif()
set(found)
foreach(library IN LISTS resolved unresolved)
  get_filename_component(name "${library}" NAME)
  if(name MATCHES "${FORBIDDEN}")
    list(APPEND found "${library}")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "${PROGRAM} loads ${found}")
endif()
message(STATUS "${PROGRAM} loads ${count} libraries, none of them ${FORBIDDEN}")
