#pragma once

// Creation and destruction of the main job queue and the background job
// queue, and a few questions about them.
namespace JobSystem
{
void CreateJobSystem();
void DestroyJobSystem();
// False before the job system exists; otherwise true when a job ran on the
// calling thread.
bool ExecuteOneJobQueueJob();
// The main queue's number of worker threads.
int GetJobQueueThreadCount();
} // namespace JobSystem
