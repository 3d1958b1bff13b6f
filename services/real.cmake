# The 48-bit Real and its exact decimal conversions.
set(_real_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(numlab_real STATIC ${_real_dir}/real.cpp)
target_include_directories(numlab_real PUBLIC ${PROJECT_SOURCE_DIR})

if(EXISTS ${_real_dir}/real_test.cpp)
  numlab_add_gtest(real_test SOURCES ${_real_dir}/real_test.cpp LIBS numlab_real)
endif()
