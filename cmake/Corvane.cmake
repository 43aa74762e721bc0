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

# Stops the build when the objects of `caller` use anything defined in the objects of `callee`
# other than the functions named after ALLOWED (qualified names, without parameters). The
# check reads the symbol tables, so it holds whatever the headers let the caller include.
function(corvane_restrict_calls caller callee)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ALLOWED")
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/calls")
  file(GENERATE OUTPUT "${dir}/${caller}-objects.txt" CONTENT "$<JOIN:$<TARGET_OBJECTS:${caller}>,\n>\n")
  file(GENERATE OUTPUT "${dir}/${callee}-objects.txt" CONTENT "$<JOIN:$<TARGET_OBJECTS:${callee}>,\n>\n")
  set(stamp "${dir}/${caller}-calls-${callee}.checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DNM=${CMAKE_NM}" "-DCALLER=${dir}/${caller}-objects.txt"
            "-DCALLEE=${dir}/${callee}-objects.txt" "-DALLOWED=${arg_ALLOWED}" "-DSTAMP=${stamp}"
            -P "${PROJECT_SOURCE_DIR}/cmake/CheckCalls.cmake"
    DEPENDS $<TARGET_OBJECTS:${caller}> $<TARGET_OBJECTS:${callee}> "${PROJECT_SOURCE_DIR}/cmake/CheckCalls.cmake"
    COMMENT "Checking what ${caller} uses of ${callee}"
    VERBATIM)
  # The target ${caller}_calls_${callee}: make what links the objects depend on it.
  add_custom_target(${caller}_calls_${callee} DEPENDS "${stamp}")
  add_dependencies(${caller}_calls_${callee} ${caller} ${callee})
endfunction()

# One Qt Test executable per tests/<folder>/Test*.cpp, labelled by its folder. A folder that
# is missing or holds no tests stops the configure step.
# A test that needs a prepared environment names a launcher script in
# CORVANE_TEST_LAUNCHER_<folder>_<TestName>; the launcher is given the program to run.
function(corvane_tests folder)
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/Test*.cpp")
  if(NOT tests)
    message(FATAL_ERROR "tests/${folder} is missing or holds no Test*.cpp.")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CORVANE_TEST_FOLDERS "${folder}")
  foreach(src IN LISTS tests)
    get_filename_component(name "${src}" NAME_WE)
    set(target "${folder}_${name}")
    add_executable(${target} "${src}")
    target_link_libraries(${target} PRIVATE ${ARGN} Qt6::Test)
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
    if(DEFINED CORVANE_TEST_LAUNCHER_${target})
      add_test(NAME ${target} COMMAND "${CORVANE_TEST_LAUNCHER_${target}}" $<TARGET_FILE:${target}>)
    else()
      add_test(NAME ${target} COMMAND ${target})
    endif()
    set_tests_properties(${target} PROPERTIES
      LABELS ${folder}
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
