#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

// The level manager of a scene's navigation: it references the scene's
// baked navigation mesh data. As far as the object model needs it: the
// reference and whether the settings go into a build.
class NavMeshSettings : public LevelGameManager
{
    KAVEX_DECLARE_OBJECT(NavMeshSettings, LevelGameManager);

public:
    NavMeshSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

    // True only when the settings reference navigation mesh data that
    // exists (live, or loadable from its file).
    bool ShouldWriteForBuild() const override;

    // The scene's navigation mesh data; null for none.
    void SetNavMeshData(Object* data) { m_NavMeshData = data; }
    const PPtr<Object>& GetNavMeshData() const { return m_NavMeshData; }

protected:
    ~NavMeshSettings() override {}

private:
    PPtr<Object> m_NavMeshData;
};
