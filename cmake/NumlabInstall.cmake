# Install rules: the seven programs into bin/, their man pages into share/man/man1, and
# the display modules this build made (terminal, window) and the chart file encoders
# (PNG, vector) into lib/numlab, where the
# programs look for them (../lib/numlab from their own folder).
#   cmake --install build/default --prefix /usr/local
#
# The same file, run as a script, checks those rules (the CTest test install_rules):
#   cmake -DBUILD_DIR=... -DPREFIX=... [-DMODULE_DIR=lib/numlab -DMODULES=a.so;b.so]
#         -P cmake/NumlabInstall.cmake
# It installs into a fresh PREFIX, checks every file is there, runs the installed
# spline_point once, and sees the installed lagrange_point load its window module from
# PREFIX.

set(NUMLAB_PROGRAMS nozzle_study nozzle_bisect nozzle_compare spline_study spline_point lagrange_point
                    interp_compare)

if(NOT CMAKE_SCRIPT_MODE_FILE)
  include(GNUInstallDirs)
  # A program missing from the build is left out with a warning (the test then fails),
  # so that the rest of the tree still configures.
  set(_numlab_built_programs)
  foreach(program IN LISTS NUMLAB_PROGRAMS)
    if(TARGET ${program})
      list(APPEND _numlab_built_programs ${program})
    else()
      message(WARNING "install: the program ${program} is not defined by this build")
    endif()
  endforeach()
  install(TARGETS ${_numlab_built_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(TRANSFORM NUMLAB_PROGRAMS PREPEND ${PROJECT_SOURCE_DIR}/man/ OUTPUT_VARIABLE _numlab_man_pages)
  list(TRANSFORM _numlab_man_pages APPEND .1)
  install(FILES ${_numlab_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # The display modules keep the place they have in the build tree relative to bin/.
  set(_numlab_modules)
  set(_numlab_module_files)
  set(_numlab_module_dir)
  # The chart file encoders (PNG, vector) go beside them.
  foreach(target numlab_terminal_display numlab_window_display numlab_png_encoder numlab_vector_encoder)
    if(TARGET ${target})
      list(APPEND _numlab_modules ${target})
      list(APPEND _numlab_module_files lib${target}.so)
      get_target_property(_numlab_module_out ${target} LIBRARY_OUTPUT_DIRECTORY)
      file(RELATIVE_PATH _numlab_module_dir ${CMAKE_BINARY_DIR} ${_numlab_module_out})
    endif()
  endforeach()
  if(_numlab_modules)
    install(TARGETS ${_numlab_modules} LIBRARY DESTINATION ${_numlab_module_dir})
  endif()

  if(BUILD_TESTING)
    add_test(NAME install_rules
             COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                     -DPREFIX=${CMAKE_BINARY_DIR}/install_rules_prefix
                     "-DMODULE_DIR=${_numlab_module_dir}" "-DMODULES=${_numlab_module_files}"
                     -P ${CMAKE_CURRENT_LIST_FILE})
  endif()
  return()
endif()

# --- Script mode: the check ------------------------------------------------------------
cmake_policy(VERSION 3.25)
foreach(var BUILD_DIR PREFIX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} not given")
  endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${log}")
endif()

# Exactly the programs, the pages and the modules, nothing else.
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
set(expected)
foreach(program IN LISTS NUMLAB_PROGRAMS)
  list(APPEND expected bin/${program} share/man/man1/${program}.1)
endforeach()
foreach(module IN LISTS MODULES)
  list(APPEND expected ${MODULE_DIR}/${module})
endforeach()
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed files:\n  ${installed}\nexpected:\n  ${expected}")
endif()

foreach(program IN LISTS NUMLAB_PROGRAMS)
  file(READ ${PREFIX}/bin/${program} head LIMIT 4 HEX)
  if(NOT head STREQUAL "7f454c46")
    message(FATAL_ERROR "bin/${program} is not an ELF program")
  endif()
  execute_process(COMMAND test -x ${PREFIX}/bin/${program} RESULT_VARIABLE not_executable)
  if(not_executable)
    message(FATAL_ERROR "bin/${program} is not executable")
  endif()
  file(READ ${PREFIX}/share/man/man1/${program}.1 page)
  string(TOUPPER ${program} title)
  if(NOT page MATCHES "^\\.TH ${title} 1 " OR NOT page MATCHES "\n\\.SH ENVIRONMENT\n"
     OR NOT page MATCHES "\n\\.SH EXIT STATUS\n")
    message(FATAL_ERROR "share/man/man1/${program}.1 lacks its title, ENVIRONMENT or EXIT STATUS")
  endif()
endforeach()

# The installed program runs where it was put: spline_point needs only Enter.
file(WRITE ${PREFIX}.enter "\n")
execute_process(COMMAND ${PREFIX}/bin/spline_point INPUT_FILE ${PREFIX}.enter RESULT_VARIABLE status
                OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(REMOVE ${PREFIX}.enter)
if(NOT status EQUAL 0 OR NOT output MATCHES "^range  0\\.41  0\\.41\n")
  message(FATAL_ERROR "installed spline_point: exit ${status}, output:\n${output}${errors}")
endif()

# The installed program finds its window module under PREFIX (not in the build tree): with
# no display server named the window cannot open, so the chart ends the run with exit
# code 1, after the loader's trace shows the module's initialisers run. (The terminal
# module is not tried here: on a developer's terminal it would show the chart and wait.)
if("libnumlab_window_display.so" IN_LIST MODULES)
  file(WRITE ${PREFIX}.point "2.5\n\n\n\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                          NUMLAB_GRAPHICS=window LD_DEBUG=files ${PREFIX}/bin/lagrange_point
                  INPUT_FILE ${PREFIX}.point RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors)
  file(REMOVE ${PREFIX}.point)
  file(REAL_PATH ${PREFIX} real_prefix)  # the program names its folder without links
  string(FIND "${errors}" "calling init: ${real_prefix}/${MODULE_DIR}/libnumlab_window_display.so" loaded)
  if(NOT status EQUAL 1 OR loaded EQUAL -1)
    message(FATAL_ERROR "installed lagrange_point, NUMLAB_GRAPHICS=window without a display: "
                        "exit ${status}, window module loaded from ${PREFIX}: ${loaded}\n${errors}")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
