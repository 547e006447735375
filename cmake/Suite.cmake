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

# suite_test(NAME LABEL module [more labels...] SOURCES... [DEPENDS libs...] [DISPLAY] [BROWSER]
#            [RESOURCE_LOCK locks... [LOCKED_TESTS regex]])
# One GoogleTest executable; each test runs in its own fresh HOME and XDG
# folders (see testing/), and carries the module's folder as its label.
# The private home does not cover what is per user rather than per folder
# (processes by image name, ending processes by name): a test that cannot
# give such things names of its own holds a RESOURCE_LOCK named after them
# ("process Wakestone") with every test it could meet; LOCKED_TESTS narrows
# the locks to the tests whose full name matches.
function(suite_test name)
  cmake_parse_arguments(ARG "DISPLAY;BROWSER" "LOCKED_TESTS" "LABEL;SOURCES;DEPENDS;RESOURCE_LOCK" ${ARGN})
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
  # Labels and locks are set by a file of our own that ctest reads after the
  # discovered tests: the discovery's PROPERTIES cannot carry lists.
  set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  set(text "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\n")
  if(ARG_RESOURCE_LOCK)
    if(NOT DEFINED ARG_LOCKED_TESTS)
      set(ARG_LOCKED_TESTS ".*")
    endif()
    string(APPEND text
      "  foreach(test IN LISTS ${name}_TESTS)\n"
      "    if(test MATCHES [==[${ARG_LOCKED_TESTS}]==])\n"
      "      set_tests_properties(\${test} PROPERTIES RESOURCE_LOCK [==[${ARG_RESOURCE_LOCK}]==])\n"
      "    endif()\n"
      "  endforeach()\n")
  endif()
  string(APPEND text "endif()\n")
  file(WRITE ${properties_file} "${text}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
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
