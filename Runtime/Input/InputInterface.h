#pragma once

struct InputEvent;

// The interface of a platform input back end. Nothing in the player
// implements or calls it; drag and drop answer false unless a back end
// overrides them.
class InputInterface
{
public:
    virtual ~InputInterface() {}
    // Polls the back end's devices once.
    virtual void Process() = 0;
    virtual bool PerformDrag(InputEvent&) { return false; }
    virtual bool UpdateDrag(InputEvent&) { return false; }
};
