#include "Modules/GameCenter/GameKitLayer.h"

namespace GameKit
{
namespace
{
// No framework ships on this platform; a layer is installed by whoever
// provides one (the tests' double).
Framework* s_InstalledFramework = nullptr;
} // namespace

Framework* OpenGameKitFramework(const char*)
{
    return s_InstalledFramework;
}

Framework* SetGameKitFramework(Framework* framework)
{
    Framework* previous = s_InstalledFramework;
    s_InstalledFramework = framework;
    return previous;
}
} // namespace GameKit
