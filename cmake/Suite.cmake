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

# suite_test_code_options(TARGET): a test program's own sources are built
# for building fast. They drive the code under test, which keeps the
# build's optimisation, and wait on browsers and windows, so they are not
# optimised (GoogleTest's assertions take the optimiser longer than
# anything else in the suite); and they are compiled eight to a unit, so
# the headers they share are read once for eight. Together this more than
# halves what the test programs cost to build. Names a test source keeps
# to itself therefore share a unit with seven others: helpers that several
# tests need belong in a test-support header. The test programs' shared
# precompiled header is made with the same options.
function(suite_test_code_options target)
  target_compile_options(${target} PRIVATE -O0)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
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
  suite_test_code_options(${name})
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

# suite_precompile_headers(): every C++ target of the build reuses one of
# three precompiled headers (cmake/suite_precompiled.h, the standard library,
# and GoogleTest for the test programs), so the headers nearly every source
# includes are parsed once per build. Three, because the compiler takes a
# precompiled header only with the code model it was made with: libraries
# (-fPIC), programs (-fPIE), and test programs. Called once, after every
# module has been added, so that every target gets it, later ones included.
# A target with a visibility preset or with C sources keeps to its own
# headers: the shared ones carry default visibility and are C++ only. So
# does a target that turns precompiled headers off (the fuzzers: their
# harness is compiled with flags the shared headers were not made with).
set(SUITE_PRECOMPILED_HEADER ${CMAKE_CURRENT_LIST_DIR}/suite_precompiled.h)
function(suite_precompile_headers)
  set(host_source ${CMAKE_BINARY_DIR}/precompiled/host.cpp)
  file(CONFIGURE OUTPUT ${host_source} CONTENT "int main() { return 0; }\n")
  add_library(suite_precompiled_library OBJECT ${host_source})
  add_executable(suite_precompiled_program ${host_source})
  add_executable(suite_precompiled_test ${host_source})
  set(hosts suite_precompiled_library suite_precompiled_program suite_precompiled_test)
  foreach(host IN LISTS hosts)
    set_target_properties(${host} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/precompiled)
    target_precompile_headers(${host} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${SUITE_PRECOMPILED_HEADER}>")
  endforeach()
  target_link_libraries(suite_precompiled_test PRIVATE GTest::gtest)
  suite_test_code_options(suite_precompiled_test)
  target_precompile_headers(suite_precompiled_test PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>")

  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      # The schema's library reuses no host: build folders made when the
      # shared header held the schema still list its generated header among
      # the hosts' inputs, and that library waiting for a host would close
      # a cycle there.
      if(target IN_LIST hosts OR target STREQUAL "schema")
        continue()
      endif()
      get_target_property(type ${target} TYPE)
      get_target_property(sources ${target} SOURCES)
      get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
      get_target_property(no_precompiled ${target} DISABLE_PRECOMPILE_HEADERS)
      set(c_sources ${sources})
      list(FILTER c_sources INCLUDE REGEX "\\.c$")
      list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
      # The hosts hold C++ headers only, which a target with C sources
      # cannot reuse.
      if(NOT sources OR c_sources OR visibility OR no_precompiled)
        continue()
      endif()
      get_target_property(libraries ${target} LINK_LIBRARIES)
      if(type STREQUAL "EXECUTABLE")
        if(libraries AND ("GTest::gtest" IN_LIST libraries OR "test_support" IN_LIST libraries))
          target_precompile_headers(${target} REUSE_FROM suite_precompiled_test)
        else()
          target_precompile_headers(${target} REUSE_FROM suite_precompiled_program)
        endif()
      elseif(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
        target_precompile_headers(${target} REUSE_FROM suite_precompiled_library)
      endif()
    endforeach()
  endwhile()
endfunction()
