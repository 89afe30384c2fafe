// The native test run stops input as the player's quit does, so that a test
// that started it leaves no backend running behind the run.
#include "Runtime/Input/PlatformInput.h"
#include "Runtime/Testing/NativeTestRunner.h"

namespace
{
struct InputTestHooksInstaller
{
    InputTestHooksInstaller() { Testing::GetNativeTestEngineHooks().shutdownInput = InputShutdown; }
} gInputTestHooksInstaller;
} // namespace
