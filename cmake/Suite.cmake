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

# suite_test(NAME LABEL module SOURCES... [DEPENDS libs...] [DISPLAY] [BROWSER])
# One GoogleTest executable; each test runs in its own fresh HOME and XDG
# folders (see tests/support), and carries the module's folder as its label.
function(suite_test name)
  cmake_parse_arguments(ARG "DISPLAY;BROWSER" "LABEL" "SOURCES;DEPENDS" ${ARGN})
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
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 300)
endfunction()

include(GoogleTest)
