# Long random scans run at their full counts in one optimised build (NUMLAB_LONG_SCANS ON,
# the default preset) and as a short seeded slice in the others; a test reads the choice
# from the macro NUMLAB_LONG_SCANS (1 or 0).
option(NUMLAB_LONG_SCANS "Run the long random scans of the tests at their full counts" OFF)

# GoogleTest's header (and the standard headers it includes) is compiled once, by
# numlab_test_headers, and every test executable reuses that precompiled header: parsing it
# took two thirds of a test source's compile. g++'s also holds the standard headers most
# tests include; clang's, which the static checks read, holds GoogleTest's only, so that
# they do not walk other headers in every test program. The target carries the
# same flags as the tests (a precompiled header is only valid with them).
set(NUMLAB_TEST_DEFINITIONS NUMLAB_BIN_DIR="${NUMLAB_BIN_DIR}" NUMLAB_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                            NUMLAB_LONG_SCANS=$<BOOL:${NUMLAB_LONG_SCANS}>)
function(numlab_test_flags name)
  target_link_libraries(${name} PRIVATE GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE ${NUMLAB_TEST_DEFINITIONS})
  # The tests' own code is built at -O1 in the optimised builds: it runs the product code
  # (built at the build's level) and the level costs its compile a third of the time.
  if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
    target_compile_options(${name} PRIVATE -O1)
  endif()
  # g++ 12 forgets, for code inlined from a precompiled header, that it comes from a system
  # header, and then reports libstdc++'s known false bounds and overflow warnings in
  # std::string's appends as the test's (the same sources build clean without the header
  # precompiled). Those four late warnings are left to the product code there; the
  # sanitized build checks the tests' memory accesses as they run.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
                                           -Wno-restrict)
  endif()
endfunction()
if(BUILD_TESTING)
  set(_numlab_pch_source ${CMAKE_BINARY_DIR}/numlab_test_headers.cpp)
  if(NOT EXISTS ${_numlab_pch_source})
    file(WRITE ${_numlab_pch_source} "// The precompiled test headers' own translation unit.\n")
  endif()
  add_library(numlab_test_headers OBJECT ${_numlab_pch_source})
  numlab_test_flags(numlab_test_headers)
  target_precompile_headers(numlab_test_headers PRIVATE <gtest/gtest.h>)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_precompile_headers(numlab_test_headers PRIVATE <algorithm> <array> <cmath> <cstdint> <filesystem>
                              <optional> <string_view>)
  endif()
endif()

# numlab_add_gtest(NAME [OWN_HEADERS] SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One GoogleTest executable, its cases registered with CTest one by one; nothing when
# BUILD_TESTING is off. OWN_HEADERS: the libraries add macros that the standard headers read
# (SDL2's _REENTRANT), so the shared precompiled header cannot serve; the sources parse
# their headers themselves.
function(numlab_add_gtest name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "OWN_HEADERS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  numlab_test_flags(${name})
  if(NOT ARG_OWN_HEADERS)
    target_precompile_headers(${name} REUSE_FROM numlab_test_headers)
  endif()
  # A test program's sources are compiled as one (a unity source): they share its headers'
  # parse, and the static checks analyse them the same way.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests UNITY_BUILD ON
                                           UNITY_BUILD_BATCH_SIZE 0)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
