#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"

// The project's graphics settings: slot 6 of the manager context,
// persistent type ID 30, loaded with the settings managers from the global
// managers file. The shaders and their defines belong to the renderers,
// which this build does not have yet, so the stored form is empty and the
// two start-up steps have nothing to do. Main thread only.
class GraphicsSettings : public GlobalGameManager
{
    KAVEX_DECLARE_OBJECT(GraphicsSettings, GlobalGameManager);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    GraphicsSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    void ThreadedCleanup() {}

    // Compiles the shader variants the project preloads; none here.
    void WarmupPreloadedShaders() {}
    // Sets the global shader keywords of the settings; none here.
    void InitShaderDefines() {}

protected:
    ~GraphicsSettings() override {}
};

// Null until the settings managers are loaded.
inline GraphicsSettings* GetGraphicsSettingsPtr()
{
    return GetGraphicsSettings();
}
