# Native test entries: each runs the player from the command line and fails
# when the player reports a failure, when its selection ran no test or when
# it runs past its timeout (a hung test fails in minutes).
#
# kavex_native_tests(<entry> CATEGORY <category> [FILTER <patterns...>] [LABELS <labels...>]
#                    [SHARDS <count>])
#
# Every entry's timeout comes from its measured time in the tree it runs in
# (cmake/KavexTestTimes.cmake, applied once all entries exist).
function(kavex_native_tests entry)
  cmake_parse_arguments(ARG "" "CATEGORY;SHARDS" "FILTER;LABELS" ${ARGN})
  # An entry split by suite (-nativeTestsShard) is <entry>.1 to <entry>.<n>,
  # which ctest runs side by side.
  if(NOT ARG_SHARDS OR ARG_SHARDS EQUAL 1)
    set(names ${entry})
  else()
    set(names "")
    foreach(shard RANGE 1 ${ARG_SHARDS})
      list(APPEND names ${entry}.${shard})
    endforeach()
  endif()
  set(shard 0)
  foreach(name IN LISTS names)
    math(EXPR shard "${shard} + 1")
    set(shardArguments "")
    if(NOT name STREQUAL entry)
      set(shardArguments -nativeTestsShard ${shard}/${ARG_SHARDS})
    endif()
    add_test(NAME ${name}
      COMMAND ${CMAKE_SOURCE_DIR}/Tools/run-native-tests.sh $<TARGET_FILE:KavexPlayer>
              -batchmode -logfile - -runNativeTests ${ARG_FILTER} -nativeTestsCategory ${ARG_CATEGORY}
              ${shardArguments})
    set_tests_properties(${name} PROPERTIES LABELS "native;${ARG_LABELS}")
  endforeach()
endfunction()

# The unit and integration categories whole; the ThreadSanitizer build runs
# them too (ctest -L tsan there). One check is left out under the thread
# sanitizer: NativeTestRunner's RunningFixtures_ReportsEachTestsOutcome does
# not check the exit status of the player that runs the crashing fixture,
# because the sanitizer counts the test framework's crash recovery (a jump
# out of its signal handler) as unsafe calls inside a signal handler and
# ends that player with its own exit status. The runner's filter has no
# exclusion pattern, so the test leaves the check out with an #if on the
# sanitizer's macro; every test outcome is still checked.
kavex_native_tests(NativeTests.Unit CATEGORY unit LABELS "unit;tsan" SHARDS 2)
kavex_native_tests(NativeTests.Integration CATEGORY integration LABELS "integration;tsan" SHARDS 4)

kavex_native_tests(NativeTests.BucketAllocatorStress CATEGORY stress FILTER BucketAllocatorStressTests LABELS stress)

# Threads, locks, atomics and lock-free containers.
kavex_native_tests(NativeTests.ThreadsStress CATEGORY stress FILTER ReadWriteLockStressTests ExtendedAtomicOps LABELS stress)
kavex_native_tests(NativeTests.ThreadsPerformance CATEGORY performance
  FILTER ExtendedAtomicOpsPerformance ThreadSpecificValuePerformance LABELS performance)
kavex_native_tests(NativeTests.ThreadSanitizerStress CATEGORY stress FILTER ReadWriteLockStressTests LABELS tsan)

# Constant strings and the lock-free ring buffers; the stress form also runs
# in the ThreadSanitizer build.
kavex_native_tests(NativeTests.ContainersStress CATEGORY stress FILTER WrappingRingbufferTest LABELS "stress;tsan")
kavex_native_tests(NativeTests.Regression CATEGORY regression LABELS regression)

# The stress forms of the stream buffers and safety handles, also under
# ThreadSanitizer.
kavex_native_tests(NativeTests.StreamBufferStress CATEGORY stress
  FILTER ThreadedStreamBufferStressTests AtomicSafetyHandleStressTests LABELS "stress;tsan")

# The job queue's stress forms over 1 to 64 workers.
kavex_native_tests(NativeTests.JobQueueStress CATEGORY stress
  FILTER JobQueueFunctionalStressTests JobQueueRandomStressTests LABELS stress)

# The memory files' ring buffer between a writer and a reader thread, also
# under ThreadSanitizer.
kavex_native_tests(NativeTests.MemoryFileStress CATEGORY stress
  FILTER RingBufferMemoryFileDataStress LABELS "stress;tsan")

# The asynchronous read manager's worker, waiters and shutdown under
# ThreadSanitizer.
kavex_native_tests(NativeTests.AsyncReadManager CATEGORY integration FILTER AsyncReadManager LABELS tsan)

# The batch-delete worker and the destruction of hierarchies through it,
# also under ThreadSanitizer.
kavex_native_tests(NativeTests.BatchDeleteObjects CATEGORY unit FILTER BatchDeleteObjects DestroyObjects LABELS tsan)

# The preload manager's queues, loading thread, stop and restart, and the
# time-sliced hand-over between the loading and the main thread, also under
# ThreadSanitizer.
kavex_native_tests(NativeTests.PreloadManager CATEGORY unit FILTER PreloadManager TimeSliceAwakeFromLoadQueue LoadSceneOperation UnloadOperations LABELS tsan)

# The persistent manager's load and integration locks between a loading
# thread and the main thread, also under ThreadSanitizer.
kavex_native_tests(NativeTests.PersistentManagerIntegration CATEGORY integration FILTER PersistentManagerIntegration
  LABELS tsan)
kavex_native_tests(NativeTests.PersistentManagerReading CATEGORY unit FILTER PersistentManagerReading LABELS tsan)

# Cursors and block cachers (prefetch reads on the read thread) and the
# streamed transfers over them.
kavex_native_tests(NativeTests.Cursors CATEGORY unit FILTER Cursors StreamedTransfers LABELS tsan)
# Serialized files: the table of files written by kavex-write-serialized
# (every checked version in both byte orders) read by the player's reader
# and by the independent Python reader, whose summaries must agree.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME SerializedFiles.IndependentReader
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/Tools/serialized_file_reader.py
          --check $<TARGET_FILE:kavex-write-serialized> ${CMAKE_BINARY_DIR}/serialized-file-table)
set_tests_properties(SerializedFiles.IndependentReader PROPERTIES LABELS "unit")

# Asset bundles: the bundle object, the manager's registration against a
# collecting thread, and asset loads through the loading thread, also
# under ThreadSanitizer.
kavex_native_tests(NativeTests.Bundles CATEGORY unit FILTER bundles LABELS tsan)

# The archive file system (open files read while storages are mounted and
# unmounted on another thread), the converter fed from a thread of its own
# and the bundle paths, also under ThreadSanitizer.
kavex_native_tests(NativeTests.ArchiveFileSystem CATEGORY integration
  FILTER ArchiveFileSystem ArchiveStorageConverter AssetBundleFileSystem LABELS tsan)

# Archives: the table of archives written by kavex-write-archive (every form
# the player reads) read by the player's reader and by the independent Python
# reader, whose summaries must agree.
add_test(NAME Archives.IndependentReader
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/Tools/archive_reader.py
          --check $<TARGET_FILE:kavex-write-archive> ${CMAKE_BINARY_DIR}/archive-table)
set_tests_properties(Archives.IndependentReader PROPERTIES LABELS "unit")
# The bundle cache: disk caches with their index threads, the caching
# manager and the cached download, also under ThreadSanitizer.
kavex_native_tests(NativeTests.BundleCache CATEGORY unit FILTER AssetBundleCache CachingManager WWWCached LABELS tsan)
# Loading bundles: files, memory blocks, streams and cached versions through
# the background jobs and the preload manager, also under ThreadSanitizer.
kavex_native_tests(NativeTests.BundleLoading CATEGORY unit FILTER BundleLoading LABELS tsan)

# The build settings' data-version gate as the player meets it at start-up:
# data folders written by kavex-write-build-settings, the exit code and the
# log of the player started on each.
add_test(NAME Startup.BuildSettingsVersionGate
  COMMAND ${CMAKE_COMMAND} -DPLAYER=$<TARGET_FILE:KavexPlayer>
          -DWRITER=$<TARGET_FILE:kavex-write-build-settings> -DWORK=${CMAKE_BINARY_DIR}/build-settings-gate
          -DMANAGED=${CMAKE_BINARY_DIR}/Data/Managed
          -P ${CMAKE_SOURCE_DIR}/cmake/CheckBuildSettingsGate.cmake)
set_tests_properties(Startup.BuildSettingsVersionGate PROPERTIES LABELS "unit")

# The new input system's feed: producers on other threads, the ring and the
# device registry's lock against the main thread, also under
# ThreadSanitizer.
kavex_native_tests(NativeTests.InputSystemThreads CATEGORY unit FILTER InputSystemThreads LABELS tsan)
# The HID thread over the in-memory device source: hotplug against the
# main thread's readers, the value flood, the shutdown of a waiting thread, and
# the new input system's device reports and values through that thread.
kavex_native_tests(NativeTests.HIDInputThread CATEGORY unit FILTER HIDInputThread HIDInputLinux LABELS tsan)

# The player's start-up as a user meets it on the command line: a copy of
# the player started with -nographics alone, without a data folder, with a
# -datafolder holding no game data, and on folders without the global
# managers or without the settings managers; the lines and exit codes.
add_test(NAME Startup.CommandLineAndDataFolder
  COMMAND ${CMAKE_COMMAND} -DPLAYER=$<TARGET_FILE:KavexPlayer>
          -DWRITER=$<TARGET_FILE:kavex-write-build-settings> -DWORK=${CMAKE_BINARY_DIR}/player-startup
          -DMANAGED=${CMAKE_BINARY_DIR}/Data/Managed -DRUNTIME=${CMAKE_BINARY_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/CheckPlayerStartup.cmake)
set_tests_properties(Startup.CommandLineAndDataFolder PROPERTIES LABELS "unit")
# The demo data writer's folders read back by the independent Python
# reader: every file there, managers and preload data at their file IDs,
# the scene's references resolving into one hierarchy, the same seed giving
# the same bytes.
add_test(NAME DemoData.WriterReadsBack
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/Tools/DemoDataWriter/check_demo_data.py
          $<TARGET_FILE:kavex-write-demo-data> ${CMAKE_BINARY_DIR}/demo-data-check)
set_tests_properties(DemoData.WriterReadsBack PROPERTIES LABELS "unit")

# The player as a user runs it on the demo data folder (build/Data, written
# by kavex-write-demo-data): frames until SIGTERM, Ctrl-C (SIGINT) or a
# closed terminal (SIGHUP), then exit code 0, with the start-up stages in
# its log: -nographics forces the null device, which names itself.
set(KAVEX_PLAYER_RUN_STAGES
    "Initialize engine version: ;Forcing GfxDevice: Null\n;NullGfxDevice:\n;    Renderer: Null Device\n;UnloadTime: ")
set(KAVEX_PLAYER_RUN_READY "Player loop started")
set(KAVEX_PLAYER_RUNS_FRAMES ON)
# Every player run: a unit entry that runs alone (it starts the whole
# player, whose timing the others would disturb), off where the player
# cannot run frames.
function(kavex_player_run_properties entry)
  set_tests_properties(${entry} PROPERTIES LABELS "unit" RUN_SERIAL ON)
  if(NOT KAVEX_PLAYER_RUNS_FRAMES)
    set_tests_properties(${entry} PROPERTIES DISABLED ON)
  endif()
endfunction()

# The runtime's shutdown must not sit out its wait for threads that never
# park (a thread attached to the runtime and never detached).
set(KAVEX_PLAYER_RUN_SHUTDOWN_ABSENT "Waiting on threads to park on joinable thread list")
foreach(signal TERM INT HUP)
  add_test(NAME PlayerRun.UntilSIG${signal}
    COMMAND ${CMAKE_COMMAND} -DPLAYER=$<TARGET_FILE:KavexPlayer> -DSIGNAL=${signal}
            -DWORK=${CMAKE_BINARY_DIR}/player-run "-DSTAGES=${KAVEX_PLAYER_RUN_STAGES}"
            "-DABSENT=${KAVEX_PLAYER_RUN_SHUTDOWN_ABSENT}" "-DREADY=${KAVEX_PLAYER_RUN_READY}" -P ${CMAKE_SOURCE_DIR}/cmake/PlayerRunUntilSignal.cmake)
  kavex_player_run_properties(PlayerRun.UntilSIG${signal})
endforeach()

# The player behind the threaded client: its render thread runs while the
# frames do, and SIGTERM still ends the player with code 0.
add_test(NAME PlayerRun.ThreadedClient
  COMMAND ${CMAKE_COMMAND} -DPLAYER=$<TARGET_FILE:KavexPlayer> -DWORK=${CMAKE_BINARY_DIR}/player-run-threaded-client
          "-DREADY=${KAVEX_PLAYER_RUN_READY}" -P ${CMAKE_SOURCE_DIR}/cmake/PlayerRunThreadedClient.cmake)
kavex_player_run_properties(PlayerRun.ThreadedClient)

# The log on standard output read by `head -1`: once the reader is gone
# the player's next line (the demo's script logs once a second) finds the
# pipe closed, and the player quits as on SIGTERM, exit code 0, with the
# closed pipe reported once on standard error.
add_test(NAME PlayerRun.UntilLogReaderCloses
  COMMAND ${CMAKE_COMMAND} -DPLAYER=$<TARGET_FILE:KavexPlayer> -DSIGNAL=PIPE
          -DWORK=${CMAKE_BINARY_DIR}/player-run-log-reader
          -P ${CMAKE_SOURCE_DIR}/cmake/PlayerRunUntilSignal.cmake)
kavex_player_run_properties(PlayerRun.UntilLogReaderCloses)

# The demo's script on the demo data folder: it wakes, starts, updates,
# shows what the engine's classes answer on its second frame (a worker
# thread's position read refused) and resumes its coroutine half a second
# later, each line once and in order, and the player still exits with 0 on
# SIGTERM after about two seconds.
set(KAVEX_DEMO_SCRIPT_LINES
    "Demo: Awake;Demo: Start;Demo: Update 1[^0-9];Demo: spawned Crate at [(]1[.]0, 2[.]0, 3[.]0[)] under Player"
    "INTERNAL_get_position can only be called from the main thread[.];Demo: worker refused;Demo: prefs 42"
    "Demo: quality Ultra of 6;Demo: screen 640x480"
    "Demo: coroutine resumed")
add_test(NAME PlayerRun.DemoScript
  COMMAND ${CMAKE_COMMAND} -DPLAYER=$<TARGET_FILE:KavexPlayer> -DSIGNAL=TERM
          -DWORK=${CMAKE_BINARY_DIR}/player-run-demo "-DSTAGES=${KAVEX_DEMO_SCRIPT_LINES}"
          "-DONCE=${KAVEX_DEMO_SCRIPT_LINES}" "-DABSENT=Exception;Error;couldn't be started;Coroutine continue"
          "-DREADY=${KAVEX_PLAYER_RUN_READY}" -DFRAMES_SECONDS=2
          -P ${CMAKE_SOURCE_DIR}/cmake/PlayerRunUntilSignal.cmake)
kavex_player_run_properties(PlayerRun.DemoScript)

# A damaged game script assembly on a copy of the demo data folder: one
# refusal line naming it, then the player runs as without the assembly.
add_test(NAME PlayerRun.DamagedAssembly
  COMMAND ${CMAKE_COMMAND} -DPLAYER=$<TARGET_FILE:KavexPlayer> -DDATA=${CMAKE_BINARY_DIR}/Data
          -DPYTHON=${Python3_EXECUTABLE} -DWORK=${CMAKE_BINARY_DIR}/player-run-damaged-assembly
          -P ${CMAKE_SOURCE_DIR}/cmake/PlayerRunDamagedAssembly.cmake)
kavex_player_run_properties(PlayerRun.DamagedAssembly)

# SIGTERM pending when the player starts, and sent at its start-up lines.
add_test(NAME PlayerRun.SIGTERMDuringStartup
  COMMAND ${CMAKE_COMMAND} -DPLAYER=$<TARGET_FILE:KavexPlayer> -DPYTHON=${Python3_EXECUTABLE}
          -DWORK=${CMAKE_BINARY_DIR}/player-run-startup-signal
          -P ${CMAKE_SOURCE_DIR}/cmake/PlayerRunStartupSignal.cmake)
kavex_player_run_properties(PlayerRun.SIGTERMDuringStartup)

# A damaged first scene on a copy of the demo data folder: cut in half, and
# with a child reference to an object the file does not hold; the script's
# asset naming an assembly that is not there.
foreach(damage halved child script)
  add_test(NAME PlayerRun.DamagedScene.${damage}
    COMMAND ${CMAKE_COMMAND} -DPLAYER=$<TARGET_FILE:KavexPlayer> -DDATA=${CMAKE_BINARY_DIR}/Data
            -DPYTHON=${Python3_EXECUTABLE} -DWORK=${CMAKE_BINARY_DIR}/player-run-damaged-scene-${damage}
            -DDAMAGE=${damage} -DREADER=${CMAKE_SOURCE_DIR}/Tools/serialized_file_reader.py
            -P ${CMAKE_SOURCE_DIR}/cmake/PlayerRunDamagedScene.cmake)
  kavex_player_run_properties(PlayerRun.DamagedScene.${damage})
endforeach()

# Damaged copies of the demo data folder, one damage each from the script's
# fixed seed (every serialized file, boot.config and two assemblies; cuts,
# flips, counts, special files): no signal death, hang or sanitizer report,
# and every refusal names its file. In the sanitizer tree, where a damage
# that reads or writes out of bounds is caught at once.
if(KAVEX_SANITIZE)
  add_test(NAME PlayerRun.DamagedDataFolders
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/Tools/damaged_data_folders.py $<TARGET_FILE:KavexPlayer>
            ${CMAKE_BINARY_DIR}/Data ${CMAKE_BINARY_DIR}/player-run-damaged-data-folders)
  kavex_player_run_properties(PlayerRun.DamagedDataFolders)
endif()

# The X server's keyboard layout, on an X server of its own
# (Tools/run-under-xvfb.sh; the tests switch its layout with setxkbmap).
add_test(NAME NativeTests.X11KeyboardLayout
  COMMAND ${CMAKE_SOURCE_DIR}/Tools/run-under-xvfb.sh --wm none --
          env KAVEX_REQUIRE_X11=1 ${CMAKE_SOURCE_DIR}/Tools/run-native-tests.sh $<TARGET_FILE:KavexPlayer>
          -batchmode -logfile - -runNativeTests X11KeyboardLayout -nativeTestsCategory integration)
set_tests_properties(NativeTests.X11KeyboardLayout PROPERTIES LABELS "native;integration;x11")

# The web camera's capture thread, the advertising identifier's background
# completion and the web stream's decoding thread, on their own for the
# thread sanitizer.
kavex_native_tests(NativeTests.WebCamAdsIdWebStream CATEGORY unit FILTER WebCam AdvertisingIdentifier WebStream
                   LABELS tsan)

# The remote game screen end to end: a host's shared block, the player
# started with -nscreenid, frames of the host's size with opaque alpha.
add_test(NAME PlayerRun.RemoteScreenHost
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/Tools/remote_screen_host.py $<TARGET_FILE:KavexPlayer>)
kavex_player_run_properties(PlayerRun.RemoteScreenHost)

# Game Center's answers queued from the framework's threads while the main
# thread delivers them, also under ThreadSanitizer.
kavex_native_tests(NativeTests.GameCenterThreads CATEGORY integration FILTER GameCenterThreads LABELS tsan)

# The X11 back end against X servers of their own (Tools/run-under-xvfb.sh
# starts a fresh Xvfb on a free display): windows, keys, displays, cursors,
# the clipboard between two connections and full screen, without a window
# manager and under openbox.
foreach(wm none openbox)
  if(wm STREQUAL "none")
    set(entry NativeTests.X11Shell)
  else()
    set(entry NativeTests.X11ShellOpenbox)
  endif()
  add_test(NAME ${entry}
    COMMAND ${CMAKE_SOURCE_DIR}/Tools/run-under-xvfb.sh --wm ${wm} --
            env KAVEX_REQUIRE_X11=1 ${CMAKE_SOURCE_DIR}/Tools/run-native-tests.sh $<TARGET_FILE:KavexPlayer>
            -batchmode -logfile - -runNativeTests X11ShellPlatform GLContextLinuxX11 -nativeTestsCategory unit)
  # The clipboard test runs a second connection on a thread of its own: the
  # entry without a window manager runs in the ThreadSanitizer build too.
  if(wm STREQUAL "none")
    set_tests_properties(${entry} PROPERTIES LABELS "native;unit;x11;tsan")
  else()
    set_tests_properties(${entry} PROPERTIES LABELS "native;unit;x11")
  endif()
endforeach()

# The windowed player on X servers of its own: a 640x480 window, full screen
# under openbox, each closed into an exit code 0, and the one line without
# DISPLAY. Batch mode opens no display at all: with DISPLAY naming a server
# that does not exist it runs frames until SIGTERM as ever.
foreach(mode window fullscreen nodisplay)
  add_test(NAME PlayerWindow.X11${mode}
    COMMAND ${CMAKE_COMMAND} -DPLAYER=$<TARGET_FILE:KavexPlayer> -DRUNNER=${CMAKE_SOURCE_DIR}/Tools/run-under-xvfb.sh
            -DMODE=${mode} -DWORK=${CMAKE_BINARY_DIR}/player-window
            -P ${CMAKE_SOURCE_DIR}/cmake/PlayerWindowUnderXvfb.cmake)
  set_tests_properties(PlayerWindow.X11${mode} PROPERTIES LABELS "unit;x11")
endforeach()
add_test(NAME PlayerRun.BatchModeOpensNoDisplay
  COMMAND ${CMAKE_COMMAND} -E env DISPLAY=:65533
          ${CMAKE_COMMAND} -DPLAYER=$<TARGET_FILE:KavexPlayer> -DSIGNAL=TERM
          -DWORK=${CMAKE_BINARY_DIR}/player-run-nodisplay "-DSTAGES=${KAVEX_PLAYER_RUN_STAGES}"
          "-DREADY=${KAVEX_PLAYER_RUN_READY}" "-DABSENT=X11 shell;cannot open the display"
          -P ${CMAKE_SOURCE_DIR}/cmake/PlayerRunUntilSignal.cmake)
set_tests_properties(PlayerRun.BatchModeOpensNoDisplay PROPERTIES LABELS "unit" RUN_SERIAL ON)

# The display table and a secondary display's window and GL context on an X
# server of their own (Tools/run-under-xvfb.sh).
add_test(NAME NativeTests.DisplaysX11
  COMMAND ${CMAKE_SOURCE_DIR}/Tools/run-under-xvfb.sh --wm none --
          env KAVEX_REQUIRE_X11=1 ${CMAKE_SOURCE_DIR}/Tools/run-native-tests.sh $<TARGET_FILE:KavexPlayer>
          -batchmode -logfile - -runNativeTests DisplayManagerX11 -nativeTestsCategory unit)
set_tests_properties(NativeTests.DisplaysX11 PROPERTIES LABELS "native;unit;x11")

# PropertyName ids as scripts get them, against Python's zlib.crc32 of the
# same UTF-8 bytes.
add_test(NAME Bindings.PropertyNameCRC
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/Tools/check_property_names.py --player $<TARGET_FILE:KavexPlayer>)
set_tests_properties(Bindings.PropertyNameCRC PROPERTIES LABELS "integration")

# The stages that the GL device's GLSL utilities cut from a program's text,
# each accepted by glslangValidator (glslang-tools).
find_program(KAVEX_GLSLANG_VALIDATOR glslangValidator)
if(NOT KAVEX_GLSLANG_VALIDATOR)
  set(KAVEX_GLSLANG_VALIDATOR glslangValidator)
endif()
add_test(NAME GLSL.StageBlocksValidate
  COMMAND ${CMAKE_COMMAND} -DCUTTER=$<TARGET_FILE:kavex-cut-glsl-stages> -DVALIDATOR=${KAVEX_GLSLANG_VALIDATOR}
          -DFIXTURES=${CMAKE_SOURCE_DIR}/Tools/GlslStageCutter/fixtures -DWORK=${CMAKE_BINARY_DIR}/glsl-stages
          -P ${CMAKE_SOURCE_DIR}/cmake/CheckGlslStages.cmake)
set_tests_properties(GLSL.StageBlocksValidate PROPERTIES LABELS "unit")
# The device's derived transform matrices recomputed by numpy, under
# Debian's interpreter, which has the package list's python3-numpy.
find_program(KAVEX_NUMPY_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_test(NAME GfxDevice.MatricesAgainstNumpy
  COMMAND ${KAVEX_NUMPY_PYTHON3} ${CMAKE_SOURCE_DIR}/Tools/check_device_matrices.py --player $<TARGET_FILE:KavexPlayer>)
set_tests_properties(GfxDevice.MatricesAgainstNumpy PROPERTIES LABELS "integration")
