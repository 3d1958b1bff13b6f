# The console, number text, the fatal report and the program entry wrapper.
add_library(numlab_console
  ${CMAKE_CURRENT_LIST_DIR}/console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_binding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cp866.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program.cpp)
target_include_directories(numlab_console PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(numlab_console PUBLIC numlab_real)

numlab_add_gtest(console_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/number_text_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/console_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/line_editor_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/cp866_test.cpp
  LIBS numlab_console)


# A small program over the real console, for the tests below: run with piped input and
# on a pseudo-terminal.
add_executable(console_echo_probe ${CMAKE_CURRENT_LIST_DIR}/console_echo_probe.cpp)
target_link_libraries(console_echo_probe PRIVATE numlab_console)
numlab_add_gtest(console_program_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_program_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/line_editor_pty_test.cpp
  LIBS numlab_console util)
add_dependencies(console_program_test console_echo_probe)
