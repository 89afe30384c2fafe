# The engine is a stack of static libraries, one per layer. The DEPENDS lists
# below are the allowed dependency graph: a file may include headers of its
# own layer and of the layers its layer depends on (directly or through
# them), never of a layer above. The "Build.Layers" test holds every include
# of the tree to this graph (cmake/CheckLayers.cmake).
#
#   KavexTLSF, KavexCityHash, KavexSpookyHash   our own implementations of
#                     libraries Debian does not package; they depend on nothing
#   KavexBase         memory manager and allocators, threads and locks,
#                     logging, diagnostics, core containers and strings,
#                     callbacks, profiler markers, modules, the platform layer
#                     below them, and the few utilities they are written with
#                     (dynamic_array, formatting, numbers, words, ordered
#                     initialisation)
#   KavexUnicode      UTF conversion over the core string
#   KavexUtilities    general utilities: paths, hashes, compression, sorting,
#                     versions, preferences, the content hashes over
#                     libcrypto, the transfer flags ...
#   KavexJobs         job queue, job system, background jobs, job sorts
#   KavexMath         vectors, matrices, SIMD, curves, geometry
#   KavexFileSystem   virtual file system and the file utilities over it,
#                     the boot configuration
#   KavexJSONSerialize  the JSON transfer classes and the JSON forms of
#                     scalars, containers and math values, and the buffered
#                     JSON file streams (the test reporter writes with them)
#   KavexShell        the shell's platform interface (windows, events, the
#                     clock, displays) and its Headless, X11 and Fake back
#                     ends over Xlib
#   KavexGfxDevice    the graphics device interface and its backends (the
#                     GL contexts' bookkeeping, the Metal device over our
#                     Metal layer), display tables and the screen manager
#                     base, with the platform's GL contexts over EGL,
#                     displays and Metal surfaces; it never names objects:
#                     what it needs of settings and scripts comes through
#                     queries and slots the layers above fill
#   KavexBaseClasses  the object model: types, objects and their registry,
#                     references, game objects and components, the transfer
#                     classes, type trees, cached reading and writing,
#                     serialized files and the persistent manager, the
#                     transform hierarchy (with the transform math that
#                     animation and navigation name), loading, scenes,
#                     scripting, settings, the time manager, and the small
#                     forms of the components and managers they touch
#                     (colliders, audio, bundles and their disk cache,
#                     downloads) until those subsystems take layers of their
#                     own; the JSON forms that name objects or script objects
#   KavexInput        the input manager, input events and the GUI event
#                     queue, the platform's keyboard, mouse, HID devices and
#                     cursors, simulated input and the remote screen
#   KavexGraphics     the graphics classes: meshes, materials, renderers,
#                     sprites, primitives and the main camera's search; the
#                     home of the rendering subsystems to come
#                     Input and graphics are siblings above the objects: a
#                     subsystem never includes another, and joins the player
#                     through module registration, class providers by
#                     persistent type ID, module-interface slots, player-loop
#                     steps and internal calls. Physics, audio, animation, AI,
#                     2D and UI come as further siblings.
#   KavexPlayerCore   the engine's start-up and shutdown sequence, the
#                     player loop and frame rendering, the list of linked
#                     modules, the shell's frame drivers, the windowed
#                     player's screen manager and window, plugins and the
#                     script bindings: the one layer that names them all
#   KavexTesting      the native test host: runner, reporter, fixtures
#
# Each layer's native tests live in a test library of their own
# (<layer>Tests; KavexExternalTests for External/), which links the layer and
# the test host; a test that needs classes of a higher layer than its
# subject's is named by a stem of that layer. Only the player links test libraries; benchmarks link only
# the layers they measure.
#
# Static registration (tests, ordered initialisation, modules) lives in
# objects nothing else references, so executables take every engine library
# whole: kavex_link() is the one way to link them.

define_property(GLOBAL PROPERTY KAVEX_LAYERS BRIEF_DOCS "engine layer libraries" FULL_DOCS "in creation order")

# kavex_link(<target> <PUBLIC|PRIVATE|INTERFACE> <engine libraries...>)
# Libraries link each other plainly; an executable that links an engine
# library takes it, and every engine library below it, whole.
function(kavex_link target scope)
  target_link_libraries(${target} ${scope} ${ARGN})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(closure "")
    foreach(lib IN LISTS ARGN)
      get_property(libClosure GLOBAL PROPERTY KAVEX_LAYER_CLOSURE_${lib})
      list(APPEND closure ${libClosure})
    endforeach()
    list(REMOVE_DUPLICATES closure)
    foreach(lib IN LISTS closure)
      set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
    endforeach()
  endif()
endfunction()

# The files of a library are compiled several to a unit: they share most of
# their headers and templates, which one unit parses and optimises once. So
# names private to a file (unnamed namespaces, statics) must differ between
# the files of a library, and a file that opens a namespace for what follows
# it opts out with SKIP_UNITY_BUILD_INCLUSION. A fixture in an unnamed
# namespace is seen from another file of the unit, which is what
# -Wsubobject-linkage would warn about.
# Eight files a unit is the measured best: sixteen made an address
# sanitizer unit take twice the time of two units of eight (the optimiser
# grows faster than the unit), and four saved nothing.
function(kavex_batch_sources target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endfunction()

# kavex_layer(<name> PATHS <path prefixes...> [DEPENDS <layers...>])
# PATHS name the files of the layer (a folder, or a file stem ending in ".",
# the longest prefix wins; see KavexLayerPaths.cmake); the folders'
# CMakeLists.txt add their files with kavex_sources(), which puts each in
# the library its path names.
function(kavex_layer name)
  cmake_parse_arguments(ARG "" "" "PATHS;DEPENDS" ${ARGN})
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  kavex_target_flags(${name})
  kavex_batch_sources(${name})
  kavex_link(${name} PUBLIC ${ARG_DEPENDS})
  set(closure ${name})
  foreach(dep IN LISTS ARG_DEPENDS)
    get_property(depClosure GLOBAL PROPERTY KAVEX_LAYER_CLOSURE_${dep})
    list(APPEND closure ${depClosure})
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set_property(GLOBAL PROPERTY KAVEX_LAYER_CLOSURE_${name} ${closure})
  set_property(GLOBAL PROPERTY KAVEX_LAYER_PATHS_${name} ${ARG_PATHS})
  set_property(GLOBAL APPEND PROPERTY KAVEX_LAYERS ${name})
endfunction()

# kavex_test_library(<name> <layer> [FOR <layers...>]): the native tests of
# <layer> (or of the FOR layers, which <layer> links), where kavex_sources
# puts their test files.
function(kavex_test_library name layer)
  cmake_parse_arguments(ARG "" "" "FOR" ${ARGN})
  if(NOT ARG_FOR)
    set(ARG_FOR ${layer})
  endif()
  foreach(tested IN LISTS ARG_FOR)
    set_property(GLOBAL PROPERTY KAVEX_TEST_LIBRARY_OF_${tested} ${name})
  endforeach()
  add_library(${name} STATIC)
  kavex_target_flags(${name})
  # The tests are half the tree's sources but a small part of what they
  # run, which is the engine's code: the sanitizer trees compile their own
  # code at -O0, where the instrumentation costs a third of what it costs
  # at -O1, and the normal tree at -O1, which g++ compiles in 70% of the
  # time -O2 takes (measured on six of the batched test units).
  if(KAVEX_SANITIZE OR KAVEX_TSAN)
    target_compile_options(${name} PRIVATE -O0)
  else()
    target_compile_options(${name} PRIVATE -O1)
  endif()
  kavex_batch_sources(${name})
  kavex_link(${name} PUBLIC ${layer} KavexTesting)
  get_property(closure GLOBAL PROPERTY KAVEX_LAYER_CLOSURE_${layer})
  get_property(testing GLOBAL PROPERTY KAVEX_LAYER_CLOSURE_KavexTesting)
  set(closure ${name} ${closure} ${testing})
  list(REMOVE_DUPLICATES closure)
  set_property(GLOBAL PROPERTY KAVEX_LAYER_CLOSURE_${name} ${closure})
  set_property(GLOBAL APPEND PROPERTY KAVEX_TEST_LIBRARIES ${name})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/KavexLayerPaths.cmake)

# kavex_sources(<files...>): adds each file (relative to the current folder)
# to the library of the layer its path belongs to, and a test file to that
# layer's test library; the test host's own files (Runtime/Testing) go to
# KavexTesting and their tests to KavexTestingTests. A path no layer names
# is an error: the PATHS of kavex_layer are the one list of what goes where.
function(kavex_sources)
  foreach(file IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE absolute)
    cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE relative)
    kavex_layer_of("${relative}" layer)
    if(layer STREQUAL "")
      message(FATAL_ERROR "${relative}: no layer of cmake/KavexLayers.cmake names this path")
    endif()
    kavex_is_test_path("${relative}" test)
    get_filename_component(name "${relative}" NAME)
    if(layer STREQUAL "KavexTesting")
      if(name MATCHES "Tests\\.cpp$")
        set(lib KavexTestingTests)
      else()
        set(lib KavexTesting)
      endif()
    elseif(test)
      get_property(lib GLOBAL PROPERTY KAVEX_TEST_LIBRARY_OF_${layer})
      if(NOT lib)
        message(FATAL_ERROR "${relative}: a test of ${layer}, which has no test library")
      endif()
    else()
      set(lib ${layer})
    endif()
    target_sources(${lib} PRIVATE ${absolute})
  endforeach()
endfunction()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(UNITTESTPP REQUIRED IMPORTED_TARGET UnitTest++)

kavex_layer(KavexTLSF PATHS External/TLSF)
kavex_layer(KavexCityHash PATHS External/CityHash)
kavex_layer(KavexSpookyHash PATHS External/SpookyHash)
kavex_layer(KavexBase
  PATHS Runtime/Allocator Runtime/Threads Runtime/Logging Runtime/Core Runtime/Containers Runtime/Diagnostics
        Runtime/Profiler Runtime/Baselib Runtime/Modules Runtime/Misc Runtime/Scripting/ManagedStackFrame.
        Runtime/Scripting/MonoFunctions. Runtime/Scripting/MonoFunctionList. Runtime/Scripting/MonoTypes.
        Runtime/Utilities/dynamic_array Runtime/Utilities/Format. Runtime/Utilities/NumberConversion.
        Runtime/Utilities/Word. Runtime/Utilities/RegisterRuntimeInitializeAndCleanup. PlatformDependent/Linux
  DEPENDS KavexTLSF)
target_link_libraries(KavexBase PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
kavex_layer(KavexUnicode PATHS External/Unicode DEPENDS KavexBase)
kavex_layer(KavexUtilities
  PATHS Runtime/Utilities Runtime/Scripting Runtime/Scripting/MonoFunctionsTests. Runtime/Serialize/TransferMetaFlags. PlatformDependent/CommonWebPlugin
        Runtime/Misc/ScriptingStringToProperty. Runtime/Shaders/FastPropertyName.
        Runtime/Shaders/ShaderKeywordSet. Runtime/Network
  DEPENDS KavexBase KavexUnicode KavexCityHash KavexSpookyHash)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(KavexUtilities PUBLIC OpenSSL::Crypto)
kavex_layer(KavexJobs PATHS Runtime/Jobs DEPENDS KavexUtilities)
kavex_layer(KavexMath PATHS Runtime/Math Runtime/Geometry Runtime/Terrain/PerlinNoise. DEPENDS KavexUtilities)
kavex_layer(KavexFileSystem
  PATHS Runtime/VirtualFileSystem Runtime/File Runtime/Misc/SelectDataFolder. Runtime/Utilities/File.
        Runtime/Bootstrap
        Runtime/Utilities/FileUtilities.
        Runtime/Utilities/GlobalPreferences.
        PlatformDependent/Linux/LocalFileSystemLinux.
        Runtime/Misc/SystemInfoFolders. PlatformDependent/Linux/SystemInfoFolders.
        PlatformDependent/Linux/ApplicationInfo.
        Runtime/Utilities/PlayerPrefs. PlatformDependent/Linux/PlayerPrefs.
  DEPENDS KavexUtilities)
kavex_layer(KavexJSONSerialize PATHS Runtime/JSONSerialize DEPENDS KavexFileSystem KavexMath)
kavex_layer(KavexShell PATHS PlatformDependent/Linux/Shell DEPENDS KavexBase)
# The X11 back end: Xlib with XRandR, XInput2, Xcursor, XFixes, XKB through
# xkbcommon-x11.
pkg_check_modules(KAVEX_X11 REQUIRED IMPORTED_TARGET x11 x11-xcb xrandr xi xcursor xfixes xkbcommon xkbcommon-x11)
target_link_libraries(KavexShell PUBLIC PkgConfig::KAVEX_X11)
kavex_layer(KavexGfxDevice
  PATHS Runtime/GfxDevice Runtime/Graphics/Display Runtime/Graphics/ScreenManager.
        PlatformDependent/Linux/Display PlatformDependent/Linux/GLContextLinux.
        PlatformDependent/Linux/RenderSurfaceFunctions. PlatformDependent/Linux/MetalSurfaceHelper.
        PlatformDependent/Linux/Metal Runtime/Shaders/GraphicsCaps.
  DEPENDS KavexShell KavexMath KavexJobs KavexFileSystem)
# GL contexts over EGL: surfaceless in batch mode, X11 window surfaces.
pkg_check_modules(KAVEX_EGL REQUIRED IMPORTED_TARGET egl x11)
target_link_libraries(KavexGfxDevice PUBLIC PkgConfig::KAVEX_EGL)
kavex_layer(KavexBaseClasses
  PATHS Runtime/BaseClasses Runtime/GameCode Runtime/Transform Runtime/Serialize Runtime/PreloadManager
        Runtime/AI/InverseTransform. Runtime/AI/NavMeshSettings. Runtime/Animation/AnimatorWorldPose.
        Runtime/Animation/AnimationBinding. Runtime/Animation/GenericAnimationBindingCache. Runtime/Animation/StringScriptingToVector.
        Runtime/Misc/GarbageCollectSharedAssets. Runtime/Misc/ObjectReferenceGraph. Runtime/Misc/GameObjectUtility. Runtime/Misc/ComponentRequirement.
        Runtime/Misc/BatchDeleteObjects. Runtime/Misc/UserList. Runtime/Testing/GameObjectChecks.
        Runtime/Misc/ResourceManager. Runtime/Dynamics
        Runtime/SceneManager Runtime/Input/TimeManager. Runtime/Audio Runtime/AssetBundles Runtime/2D
        Runtime/File/StreamedResourceTests. Runtime/Scripting/ScriptingGCHandleTests. Runtime/Scripting/ScriptingStringTests.
        Runtime/Misc/Cache. Runtime/Misc/CacheTestFixture. Runtime/Misc/CacheInfoFuzz.
        Runtime/Misc/CachingManager. Runtime/Misc/WWWCached.
        Runtime/Misc/BuildSettings. Runtime/WebRequest
        Runtime/JSONSerialize/Objects Runtime/JSONSerialize/ScriptObjects Runtime/Mono
        Runtime/Misc/GenericPropertyBinding.
        Runtime/Misc/PlayerSettings. Runtime/Misc/PlayerSettingsSplashScreen.
        Runtime/Misc/RuntimeInitializeOnLoadManager. Runtime/Misc/WorldTeardown.
        Runtime/ScriptingBackend Runtime/Scripting/ScriptingExceptions.
        Runtime/Scripting/ScriptingArguments. Runtime/Scripting/ScriptingInvocation. Runtime/Scripting/CommonScriptingClasses. Runtime/Scripting/TextAsset.
        Runtime/Scripting/ScriptingManager. Runtime/Scripting/ManagedAttributeManager. Runtime/Scripting/Scripting.
        Runtime/Scripting/ScopedThreadAttach. Runtime/Scripting/ThreadAndSerializationSafeCheck.
        Runtime/Scripting/ScriptedObjectSerializer. Runtime/Scripting/ScriptingComponentQueries.
        PlatformDependent/CommonWebPlugin/KavexWebStream.
        PlatformDependent/Linux/WebCamCaptureSource. PlatformDependent/Linux/WebCamCaptureV4L2.
        PlatformDependent/Linux/WebCamController. PlatformDependent/Linux/WebCamTexture.
        PlatformDependent/Linux/AdvertisingIdentifier.
  DEPENDS KavexFileSystem KavexMath KavexJobs KavexJSONSerialize KavexGfxDevice)
# The web camera's V4L2 capture (libv4l2 converts the devices' formats).
pkg_check_modules(LIBV4L2 REQUIRED IMPORTED_TARGET libv4l2)
target_link_libraries(KavexBaseClasses PUBLIC PkgConfig::LIBV4L2)
kavex_layer(KavexInput
  PATHS Runtime/Input Modules/Input PlatformDependent/Linux/Input PlatformDependent/Linux/Cursors.
        PlatformDependent/Linux/SimulatedInput. PlatformDependent/Linux/RemoteScreen.
  DEPENDS KavexBaseClasses)
# HID devices over udev and evdev; keyboard layouts through xkbcommon-x11.
pkg_check_modules(KAVEX_HID_UDEV REQUIRED IMPORTED_TARGET libudev)
pkg_check_modules(KAVEX_HID_EVDEV REQUIRED IMPORTED_TARGET libevdev)
pkg_check_modules(KAVEX_XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon xkbcommon-x11 x11-xcb x11)
target_link_libraries(KavexInput PUBLIC PkgConfig::KAVEX_HID_UDEV PkgConfig::KAVEX_HID_EVDEV PkgConfig::KAVEX_XKBCOMMON)
kavex_layer(KavexGraphics
  PATHS Runtime/Graphics Runtime/Filters Runtime/Camera Runtime/Misc/VertexWelding.
        Runtime/Misc/GameObjectUtilityTests. Runtime/Misc/GarbageCollectSharedAssetsTests.
        Runtime/Misc/ObjectReferenceGraphTests. Runtime/Scripting/ScriptingManagerTests.
        Runtime/GameCode/BuiltinResourceManagerTests. Runtime/Transform/RectTransformTests.
  DEPENDS KavexBaseClasses)
kavex_layer(KavexPlayerCore PATHS Runtime/Misc/PlayerStartup. Runtime/Misc/Player. Runtime/Export Runtime/PluginInterface
  Runtime/Mono/LoadMono. Runtime/Mono/MonoNativeLibraries. Runtime/Mono/Posix
  PlatformDependent/Linux/NativePlugins. Runtime/Misc/PlayerLoop. Runtime/Misc/PlayerRender.
  Runtime/Modules/ModuleRegistration. PlatformDependent/Linux/PlayerSetup. PlatformDependent/Linux/PlayerAppDelegate.
  Modules/GameCenter PlatformDependent/Linux/ScreenSelector. PlatformDependent/Linux/ScreenSelectorDialog.
  PlatformDependent/Linux/KeyConfig.
  Modules/AI Modules/Audio Modules/Animation Modules/Terrain Modules/TextRendering Modules/UI Modules/IMGUI
  Modules/KavexWebRequest Modules/KavexWebRequestAudio Modules/KavexWebRequestTexture Modules/Director
  Modules/KavexConnect Modules/VR Modules/Video Modules/UIElements Modules/ParticlesLegacy Modules/ModuleScriptingClasses.
  PlatformDependent/Linux/ScreenManagerLinux. PlatformDependent/Linux/ScreenManagerLinuxStandalone.
  PlatformDependent/Linux/PlayerWindowDelegate. PlatformDependent/Linux/PlayerWindowView.
  Runtime/BaseClasses/ManagerContextTests.
  DEPENDS KavexBaseClasses KavexInput KavexGraphics)
kavex_layer(KavexTesting PATHS Runtime/Testing DEPENDS KavexJobs KavexFileSystem KavexJSONSerialize)
target_link_libraries(KavexTesting PUBLIC PkgConfig::UNITTESTPP)

kavex_test_library(KavexExternalTests KavexUtilities FOR KavexTLSF KavexCityHash KavexSpookyHash KavexUnicode)
kavex_test_library(KavexBaseTests KavexBase)
kavex_test_library(KavexUtilitiesTests KavexUtilities)
kavex_test_library(KavexJobsTests KavexJobs)
kavex_test_library(KavexMathTests KavexMath)
kavex_test_library(KavexFileSystemTests KavexFileSystem)
kavex_test_library(KavexJSONSerializeTests KavexJSONSerialize)
kavex_test_library(KavexShellTests KavexShell)
kavex_test_library(KavexGfxDeviceTests KavexGfxDevice)
kavex_test_library(KavexBaseClassesTests KavexBaseClasses)
kavex_test_library(KavexInputTests KavexInput)
kavex_test_library(KavexGraphicsTests KavexGraphics)
kavex_test_library(KavexPlayerCoreTests KavexPlayerCore)
kavex_test_library(KavexTestingTests KavexTesting)

add_executable(KavexPlayer)
target_link_options(KavexPlayer PRIVATE -rdynamic -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/KavexPlayerExports.map)
set_property(TARGET KavexPlayer APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/KavexPlayerExports.map)
kavex_target_flags(KavexPlayer)
# The test libraries bring every layer with them; naming a layer here too
# would put it twice on the link line.
get_property(testLibraries GLOBAL PROPERTY KAVEX_TEST_LIBRARIES)
kavex_link(KavexPlayer PRIVATE ${testLibraries})

# Sets <out> to the sources of <target>, relative to the source tree.
function(kavex_sources_of target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(sourceDir ${target} SOURCE_DIR)
  set(relative "")
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${sourceDir} NORMALIZE OUTPUT_VARIABLE absolute)
    cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE rel)
    list(APPEND relative ${rel})
  endforeach()
  set(${out} ${relative} PARENT_SCOPE)
endfunction()

# Folders whose files stay neutral of the platform: each entry is a folder
# and the PlatformDependent/ headers it may include, joined by "|". The
# device names the platform only through our Metal layer's API; the
# platform hands it the rest through the device's own interfaces.
set(KAVEX_NEUTRAL_FOLDERS "Runtime/GfxDevice|PlatformDependent/Linux/Metal/MetalLayer.h")

# Writes the layer map for the include check: per layer its path prefixes,
# its sources and the layers it may include.
function(kavex_check_layers)
  set(map "")
  get_property(layers GLOBAL PROPERTY KAVEX_LAYERS)
  get_property(testLibraries GLOBAL PROPERTY KAVEX_TEST_LIBRARIES)
  foreach(lib IN LISTS layers testLibraries)
    get_property(paths GLOBAL PROPERTY KAVEX_LAYER_PATHS_${lib})
    get_property(closure GLOBAL PROPERTY KAVEX_LAYER_CLOSURE_${lib})
    kavex_sources_of(${lib} relative)
    string(APPEND map "set(KAVEX_LAYER_PATHS_${lib} \"${paths}\")\n")
    string(APPEND map "set(KAVEX_LAYER_SOURCES_${lib} \"${relative}\")\n")
    string(APPEND map "set(KAVEX_LAYER_CLOSURE_${lib} \"${closure}\")\n")
  endforeach()
  kavex_sources_of(KavexPlayer relative)
  string(APPEND map "set(KAVEX_LAYER_SOURCES_KavexPlayer \"${relative}\")\n")
  string(APPEND map "set(KAVEX_LAYER_CLOSURE_KavexPlayer \"${layers};${testLibraries}\")\n")
  string(APPEND map "set(KAVEX_LAYERS \"${layers}\")\nset(KAVEX_TEST_LIBRARIES \"${testLibraries}\")\n")
  string(APPEND map "set(KAVEX_NEUTRAL_FOLDERS \"${KAVEX_NEUTRAL_FOLDERS}\")\n")
  file(WRITE ${CMAKE_BINARY_DIR}/KavexLayerMap.cmake "${map}")
  add_test(NAME Build.Layers
    COMMAND ${CMAKE_COMMAND} -DMAP=${CMAKE_BINARY_DIR}/KavexLayerMap.cmake -DROOT=${CMAKE_SOURCE_DIR}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
  set_tests_properties(Build.Layers PROPERTIES LABELS "unit;build")
endfunction()


# Shader parameters: the property sheets, texture environments and the
# shared pass context that the device prepares program parameters from live
# in the device layer, beside the built-in values they are read with; so do
# the vertex channel layouts that key the devices' vertex declarations.
set_property(GLOBAL APPEND PROPERTY KAVEX_LAYER_PATHS_KavexGfxDevice
  Runtime/Shaders/ShaderPropertySheet. Runtime/Shaders/TexEnv. Runtime/Shaders/ShaderPassContext.
  Runtime/Shaders/SubProgram.
  Runtime/Graphics/Mesh/VertexData.)
# The non-owning image view the devices read back into and the texture
# formats it names: the device layer's, whatever folder the image and
# texture code gives them.
set_property(GLOBAL APPEND PROPERTY KAVEX_LAYER_PATHS_KavexGfxDevice Runtime/Graphics/ImageReference. Runtime/Graphics/GraphicsFormat.
             Runtime/Graphics/Image. Runtime/Graphics/ImageSize. BlitOperations
             Runtime/Graphics/GraphicsFormatSize.
             Runtime/Graphics/TextureFormat.)
