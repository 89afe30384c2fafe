#pragma once

#include "PlatformDependent/Linux/Shell/ShellPlatform.h"
#include "PlatformDependent/Linux/Shell/ShellTimerSignalSource.h"

// The back end of batch mode: no display connection, no windows, no
// displays. Its pump is the shared poll over the frame timer's timerfd and
// the termination signals' signalfd (ShellTimerSignalSource), nothing else.
class HeadlessShellPlatform : public ShellPlatform
{
public:
    HeadlessShellPlatform();
    ~HeadlessShellPlatform() override;

    const char* GetName() const override { return "headless"; }
    bool Initialize() override;
    void Shutdown() override;

    uint64_t GetMonotonicNanoseconds() const override;
    void ArmFrameTimer(uint64_t deadlineNanoseconds) override;
    void DisarmFrameTimer() override;

    bool WaitForEvent(ShellEvent& event) override;
    bool PollEvent(ShellEvent& event) override;

    // No windows and no displays here.
    ShellWindowId CreateShellWindow(const ShellWindowDesc&) override { return kInvalidShellWindow; }
    void DestroyShellWindow(ShellWindowId) override {}
    bool GetWindowSize(ShellWindowId, int&, int&) const override { return false; }
    bool SetWindowSize(ShellWindowId, int, int) override { return false; }
    int GetDisplayCount() const override { return 0; }
    bool GetDisplayInfo(int, ShellDisplayInfo&) const override { return false; }

private:
    ShellTimerSignalSource m_Source;
};
