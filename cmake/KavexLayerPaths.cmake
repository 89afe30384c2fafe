# Which layer a path of the source tree belongs to. Included by
# KavexLayers.cmake (kavex_sources puts each source in its layer's library)
# and by CheckLayers.cmake (the include check), so that the build and the
# check read one rule:
#
# - Each layer names its paths with PATHS: a folder ("Runtime/Input") or a
#   file stem ending in "." ("Runtime/Input/TimeManager."). The longest
#   prefix that matches wins; a folder matches at a folder boundary only.
# - A stem also names the files that test it: "Runtime/Input/TimeManager."
#   matches TimeManagerTests.cpp, TimeManagerTestHooks.cpp and
#   TimeManagerFuzz.cpp (the name less its test suffix, see
#   kavex_path_subject). A stem that names the test file itself is longer
#   and wins, for the few tests that need more than their subject's layer.
#
# Reads the global properties KAVEX_LAYERS and KAVEX_LAYER_PATHS_<layer>.

# Sets <out> to <path> with the test suffix of its file name removed
# ("Dir/NameTests.cpp" -> "Dir/Name.cpp"), or to <path> itself.
function(kavex_path_subject path out)
  get_filename_component(dir "${path}" DIRECTORY)
  get_filename_component(name "${path}" NAME_WE)
  get_filename_component(ext "${path}" LAST_EXT)
  string(REGEX REPLACE "(_?Tests?|Test[A-Z][A-Za-z0-9_]*|Fuzz[A-Za-z0-9_]*)$" "" stem "${name}")
  if(dir STREQUAL "")
    set(${out} "${stem}${ext}" PARENT_SCOPE)
  else()
    set(${out} "${dir}/${stem}${ext}" PARENT_SCOPE)
  endif()
endfunction()

# Every layer's prefixes as "prefix|layer", longest first, computed once.
function(kavex_sorted_layer_prefixes out)
  get_property(sorted GLOBAL PROPERTY KAVEX_SORTED_LAYER_PREFIXES)
  get_property(sortedDone GLOBAL PROPERTY KAVEX_SORTED_LAYER_PREFIXES SET)
  if(NOT sortedDone)
    set(keyed "")
    get_property(layers GLOBAL PROPERTY KAVEX_LAYERS)
    foreach(lib IN LISTS layers)
      get_property(paths GLOBAL PROPERTY KAVEX_LAYER_PATHS_${lib})
      foreach(prefix IN LISTS paths)
        string(LENGTH "${prefix}" length)
        math(EXPR key "10000 - ${length}")
        list(APPEND keyed "${key}|${prefix}|${lib}")
      endforeach()
    endforeach()
    list(SORT keyed)
    set(sorted "")
    foreach(entry IN LISTS keyed)
      string(REGEX REPLACE "^[0-9]+\\|" "" entry "${entry}")
      list(APPEND sorted "${entry}")
    endforeach()
    set_property(GLOBAL PROPERTY KAVEX_SORTED_LAYER_PREFIXES "${sorted}")
  endif()
  set(${out} "${sorted}" PARENT_SCOPE)
endfunction()

# Sets <out> to the layer <path> belongs to, or to "" when no layer names it.
function(kavex_layer_of path out)
  kavex_sorted_layer_prefixes(sorted)
  kavex_path_subject("${path}" subject)
  foreach(entry IN LISTS sorted)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} prefix)
    string(LENGTH "${prefix}" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    set(match FALSE)
    if(head STREQUAL prefix)
      if(prefix MATCHES "\\.$")
        set(match TRUE)
      else()
        string(SUBSTRING "${path}" ${length} 1 next)
        if(next STREQUAL "/" OR next STREQUAL "")
          set(match TRUE)
        endif()
      endif()
    elseif(prefix MATCHES "\\.$")
      string(SUBSTRING "${subject}" 0 ${length} head)
      if(head STREQUAL prefix)
        set(match TRUE)
      endif()
    endif()
    if(match)
      math(EXPR start "${bar} + 1")
      string(SUBSTRING "${entry}" ${start} -1 lib)
      set(${out} "${lib}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Sets <out> to TRUE when <path> is test code: a test, a fixture or hook of
# tests, or the test host itself (Runtime/Testing).
function(kavex_is_test_path path out)
  get_filename_component(name "${path}" NAME)
  if(name MATCHES "(Test|_test|-test)" OR path MATCHES "^Runtime/Testing/")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()
