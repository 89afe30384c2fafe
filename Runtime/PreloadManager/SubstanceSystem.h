#pragma once

#include <cstdint>

// The procedural-material system as loading sees it: a counter of loads that
// began, whether it still has work, and its per-frame update. This build has
// no procedural materials, so GetSubstanceSystemPtr answers null unless a
// system was installed (tests install one to hold integration back).
class SubstanceSystem
{
public:
    virtual ~SubstanceSystem() {}
    virtual bool IsProcessing() { return false; }
    // Called by the preload manager while the system is processing; stopping
    // is true while the manager shuts down.
    virtual void Update(bool stopping) { (void)stopping; }

    // Loads that began performing since start-up (the loading thread counts).
    volatile int32_t loadCounter = 0;
};

SubstanceSystem* GetSubstanceSystemPtr();
// Installs the system (null removes it); returns the previous one.
SubstanceSystem* SetSubstanceSystemPtr(SubstanceSystem* system);
