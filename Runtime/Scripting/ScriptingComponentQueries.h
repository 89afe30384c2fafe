#pragma once

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class GameObject;
namespace Kavex
{
class Component;
}

// The engine halves of the script calls that find components of a game
// object (and of its children or ancestors) by managed type, a component by
// type name, and every loaded object of a type. Main thread; the bindings
// run the thread check before calling.
//
// The kind of comparison is decided once per call from the asked class: an
// engine class compares native types, a script class compares script
// classes of script components, an interface compares the managed class of
// every component.

// What a component query asks for; the bindings fill it.
struct ScriptingGetComponentsArgs
{
    GameObject* gameObject = nullptr;
    // Must not be null.
    ScriptingSystemTypeObjectPtr systemTypeInstance = nullptr;
    // A List`1 to fill instead of answering an array; null for an array.
    ScriptingObjectPtr resultList = nullptr;
    // Also search relatives, in the direction of `searchParents`.
    bool recursive = false;
    bool returnFirstOnly = false;
    bool includeInactive = false;
    // 0: the children, depth first; 1: the ancestors.
    int searchParents = 0;
    // Element class of an answered array: the asked class when set, the
    // managed Component class otherwise.
    bool useSearchTypeAsArrayElementType = false;
};

// The wrapper of the first match, a new managed array of all matches, or
// null once `resultList` is filled. A null type raises an ArgumentException
// (and does not return).
ScriptingObjectPtr ScriptingGetComponentsOfTypeFromGameObject(const ScriptingGetComponentsArgs& args);
// GetComponent by type: engine classes are queried directly by native
// type; other classes go through the driver, first match only.
ScriptingObjectPtr ScriptingGetComponentsOfTypeFromGameObjectFastPath(GameObject* gameObject,
                                                                      ScriptingSystemTypeObjectPtr type);
// Stores the wrapper of each component (or null) from `startIndex` on;
// answers the number of components.
int FillScriptingArrayFromKavexObjects(ScriptingArrayPtr array, const dynamic_array<Kavex::Component*>& components,
                                       int startIndex);

namespace Scripting
{
enum FindMode
{
    // Every loaded object of the type.
    kFindIncludingAssets = 0,
    // Scene objects only: game objects must be active, components must be on
    // an active game object (scriptable objects are kept).
    kFindActiveSceneObjects = 1,
    // Every object whose hide flags lack kDontSaveInEditor.
    kFindAnything = 2
};

// The component of that native type name, else the script instance of the
// script class of that name; null when neither is there.
ScriptingObjectPtr GetScriptingWrapperOfComponentOfGameObject(GameObject& gameObject, const core::string& typeName);
// The wrappers of the loaded objects of the type kept by `mode`, in
// ascending instance ID order, in an array of the asked class; logs an
// error and answers null for a null type or one outside KavexEngine.Object.
ScriptingArrayPtr FindObjectsOfType(ScriptingSystemTypeObjectPtr type, FindMode mode);
} // namespace Scripting
