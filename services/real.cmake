# The 48-bit Real and its exact decimal conversions.
set(_real_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(numlab_real STATIC ${_real_dir}/real.cpp ${_real_dir}/real_decimal.cpp)
target_include_directories(numlab_real PUBLIC ${PROJECT_SOURCE_DIR})

# The tests check every result against exact rational arithmetic (GMP, tests only).
pkg_check_modules(GMPXX REQUIRED IMPORTED_TARGET gmpxx)
numlab_add_gtest(real_test SOURCES ${_real_dir}/real_test.cpp LIBS numlab_real PkgConfig::GMPXX)
numlab_add_gtest(real_decimal_test SOURCES ${_real_dir}/real_decimal_test.cpp
                 LIBS numlab_real PkgConfig::GMPXX)
if(NUMLAB_SANITIZE)
  # Fewer random cases where every operation runs instrumented (the sanitizer build
  # is also unoptimised); the normal build keeps the full count.
  target_compile_definitions(real_test PRIVATE NUMLAB_REAL_RANDOM_CASES=300000)
  target_compile_definitions(real_decimal_test PRIVATE NUMLAB_REAL_RANDOM_CASES=100000)
endif()
