# Holds every include of the engine's sources to the layer graph of
# cmake/KavexLayers.cmake. Run by the "Build.Layers" test:
#   cmake -DMAP=<build>/KavexLayerMap.cmake -DROOT=<source> -P cmake/CheckLayers.cmake
# A file belongs to the library that compiles it; a header to the layer whose
# longest path prefix names it. Test helpers (names with "Test" in them)
# belong to their layer's tests. Fails listing file:line for every include of
# a layer that the including file's layer does not depend on, and for every
# source compiled by a library its path does not belong to.
cmake_minimum_required(VERSION 3.25)
include(${MAP})

set(KAVEX_ALL_LIBS ${KAVEX_LAYERS} ${KAVEX_TEST_LIBRARIES} KavexPlayer)
foreach(lib IN LISTS KAVEX_ALL_LIBS)
  foreach(source IN LISTS KAVEX_LAYER_SOURCES_${lib})
    set(OWNER_${source} ${lib})
  endforeach()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/KavexLayerPaths.cmake)
set_property(GLOBAL PROPERTY KAVEX_LAYERS ${KAVEX_LAYERS})
foreach(lib IN LISTS KAVEX_LAYERS)
  set_property(GLOBAL PROPERTY KAVEX_LAYER_PATHS_${lib} ${KAVEX_LAYER_PATHS_${lib}})
endforeach()

# The same headers are included from many files: each path is looked up once.
function(layer_of path out)
  get_property(known GLOBAL PROPERTY KAVEX_LAYER_OF_${path} SET)
  if(known)
    get_property(layer GLOBAL PROPERTY KAVEX_LAYER_OF_${path})
  else()
    kavex_layer_of("${path}" layer)
    set_property(GLOBAL PROPERTY KAVEX_LAYER_OF_${path} "${layer}")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

function(is_test_file path out)
  kavex_is_test_path("${path}" test)
  set(${out} ${test} PARENT_SCOPE)
endfunction()

# Sets <out> to the layers <path> may include.
function(allowed_of path out)
  if(DEFINED OWNER_${path})
    set(${out} ${KAVEX_LAYER_CLOSURE_${OWNER_${path}}} PARENT_SCOPE)
    return()
  endif()
  layer_of("${path}" layer)
  is_test_file("${path}" test)
  set(allowed ${KAVEX_LAYER_CLOSURE_${layer}})
  if(test)
    list(APPEND allowed ${KAVEX_LAYER_CLOSURE_KavexTesting} TESTS)
  endif()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

set(failures "")
file(GLOB_RECURSE files RELATIVE ${ROOT}
  ${ROOT}/Runtime/*.h ${ROOT}/Runtime/*.cpp ${ROOT}/External/*.h ${ROOT}/External/*.cpp
  ${ROOT}/PlatformDependent/*.h ${ROOT}/PlatformDependent/*.cpp ${ROOT}/Modules/*.h ${ROOT}/Modules/*.cpp)

# Every source sits in the library its path belongs to.
foreach(lib IN LISTS KAVEX_LAYERS)
  foreach(source IN LISTS KAVEX_LAYER_SOURCES_${lib})
    if(NOT source MATCHES "^(Runtime|External|PlatformDependent|Modules)/")
      continue()
    endif()
    layer_of("${source}" layer)
    is_test_file("${source}" test)
    if(NOT layer STREQUAL lib)
      list(APPEND failures "${source}: compiled by ${lib} but belongs to ${layer}")
    elseif(test AND NOT lib STREQUAL "KavexTesting")
      list(APPEND failures "${source}: a test source compiled by ${lib}, not by its test library")
    endif()
  endforeach()
endforeach()
foreach(lib IN LISTS KAVEX_TEST_LIBRARIES)
  foreach(source IN LISTS KAVEX_LAYER_SOURCES_${lib})
    layer_of("${source}" layer)
    if(source MATCHES "^(Runtime|External|PlatformDependent|Modules)/" AND NOT layer IN_LIST KAVEX_LAYER_CLOSURE_${lib})
      list(APPEND failures "${source}: tests of ${layer} compiled by ${lib}")
    endif()
  endforeach()
endforeach()

foreach(file IN LISTS files)
  allowed_of("${file}" allowed)
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(Runtime|External|PlatformDependent|Modules)/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
    layer_of("${included}" layer)
    is_test_file("${included}" test)
    if(test AND NOT "TESTS" IN_LIST allowed AND NOT DEFINED OWNER_${file})
      list(APPEND failures "${file}: includes the test helper ${included}")
    elseif(test AND DEFINED OWNER_${file} AND NOT OWNER_${file} IN_LIST KAVEX_TEST_LIBRARIES
           AND NOT OWNER_${file} STREQUAL "KavexTesting" AND NOT OWNER_${file} STREQUAL "KavexPlayer")
      list(APPEND failures "${file}: includes the test helper ${included}")
    elseif(NOT layer IN_LIST allowed)
      list(APPEND failures "${file}: includes ${included} (${layer}), which its layer does not depend on")
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes across the layer graph:\n  ${text}")
endif()
message(STATUS "${count} files follow the layer graph")
