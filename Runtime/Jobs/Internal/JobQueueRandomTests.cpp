#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobTestUtility.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Random programs of scheduling instructions. Every element checks, when
// it runs, that its instruction's dependency has completed; every combine
// function checks that its elements have all run.
enum Kind
{
    kSingleJob,
    kForEach,
    kForEachWithCombine,
    kJobSet,
    kJobSetWithCombine,
    kDifferentJobs,
    kDirectCall,
    kFenceSync,
    kKindCount
};

enum DependencyMode
{
    kNoDependencies,
    kRandomEarlierDependency,
    kPreviousInstructionDependency
};

enum DispatchMode
{
    kDirect,
    kThroughDispatcher
};

enum CompletionOrder
{
    kNewestFirst,
    kOldestFirst
};

struct Instruction;

// A piece of scheduled work: elements and an optional combine function.
struct Part
{
    Instruction* owner = nullptr;
    int elements = 0;
    bool combine = false;
    volatile int ran = 0;
    volatile int combines = 0;

    bool IsComplete() const
    {
        return LoadInt(&ran) == elements && LoadInt(&combines) == (combine ? 1 : 0);
    }
};

struct Instruction
{
    Kind kind = kSingleJob;
    Instruction* dependency = nullptr;
    std::vector<std::unique_ptr<Part>> parts;
    JobFence fence;
    volatile int* violations = nullptr;

    bool IsComplete() const
    {
        for (const std::unique_ptr<Part>& part : parts)
            if (!part->IsComplete())
                return false;
        return true;
    }
};

void CheckDependency(Part* part)
{
    Instruction* owner = part->owner;
    if (owner->dependency != nullptr && !owner->dependency->IsComplete())
        IncrementInt(owner->violations);
}

void Element(void* data, unsigned)
{
    Part* part = static_cast<Part*>(data);
    CheckDependency(part);
    IncrementInt(&part->ran);
}

void SingleJob(void* data)
{
    Element(data, 0);
}

void Combine(void* data)
{
    Part* part = static_cast<Part*>(data);
    if (LoadInt(&part->ran) != part->elements || !part->combine)
        IncrementInt(part->owner->violations);
    IncrementInt(&part->combines);
}

struct Random
{
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed * 2654435761u + 1u) {}
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

Part* AddPart(Instruction& instruction, int elements, bool combine)
{
    instruction.parts.emplace_back(new Part());
    Part* part = instruction.parts.back().get();
    part->owner = &instruction;
    part->elements = elements;
    part->combine = combine;
    return part;
}

// Builds and schedules one program, completes every fence and checks it.
void RunRandomProgram(uint32_t seed, int length, DependencyMode dependencies, DispatchMode dispatch,
                      CompletionOrder order)
{
    Random random(seed);
    volatile int violations = 0;
    std::vector<std::unique_ptr<Instruction>> program;
    JobBatchDispatcher dispatcher(kNormalJobPriority, dispatch == kThroughDispatcher ? 1 + random.Below(6) : -1);
    const JobPriority priorities[] = {kNormalJobPriority, kHighJobPriority, kNormalJobPriority | kJobPriorityNoImplicitDependency};

    for (int i = 0; i < length; ++i)
    {
        program.emplace_back(new Instruction());
        Instruction& instruction = *program.back();
        instruction.kind = static_cast<Kind>(random.Below(kKindCount));
        instruction.violations = &violations;
        if (i > 0 && dependencies == kRandomEarlierDependency)
            instruction.dependency = program[random.Below(i)].get();
        else if (i > 0 && dependencies == kPreviousInstructionDependency)
            instruction.dependency = program[i - 1].get();
        const JobFence dependsOn = instruction.dependency != nullptr ? instruction.dependency->fence : JobFence();
        const JobPriority priority = priorities[random.Below(3)];

        switch (instruction.kind)
        {
            case kSingleJob:
            {
                Part* part = AddPart(instruction, 1, false);
                if (dispatch == kThroughDispatcher)
                    dispatcher.ScheduleJobDependsInternal(instruction.fence, SingleJob, part, dependsOn);
                else
                    ScheduleJobDependsInternal(instruction.fence, SingleJob, part, dependsOn, priority);
                break;
            }
            case kForEach:
            case kForEachWithCombine:
            {
                const bool combine = instruction.kind == kForEachWithCombine;
                Part* part = AddPart(instruction, 1 + random.Below(20), combine);
                if (dispatch == kThroughDispatcher)
                    dispatcher.ScheduleJobForEachInternal(instruction.fence, Element, part, part->elements,
                                                          combine ? Combine : nullptr, dependsOn);
                else
                    ScheduleJobForEachDependsInternal(instruction.fence, Element, part, part->elements, dependsOn,
                                                      combine ? Combine : nullptr, priority);
                break;
            }
            case kJobSet:
            case kJobSetWithCombine:
            {
                const int parts = 1 + random.Below(5);
                BeginJobSet(instruction.fence, parts);
                for (int p = 0; p < parts; ++p)
                {
                    const bool combine = instruction.kind == kJobSetWithCombine && random.Below(2) == 0;
                    Part* part = AddPart(instruction, 1 + random.Below(6), combine);
                    ScheduleJobForEachJobSetInternal(instruction.fence, Element, part, part->elements, dependsOn,
                                                     combine ? Combine : nullptr, priority);
                }
                EndJobSet(instruction.fence, priority);
                break;
            }
            case kDifferentJobs:
            {
                const int count = 1 + random.Below(8);
                std::vector<Job> jobs;
                for (int j = 0; j < count; ++j)
                    jobs.push_back(Job{SingleJob, AddPart(instruction, 1, false)});
                ScheduleDifferentJobsConcurrentDepends(instruction.fence, jobs.data(), count, dependsOn, priority);
                break;
            }
            case kDirectCall:
            {
                Part* part = AddPart(instruction, 1, false);
                SyncFenceNoClear(dependsOn);
                SingleJob(part);
                break;
            }
            case kFenceSync:
                SyncFenceNoClear(dependsOn);
                if (instruction.dependency != nullptr && !instruction.dependency->IsComplete())
                    IncrementInt(&violations);
                break;
            case kKindCount:
                break;
        }
    }
    dispatcher.KickJobs();

    if (order == kNewestFirst)
    {
        for (int i = length - 1; i >= 0; --i)
            SyncFence(program[i]->fence);
    }
    else
    {
        for (int i = 0; i < length; ++i)
            SyncFence(program[i]->fence);
    }

    CHECK_EQUAL(0, LoadInt(&violations));
    int incomplete = 0;
    for (const std::unique_ptr<Instruction>& instruction : program)
        if (!instruction->IsComplete())
            ++incomplete;
    CHECK_EQUAL(0, incomplete);
}

void AddCases(Testing::TestCaseEmitter<int, DependencyMode, DispatchMode, CompletionOrder>& testCase,
              const std::vector<int>& workerCounts)
{
    for (int workers : workerCounts)
        for (DependencyMode dependencies : {kNoDependencies, kRandomEarlierDependency, kPreviousInstructionDependency})
            for (DispatchMode dispatch : {kDirect, kThroughDispatcher})
                for (CompletionOrder order : {kNewestFirst, kOldestFirst})
                    testCase.WithValues(workers, dependencies, dispatch, order);
}
} // namespace

INTEGRATION_TEST_SUITE(JobQueueRandomTests)
{
    PARAMETRIC_TEST_SOURCE(RandomProgram_RunsEveryInstructionAfterItsDependency,
                           (int, DependencyMode, DispatchMode, CompletionOrder))
    {
        AddCases(testCase, {1, 2, 4});
    }

    PARAMETRIC_TEST(RandomProgram_RunsEveryInstructionAfterItsDependency,
                    (int workers, DependencyMode dependencies, DispatchMode dispatch, CompletionOrder order))
    {
        MainQueueWithWorkers main(workers);
        for (uint32_t seed = 1; seed <= 3; ++seed)
            RunRandomProgram(seed * 7919u + static_cast<uint32_t>(workers), 40, dependencies, dispatch, order);
    }
}

STRESS_TEST_SUITE(JobQueueRandomStressTests)
{
    PARAMETRIC_TEST_SOURCE(RandomProgram_RunsEveryInstructionAfterItsDependency,
                           (int, DependencyMode, DispatchMode, CompletionOrder))
    {
        std::vector<int> workerCounts;
        for (int workers = 1; workers <= 16; ++workers)
            workerCounts.push_back(workers);
        AddCases(testCase, workerCounts);
    }

    PARAMETRIC_TEST(RandomProgram_RunsEveryInstructionAfterItsDependency,
                    (int workers, DependencyMode dependencies, DispatchMode dispatch, CompletionOrder order))
    {
        MainQueueWithWorkers main(workers);
        for (uint32_t seed = 1; seed <= 10; ++seed)
            RunRandomProgram(seed * 104729u + static_cast<uint32_t>(workers), 100, dependencies, dispatch, order);
    }
}
