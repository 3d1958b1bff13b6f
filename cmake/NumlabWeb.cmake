# The page of the browser build: build/web/site holds index.html, its scripts and style,
# and each program as <program>.js with <program>.wasm, compiled from the same sources as
# the native programs. Any static web server can serve the folder as it is.
set(NUMLAB_PROGRAMS nozzle_study nozzle_bisect nozzle_compare spline_study spline_point lagrange_point
                    interp_compare)
set(NUMLAB_SITE_DIR ${CMAKE_BINARY_DIR}/site)

# Asyncify (the waits for the page's keys) rewrites every function that may be on the stack
# while the program waits, and takes every indirect call and every call made under a C++
# try block or cleanup (emscripten's invoke_*) for one that may wait. The functions below
# never reach a wait: the C library's formatting and exit, the C++ library's strings,
# containers, allocation and exceptions, the programs' text and number formats, the line
# editor, and the chart's data and print-style exports. Left as they are, they link in a
# third less time and make the programs a sixth smaller. Every name or pattern must match
# in each program it is given to (the programs with charts, all but spline_point, get the
# second list too).
set(_numlab_never_waits
  printf_core out pad fmt_fp pop_arg snprintf __stdio_exit close_file
  "operator new*" "std::__2::basic_string*" "std::__2::__throw_*" "std::__2::__vector_base*"
  "std::__2::allocator_traits*" "std::__2::system_error*"
  "std::__2::error_category*" "std::__2::__do_message*" "std::__2::__generic_error_category*"
  "std::__2::__system_error_category*" "std::__2::__libcpp_refstring*" "std::logic_error*"
  "std::runtime_error*" "std::out_of_range*" "std::length_error*" "std::terminate*" "__cxa_*"
  "__cxxabiv1::*" __dynamic_cast "numlab::cp866_to_utf8*" "numlab::utf8_to_cp866*"
  "numlab::format_real*" "numlab::Utf8ToCp866Decoder::*" "numlab::LineEditor::*"
  "numlab::LineSplitter::*")
set(_numlab_never_waits_charts
  "std::__2::vector*" "void std::__2::vector*" "std::__2::enable_if*" "std::__2::to_string*"
  "cairo_*" "numlab_svg_*" "numlab::graphics::chart_csv*" "numlab::graphics::print_style_svg*"
  "numlab::graphics::draw_print_style*")
string(REPLACE ";" "\n" _numlab_list "${_numlab_never_waits}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/asyncify_never_waits.txt CONTENT "${_numlab_list}\n")
string(REPLACE ";" "\n" _numlab_list "${_numlab_never_waits};${_numlab_never_waits_charts}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/asyncify_never_waits_charts.txt CONTENT "${_numlab_list}\n")

foreach(program IN LISTS NUMLAB_PROGRAMS)
  if(program STREQUAL spline_point)
    set(_numlab_remove ${CMAKE_BINARY_DIR}/asyncify_never_waits.txt)
  else()
    set(_numlab_remove ${CMAKE_BINARY_DIR}/asyncify_never_waits_charts.txt)
  endif()
  set_target_properties(${program} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${NUMLAB_SITE_DIR})
  # -O2 at the link: wasm-opt's -O3 takes twice as long for no speed the page shows.
  target_link_options(${program} PRIVATE
    -O2
    -sASYNCIFY
    -sASYNCIFY_REMOVE=@${_numlab_remove}
    -sASYNCIFY_STACK_SIZE=65536
    -sMODULARIZE
    -sEXPORT_NAME=numlab_${program}
    -sENVIRONMENT=web
    -sEXIT_RUNTIME
    -sEXPORTED_RUNTIME_METHODS=ENV
    -sALLOW_MEMORY_GROWTH
    -sTOTAL_STACK=1MB
    --post-js ${PROJECT_SOURCE_DIR}/web/fast_exports.js)
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/fast_exports.js ${_numlab_remove})
endforeach()

set(_numlab_page_files index.html numlab_page.js numlab_terminal.js numlab_page.css)
set(_numlab_page_outputs)
foreach(file IN LISTS _numlab_page_files)
  add_custom_command(OUTPUT ${NUMLAB_SITE_DIR}/${file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${file} ${NUMLAB_SITE_DIR}/${file}
                     DEPENDS ${PROJECT_SOURCE_DIR}/web/${file}
                     VERBATIM)
  list(APPEND _numlab_page_outputs ${NUMLAB_SITE_DIR}/${file})
endforeach()
add_custom_target(numlab_page ALL DEPENDS ${_numlab_page_outputs})

# Most of a compile in the browser build is spent in the C++ library's headers: they are
# compiled once, into a precompiled header that every target of the build reuses.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/numlab_web_prelude.cpp CONTENT "// The precompiled headers' own unit.\n")
add_library(numlab_web_prelude OBJECT ${CMAKE_BINARY_DIR}/numlab_web_prelude.cpp)
target_precompile_headers(numlab_web_prelude PRIVATE
  <algorithm> <array> <cmath> <cstdint> <cstdio> <functional> <memory> <optional> <span> <string>
  <string_view> <vector>)
function(_numlab_reuse_prelude directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$" AND NOT target STREQUAL numlab_web_prelude)
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM numlab_web_prelude)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    _numlab_reuse_prelude(${subdirectory})
  endforeach()
endfunction()
_numlab_reuse_prelude(${PROJECT_SOURCE_DIR})
