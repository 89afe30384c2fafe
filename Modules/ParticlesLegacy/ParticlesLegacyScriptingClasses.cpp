#include "Modules/ParticlesLegacy/ParticlesLegacyScriptingClasses.h"

const char* const kParticlesLegacyModuleAssembly = "KavexEngine.ParticlesLegacyModule.dll";
const char* const kParticleSystemModuleAssembly = "KavexEngine.ParticleSystemModule.dll";

namespace
{
ScriptingClassTable<ParticlesLegacyScriptingClasses>& GetParticlesLegacyTable()
{
    static ScriptingClassTable<ParticlesLegacyScriptingClasses> table;
    return table;
}
} // namespace

void InitializeParticlesLegacyScriptingClasses()
{
    // The two classes live in two assemblies, so the look-ups are written out.
    ScriptingClassTable<ParticlesLegacyScriptingClasses>& table = GetParticlesLegacyTable();
    table.record = ParticlesLegacyScriptingClasses();
    table.built = true;
    table.record.particle = OptionalType(kParticlesLegacyModuleAssembly, "KavexEngine", "Particle");
    table.record.particleSystemParticle =
        OptionalType(kParticleSystemModuleAssembly, "KavexEngine", "ParticleSystem/Particle");
}

void CleanupParticlesLegacyScriptingClasses()
{
    CleanupScriptingClassTable(GetParticlesLegacyTable());
}

const ParticlesLegacyScriptingClasses& GetParticlesLegacyScriptingClasses()
{
    return GetScriptingClassTable(GetParticlesLegacyTable(), InitializeParticlesLegacyScriptingClasses,
                                  CleanupParticlesLegacyScriptingClasses);
}

const ParticlesLegacyScriptingClasses* GetParticlesLegacyScriptingClassesPtr()
{
    return &GetParticlesLegacyScriptingClasses();
}
