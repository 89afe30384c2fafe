#pragma once

#include "Runtime/PluginInterface/IKavexGraphics.h"
#include "Runtime/PluginInterface/IKavexInterface.h"

// The engine's side of the interface registry: one ordered map from
// identifier to interface, created by the ordered initialisation (order -1,
// before the interfaces that register themselves at order 0) and freed by
// the ordered clean-up. Registration and look-up are not locked: they happen
// on the main thread while plugins load.

// The single table handed to plugins; its slots work once the ordered
// initialisation has run (before, look-ups give null and registrations are
// dropped).
IKavexInterfaces* GetKavexInterfaces();

// The graphics interface registered under its identifier.
IKavexGraphics* GetKavexGraphicsInterface();

// The renderer of the current graphics device as plugins see it;
// kKavexGfxRendererNull until a device announces itself. Main thread.
KavexGfxRenderer GetKavexGraphicsRenderer();
void SetKavexGraphicsRenderer(KavexGfxRenderer renderer);

// The next plugin event id to hand out: kKavexRenderingExtUserEventsStart
// at start-up, raised by every reservation. Tests reset it.
int GetKavexRenderingExtEventStart();
void SetKavexRenderingExtEventStart(int value);
