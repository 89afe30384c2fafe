#pragma once

#include <cstddef>

#include "Runtime/Scripting/CommonScriptingClasses.h"

// The script classes of the legacy particles module that native code
// uses: the legacy particle of "KavexEngine.ParticlesLegacyModule.dll" and the
// particle nested in the particle system of "KavexEngine.ParticleSystemModule.dll",
// both optional. Built like the core table (GetCoreScriptingClasses); main thread.
struct ParticlesLegacyScriptingClasses
{
    ScriptingClassPtr particle = nullptr;               // KavexEngine.Particle (optional)
    ScriptingClassPtr particleSystemParticle = nullptr; // KavexEngine.ParticleSystem/Particle (optional)
};

extern const char* const kParticlesLegacyModuleAssembly; // "KavexEngine.ParticlesLegacyModule.dll"
extern const char* const kParticleSystemModuleAssembly;  // "KavexEngine.ParticleSystemModule.dll"

// The record, built on first use once the assemblies can be asked.
const ParticlesLegacyScriptingClasses& GetParticlesLegacyScriptingClasses();
const ParticlesLegacyScriptingClasses* GetParticlesLegacyScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeParticlesLegacyScriptingClasses();
// Empties the record; the next fetch or rebuild looks it up again.
void CleanupParticlesLegacyScriptingClasses();
