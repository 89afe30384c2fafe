#include "Runtime/Threads/ThreadNameTestHelper.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>

#include "Runtime/Threads/Thread.h"

int CountThreadsOfThisProcessNamed(const char* name)
{
    char expected[ThreadHelper::kMaxThreadNameLength + 1];
    ThreadHelper::ShortenThreadName(name, expected);
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    int count = 0;
    while (dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.')
            continue;
        char path[300];
        snprintf(path, sizeof(path), "/proc/self/task/%s/comm", entry->d_name);
        FILE* file = fopen(path, "r");
        if (file == nullptr)
            continue;
        char comm[64] = {};
        if (fgets(comm, sizeof(comm), file) != nullptr)
        {
            comm[strcspn(comm, "\n")] = '\0';
            if (strcmp(comm, expected) == 0)
                ++count;
        }
        fclose(file);
    }
    closedir(tasks);
    return count;
}

int WaitForThreadsOfThisProcessNamed(const char* name, int expected, int timeoutMilliseconds)
{
    int count = CountThreadsOfThisProcessNamed(name);
    for (int waited = 0; count != expected && waited < timeoutMilliseconds; ++waited)
    {
        Thread::Sleep(0.001);
        count = CountThreadsOfThisProcessNamed(name);
    }
    return count;
}
