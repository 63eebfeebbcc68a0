# Build helpers shared by every folder.

set(KELMOT_TESTDATA_DEFAULT "${CMAKE_SOURCE_DIR}/../shared/testdata" CACHE PATH
    "Folder of the real ODX/PDX files the tests read (KELMOT_TESTDATA overrides it at run time)")

# add_subdirectory for every direct child of DIR that has a CMakeLists.txt, recursing into
# children that only group further folders.
function(kelmot_add_folders dir)
  file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${child} ${CMAKE_BINARY_DIR}/${child})
    elseif(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${child})
      kelmot_add_folders(${child})
    endif()
  endforeach()
endfunction()

function(kelmot_add_test_folders dir)
  file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(child STREQUAL "tests/support")
      continue()
    endif()
    if(EXISTS ${CMAKE_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${child} ${CMAKE_BINARY_DIR}/${child})
    elseif(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${child})
      kelmot_add_test_folders(${child})
    endif()
  endforeach()
endfunction()

# kelmot_library(name [QT] SOURCES ... [LIBS ...])
# One static library per folder. QT turns on Qt (AUTOMOC) and the shared precompiled header.
function(kelmot_library name)
  cmake_parse_arguments(KL "QT" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${KL_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(KL_LIBS)
    target_link_libraries(${name} PUBLIC ${KL_LIBS})
  endif()
  if(KL_QT)
    kelmot_use_qt(${name})
  endif()
endfunction()

# The precompiled header is built twice in all, not once per target: each copy takes some
# 300 MB, and one built for library code (-fPIC) can't serve a program (-fPIE).
function(kelmot_pch_targets)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  foreach(kind lib exe)
    if(kind STREQUAL "lib")
      add_library(kelmot_pch_${kind} STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_main.cpp)
    else()
      add_executable(kelmot_pch_${kind} ${CMAKE_SOURCE_DIR}/cmake/pch_main.cpp)
    endif()
    target_link_libraries(kelmot_pch_${kind} PRIVATE Qt6::Widgets)
    target_precompile_headers(kelmot_pch_${kind} PRIVATE
      <QtWidgets/QtWidgets> <string> <vector> <map> <memory> <functional>)
  endforeach()
endfunction()

function(kelmot_use_qt target)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_link_libraries(${target} PUBLIC Qt6::Widgets)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_precompile_headers(${target} REUSE_FROM kelmot_pch_exe)
  else()
    target_precompile_headers(${target} REUSE_FROM kelmot_pch_lib)
  endif()
endfunction()

# kelmot_test(name [QT] SOURCES ... [LIBS ...] [TIMEOUT s])
# One GoogleTest executable per test folder, registered with CTest as one test. Tests get
# the default test-data folder compiled in; KELMOT_TESTDATA moves it at run time.
function(kelmot_test name)
  cmake_parse_arguments(KT "QT;NO_MAIN" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${KT_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -Wall -Wno-unused-parameter)
  # The folders come from kelmot_test_paths (tests/support/testdata.h), never as definitions
  # here: an absolute path on every test unit's command line would make a clone miss the cache.
  target_link_libraries(${name} PRIVATE ${KT_LIBS} kelmot_test_paths GTest::gmock)
  if(KT_QT)
    kelmot_use_qt(${name})
  endif()
  if(NOT KT_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  if(NOT KT_TIMEOUT)
    set(KT_TIMEOUT 600)
  endif()
  # Each test executable gets a registry folder of its own, so no test touches the user's
  # settings or another test's.
  set_tests_properties(${name} PROPERTIES TIMEOUT ${KT_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KELMOT_REGISTRY_DIR=${CMAKE_BINARY_DIR}/test-registry/${name}")
endfunction()

# kelmot_bench(name SOURCES ... [LIBS ...] [SMOKE_ARGS ...] [SMOKE_ENV ...]): built with everything into
# build/bench. The tests run each once, small (SMOKE_ARGS and SMOKE_ENV choose the size), as the CTest
# test bench_<name> labelled "bench": it must start, print its figures and end with status 0, so a
# broken benchmark fails CI; its figures are not judged there.
function(kelmot_bench name)
  cmake_parse_arguments(KB "" "" "SOURCES;LIBS;SMOKE_ARGS;SMOKE_ENV" ${ARGN})
  add_executable(${name} ${KB_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${KB_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_test(NAME bench_${name} COMMAND ${name} ${KB_SMOKE_ARGS})
  set(environment QT_QPA_PLATFORM=offscreen KELMOT_REGISTRY_DIR=${CMAKE_BINARY_DIR}/test-registry/bench_${name} ${KB_SMOKE_ENV})
  set_tests_properties(bench_${name} PROPERTIES LABELS bench TIMEOUT 120 ENVIRONMENT "${environment}")
endfunction()
