# Managed assemblies compiled from C# with Debian's Mono C# compiler at build
# time, and the Mono class libraries copied beside them. Everything made here
# is built by the ALL target kavex_managed.
#
# kavex_managed_assembly(NAME <file.dll> OUTPUT_DIR <dir> SOURCES <cs...>
#                        [REFERENCES <assemblies...>] [UNSAFE] [DEBUG_SYMBOLS] [FLAGS <mcs options...>])
#   Compiles SOURCES (relative to the calling folder) into the library
#   <dir>/<file.dll>. A reference is the NAME of an assembly made earlier by
#   this function (compiled first and recompiled after it changes), an
#   absolute path, or the file name of a Mono class library ("System.dll").
#   UNSAFE allows unsafe code; DEBUG_SYMBOLS writes Mono debug symbols beside
#   it (<file.dll>.mdb, which the assembly loader reads); FLAGS go to mcs as
#   they are. Warnings are errors.
#
# kavex_managed_class_libraries(OUTPUT_DIR <dir> NAMES <file.dll...>)
#   Copies Mono class libraries into <dir>; the files behind Debian's
#   symbolic links are copied, not the links.
#
# The assemblies compile against the class libraries of
# KAVEX_MONO_CLASS_LIBRARIES (the runtime's 4.5 profile), the same files
# that are copied for the player to run on: corlib is named explicitly, and
# no library is referenced unless an assembly asks for it (-noconfig). mcs
# is not given -sdk:4.5: that asks for the profile's reference assemblies
# ("4.5-api"), which Debian does not ship, and mcs warns and falls back to
# the runtime's own folder anyway.

find_program(KAVEX_MCS mcs)
if(NOT KAVEX_MCS)
  message(FATAL_ERROR "The Mono C# compiler mcs was not found. It compiles the engine's managed assemblies; "
                      "install the Debian package mono-mcs (Tools/packages.txt, Tools/bootstrap.sh installs it).")
endif()
set(KAVEX_MONO_CLASS_LIBRARIES /usr/lib/mono/4.5 CACHE PATH "The Mono class libraries of the 4.5 profile")
foreach(library mscorlib.dll System.dll System.Core.dll)
  if(NOT EXISTS ${KAVEX_MONO_CLASS_LIBRARIES}/${library})
    message(FATAL_ERROR "${KAVEX_MONO_CLASS_LIBRARIES}/${library} is missing. Install the Debian packages "
                        "libmono-corlib4.5-cil, libmono-system4.0-cil and libmono-system-core4.0-cil "
                        "(Tools/packages.txt).")
  endif()
endforeach()

function(kavex_managed_add_to_target output)
  if(NOT TARGET kavex_managed)
    add_custom_target(kavex_managed ALL)
  endif()
  target_sources(kavex_managed PRIVATE ${output})
endfunction()

function(kavex_managed_assembly)
  cmake_parse_arguments(ARG "UNSAFE;DEBUG_SYMBOLS" "NAME;OUTPUT_DIR" "SOURCES;REFERENCES;FLAGS" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_OUTPUT_DIR OR NOT ARG_SOURCES)
    message(FATAL_ERROR "kavex_managed_assembly needs NAME, OUTPUT_DIR and SOURCES")
  endif()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kavex_managed_assembly(${ARG_NAME}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  get_property(taken GLOBAL PROPERTY KAVEX_MANAGED_ASSEMBLY_${ARG_NAME} SET)
  if(taken)
    message(FATAL_ERROR "kavex_managed_assembly: ${ARG_NAME} is made twice")
  endif()

  set(output ${ARG_OUTPUT_DIR}/${ARG_NAME})
  set(sources "")
  foreach(source IN LISTS ARG_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE absolute)
    list(APPEND sources ${absolute})
  endforeach()
  set(references "")
  set(referenceFiles "")
  foreach(reference IN LISTS ARG_REFERENCES)
    get_property(made GLOBAL PROPERTY KAVEX_MANAGED_ASSEMBLY_${reference})
    if(made)
      list(APPEND references -r:${made})
      list(APPEND referenceFiles ${made})
    elseif(IS_ABSOLUTE ${reference})
      list(APPEND references -r:${reference})
      list(APPEND referenceFiles ${reference})
    else()
      list(APPEND references -r:${reference})
    endif()
  endforeach()
  set(options "")
  if(ARG_UNSAFE)
    list(APPEND options -unsafe)
  endif()
  set(symbols "")
  if(ARG_DEBUG_SYMBOLS)
    list(APPEND options -debug)
    set(symbols ${output}.mdb)
  endif()

  add_custom_command(
    OUTPUT ${output} ${symbols}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_OUTPUT_DIR}
    COMMAND ${KAVEX_MCS} -target:library -noconfig -nostdlib -r:${KAVEX_MONO_CLASS_LIBRARIES}/mscorlib.dll
            -lib:${KAVEX_MONO_CLASS_LIBRARIES} -warnaserror+
            ${options} ${ARG_FLAGS} ${references} -out:${output} ${sources}
    DEPENDS ${sources} ${referenceFiles}
    COMMENT "Compiling the managed assembly ${output}"
    VERBATIM)
  set_property(GLOBAL PROPERTY KAVEX_MANAGED_ASSEMBLY_${ARG_NAME} ${output})
  kavex_managed_add_to_target(${output})
endfunction()

function(kavex_managed_class_libraries)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR" "NAMES" ${ARGN})
  if(NOT ARG_OUTPUT_DIR OR NOT ARG_NAMES)
    message(FATAL_ERROR "kavex_managed_class_libraries needs OUTPUT_DIR and NAMES")
  endif()
  foreach(name IN LISTS ARG_NAMES)
    file(REAL_PATH ${KAVEX_MONO_CLASS_LIBRARIES}/${name} library)
    add_custom_command(
      OUTPUT ${ARG_OUTPUT_DIR}/${name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_OUTPUT_DIR}
      COMMAND ${CMAKE_COMMAND} -E copy ${library} ${ARG_OUTPUT_DIR}/${name}
      DEPENDS ${library}
      COMMENT "Copying the class library ${name} into ${ARG_OUTPUT_DIR}"
      VERBATIM)
    kavex_managed_add_to_target(${ARG_OUTPUT_DIR}/${name})
  endforeach()
endfunction()
