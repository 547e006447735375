# Helpers shared by every module of the suite.

# suite_library(NAME SOURCES... [DEPENDS libs...])
# A module library whose public headers sit in its folder; includes are
# written from the repository root ("platform/ini_file.h").
function(suite_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# suite_test(NAME LABEL module [more labels...] SOURCES... [DEPENDS libs...] [DISPLAY] [BROWSER])
# One GoogleTest executable; each test runs in its own fresh HOME and XDG
# folders (see tests/support), and carries the module's folder as its label.
function(suite_test name)
  cmake_parse_arguments(ARG "DISPLAY;BROWSER" "" "LABEL;SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} test_support GTest::gmock GTest::gtest)
  set(labels ${ARG_LABEL})
  if(ARG_DISPLAY)
    list(APPEND labels display)
  endif()
  if(ARG_BROWSER)
    list(APPEND labels browser)
  endif()
  # Tests labelled tsan are what the ThreadSanitizer build runs: the target
  # tsan_tests builds just them.
  if("tsan" IN_LIST labels)
    if(NOT TARGET tsan_tests)
      add_custom_target(tsan_tests)
    endif()
    add_dependencies(tsan_tests ${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
  # The labels are set by a file of our own that ctest reads after the
  # discovered tests: the discovery's PROPERTIES cannot carry several labels.
  set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${label_file}
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
endfunction()

include(GoogleTest)

# suite_add_subfolders(): adds every subfolder of the current folder that
# holds a CMakeLists.txt (the stand-ins of outside/, the benchmarks).
function(suite_add_subfolders)
  file(GLOB folders LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(folder IN LISTS folders)
    if(EXISTS ${folder}/CMakeLists.txt)
      add_subdirectory(${folder})
    endif()
  endforeach()
endfunction()
