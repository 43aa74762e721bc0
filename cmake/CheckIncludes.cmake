# cmake -DCORVANE_INCLUDE_TABLE=<build>/include-layers.cmake -P CheckIncludes.cmake
# Fails when a file of src/ or of a test folder includes a file of a higher layer, or a header of
# src/ that is in no folder of the table. The table (written by corvane_check_includes()) gives
# the layer of every folder of src/ and of every test folder; the helpers of tests/common may be
# included by any test. An include is looked for as the compiler does: beside the file first,
# then in tests/ (for a test) and in src/. What is found in neither (Qt's headers, the generated
# ones) is not ours to check. Besides, a file under src/ui includes none of the headers listed in
# corvane_ui_forbidden_headers, though their layers stand below it.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

include("${CORVANE_INCLUDE_TABLE}")
cmake_path(GET source_dir PARENT_PATH project_dir)

# Headers of src/ that no file under src/ui may include: a screen reads the projects, the ChatGPT
# sign-in, the sync and the settings through the app layer, and changes them only through its
# calls, which report their failures; nor does it reach what the app model owns behind them.
set(corvane_ui_forbidden_headers
  "model/Store.h"
  "model/Defaults.h"
  "model/CloudSync.h"
  "assistants/ChatGPTAuth.h"
  "app/AppModelInternals.h")

# The layer of the file at `path`, and its folder as shown in a message. "" when the file is
# none of ours; -1 when it is in src/ but in no folder of the table; 0 for tests/common.
function(corvane_place layer_out folder_out path)
  set(layer "")
  set(folder "")
  cmake_path(GET path PARENT_PATH dir)
  cmake_path(IS_PREFIX source_dir "${path}" NORMALIZE in_src)
  cmake_path(IS_PREFIX tests_dir "${path}" NORMALIZE in_tests)
  if(in_src)
    cmake_path(RELATIVE_PATH dir BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE folder)
    if(folder IN_LIST source_folders)
      set(layer ${layer_src/${folder}})
    else()
      set(layer -1)
    endif()
    set(folder "src/${folder}")
  elseif(in_tests)
    cmake_path(RELATIVE_PATH dir BASE_DIRECTORY "${tests_dir}" OUTPUT_VARIABLE folder)
    if(folder STREQUAL "common")
      set(layer 0)
    elseif(folder IN_LIST test_folders)
      set(layer ${layer_tests/${folder}})
    endif()
    set(folder "tests/${folder}")
  endif()
  set(${layer_out} "${layer}" PARENT_SCOPE)
  set(${folder_out} "${folder}" PARENT_SCOPE)
endfunction()

set(checked_dirs)
foreach(folder IN LISTS source_folders)
  list(APPEND checked_dirs "${source_dir}/${folder}")
endforeach()
foreach(folder IN LISTS test_folders)
  list(APPEND checked_dirs "${tests_dir}/${folder}")
endforeach()

set(faults)
foreach(dir IN LISTS checked_dirs)
  file(GLOB files "${dir}/*.h" "${dir}/*.cpp")
  foreach(file IN LISTS files)
    corvane_place(own_layer own_folder "${file}")
    cmake_path(IS_PREFIX tests_dir "${file}" NORMALIZE is_test)
    set(roots "${dir}")
    if(is_test)
      list(APPEND roots "${tests_dir}")
    endif()
    list(APPEND roots "${source_dir}")
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "\"([^\"]+)\"")
        continue()
      endif()
      set(name "${CMAKE_MATCH_1}")
      set(found "")
      foreach(root IN LISTS roots)
        if(EXISTS "${root}/${name}" AND NOT IS_DIRECTORY "${root}/${name}")
          cmake_path(SET found NORMALIZE "${root}/${name}")
          break()
        endif()
      endforeach()
      if(NOT found)
        continue()
      endif()
      corvane_place(layer folder "${found}")
      cmake_path(RELATIVE_PATH file BASE_DIRECTORY "${project_dir}" OUTPUT_VARIABLE shown)
      cmake_path(RELATIVE_PATH found BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE header)
      if(own_folder MATCHES "^src/ui(/|$)" AND header IN_LIST corvane_ui_forbidden_headers)
        list(APPEND faults "${shown} includes \"${name}\": no file under src/ui may include src/${header} (corvane_ui_forbidden_headers in cmake/CheckIncludes.cmake).")
      elseif(layer STREQUAL "-1")
        list(APPEND faults "${shown} includes \"${name}\", which is in ${folder}, a folder of no library.")
      elseif(NOT layer STREQUAL "" AND layer GREATER own_layer)
        list(APPEND faults "${shown} includes \"${name}\": ${folder} (layer ${layer}) stands above ${own_folder} (layer ${own_layer}).")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " shown)
  message(FATAL_ERROR "Includes go only to the same or a lower layer (the table of layers is in src/CMakeLists.txt), and a screen includes no header the app layer stands for:\n  ${shown}")
endif()
