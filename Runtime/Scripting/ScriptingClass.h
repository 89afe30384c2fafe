#pragma once

// A managed class as the engine holds it: an opaque handle. No scripting
// runtime is linked yet, so nothing produces one; engine code that works
// for script classes takes and passes the handle, and a null handle means
// "a native component, no script".
struct ScriptingClass;
typedef ScriptingClass* ScriptingClassPtr;
