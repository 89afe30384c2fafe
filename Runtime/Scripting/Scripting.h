#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class GameObject;
class TrackedReferenceBase;
namespace EnumTraits
{
struct ReflectionInfo;
}
namespace Kavex
{
class Component;
class Type;
} // namespace Kavex

// What the engine does for scripts that touch engine objects: the managed
// wrapper of a native object and back, the native type behind a managed
// class, named messages to the scripts of a game object and its relatives,
// destroying and unloading objects, and scriptable objects. Main thread.
//
// A wrapper is made at most once per native object: every creation path
// ends in ConnectScriptingWrapperToObject, which keeps the first wrapper.
namespace Scripting
{
// --- Wrappers and types ---

// The instance ID of the native object attached to a managed engine object;
// 0 for null or a wrapper whose native object is gone.
int GetInstanceIDFor(ScriptingObjectPtr object);
// The game object of a wrapper of a GameObject, or of a Component on one.
// Anything else (null, a wrapper whose native object is gone, another kind
// of object, a component on no game object) raises a NullReferenceException
// and does not return: call it before anything with a destructor is on the
// native stack.
GameObject& GetGameObjectOfWrapperOrRaise(ScriptingObjectPtr wrapper);
// The wrapper class of a native type: its entry in the scripting manager's
// native-type table, else its base type's, stopping with null at Object.
ScriptingClassPtr ScriptingWrapperClassForNativeType(const Kavex::Type* type);
// A new object of that wrapper class, no constructor run; null without one.
ScriptingObjectPtr InstantiateScriptingWrapperForNativeType(const Kavex::Type* type);
// The type's own entry in the native-type table (no walk to base types).
ScriptingClassPtr TypeToScriptingType(const Kavex::Type* type);
// The object's wrapper, made on first use; null for null, for a scripted
// object that has none (those make their own) and for a type without a
// wrapper class.
ScriptingObjectPtr ScriptingWrapperFor(Object* object);
// The wrapper of the object with that instance ID: none for 0; the object
// is found among the live ones or loaded through the persistent manager.
ScriptingObjectPtr GetScriptingWrapperForInstanceID(int instanceID);
ScriptingObjectPtr GetComponentObjectToScriptingObject(Kavex::Component* component, GameObject& gameObject,
                                                       const Kavex::Type* type);
ScriptingObjectPtr GetComponentObjectToScriptingObject(Object* component, GameObject& gameObject,
                                                       const Kavex::Type* type);
// Ties a wrapper made on the managed side to its native object, under the
// object-creation lock. An object that has a wrapper already keeps it: that
// one is the answer and `wrapper` stays unconnected.
ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object);
// The managed object of a tracked reference: the one its handle holds while
// that is alive, else a new object of `klass` (no constructor run) holding
// the reference's address, kept by a new strong handle. Null for null.
ScriptingObjectPtr TrackedReferenceBaseToScriptingObjectImpl(TrackedReferenceBase* reference, ScriptingClassPtr klass);
// The native type a managed class is instantiated as: the class, or its
// nearest parent, named after a native type whose being a script component
// agrees with the class being a script class. Null for null and for classes
// outside KavexEngine.Object.
const Kavex::Type* GetTypeFromScriptingClass(ScriptingClassPtr klass);
// A new object of the class with its parameterless constructor run; a
// constructor exception is logged and the object still returned.
ScriptingObjectPtr RuntimeCreateAndInitObjectLogException(ScriptingClassPtr klass);
// A managed array of the class holding the objects in order.
ScriptingArrayPtr CreateScriptingArrayFromScriptingObjects(ScriptingObjectPtr* objects, int count,
                                                           ScriptingClassPtr klass);
bool IsSystemCollectionsGenericDictionary(ScriptingClassPtr klass);
bool IsSystemCollectionsGenericList(ScriptingClassPtr klass);
// The backing array field of the corlib List`1; null for any other class.
ScriptingFieldPtr BackingArrayFieldForListOfT(ScriptingClassPtr klass);
// The managed description of a native enum (EnumInfo): its names, values
// and annotations as arrays and its flags attribute. Null when the class
// library has no EnumInfo.CreateEnumInfoFromNativeEnum or the call raised
// (logged).
ScriptingObjectPtr CreateEnumInfoFromNativeEnum(const EnumTraits::ReflectionInfo& info);

// --- Slots of managed reference arrays ---
// A slot holds one reference, pointer-sized on this platform. No index is
// checked.
void SetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index, ScriptingObjectPtr value);
void SetScriptingArrayStringElementImpl(ScriptingArrayPtr array, int index, ScriptingStringPtr value);
void SetScriptingArrayTypeElementImpl(ScriptingArrayPtr array, int index, ScriptingSystemTypeObjectPtr value);
// The address of the slot, and of slot 0.
ScriptingObjectPtr* GetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index);
ScriptingStringPtr* GetScriptingArrayStringElementImpl(ScriptingArrayPtr array, int index);
ScriptingObjectPtr* GetScriptingArrayObjectStartImpl(ScriptingArrayPtr array);
ScriptingStringPtr* GetScriptingArrayStringStartImpl(ScriptingArrayPtr array);
// The reference in the slot.
ScriptingObjectPtr GetScriptingArrayObjectElementNoRefImpl(ScriptingArrayPtr array, int index);
ScriptingStringPtr GetScriptingArrayStringElementNoRefImpl(ScriptingArrayPtr array, int index);
ScriptingSystemTypeObjectPtr GetScriptingArrayTypeElementNoRefImpl(ScriptingArrayPtr array, int index);

// --- Messages ---
// Each answers whether at least one script method was called. An inactive
// game object receives nothing; a receiver that destroys the game object
// ends the send at once (answer true). The options are accepted and change
// nothing.
bool SendScriptingMessage(GameObject& gameObject, const char* name, ScriptingObjectPtr argument);
// The game object, then each ancestor's game object, nearest first.
bool SendScriptingMessageUpwards(GameObject& gameObject, const char* name, ScriptingObjectPtr argument);
// The game object, then depth first each child's game object and its
// descendants; the children are listed before any is sent to.
bool BroadcastScriptingMessage(GameObject& gameObject, const char* name, ScriptingObjectPtr argument);
bool SendScriptingMessage(GameObject& gameObject, const core::string& name, ScriptingObjectPtr argument, int options);
bool SendScriptingMessageUpwards(GameObject& gameObject, const core::string& name, ScriptingObjectPtr argument,
                                 int options);
bool BroadcastScriptingMessage(GameObject& gameObject, const core::string& name, ScriptingObjectPtr argument,
                               int options);

// --- Destruction, unloading and scriptable objects ---
void DestroyObjectFromScriptingImmediate(Object* object, bool allowDestroyingAssets);
// Play mode only. With no delay the behaviours go disabled at once (the
// object itself, or those of a game object and of its direct children);
// the destruction itself is queued.
void DestroyObjectFromScripting(PPtr<Object> object, float delay);
// Unloads one persistent asset; game objects, components and bundles are
// refused with an error.
void UnloadAssetFromScripting(Object* object);
// A new scriptable object of the type's class, through its wrapper; null
// for a null type or one without managed class.
ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingSystemTypeObjectPtr type, bool applyDefaultReferences);
// A new scriptable object of the script of that class name; logs an error
// and answers null when there is no such script, it is not a scriptable
// object or its class is not loaded.
ScriptingObjectPtr CreateScriptableObject(const core::string& className);
// The managed ScriptableObject constructor's half: a wrapper made with
// `new` gets its native object (with a warning); one the engine made
// already has it and is left alone.
void CreateEngineScriptableObject(ScriptingObjectPtr wrapper);
} // namespace Scripting
