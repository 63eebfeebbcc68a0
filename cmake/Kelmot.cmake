# Build helpers shared by every folder.

set(KELMOT_TESTDATA_DEFAULT "${CMAKE_SOURCE_DIR}/../shared/testdata" CACHE PATH
    "Folder of the real ODX/PDX files the tests read (KELMOT_TESTDATA overrides it at run time)")
set(KELMOT_ODXTOOLS_DEFAULT "${CMAKE_SOURCE_DIR}/../shared/odxtools" CACHE PATH
    "Folder of the strict ODX reader the tests judge exports by (KELMOT_ODXTOOLS overrides it at run time)")

# A build checked by AddressSanitizer and UndefinedBehaviorSanitizer (scripts/sanitize.sh). Every target
# takes the flags, the precompiled headers too, whose flags must match their users'.
option(KELMOT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(KELMOT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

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

# The precompiled header holds the standard library only. GCC instantiates again, in every unit,
# what the headers of a precompiled header left pending, so the Qt headers in it cost some 3.5 s
# of every unit that includes it, while fewer than one unit in ten uses Qt: those include what
# they use. It is built twice in all, not once per target: one built for library code (-fPIC)
# can't serve a program (-fPIE). The targets link Qt so that their flags match the Qt targets'.
function(kelmot_pch_targets)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  foreach(kind lib exe)
    if(kind STREQUAL "lib")
      add_library(kelmot_pch_std_${kind} STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_main.cpp)
    else()
      add_executable(kelmot_pch_std_${kind} ${CMAKE_SOURCE_DIR}/cmake/pch_main.cpp)
    endif()
    target_link_libraries(kelmot_pch_std_${kind} PRIVATE Qt6::Widgets)
    target_precompile_headers(kelmot_pch_std_${kind} PRIVATE <string> <vector> <map> <memory> <functional>)
    kelmot_fresh_pch(kelmot_pch_std_${kind})
  endforeach()
  kelmot_test_pch_targets()
endfunction()

# A precompiled header is built anew from its headers, never over the old .gch (cmake/fresh_pch.sh).
function(kelmot_fresh_pch target)
  set_target_properties(${target} PROPERTIES
    CXX_COMPILER_LAUNCHER "${CMAKE_SOURCE_DIR}/cmake/fresh_pch.sh;${KELMOT_CCACHE}")
endfunction()

# Test sources are compiled at this level, not the build type's: they spend their time in the
# Release libraries they link, and compile at a fraction of the cost. What the product is made
# of keeps the build type's flags.
set(KELMOT_TEST_OPTIMIZE -O0 CACHE STRING "Optimisation of the test sources")
# Test sources are compiled in batches, several to a unit: most of a test unit's time goes into the
# headers and templates that every unit of its folder parses and instantiates again, not into its own
# cases. A batch of six takes about half the time of its six units alone.
set(KELMOT_TEST_UNITY_BATCH 6 CACHE STRING "Test sources compiled together in one unit (0: all of a folder)")

# The test executables' precompiled headers: GoogleTest, the standard library and the object
# database's interfaces for all, the MFC layer for the Qt tests; no Qt headers, for the reason
# given above. Built with the test sources' flags, else the compiler would have to ignore them.
function(kelmot_test_pch_targets)
  find_package(GTest REQUIRED)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  # Qt Test puts the absolute source and build folder of each target on every unit's command
  # line, for QFINDTESTDATA and QTEST_MAIN, which the tests don't use: a clone in another folder
  # would miss the compiler cache, and no unit could use the precompiled header.
  get_target_property(defs Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER defs EXCLUDE REGEX "^QT_TESTCASE_")
  set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${defs}")
  set(core <gtest/gtest.h>
      <algorithm> <atomic> <chrono> <filesystem> <fstream> <functional> <map> <memory> <set>
      <sstream> <string> <thread> <vector>
      [["platform/orvadb/orvadb.h"]] [["platform/orvadb/odx/odx_import.h"]])
  foreach(kind core qt)
    add_executable(kelmot_pch_gtest_${kind} ${CMAKE_SOURCE_DIR}/cmake/pch_main.cpp)
    target_include_directories(kelmot_pch_gtest_${kind} PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(kelmot_pch_gtest_${kind} PRIVATE ${KELMOT_TEST_OPTIMIZE})
    target_link_libraries(kelmot_pch_gtest_${kind} PRIVATE GTest::gmock)
    kelmot_fresh_pch(kelmot_pch_gtest_${kind})
  endforeach()
  target_precompile_headers(kelmot_pch_gtest_core PRIVATE ${core})
  target_link_libraries(kelmot_pch_gtest_qt PRIVATE Qt6::Widgets Qt6::Test)
  target_precompile_headers(kelmot_pch_gtest_qt PRIVATE ${core}
    [["platform/mfc/afxwin.h"]] [["platform/mfc/afxstr.h"]] [["platform/mfc/afxres.h"]]
    [["platform/mfc/afxapp.h"]] [["platform/mfc/afxcmn.h"]] [["platform/mfc/afxcoll.h"]]
    [["platform/mfc/afxframe.h"]] [["platform/mfc/afxdocview.h"]] [["platform/mfc/afxprompt.h"]]
    [["platform/mfc/afxgdi.h"]] [["platform/mfc/afxmenu.h"]] [["platform/mfc/afxbars.h"]]
    [["platform/mfc/afxdisp.h"]])
  # Made once, linked into every test executable (tests/support/fresh_registry.cpp).
  add_library(kelmot_fresh_registry OBJECT ${CMAKE_SOURCE_DIR}/tests/support/fresh_registry.cpp)
endfunction()

function(kelmot_use_qt target)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_link_libraries(${target} PUBLIC Qt6::Widgets)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_precompile_headers(${target} REUSE_FROM kelmot_pch_std_exe)
  else()
    target_precompile_headers(${target} REUSE_FROM kelmot_pch_std_lib)
  endif()
endfunction()

# kelmot_test(name [QT] SOURCES ... [SEPARATE ...] [LIBS ...] [TIMEOUT s])
# One GoogleTest executable per test folder, registered with CTest as one test. Tests get
# the default test-data folder compiled in; KELMOT_TESTDATA moves it at run time.
# The sources are compiled in batches of KELMOT_TEST_UNITY_BATCH (see there); SEPARATE names those
# of SOURCES that are compiled on their own, because their file-local helpers would meet another
# file's of the same name in a batch.
function(kelmot_test name)
  cmake_parse_arguments(KT "QT;NO_MAIN" "TIMEOUT" "SOURCES;SEPARATE;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${KT_SOURCES} $<TARGET_OBJECTS:kelmot_fresh_registry>)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  # -Wno-subobject-linkage: a batch includes its sources, and GCC takes a fixture of a source's
  # anonymous namespace, seen through an #include, for one declared in a header.
  # -Wno-dangling-else: GoogleTest's assertions expand to an if of their own, so a guarded
  # "if (x) EXPECT_..." reads to GCC as an ambiguous else.
  target_compile_options(${name} PRIVATE -Wall -Wno-unused-parameter -Wno-subobject-linkage
                         -Wno-dangling-else ${KELMOT_TEST_OPTIMIZE})
  # The folders come from kelmot_test_paths (tests/support/testdata.h), never as definitions
  # here: an absolute path on every test unit's command line would make a clone miss the cache.
  target_link_libraries(${name} PRIVATE ${KT_LIBS} kelmot_test_paths GTest::gmock)
  if(KT_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Test)
    target_precompile_headers(${name} REUSE_FROM kelmot_pch_gtest_qt)
  else()
    target_precompile_headers(${name} REUSE_FROM kelmot_pch_gtest_core)
  endif()
  if(NOT KT_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KELMOT_TEST_UNITY_BATCH})
  if(KT_SEPARATE)
    set_source_files_properties(${KT_SEPARATE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  if(NOT KT_TIMEOUT)
    set(KT_TIMEOUT 600)
  endif()
  if(KELMOT_SANITIZE)
    # The checked code runs some three times slower.
    math(EXPR KT_TIMEOUT "${KT_TIMEOUT} * 3")
  endif()
  # The registry folder is a fresh one per run (tests/support/fresh_registry.cpp).
  set_tests_properties(${name} PROPERTIES TIMEOUT ${KT_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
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
  set(timeout 120)
  if(KELMOT_SANITIZE)
    set(timeout 360)
  endif()
  set_tests_properties(bench_${name} PROPERTIES LABELS bench TIMEOUT ${timeout} ENVIRONMENT "${environment}")
endfunction()
