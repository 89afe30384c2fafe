#pragma once

#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace Kavex
{
class Type;
}
class Object;

// KavexEngine.AssetBundle, AssetBundleCreateRequest, AssetBundleRequest
// (ExportAssetBundleBindings) and AssetBundleManifest
// (ExportAssetBundleManifestBindings). Main thread only.

// A managed array of the script class of `type` (Object's when the type
// has none) holding each object's wrapper, null for a null entry, in list
// order. Main thread.
ScriptingArrayPtr CreateScriptingArrayFromKavexObjects(const dynamic_array<Object*>& objects, const Kavex::Type* type);
// A managed string array holding the texts in order. Main thread.
ScriptingArrayPtr CreateScriptingStringArray(const std::vector<core::string>& texts);
