#include "PlatformDependent/Linux/Shell/HeadlessShellPlatform.h"

HeadlessShellPlatform::HeadlessShellPlatform() {}

HeadlessShellPlatform::~HeadlessShellPlatform()
{
    Shutdown();
}

bool HeadlessShellPlatform::Initialize()
{
    return m_Source.Open("Headless shell");
}

void HeadlessShellPlatform::Shutdown()
{
    m_Source.Close();
}

uint64_t HeadlessShellPlatform::GetMonotonicNanoseconds() const
{
    return ShellTimerSignalSource::GetMonotonicNanoseconds();
}

void HeadlessShellPlatform::ArmFrameTimer(uint64_t deadlineNanoseconds)
{
    m_Source.ArmTimer(deadlineNanoseconds);
}

void HeadlessShellPlatform::DisarmFrameTimer()
{
    m_Source.DisarmTimer();
}

bool HeadlessShellPlatform::WaitForEvent(ShellEvent& event)
{
    // The signal descriptor is always a source, so waiting without an armed
    // timer is still a wait for termination.
    return m_Source.Poll(event, -1, -1) == ShellTimerSignalSource::kPollEvent;
}

bool HeadlessShellPlatform::PollEvent(ShellEvent& event)
{
    return m_Source.Poll(event, -1, 0) == ShellTimerSignalSource::kPollEvent;
}
