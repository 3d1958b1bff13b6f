# cmake -DROOT=<tree> -P check_include_floors.cmake
#
# The libraries stand in floors; a library source may include headers of its own library and
# of libraries on lower floors only, never test-only code (testing/, tests/). A library is a
# folder, or a few files of one (named by their path without the extension) that stand on a
# floor of their own above the rest of it. Libraries that compute and never talk (I/O-free)
# include nothing of the console or the graphics, whatever their floor. Inside a folder the
# includes form no circle. Test code (*_test.cpp, *_fuzz.cpp, testing/, tests/, bench/,
# fuzz/) stands above everything and is not checked. Ends with an error listing every
# include that breaks the rule.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P check_include_floors.cmake")
endif()

# Library and floor, most specific first: the files of a folder that stand apart before
# the folder.
set(_floors
    services/graphics/displays 4
    services/graphics/tools 4
    services/graphics 3
    services/console 2
    services/text 1
    services/real 0
    chart 4
    root_finders/solve 4
    root_finders 3
    nozzle_study 5
    spline_study 5
    lagrange_point 5
    nozzle_bisect/second_method_search 6
    nozzle_bisect 7
    spline_point 6
    nozzle_compare 7
    interp_compare 8)

# The searches of the root finders: the solve_* wrappers above them do the talking.
set(_io_free root_finders nozzle_bisect/second_method_search)
set(_io_folders services/console services/graphics chart)

# _folder_of(path out_folder out_floor): the library of a path relative to ROOT: a folder
# it lies in, or the files it is one of.
function(_folder_of path out_folder out_floor)
  set(folder "")
  set(floor "")
  set(rest ${_floors})
  while(rest)
    list(POP_FRONT rest name level)
    string(LENGTH "${name}/" len)
    string(SUBSTRING "${path}" 0 ${len} head)
    string(REGEX REPLACE "\\.[^./]*$" "" stem "${path}")
    if(head STREQUAL "${name}/" OR stem STREQUAL name)
      set(folder ${name})
      set(floor ${level})
      break()
    endif()
  endwhile()
  set(${out_folder} "${folder}" PARENT_SCOPE)
  set(${out_floor} "${floor}" PARENT_SCOPE)
endfunction()

function(_is_test_code path out)
  if(path MATCHES "(^|/)(testing|tests|bench|fuzz)/" OR path MATCHES "_(test|fuzz)\\.(cpp|hpp)$")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE _sources RELATIVE ${ROOT} ${ROOT}/*.cpp ${ROOT}/*.hpp)
set(_faults "")
set(_nodes "")
foreach(source IN LISTS _sources)
  if(source MATCHES "^(build|\\.git)/")
    continue()
  endif()
  _is_test_code(${source} test_code)
  _folder_of(${source} folder floor)
  if(test_code OR folder STREQUAL "")
    continue()
  endif()
  list(APPEND _nodes ${source})
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(edges_${source} "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" target "${line}")
    _is_test_code(${target} target_test)
    _folder_of(${target} target_folder target_floor)
    set(talks FALSE)
    foreach(io IN LISTS _io_folders)
      if(target_folder STREQUAL io OR target_folder MATCHES "^${io}/")
        set(talks TRUE)
      endif()
    endforeach()
    if(target_test)
      list(APPEND _faults "${source} includes test-only ${target}")
    elseif(talks AND folder IN_LIST _io_free)
      list(APPEND _faults "${source} (${folder}, I/O-free) includes ${target}")
    elseif(target_folder STREQUAL folder)
      list(APPEND edges_${source} ${target})
    elseif(target_folder STREQUAL "")
      list(APPEND _faults "${source} includes ${target}, which belongs to no library")
    elseif(NOT target_floor LESS floor)
      list(APPEND _faults "${source} (${folder}, floor ${floor}) includes ${target} (${target_folder}, floor ${target_floor})")
    endif()
  endforeach()
endforeach()

# Circles inside a folder: peel off files whose includes are all peeled; what stays is on
# a circle (or includes one).
set(_left ${_nodes})
set(_peeled "")
set(_progress TRUE)
while(_progress AND _left)
  set(_progress FALSE)
  set(_still "")
  foreach(node IN LISTS _left)
    set(ready TRUE)
    foreach(target IN LISTS edges_${node})
      if(target IN_LIST _nodes AND NOT target IN_LIST _peeled)
        set(ready FALSE)
        break()
      endif()
    endforeach()
    if(ready)
      list(APPEND _peeled ${node})
      set(_progress TRUE)
    else()
      list(APPEND _still ${node})
    endif()
  endforeach()
  set(_left ${_still})
endwhile()
foreach(node IN LISTS _left)
  list(APPEND _faults "${node} is on an include circle: ${edges_${node}}")
endforeach()

if(_faults)
  list(JOIN _faults "\n  " text)
  message(FATAL_ERROR "includes against the floors:\n  ${text}")
endif()
list(LENGTH _nodes count)
message(STATUS "include floors: ${count} library files, every include runs downwards")
