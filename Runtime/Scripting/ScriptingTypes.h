#pragma once

// Handles of the managed runtime's classes and methods, opaque to native
// code. A null handle means "none" (for example a behaviour without a
// script has no class).
struct ScriptingClass;
struct ScriptingMethod;
typedef ScriptingClass* ScriptingClassPtr;
typedef ScriptingMethod* ScriptingMethodPtr;
