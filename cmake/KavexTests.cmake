# Native test entries: each runs the player from the command line and fails
# when the player reports a failure or when its selection ran no test.
#
# kavex_native_tests(<entry> CATEGORY <category> [FILTER <patterns...>] [LABELS <labels...>])
function(kavex_native_tests entry)
  cmake_parse_arguments(ARG "" "CATEGORY" "FILTER;LABELS" ${ARGN})
  add_test(NAME ${entry}
    COMMAND ${CMAKE_SOURCE_DIR}/Tools/run-native-tests.sh $<TARGET_FILE:KavexPlayer>
            -batchmode -logfile - -runNativeTests ${ARG_FILTER} -nativeTestsCategory ${ARG_CATEGORY})
  set_tests_properties(${entry} PROPERTIES LABELS "native;${ARG_LABELS}")
endfunction()

kavex_native_tests(NativeTests.Unit CATEGORY unit LABELS unit)
kavex_native_tests(NativeTests.Integration CATEGORY integration LABELS integration)
kavex_native_tests(NativeTests.BucketAllocatorStress CATEGORY stress FILTER BucketAllocatorStressTests LABELS stress)

# Threads, locks, atomics and lock-free containers.
kavex_native_tests(NativeTests.ThreadsStress CATEGORY stress FILTER ReadWriteLockStressTests ExtendedAtomicOps LABELS stress)
kavex_native_tests(NativeTests.ThreadsPerformance CATEGORY performance
  FILTER ExtendedAtomicOpsPerformance ThreadSpecificValuePerformance LABELS performance)
# The set the ThreadSanitizer build runs: the lock and lock-free suites.
kavex_native_tests(NativeTests.ThreadSanitizer CATEGORY unit
  FILTER Thread SemaphoreTest Mutex LockPerformanceTests ReadWriteLockTests AtomicStack AtomicQueue AtomicList
         MultiWriterSingleReaderAtomicCircularBuffer MultiThreadedTestFixture
  LABELS tsan)
kavex_native_tests(NativeTests.ThreadSanitizerStress CATEGORY stress FILTER ReadWriteLockStressTests LABELS tsan)
# The lock-free job-memory allocator, for the ThreadSanitizer build
# (ctest -L tsan there).
kavex_native_tests(NativeTests.ThreadsafeLinearAllocator CATEGORY integration FILTER ThreadsafeLinearAllocator
                   LABELS "integration;tsan")

# Constant strings and the lock-free ring buffers; the lock-free suites also
# run in the ThreadSanitizer build.
kavex_native_tests(NativeTests.ContainersStress CATEGORY stress FILTER WrappingRingbufferTest LABELS "stress;tsan")
kavex_native_tests(NativeTests.ContainersThreadSanitizer CATEGORY unit
  FILTER ConstantStringTests RingbufferValueArrayTests GrowingRingbufferTests LABELS tsan)
kavex_native_tests(NativeTests.Regression CATEGORY regression LABELS regression)

# Stream buffers and safety handles. The unit suite of the stream buffer runs
# under ThreadSanitizer within the thread entry above (its filter "Thread"
# matches it); the entries below add the safety handles and the stress forms.
kavex_native_tests(NativeTests.StreamBufferStress CATEGORY stress
  FILTER ThreadedStreamBufferStressTests AtomicSafetyHandleStressTests LABELS "stress;tsan")
kavex_native_tests(NativeTests.SafetyHandleThreadSanitizer CATEGORY unit FILTER AtomicSafetyHandleTests LABELS tsan)

# The job queue and the job system; their suites also run under
# ThreadSanitizer.
kavex_native_tests(NativeTests.JobsThreadSanitizer CATEGORY unit FILTER JobQueueTests LABELS tsan)
kavex_native_tests(NativeTests.JobsIntegrationThreadSanitizer CATEGORY integration
  FILTER JobsTests ExtendedJobsTests LABELS tsan)

# Block ranges and the background job queue, also under ThreadSanitizer.
kavex_native_tests(NativeTests.BlockRangeThreadSanitizer CATEGORY unit FILTER BlockRangeJobTests LABELS tsan)
kavex_native_tests(NativeTests.BackgroundJobQueueThreadSanitizer CATEGORY integration FILTER BackgroundJobQueueTests
                   LABELS tsan)
kavex_native_tests(NativeTests.JobQueueIntegrationThreadSanitizer CATEGORY integration
  FILTER JobQueueFunctionalTests JobQueueRandomTests LABELS tsan)
kavex_native_tests(NativeTests.JobQueueStress CATEGORY stress
  FILTER JobQueueFunctionalStressTests JobQueueRandomStressTests LABELS stress)
