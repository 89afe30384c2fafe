#include "Runtime/Scripting/ScriptingComponentQueries.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingFieldModel.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Format.h"

namespace
{
enum CompareMode
{
    kCompareNativeType = 0,
    kCompareScriptClass = 1,
    kCompareInterface = 2
};

struct CompareParameters
{
    CompareMode mode;
    const Kavex::Type* type;
    ScriptingClassPtr klass;
};

// One slot for first-only searches, a temporary list of every match
// otherwise.
struct GetComponentsImplementation_ReturnValue
{
    Kavex::Component* first = nullptr;
    dynamic_array<Kavex::Component*> all{kMemTempAlloc};
};

// The engine type recorded on the class of an engine type object; scripts
// and interfaces have none.
const Kavex::Type* NativeTypeRecordedOn(ScriptingSystemTypeObjectPtr type)
{
    return scripting_get_kavexclassinformation_from_systemtypeinstance(ToScriptingObject(type));
}

template<int mode>
bool Matches(const GameObject::ComponentPair& pair, const CompareParameters& compare)
{
    if (mode == kCompareNativeType)
    {
        const Kavex::Type* base = compare.type;
        return static_cast<uint32_t>(pair.typeIndex) - base->GetRuntimeTypeIndex() < base->GetDescendantCount();
    }
    Kavex::Component* component = pair.component;
    const bool isScript = component->GetType() == TypeOf<MonoBehaviour>();
    if (mode == kCompareScriptClass)
    {
        if (!isScript)
            return false;
        ScriptingClassPtr klass = static_cast<MonoBehaviour*>(component)->GetClass();
        return klass != nullptr && (klass == compare.klass || scripting_class_has_parent(klass, compare.klass));
    }
    ScriptingClassPtr klass = isScript ? static_cast<MonoBehaviour*>(component)->GetClass()
                                       : Scripting::TypeToScriptingType(component->GetType());
    return klass != nullptr && scripting_class_is_subclass_of(klass, compare.klass);
}

// The components of one game object in order; answers whether one matched.
// A first-only search stops at its match.
template<bool firstOnly, int mode>
bool SearchOwnComponents(GameObject& gameObject, const CompareParameters& compare,
                         GetComponentsImplementation_ReturnValue& result)
{
    bool found = false;
    for (const GameObject::ComponentPair& pair : gameObject.GetComponentContainer())
    {
        if (!Matches<mode>(pair, compare))
            continue;
        if (firstOnly)
        {
            result.first = pair.component;
            return true;
        }
        if (result.all.empty())
            result.all.reserve(10);
        result.all.push_back(pair.component);
        found = true;
    }
    return found;
}

template<bool firstOnly, int mode>
bool GetComponentsImplementation(GameObject& gameObject, bool includeInactive, const CompareParameters& compare,
                                 GetComponentsImplementation_ReturnValue& result)
{
    if (!includeInactive && !gameObject.IsActive())
        return false;
    return SearchOwnComponents<firstOnly, mode>(gameObject, compare, result);
}

template<bool firstOnly, int mode>
bool SearchChildren(GameObject& gameObject, bool includeInactive, const CompareParameters& compare,
                    GetComponentsImplementation_ReturnValue& result)
{
    bool found = SearchOwnComponents<firstOnly, mode>(gameObject, compare, result);
    if (firstOnly && found)
        return true;
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
        return found;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        GameObject* child = transform->GetChild(i).GetGameObjectPtr();
        if (child == nullptr || (!includeInactive && !child->IsSelfActive()))
            continue;
        found |= SearchChildren<firstOnly, mode>(*child, includeInactive, compare, result);
        if (firstOnly && found)
            return true;
    }
    return found;
}

template<bool firstOnly, int searchParents, int mode>
bool GetComponentsImplementationRecurse(GameObject& gameObject, bool includeInactive, const CompareParameters& compare,
                                        GetComponentsImplementation_ReturnValue& result)
{
    if (searchParents == 0)
        return SearchChildren<firstOnly, mode>(gameObject, includeInactive, compare, result);
    bool found = false;
    for (GameObject* current = &gameObject; current != nullptr;)
    {
        if (includeInactive || current->IsActive())
        {
            found |= SearchOwnComponents<firstOnly, mode>(*current, compare, result);
            if (firstOnly && found)
                return true;
        }
        Transform* transform = current->QueryComponent<Transform>();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return found;
}

// First only, no relatives: the game object's components, active or not.
template<int mode>
bool SearchOwnComponentsIgnoringActive(GameObject& gameObject, bool, const CompareParameters& compare,
                                       GetComponentsImplementation_ReturnValue& result)
{
    return SearchOwnComponents<true, mode>(gameObject, compare, result);
}

typedef bool (*SearchRoutine)(GameObject&, bool, const CompareParameters&, GetComponentsImplementation_ReturnValue&);

// Indexed [first only][relatives: 0 none, 1 children, 2 ancestors][mode];
const SearchRoutine kSearchRoutines[2][3][3] = {
    {{&GetComponentsImplementation<false, 0>, &GetComponentsImplementation<false, 1>,
      &GetComponentsImplementation<false, 2>},
     {&GetComponentsImplementationRecurse<false, 0, 0>, &GetComponentsImplementationRecurse<false, 0, 1>,
      &GetComponentsImplementationRecurse<false, 0, 2>},
     {&GetComponentsImplementationRecurse<false, 1, 0>, &GetComponentsImplementationRecurse<false, 1, 1>,
      &GetComponentsImplementationRecurse<false, 1, 2>}},
    {{&SearchOwnComponentsIgnoringActive<0>, &SearchOwnComponentsIgnoringActive<1>,
      &SearchOwnComponentsIgnoringActive<2>},
     {&GetComponentsImplementationRecurse<true, 0, 0>, &GetComponentsImplementationRecurse<true, 0, 1>,
      &GetComponentsImplementationRecurse<true, 0, 2>},
     {&GetComponentsImplementationRecurse<true, 1, 0>, &GetComponentsImplementationRecurse<true, 1, 1>,
      &GetComponentsImplementationRecurse<true, 1, 2>}}};

CompareParameters CompareParametersFor(ScriptingSystemTypeObjectPtr type, ScriptingClassPtr klass)
{
    CompareParameters compare;
    compare.klass = klass;
    compare.type = klass != nullptr ? NativeTypeRecordedOn(type) : nullptr;
    if (compare.type != nullptr)
        compare.mode = kCompareNativeType;
    else if (klass != nullptr && scripting_class_is_interface(klass))
        compare.mode = kCompareInterface;
    else
        compare.mode = kCompareScriptClass;
    return compare;
}

ScriptingArrayPtr NewArrayOfComponents(ScriptingClassPtr elementClass, const dynamic_array<Kavex::Component*>& found)
{
    ScriptingArrayPtr array = scripting_array_new(elementClass, sizeof(ScriptingObjectPtr), found.size());
    FillScriptingArrayFromKavexObjects(array, found, 0);
    return array;
}

// Any object other than a List`1 is left alone.
void FillList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const dynamic_array<Kavex::Component*>& found)
{
    ScriptingListFields fields;
    if (!FindScriptingListFields(list, fields))
        return;
    ScriptingArrayPtr items =
        ResizeScriptingList(list, fields, elementClass, sizeof(ScriptingObjectPtr), static_cast<int>(found.size()));
    FillScriptingArrayFromKavexObjects(items, found, 0);
}

bool KeptByFindMode(Object& object, Scripting::FindMode mode)
{
    switch (mode)
    {
        case Scripting::kFindIncludingAssets:
            return true;
        case Scripting::kFindAnything:
            return (object.GetHideFlags() & Object::kDontSaveInEditor) == 0;
        case Scripting::kFindActiveSceneObjects:
            break;
    }
    if (object.IsPersistent())
        return false;
    if (GameObject* gameObject = dynamic_pptr_cast<GameObject*>(&object))
        return gameObject->IsActive();
    if (Kavex::Component* component = dynamic_pptr_cast<Kavex::Component*>(&object))
    {
        GameObject* owner = component->GetGameObjectPtr();
        if (owner != nullptr && owner->IsActive())
            return true;
        MonoBehaviour* behaviour = dynamic_pptr_cast<MonoBehaviour*>(&object);
        return behaviour != nullptr && behaviour->GetScriptType() == kMonoScriptTypeScriptableObject;
    }
    return true;
}

// Below this many wrappers (under 2,000 bytes) the list stays on the stack.
const int kFindObjectsStackEntries = 249;
} // namespace

int FillScriptingArrayFromKavexObjects(ScriptingArrayPtr array, const dynamic_array<Kavex::Component*>& components,
                                       int startIndex)
{
    const int count = static_cast<int>(components.size());
    for (int i = 0; i < count; ++i)
        *static_cast<ScriptingObjectPtr*>(scripting_array_element_ptr(
            array, startIndex + i, sizeof(ScriptingObjectPtr))) = Scripting::ScriptingWrapperFor(components[i]);
    return count;
}

ScriptingObjectPtr ScriptingGetComponentsOfTypeFromGameObject(const ScriptingGetComponentsArgs& args)
{
    if (args.systemTypeInstance == nullptr)
        Scripting::RaiseArgumentException("Type cannot be null.");
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(args.systemTypeInstance);
    const CompareParameters compare = CompareParametersFor(args.systemTypeInstance, klass);
    // A class that is neither an engine class nor a script matches nothing.
    if (klass == nullptr || args.gameObject == nullptr)
        return args.returnFirstOnly || args.resultList != nullptr
                   ? nullptr
                   : reinterpret_cast<ScriptingObjectPtr>(scripting_array_new(
                         args.useSearchTypeAsArrayElementType && klass != nullptr ? klass
                                                                                  : GetCoreScriptingClasses().component,
                         sizeof(ScriptingObjectPtr), 0));

    // Checked before anything with a destructor is on the stack: a raise
    // does not return.
    if (args.resultList != nullptr &&
        !Scripting::IsSystemCollectionsGenericList(scripting_object_get_class(args.resultList)))
        Scripting::RaiseArgumentException("The result list must be a System.Collections.Generic.List`1.");
    const int relatives = !args.recursive ? 0 : args.searchParents == 0 ? 1 : 2;
    // Non-recursive lists take inactive game objects too: GetComponents on
    // an inactive game object still answers its components.
    const bool includeInactive = args.includeInactive || (!args.recursive && !args.returnFirstOnly);
    GetComponentsImplementation_ReturnValue result;
    kSearchRoutines[args.returnFirstOnly ? 1 : 0][relatives][compare.mode](*args.gameObject, includeInactive, compare,
                                                                           result);
    if (args.returnFirstOnly)
        return Scripting::ScriptingWrapperFor(result.first);

    ScriptingClassPtr elementClass = args.useSearchTypeAsArrayElementType ? klass : GetCoreScriptingClasses().component;
    if (args.resultList != nullptr)
    {
        FillList(args.resultList, elementClass, result.all);
        return nullptr;
    }
    return reinterpret_cast<ScriptingObjectPtr>(NewArrayOfComponents(elementClass, result.all));
}

ScriptingObjectPtr ScriptingGetComponentsOfTypeFromGameObjectFastPath(GameObject* gameObject,
                                                                      ScriptingSystemTypeObjectPtr type)
{
    if (type != nullptr && gameObject != nullptr)
    {
        ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(type);
        if (const Kavex::Type* nativeType = klass != nullptr ? NativeTypeRecordedOn(type) : nullptr)
            return Scripting::ScriptingWrapperFor(gameObject->QueryComponentByType(nativeType));
    }
    ScriptingGetComponentsArgs args;
    args.gameObject = gameObject;
    args.systemTypeInstance = type;
    args.returnFirstOnly = true;
    args.includeInactive = true;
    args.useSearchTypeAsArrayElementType = true;
    return ScriptingGetComponentsOfTypeFromGameObject(args);
}

namespace Scripting
{
ScriptingObjectPtr GetScriptingWrapperOfComponentOfGameObject(GameObject& gameObject, const core::string& typeName)
{
    const Kavex::Type* type = Kavex::Type::FindTypeByName(typeName.c_str(), Kavex::Type::kCaseSensitive);
    if (type != nullptr && type->IsDerivedFrom<Kavex::Component>())
        return ScriptingWrapperFor(gameObject.QueryComponentByType(type));

    ScriptingClassPtr klass = nullptr;
    if (MonoScript* script = GetScriptingManager().GetScriptManager().FindRuntimeScript(typeName))
        klass = script->GetClass();
    if (klass == nullptr && !typeName.empty())
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            MonoBehaviour* behaviour = dynamic_pptr_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
            if (behaviour != nullptr && behaviour->GetScriptFullClassName() == typeName)
                klass = behaviour->GetClass();
        }
    }
    if (klass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = dynamic_pptr_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        if (instance != nullptr && scripting_class_is_subclass_of(scripting_object_get_class(instance), klass))
            return instance;
    }
    return nullptr;
}

ScriptingArrayPtr FindObjectsOfType(ScriptingSystemTypeObjectPtr systemType, FindMode mode)
{
    ScriptingClassPtr klass = systemType != nullptr ? scripting_class_from_systemtypeinstance(systemType) : nullptr;
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const Kavex::Type* type = GetTypeFromScriptingClass(klass);
    if (type == nullptr)
    {
        ErrorString(Format("FindAllObjectsOfType: The type has to be derived from KavexEngine.Object. Type is %s.",
                           scripting_class_get_name(klass)));
        return nullptr;
    }

    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(type, objects, true);

    ScriptingObjectPtr onStack[kFindObjectsStackEntries];
    dynamic_array<ScriptingObjectPtr> onHeap(kMemTempAlloc);
    ScriptingObjectPtr* wrappers = onStack;
    if (objects.size() > static_cast<size_t>(kFindObjectsStackEntries))
    {
        onHeap.resize_uninitialized(objects.size());
        wrappers = onHeap.data();
    }
    int count = 0;
    for (Object* object : objects)
    {
        if (!KeptByFindMode(*object, mode))
            continue;
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(object);
        // A script type narrows the script components to that script.
        if (wrapper != nullptr && scripting_class_is_subclass_of(scripting_object_get_class(wrapper), klass))
            wrappers[count++] = wrapper;
    }
    return CreateScriptingArrayFromScriptingObjects(wrappers, count, klass);
}
} // namespace Scripting
