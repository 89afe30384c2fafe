#include "Runtime/Mono/MonoDomainRoot.h"

namespace
{
struct MonoDomainContainer
{
    MemLabelId label;
};
MonoDomainContainer* s_MonoDomainContainer = nullptr;
} // namespace

void CreateMonoDomainRoot()
{
    if (s_MonoDomainContainer != nullptr)
        return;
    const bool pushedDefault = push_allocation_root(kMemDefault, false);
    s_MonoDomainContainer = KAVEX_NEW(MonoDomainContainer, kMemMono)();
    if (pushedDefault)
        pop_allocation_root();
    s_MonoDomainContainer->label = kMemMono;
    s_MonoDomainContainer->label.rootReference =
        assign_allocation_root(s_MonoDomainContainer, sizeof(MonoDomainContainer), kMemMono, "MonoDomain", "");
}

void DestroyMonoDomainRoot()
{
    if (s_MonoDomainContainer == nullptr)
        return;
    KAVEX_DELETE(s_MonoDomainContainer, kMemMono);
    s_MonoDomainContainer = nullptr;
}

bool HasMonoDomainRoot()
{
    return s_MonoDomainContainer != nullptr;
}

MemLabelId GetMonoDomainMemLabel()
{
    return s_MonoDomainContainer != nullptr ? s_MonoDomainContainer->label : kMemMono;
}
