# Holds every include of the engine's sources to the layer graph of
# cmake/KavexLayers.cmake. Run by the "Build.Layers" test:
#   cmake -DMAP=<build>/KavexLayerMap.cmake -DROOT=<source> -P cmake/CheckLayers.cmake
# A file belongs to the library that compiles it; a header to the layer its
# path names (KavexLayerPaths.cmake, the rule kavex_sources places sources
# by). Test helpers (names with "Test" in them) belong to their layer's
# tests. Fails listing every include of a layer that the including file's
# layer does not depend on, every platform header in a neutral folder
# (KAVEX_NEUTRAL_FOLDERS) that the folder does not name, every source
# compiled by a library its path does not belong to, and every planted
# include (below) that the rules do not judge as they should.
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

# Sets <out> to why <file> may not include <included>, or to "".
function(include_refusal file included out)
  allowed_of("${file}" allowed)
  layer_of("${included}" layer)
  is_test_file("${included}" test)
  set(reason "")
  if(test AND NOT "TESTS" IN_LIST allowed AND NOT DEFINED OWNER_${file})
    set(reason "includes the test helper ${included}")
  elseif(test AND DEFINED OWNER_${file} AND NOT OWNER_${file} IN_LIST KAVEX_TEST_LIBRARIES
         AND NOT OWNER_${file} STREQUAL "KavexTesting" AND NOT OWNER_${file} STREQUAL "KavexPlayer")
    set(reason "includes the test helper ${included}")
  elseif(NOT layer IN_LIST allowed)
    set(reason "includes ${included} (${layer}), which its layer does not depend on")
  elseif(included MATCHES "^PlatformDependent/")
    # A neutral folder names no platform code but the headers it lists.
    foreach(entry IN LISTS KAVEX_NEUTRAL_FOLDERS)
      string(REPLACE "|" ";" parts "${entry}")
      list(POP_FRONT parts folder)
      string(LENGTH "${folder}/" length)
      string(SUBSTRING "${file}" 0 ${length} head)
      if(head STREQUAL "${folder}/" AND NOT included IN_LIST parts)
        set(reason "includes the platform's ${included}, which ${folder} does not name")
      endif()
    endforeach()
  endif()
  set(${out} "${reason}" PARENT_SCOPE)
endfunction()

foreach(file IN LISTS files)
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(Runtime|External|PlatformDependent|Modules)/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
    include_refusal("${file}" "${included}" reason)
    if(reason)
      list(APPEND failures "${file}: ${reason}")
    endif()
  endforeach()
endforeach()

# The check's own fixture: includes planted in real files, each of which the
# graph must refuse (or, for the last, allow), so that a change to the
# layers or to this script cannot quietly open a forbidden direction.
set(refusedPlants
  # the device never names objects ...
  "Runtime/GfxDevice/GfxDevice.cpp|Runtime/BaseClasses/GameObject.h"
  # ... nor the platform's window code
  "Runtime/GfxDevice/opengles/GraphicsContextGL.cpp|PlatformDependent/Linux/Shell/ShellPlatform.h"
  "Runtime/GfxDevice/opengles/DisplayManagerGLES.cpp|PlatformDependent/Linux/Display/GfxDisplayGLES.h"
  "Runtime/GfxDevice/opengles/GraphicsContextGL.cpp|PlatformDependent/Linux/GLContextLinux.h"
  # siblings above the objects never include each other
  "Runtime/Input/InputManager.cpp|Runtime/Graphics/Renderer.h"
  "Runtime/Graphics/Renderer.cpp|Runtime/Input/InputManager.h"
  # the object layer names no subsystem above it
  "Runtime/BaseClasses/GameObject.cpp|Runtime/Graphics/Renderer.h"
  # the base layer is below the shell
  "PlatformDependent/Linux/KernelThread.cpp|PlatformDependent/Linux/Shell/ShellPlatform.h")
set(allowedPlants
  "Runtime/GfxDevice/metal/GfxDeviceMetal.cpp|PlatformDependent/Linux/Metal/MetalLayer.h"
  "PlatformDependent/Linux/Display/GfxDisplayGLES.cpp|PlatformDependent/Linux/Shell/ShellPlatform.h")
foreach(plant IN LISTS refusedPlants allowedPlants)
  string(REPLACE "|" ";" parts "${plant}")
  list(GET parts 0 file)
  list(GET parts 1 included)
  if(NOT EXISTS ${ROOT}/${file})
    list(APPEND failures "${file}: the planted include's file is gone; plant it in another file")
    continue()
  endif()
  include_refusal("${file}" "${included}" reason)
  if(plant IN_LIST refusedPlants AND NOT reason)
    list(APPEND failures "${file}: a planted include of ${included} was not refused")
  elseif(plant IN_LIST allowedPlants AND reason)
    list(APPEND failures "${file}: a planted include of ${included} was refused: ${reason}")
  endif()
endforeach()

list(LENGTH files count)
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes across the layer graph:\n  ${text}")
endif()
message(STATUS "${count} files follow the layer graph")
