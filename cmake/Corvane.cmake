# Each source folder is globbed so that adding a file needs no edit here. A library names its
# folders; a folder that is missing or holds no .cpp stops the configure step, so a misnamed
# folder never drops a library and its tests while the build still passes.
function(corvane_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    set(path "${PROJECT_SOURCE_DIR}/src/${dir}")
    file(GLOB found CONFIGURE_DEPENDS "${path}/*.cpp" "${path}/*.h")
    set(cpp ${found})
    list(FILTER cpp INCLUDE REGEX "\\.cpp$")
    if(NOT cpp)
      message(FATAL_ERROR "src/${dir} is missing or holds no .cpp file, but a library is built from it.")
    endif()
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Stops the configure step when a .cpp under src/ belongs to none of the targets declared in
# this directory: a new folder is declared where its library is, never picked up or left out
# silently.
function(corvane_check_all_built)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  set(built)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      list(APPEND built "${source}")
    endforeach()
  endforeach()
  file(GLOB_RECURSE all CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/*.cpp")
  foreach(source IN LISTS all)
    if(NOT source IN_LIST built)
      file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}" "${source}")
      message(FATAL_ERROR "${name} belongs to no library or program: declare its folder in src/CMakeLists.txt.")
    endif()
  endforeach()
endfunction()

# The layers of src/, bottom first: each argument is one layer, its folders separated by blanks.
# Each folder must exist. Sets up the check of includes that runs at every build.
function(corvane_layers)
  set(layer 0)
  set(all)
  foreach(folders IN LISTS ARGN)
    math(EXPR layer "${layer} + 1")
    separate_arguments(folders UNIX_COMMAND "${folders}")
    foreach(folder IN LISTS folders)
      if(NOT IS_DIRECTORY "${PROJECT_SOURCE_DIR}/src/${folder}")
        message(FATAL_ERROR "src/${folder} has a layer in src/CMakeLists.txt but does not exist.")
      endif()
      set_property(GLOBAL PROPERTY CORVANE_LAYER_src/${folder} ${layer})
      list(APPEND all "${folder}")
    endforeach()
  endforeach()
  set_property(GLOBAL PROPERTY CORVANE_SOURCE_FOLDERS "${all}")

  # At every build the includes are checked again, so an include added since the configure
  # step is held to the same table.
  set(table "${PROJECT_BINARY_DIR}/include-layers.cmake")
  set(stamp "${PROJECT_BINARY_DIR}/include-layers.checked")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/*.h" "${PROJECT_SOURCE_DIR}/src/*.cpp"
       "${PROJECT_SOURCE_DIR}/tests/*.h" "${PROJECT_SOURCE_DIR}/tests/*.cpp")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DCORVANE_INCLUDE_TABLE=${table}" -P "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${sources} "${table}" "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
    COMMENT "Checking that includes go only downward"
    VERBATIM)
  add_custom_target(corvane_includes ALL DEPENDS "${stamp}")
endfunction()

# The layer of a folder of src/; stops the configure step when the folder has none.
function(corvane_layer_of out folder)
  get_property(layer GLOBAL PROPERTY CORVANE_LAYER_src/${folder})
  if(NOT layer)
    message(FATAL_ERROR "src/${folder} has no layer: give it one in corvane_layers() in src/CMakeLists.txt.")
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

# The layer of a library: the highest of its folders, or for a library built of others, the
# highest of theirs.
function(corvane_library_layer out target)
  get_target_property(layer ${target} CORVANE_LAYER)
  if(NOT layer)
    set(layer 0)
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(TARGET "${link}" AND link MATCHES "^corvane_")
        corvane_library_layer(linked ${link})
        if(linked GREATER layer)
          set(layer ${linked})
        endif()
      endif()
    endforeach()
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

# A library of type `type` (STATIC, OBJECT) built from the named folders of src/, or from
# nothing of its own. A folder belongs to one library only.
function(corvane_library target type)
  set(sources)
  if(ARGN)
    corvane_sources(sources ${ARGN})
  endif()
  add_library(${target} ${type} ${sources})
  set(layer 0)
  foreach(folder IN LISTS ARGN)
    get_property(owner GLOBAL PROPERTY CORVANE_LIBRARY_OF_src/${folder})
    if(owner)
      message(FATAL_ERROR "src/${folder} is built into both ${owner} and ${target}: one folder is one library.")
    endif()
    set_property(GLOBAL PROPERTY CORVANE_LIBRARY_OF_src/${folder} ${target})
    corvane_layer_of(folder_layer ${folder})
    if(folder_layer GREATER layer)
      set(layer ${folder_layer})
    endif()
  endforeach()
  if(ARGN)
    set_target_properties(${target} PROPERTIES CORVANE_LAYER ${layer})
  endif()
  add_dependencies(${target} corvane_includes)
endfunction()

# Stops the configure step when a folder of the table of layers is built into no library, or
# when a library of this directory links a library of a higher layer.
function(corvane_check_libraries)
  get_property(folders GLOBAL PROPERTY CORVANE_SOURCE_FOLDERS)
  foreach(folder IN LISTS folders)
    get_property(owner GLOBAL PROPERTY CORVANE_LIBRARY_OF_src/${folder})
    if(NOT owner)
      message(FATAL_ERROR "src/${folder} has a layer but no library is built from it: name it in its library in src/CMakeLists.txt.")
    endif()
  endforeach()
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT target MATCHES "^corvane_" OR NOT type MATCHES "LIBRARY$")
      continue()
    endif()
    corvane_library_layer(layer ${target})
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(TARGET "${link}" AND link MATCHES "^corvane_")
        corvane_library_layer(linked ${link})
        if(linked GREATER layer)
          message(FATAL_ERROR "${target} (layer ${layer}) links ${link} (layer ${linked}): libraries link only downward.")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# Writes the table of layers of src/ and of the test folders, and checks every include of
# both against it: a file may include only files of its own layer or a lower one. Called once,
# after the tests are declared.
function(corvane_check_includes)
  get_property(folders GLOBAL PROPERTY CORVANE_SOURCE_FOLDERS)
  get_property(test_folders GLOBAL PROPERTY CORVANE_TEST_FOLDERS)
  set(table "# Written by corvane_check_includes() in cmake/Corvane.cmake.\n")
  string(APPEND table "set(source_dir \"${PROJECT_SOURCE_DIR}/src\")\n")
  string(APPEND table "set(tests_dir \"${PROJECT_SOURCE_DIR}/tests\")\n")
  string(APPEND table "set(source_folders \"${folders}\")\n")
  string(APPEND table "set(test_folders \"${test_folders}\")\n")
  foreach(folder IN LISTS folders)
    corvane_layer_of(layer ${folder})
    string(APPEND table "set(layer_src/${folder} ${layer})\n")
  endforeach()
  foreach(folder IN LISTS test_folders)
    get_property(layer GLOBAL PROPERTY CORVANE_LAYER_tests/${folder})
    string(APPEND table "set(layer_tests/${folder} ${layer})\n")
  endforeach()
  # Written only when it changed, so the build's check runs again only when it must.
  set(path "${PROJECT_BINARY_DIR}/include-layers.cmake")
  set(old "")
  if(EXISTS "${path}")
    file(READ "${path}" old)
  endif()
  if(NOT old STREQUAL table)
    file(WRITE "${path}" "${table}")
  endif()
  set(CORVANE_INCLUDE_TABLE "${path}")
  include("${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake")
endfunction()

# One Qt Test executable per tests/<folder>/Test*.cpp (<folder> may be nested, as ui/main),
# labelled by its folder. A folder that
# is missing or holds no tests stops the configure step.
# A test that needs a prepared environment names a launcher script in
# CORVANE_TEST_LAUNCHER_<folder>_<TestName>; the launcher is given the program to run.
function(corvane_tests folder)
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/Test*.cpp")
  if(NOT tests)
    message(FATAL_ERROR "tests/${folder} is missing or holds no Test*.cpp.")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CORVANE_TEST_FOLDERS "${folder}")
  # A folder's tests may include what the highest of the libraries they test may, and the
  # helpers of tests/common.
  set(layer 0)
  foreach(library IN LISTS ARGN)
    if(TARGET ${library} AND library MATCHES "^corvane_")
      corvane_library_layer(library_layer ${library})
      if(library_layer GREATER layer)
        set(layer ${library_layer})
      endif()
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY CORVANE_TEST_FOLDERS "${folder}")
  set_property(GLOBAL PROPERTY CORVANE_LAYER_tests/${folder} ${layer})
  foreach(src IN LISTS tests)
    get_filename_component(name "${src}" NAME_WE)
    string(REPLACE "/" "_" prefix "${folder}")
    set(target "${prefix}_${name}")
    add_executable(${target} "${src}")
    target_link_libraries(${target} PRIVATE ${ARGN} Qt6::Test)
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
    if(DEFINED CORVANE_TEST_LAUNCHER_${target})
      add_test(NAME ${target} COMMAND "${CORVANE_TEST_LAUNCHER_${target}}" $<TARGET_FILE:${target}>)
    else()
      add_test(NAME ${target} COMMAND ${target})
    endif()
    # A test of tests/ui/main is labelled both "ui" and "ui/main".
    string(REGEX REPLACE "/.*" "" labels "${folder}")
    list(APPEND labels "${folder}")
    list(REMOVE_DUPLICATES labels)
    set_tests_properties(${target} PROPERTIES
      LABELS "${labels}"
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR};CORVANE_BUILD_DIR=${PROJECT_BINARY_DIR}"
      TIMEOUT 300)
  endforeach()
endfunction()

# Stops the configure step when a folder of tests/ holds tests that no corvane_tests() call
# registered, so a misnamed folder never drops its tests while CTest reports every test passed.
function(corvane_check_all_tests)
  get_property(registered DIRECTORY PROPERTY CORVANE_TEST_FOLDERS)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/Test*.cpp")
  foreach(src IN LISTS all)
    file(RELATIVE_PATH name "${CMAKE_CURRENT_SOURCE_DIR}" "${src}")
    get_filename_component(folder "${name}" DIRECTORY)
    if(NOT folder IN_LIST registered)
      message(FATAL_ERROR "tests/${name} is in a folder no library's tests are registered from: declare it in tests/CMakeLists.txt.")
    endif()
  endforeach()
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.cmake")
