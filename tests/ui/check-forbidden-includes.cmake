# Runs the include check over scratch trees: it must stop when a file under src/ui includes a
# header of corvane_ui_forbidden_headers, naming the file and the include, and let the same
# include through from outside src/ui, as it lets through a screen's include of the app layer.
# cmake -DCHECK=<cmake/CheckIncludes.cmake> -DWORK=<scratch folder> -P check-forbidden-includes.cmake

set(failures)
set(number 0)
# Each case: the including folder, the header it includes, and whether the check is to stop.
foreach(case IN ITEMS "ui/main|model/Store.h|stop" "ui/editors|model/CloudSync.h|stop"
                      "ui/intro|model/Defaults.h|stop"
                      "ui/glance|assistants/ChatGPTAuth.h|stop" "ui/editors|app/AppModelInternals.h|stop"
                      "ui/main|app/ProjectList.h|pass" "app|model/Store.h|pass"
                      "shell|assistants/ChatGPTAuth.h|pass" "shell|app/AppModelInternals.h|pass")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 folder)
  list(GET case 1 header)
  list(GET case 2 expected)
  math(EXPR number "${number} + 1")
  set(root "${WORK}/tree-${number}")
  file(REMOVE_RECURSE "${root}")
  foreach(stored IN ITEMS model/Store.h model/Defaults.h model/CloudSync.h assistants/ChatGPTAuth.h
                         app/ProjectList.h app/AppModelInternals.h)
    file(WRITE "${root}/src/${stored}" "#pragma once\n")
  endforeach()
  file(WRITE "${root}/src/${folder}/Including.cpp" "#include \"${header}\"\n")
  file(MAKE_DIRECTORY "${root}/tests")
  file(WRITE "${root}/table.cmake"
       "set(source_dir \"${root}/src\")\n"
       "set(tests_dir \"${root}/tests\")\n"
       "set(source_folders \"model;assistants;app;ui/editors;ui/intro;ui/main;ui/glance;shell\")\n"
       "set(test_folders \"\")\n"
       "set(layer_src/model 1)\nset(layer_src/assistants 4)\nset(layer_src/app 5)\n"
       "set(layer_src/ui/editors 7)\nset(layer_src/ui/intro 8)\nset(layer_src/ui/main 9)\nset(layer_src/ui/glance 10)\nset(layer_src/shell 12)\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DCORVANE_INCLUDE_TABLE=${root}/table.cmake" -P "${CHECK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(named "src/${folder}/Including.cpp includes \"${header}\"")
  if(expected STREQUAL "stop")
    string(FIND "${output}" "${named}" at)
    if(result EQUAL 0 OR at EQUAL -1)
      list(APPEND failures "src/${folder} including ${header}: the check should stop naming both, and said: ${output}")
    endif()
  elseif(NOT result EQUAL 0)
    list(APPEND failures "src/${folder} including ${header}: the check should pass, and said: ${output}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" shown)
  message(FATAL_ERROR "${shown}")
endif()
