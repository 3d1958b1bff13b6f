# Install rules: the five programs into bin/, their man pages into share/man/man1.
#   cmake --install build/default --prefix /usr/local
#
# The same file, run as a script, checks those rules (the CTest test install_rules):
#   cmake -DBUILD_DIR=... -DPREFIX=... -P cmake/NumlabInstall.cmake
# It installs into a fresh PREFIX, checks every file is there, and runs the installed
# spline_point once.

set(NUMLAB_PROGRAMS nozzle_study nozzle_bisect spline_study spline_point lagrange_point)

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

  add_test(NAME install_rules
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DPREFIX=${CMAKE_BINARY_DIR}/install_rules_prefix
                   -P ${CMAKE_CURRENT_LIST_FILE})
  return()
endif()

# --- Script mode: the check ------------------------------------------------------------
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

# Exactly the programs and the pages, nothing else.
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
set(expected)
foreach(program IN LISTS NUMLAB_PROGRAMS)
  list(APPEND expected bin/${program} share/man/man1/${program}.1)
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
file(REMOVE_RECURSE ${PREFIX})
