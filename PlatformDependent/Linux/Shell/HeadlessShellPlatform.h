#pragma once

#include "PlatformDependent/Linux/Shell/ShellPlatform.h"

// The back end of batch mode: no display connection, no windows, no
// displays. Its pump is one poll(2) over two descriptors:
//   - a CLOCK_MONOTONIC timerfd armed one-shot at absolute deadlines
//     (TFD_TIMER_ABSTIME), so a deadline is met on the kernel's clock
//     whatever time the previous frame took;
//   - a signalfd for SIGTERM and SIGINT, which Initialize blocks in the
//     calling thread so that they queue there instead of ending the process
//     (an inherited "ignore" is lifted once they are blocked: an ignored
//     signal is dropped before any descriptor sees it); each one read becomes a
//     kShellEventTerminationRequested.
// A process-directed signal goes to any thread that does not block it, so
// the process blocks the two in its main thread before it starts other
// threads (ShellBlockTerminationSignals); threads inherit the mask.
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
    // One poll over both descriptors; timeout in milliseconds, -1 for none.
    bool Pump(ShellEvent& event, int timeoutMilliseconds);
    bool ReadSignal(ShellEvent& event);
    bool ReadTimer(ShellEvent& event);

    int m_TimerFd;
    int m_SignalFd;
    bool m_TimerArmed;
    bool m_RestoreMask;             // the two signals were not blocked before Initialize
    unsigned char m_SavedMask[128]; // the calling thread's sigset_t before Initialize
    bool m_WasIgnored[2];           // SIGTERM, SIGINT were ignored before Initialize (restored on Shutdown)
};

// Blocks SIGTERM and SIGINT in the calling thread (and so in every thread
// it starts afterwards), for a process that reads them from a signalfd; an
// inherited "ignore" of either is lifted, so that they reach it.
// Returns false when the mask could not be changed.
bool ShellBlockTerminationSignals();
