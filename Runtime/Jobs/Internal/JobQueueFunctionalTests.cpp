#include <vector>

#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobTestUtility.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const int kChains = 40;
const int kSteps = 6;

// Forty chains of six steps. Each step of a chain checks, when it runs,
// that exactly the steps before it have run.
struct Chains
{
    volatile int steps[kChains] = {};
    volatile int violations = 0;

    void Step(int chain, int step)
    {
        if (LoadInt(&steps[chain]) != step)
            IncrementInt(&violations);
        IncrementInt(&steps[chain]);
    }
    bool AllAt(int step) const
    {
        for (int chain = 0; chain < kChains; ++chain)
            if (LoadInt(&steps[chain]) != step)
                return false;
        return true;
    }
};

struct StepJob
{
    Chains* chains;
    int chain;
    int step;
    JobFence previous; // waited for inside the job, when set

    static void Run(void* data)
    {
        StepJob* job = static_cast<StepJob*>(data);
        SyncFence(job->previous);
        job->chains->Step(job->chain, job->step);
    }
};

// One step of forty chains as a job set of ten four-element for-each
// jobs: element e of set job j is chain 4j + e.
struct SetStep
{
    Chains* chains;
    int firstChain;
    int step;

    static void Element(void* data, unsigned index)
    {
        SetStep* part = static_cast<SetStep*>(data);
        part->chains->Step(part->firstChain + static_cast<int>(index), part->step);
    }
};

// Six for-each groups of forty elements; element i of group k runs only
// after all forty elements of group k - 1.
struct ForEachChain
{
    volatile int done[kSteps] = {};
    volatile int violations = 0;
    struct Group
    {
        ForEachChain* owner;
        int index;
    } groups[kSteps];

    ForEachChain()
    {
        for (int k = 0; k < kSteps; ++k)
            groups[k] = Group{this, k};
    }

    static void Element(void* data, unsigned)
    {
        Group* group = static_cast<Group*>(data);
        ForEachChain* owner = group->owner;
        if (group->index > 0 && LoadInt(&owner->done[group->index - 1]) != kChains)
            IncrementInt(&owner->violations);
        IncrementInt(&owner->done[group->index]);
    }
};

enum Program
{
    kSingleJobChains,
    kDispatcherChains,
    kGroupOfDifferentJobsPerStep,
    kJobSetPerStep,
    kForEachChain,
    kSingleJobChainsThenForEachChain,
    kWaitInsideTheJobChains
};

void RunSingleJobChains(Chains& chains, bool throughDispatcher, bool waitInside)
{
    std::vector<StepJob> jobs(kChains * kSteps);
    std::vector<JobFence> fences(kChains * kSteps);
    JobBatchDispatcher dispatcher(kNormalJobPriority, -2);
    for (int chain = 0; chain < kChains; ++chain)
    {
        for (int step = 0; step < kSteps; ++step)
        {
            const int i = chain * kSteps + step;
            jobs[i] = StepJob{&chains, chain, step, JobFence()};
            const JobFence previous = step > 0 ? fences[i - 1] : JobFence();
            if (waitInside)
            {
                jobs[i].previous = previous;
                ScheduleJobInternal(fences[i], StepJob::Run, &jobs[i], kNormalJobPriority);
            }
            else if (throughDispatcher)
            {
                dispatcher.ScheduleJobDependsInternal(fences[i], StepJob::Run, &jobs[i], previous);
            }
            else
            {
                ScheduleJobDependsInternal(fences[i], StepJob::Run, &jobs[i], previous, kNormalJobPriority);
            }
        }
    }
    dispatcher.KickJobs();
    for (int chain = 0; chain < kChains; ++chain)
        SyncFence(fences[chain * kSteps + kSteps - 1]);
}

void RunGroupPerStep(Chains& chains)
{
    std::vector<StepJob> jobs(kChains * kSteps);
    JobFence previous;
    for (int step = 0; step < kSteps; ++step)
    {
        Job group[kChains];
        for (int chain = 0; chain < kChains; ++chain)
        {
            StepJob& job = jobs[step * kChains + chain];
            job = StepJob{&chains, chain, step, JobFence()};
            group[chain] = Job{StepJob::Run, &job};
        }
        JobFence fence;
        ScheduleDifferentJobsConcurrentDepends(fence, group, kChains, previous, kNormalJobPriority);
        previous = fence;
    }
    SyncFence(previous);
}

void RunJobSetPerStep(Chains& chains)
{
    std::vector<SetStep> parts(kSteps * 10);
    JobFence previous;
    for (int step = 0; step < kSteps; ++step)
    {
        JobFence set;
        BeginJobSet(set, 10);
        for (int j = 0; j < 10; ++j)
        {
            SetStep& part = parts[step * 10 + j];
            part = SetStep{&chains, 4 * j, step};
            ScheduleJobForEachJobSetInternal(set, SetStep::Element, &part, 4, previous, nullptr, kNormalJobPriority);
        }
        EndJobSet(set, kNormalJobPriority);
        previous = set;
    }
    SyncFence(previous);
}

void RunForEachChain(ForEachChain& chain)
{
    JobFence previous;
    for (int k = 0; k < kSteps; ++k)
    {
        JobFence fence;
        ScheduleJobForEachDependsInternal(fence, ForEachChain::Element, &chain.groups[k], kChains, previous, nullptr,
                                          kNormalJobPriority);
        previous = fence;
    }
    SyncFence(previous);
}

// Runs the program and checks its order and its end.
void RunProgram(Program program)
{
    Chains chains;
    ForEachChain forEach;
    bool chainsRan = true;
    bool forEachRan = false;
    switch (program)
    {
        case kSingleJobChains:
            RunSingleJobChains(chains, false, false);
            break;
        case kDispatcherChains:
            RunSingleJobChains(chains, true, false);
            break;
        case kGroupOfDifferentJobsPerStep:
            RunGroupPerStep(chains);
            break;
        case kJobSetPerStep:
            RunJobSetPerStep(chains);
            break;
        case kForEachChain:
            chainsRan = false;
            forEachRan = true;
            RunForEachChain(forEach);
            break;
        case kSingleJobChainsThenForEachChain:
            // The second half reuses the groups and records the first half
            // gave back to the pools.
            RunSingleJobChains(chains, false, false);
            forEachRan = true;
            RunForEachChain(forEach);
            break;
        case kWaitInsideTheJobChains:
            RunSingleJobChains(chains, false, true);
            break;
    }
    if (chainsRan)
    {
        CHECK_EQUAL(0, LoadInt(&chains.violations));
        CHECK(chains.AllAt(kSteps));
    }
    if (forEachRan)
    {
        CHECK_EQUAL(0, LoadInt(&forEach.violations));
        for (int k = 0; k < kSteps; ++k)
            CHECK_EQUAL(kChains, LoadInt(&forEach.done[k]));
    }
}

const Program kPrograms[] = {kSingleJobChains,
                             kDispatcherChains,
                             kGroupOfDifferentJobsPerStep,
                             kJobSetPerStep,
                             kForEachChain,
                             kSingleJobChainsThenForEachChain,
                             kWaitInsideTheJobChains};

void RunProgramWithWorkers(Program program, int workers)
{
    MainQueueWithWorkers main(workers);
    CHECK_EQUAL(workers, static_cast<int>(GetJobQueue()->GetWorkerCount()));
    RunProgram(program);
}
} // namespace

INTEGRATION_TEST_SUITE(JobQueueFunctionalTests)
{
    PARAMETRIC_TEST_SOURCE(Program_CompletesInOrder, (Program, int))
    {
        for (int workers : {1, 2, 3, 64})
            for (Program program : kPrograms)
                testCase.WithValues(program, workers);
    }

    PARAMETRIC_TEST(Program_CompletesInOrder, (Program program, int workers))
    {
        RunProgramWithWorkers(program, workers);
    }
}

STRESS_TEST_SUITE(JobQueueFunctionalStressTests)
{
    PARAMETRIC_TEST_SOURCE(Program_CompletesInOrder, (Program, int))
    {
        for (int workers = 1; workers <= 32; ++workers)
            for (Program program : kPrograms)
                testCase.WithValues(program, workers);
        for (Program program : kPrograms)
            testCase.WithValues(program, 64);
    }

    PARAMETRIC_TEST(Program_CompletesInOrder, (Program program, int workers))
    {
        // Each program several times over the same queue, so that groups
        // and records go round the pools while other work is in flight.
        MainQueueWithWorkers main(workers);
        for (int round = 0; round < 4; ++round)
            RunProgram(program);
    }
}
