# The page of the browser build: build/web/site holds index.html, its scripts and style,
# and each program as <program>.js with <program>.wasm, compiled from the same sources as
# the native programs. Any static web server can serve the folder as it is.
set(NUMLAB_PROGRAMS nozzle_study nozzle_bisect nozzle_compare spline_study spline_point lagrange_point
                    interp_compare)
set(NUMLAB_SITE_DIR ${CMAKE_BINARY_DIR}/site)

foreach(program IN LISTS NUMLAB_PROGRAMS)
  set_target_properties(${program} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${NUMLAB_SITE_DIR})
  target_link_options(${program} PRIVATE
    -sASYNCIFY
    -sASYNCIFY_STACK_SIZE=65536
    -sMODULARIZE
    -sEXPORT_NAME=numlab_${program}
    -sENVIRONMENT=web
    -sEXIT_RUNTIME
    -sEXPORTED_RUNTIME_METHODS=ENV
    -sALLOW_MEMORY_GROWTH
    -sTOTAL_STACK=1MB
    --post-js ${PROJECT_SOURCE_DIR}/web/fast_exports.js)
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/fast_exports.js)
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
