# Google Benchmark programs (not tests: nothing here is timed against a limit).
#   real_bench   Real + - * /, exp, ln, sin and the decimal expansion beside double
#   chart_bench  drawing a four-curve chart into the raster, encoding its PNG
#   console_bench  reading long piped lines and many short ones: linear time, bounded memory
# bench/measure_runs.sh runs them and times whole program runs.
find_package(benchmark REQUIRED)

add_executable(real_bench ${CMAKE_CURRENT_LIST_DIR}/real_bench.cpp)
target_link_libraries(real_bench PRIVATE numlab_real benchmark::benchmark)

add_executable(chart_bench ${CMAKE_CURRENT_LIST_DIR}/chart_bench.cpp)
target_link_libraries(chart_bench PRIVATE numlab_chart numlab_graphics benchmark::benchmark)

add_executable(console_bench ${CMAKE_CURRENT_LIST_DIR}/console_bench.cpp)
target_link_libraries(console_bench PRIVATE numlab_console benchmark::benchmark)
