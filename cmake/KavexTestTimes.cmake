# The timeouts of the ctest entries come from each entry's own time. The
# table below holds, per entry, the seconds it took in the normal, the
# address sanitizer and the thread sanitizer tree, measured on two pinned
# cores of a busy machine in a cold CI run (the stress and performance
# entries that CI leaves out, by hand on the same cores; the address
# sanitizer column, since that tree is clang's, with ctest -j 8 on two
# pinned cores of a quiet machine). "-" marks a tree
# that does not run the entry; the largest of the other columns stands in.
# An entry's timeout is KAVEX_TIMEOUT_FACTOR times its time in its own tree,
# and at least KAVEX_TIMEOUT_MIN: a 2-core machine that builds another tree
# beside the tests runs them about twice as long (two and a half at most,
# measured), and the rest is room for a slower machine. ctest prints every
# entry's time: measure again when an entry grows, and split an entry that
# takes more than a few minutes (kavex_native_tests' SHARDS).
set(KAVEX_TIMEOUT_FACTOR 5)
set(KAVEX_TIMEOUT_MIN 60)
set(KAVEX_ENTRY_TIMES
  # entry                                  normal asan tsan
  "NativeTests.Unit.1                         14   99  105"
  "NativeTests.Unit.2                         13   96   76"
  "NativeTests.Integration.1                  25   78   74"
  "NativeTests.Integration.2                  11   77   77"
  "NativeTests.Integration.3                   5   39   24"
  "NativeTests.Integration.4                  22   95   55"
  "NativeTests.Regression                      3   12    -"
  "NativeTests.BucketAllocatorStress           3    -    -"
  "NativeTests.ThreadsStress                  18    -    -"
  "NativeTests.ThreadsPerformance              9    -    -"
  "NativeTests.ThreadSanitizerStress           3   12    6"
  "NativeTests.ContainersStress                -    -    5"
  "NativeTests.StreamBufferStress              -    -    7"
  "NativeTests.JobQueueStress                 18    -    -"
  "NativeTests.MemoryFileStress                -    -   43"
  "NativeTests.AsyncReadManager                3   14    5"
  "NativeTests.BatchDeleteObjects              3   17    9"
  "NativeTests.PreloadManager                  4   11    7"
  "NativeTests.PersistentManagerIntegration    3   11    6"
  "NativeTests.PersistentManagerReading        3    7    5"
  "NativeTests.Cursors                         3   10    5"
  "NativeTests.Bundles                         3    8    5"
  "NativeTests.ArchiveFileSystem               3   10    8"
  "NativeTests.BundleCache                     4   11    8"
  "NativeTests.BundleLoading                   3   17    7"
  "NativeTests.InputSystemThreads              3    7    5"
  "NativeTests.HIDInputThread                  3    9    6"
  "NativeTests.WebCamAdsIdWebStream            3    4    6"
  "NativeTests.GameCenterThreads               3    6    5"
  "NativeTests.X11KeyboardLayout               3    4    -"
  "NativeTests.X11Shell                        4    6    7"
  "NativeTests.X11ShellOpenbox                 9   15    -"
  "NativeTests.DisplaysX11                     3    9    -"
  "SerializedFiles.IndependentReader           1   14    -"
  "Archives.IndependentReader                  1    5    -"
  "Startup.BuildSettingsVersionGate            1   13    -"
  "Startup.CommandLineAndDataFolder            1    8    -"
  "DemoData.WriterReadsBack                    1    3    -"
  "PlayerRun.UntilSIGTERM                      3    5    -"
  "PlayerRun.UntilSIGINT                       3    4    -"
  "PlayerRun.UntilSIGHUP                       3    4    -"
  "PlayerRun.UntilLogReaderCloses              3    4    -"
  "PlayerRun.ThreadedClient                    3    5    -"
  "PlayerRun.DemoScript                        5    6    -"
  "PlayerRun.RemoteScreenHost                  3    4    -"
  "PlayerRun.BatchModeOpensNoDisplay           3    5    -"
  "PlayerRun.DamagedAssembly                   3    5    -"
  "PlayerRun.DamagedScene.halved               3    5    -"
  "PlayerRun.DamagedScene.child                3    5    -"
  "PlayerRun.DamagedScene.script               3    5    -"
  "PlayerRun.DamagedDataFolders                 -   70    -"
  "PlayerRun.SIGTERMDuringStartup             15   34    -"
  "PlayerWindow.X11window                      6    8    -"
  "PlayerWindow.X11fullscreen                  5    7    -"
  "PlayerWindow.X11nodisplay                   1    1    -"
  "Build.Layers                               16   21    -"
  "MonoShim.Check                              3    3    -"
  "ManagedAssemblies.Layouts                   1    3    -"
  "ManagedAssemblies.Registry                  3   12    -"
  "Bindings.PropertyNameCRC                    3   12    6")

# Sets the timeout of every entry of the calling directory from the table;
# an entry the table does not hold stops the configuration.
function(kavex_apply_entry_times)
  if(KAVEX_SANITIZE)
    set(column 2)
  elseif(KAVEX_TSAN)
    set(column 3)
  else()
    set(column 1)
  endif()
  get_property(entries DIRECTORY PROPERTY TESTS)
  foreach(entry IN LISTS entries)
    set(seconds "")
    foreach(row IN LISTS KAVEX_ENTRY_TIMES)
      string(REGEX REPLACE " +" ";" fields "${row}")
      list(GET fields 0 name)
      if(name STREQUAL entry)
        list(SUBLIST fields 1 3 times)
        list(GET fields ${column} seconds)
        if(seconds STREQUAL "-")
          set(seconds 0)
          foreach(other IN LISTS times)
            if(NOT other STREQUAL "-" AND other GREATER seconds)
              set(seconds ${other})
            endif()
          endforeach()
        endif()
        break()
      endif()
    endforeach()
    if(seconds STREQUAL "")
      message(FATAL_ERROR "The ctest entry ${entry} has no measured time in cmake/KavexTestTimes.cmake: "
                          "run it in each tree and add its seconds there.")
    endif()
    math(EXPR timeout "${seconds} * ${KAVEX_TIMEOUT_FACTOR}")
    if(timeout LESS KAVEX_TIMEOUT_MIN)
      set(timeout ${KAVEX_TIMEOUT_MIN})
    endif()
    set_tests_properties(${entry} PROPERTIES TIMEOUT ${timeout})
  endforeach()
endfunction()

# The GLSL stage cutter's fixtures through glslangValidator.
list(APPEND KAVEX_ENTRY_TIMES
  "GLSL.StageBlocksValidate                    1    2    -")
# The graphics device's entries.
list(APPEND KAVEX_ENTRY_TIMES
  "GfxDevice.MatricesAgainstNumpy              2   10    6")
