# Google Benchmark programs (not tests: nothing here is timed against a limit).
#   real_bench   Real + - * /, exp, ln, sin, cos and the decimal expansion beside double
#   chart_bench  drawing a four-curve chart into the raster, encoding its PNG (and, to
#                compare, encoding it with libpng's defaults)
#   console_bench  reading long piped lines and many short ones: linear time, bounded memory
#   reference_root_bench  the long double reference root of nozzle_compare, beside the former one
# bench/measure_runs.sh runs them and times whole program runs.
find_package(benchmark REQUIRED)

add_executable(real_bench ${CMAKE_CURRENT_LIST_DIR}/real_bench.cpp)
target_link_libraries(real_bench PRIVATE numlab_real benchmark::benchmark)

add_executable(chart_bench ${CMAKE_CURRENT_LIST_DIR}/chart_bench.cpp)
target_link_libraries(chart_bench PRIVATE numlab_chart numlab_graphics PNG::PNG benchmark::benchmark)


# real_function_scan: rounding-test fallback rates of exp, ln, sin and cos, and the
# arguments nearest a rounding boundary (not a benchmark; a measurement over random
# arguments on every core).
add_executable(real_function_scan ${CMAKE_CURRENT_LIST_DIR}/real_function_scan.cpp)
target_include_directories(real_function_scan PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(real_function_scan PRIVATE numlab_real)

add_executable(console_bench ${CMAKE_CURRENT_LIST_DIR}/console_bench.cpp)
target_link_libraries(console_bench PRIVATE numlab_console benchmark::benchmark)

add_executable(reference_root_bench ${CMAKE_CURRENT_LIST_DIR}/reference_root_bench.cpp)
target_link_libraries(reference_root_bench PRIVATE numlab_nozzle benchmark::benchmark)
