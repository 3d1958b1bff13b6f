# Long random scans run at their full counts in one optimised build (NUMLAB_LONG_SCANS ON,
# the default preset) and as a short seeded slice in the others; a test reads the choice
# from the macro NUMLAB_LONG_SCANS (1 or 0).
option(NUMLAB_LONG_SCANS "Run the long random scans of the tests at their full counts" OFF)

# numlab_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One GoogleTest executable, its cases registered with CTest one by one; nothing when
# BUILD_TESTING is off.
function(numlab_add_gtest name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE NUMLAB_BIN_DIR="${NUMLAB_BIN_DIR}"
                                             NUMLAB_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             NUMLAB_LONG_SCANS=$<BOOL:${NUMLAB_LONG_SCANS}>)
  # The tests' own code is built at -O1 in the optimised builds: it runs the product code
  # (built at the build's level) and the level costs its compile a third of the time.
  if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
    target_compile_options(${name} PRIVATE -O1)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
