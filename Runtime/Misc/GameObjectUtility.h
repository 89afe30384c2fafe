#pragma once

#include <cstdarg>

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class GameObject;
class MonoBehaviour;
class MonoScript;
class Object;
class Transform;
struct MessageData;
class MessageIdentifier;
namespace Kavex
{
class Component;
class Type;
} // namespace Kavex

// Adding, creating and finding game objects and components, as users and
// scripts see them, over the game object's internal list operations. The
// checked adds plan every request against the component rules
// (ComponentRequirement.h) before anything is produced; the unchecked forms
// attach without any rule, for engine code that knows what it does.
// Everything here runs on the main thread.
//
// Checks that can refuse take an optional error string: null, or a string
// that receives the reason of a refusal.

// --- adding and removing components ------------------------------------------

// True when the type is not abstract. For an abstract type: false and, when
// error is given, "Adding component failed. Add required component of type
// 'A' or 'B' ... to the game object '<name>' first." naming every
// registered non-abstract type derived from it.
bool CheckForAbstractClass(GameObject& gameObject, const Kavex::Type* type, core::string* error);

// Whether the component may be removed (CanReplaceComponent with no
// replacement).
bool CanRemoveComponent(Kavex::Component& component, core::string* error);
// Whether the component may be removed or replaced by a component of
// replacementType (null: removed). False, error untouched, for a component
// not listed by a game object; false for the game object's Transform; false
// while another component requires its type and it is the only one of its
// kind ("Can't remove A because B, C depends on it"). On true the error,
// when given, is emptied.
bool CanReplaceComponent(Kavex::Component& component, const Kavex::Type* replacementType, core::string* error);
// A script behaviour's class name and " (Script)"; any other component's
// class name.
core::string GetComponentOrScriptName(Kavex::Component& component);

// Plans the add exactly as AddComponent does, adds nothing, and answers
// whether the plan succeeds and brings a Transform-derived type (which
// would replace the game object's transform).
bool WillAddComponentChangeTransform(GameObject& gameObject, const Kavex::Type* type,
                                     ScriptingClassPtr scriptClass = nullptr);

// The checked add: the requested component and every component it requires
// that the game object lacks, in dependency order. Null on refusal, with
// the reason in error (replacing its content); nothing is produced unless
// the whole plan passes. The texts of failures while attaching are
// appended to error; what was attached before such a failure stays.
Kavex::Component* AddComponent(GameObject& gameObject, const Kavex::Type* type, ScriptingClassPtr scriptClass,
                               core::string* error);
// The checked add by class name ("KavexEngine." in front is dropped): a
// registered component type of exactly that name, else a script of that
// class name. Null, with an error, otherwise.
Kavex::Component* AddComponent(GameObject& gameObject, const char* className, core::string* error = nullptr);
// Adds the named components one by one up to a null name; each failure is
// logged as an error and the next name is tried.
void AddComponents(GameObject& gameObject, const char* firstName, ...);
void AddComponentsFromVAList(GameObject& gameObject, const char* firstName, va_list names);

// Attaches a new component of the type without any rule: a transform type
// replaces the game object's transform (or goes first), anything else is
// appended; "OnDidAddComponent" goes to the game object and the component is
// awoken as created from code. Null, with an error, when the type is null
// or cannot be produced, or for a second Transform.
Kavex::Component* AddComponentUnchecked(GameObject& gameObject, const Kavex::Type* type,
                                        ScriptingClassPtr scriptClass = nullptr, core::string* error = nullptr);
// The same with the script class taken from a script asset.
Kavex::Component* AddComponentUnchecked(GameObject& gameObject, const Kavex::Type* type, MonoScript* script,
                                        core::string* error);
// Produces a transform of the type, appends it, resets, smart-resets and
// wakes it; sends no message. Null when the type cannot be produced.
Transform* AddTransformComponentUnchecked(GameObject& gameObject, const Kavex::Type* type);
// A script behaviour outside any game object, reset and awoken as created
// from code. Null, with an error, for a type that is not a script
// behaviour type (nothing is produced then), when production fails or when
// assigning the script destroys it.
Object* CreateScriptableObjectUnchecked(const Kavex::Type* type, MonoScript* script, core::string* error);
// Assigns the script asset (or, without one, the class) to the behaviour;
// both may run script code. Whether the behaviour still exists afterwards;
// false for null.
bool SetupScriptForMonoBehaviour(MonoBehaviour* behaviour, ScriptingClassPtr scriptClass, MonoScript* script);

// --- creating game objects -------------------------------------------------

// A new game object named name, activated, then given the components named
// by the null-terminated list (each failure logged, the next tried).
GameObject& CreateGameObject(const char* name, const char* firstName, ...);
GameObject& CreateGameObjectWithVAList(const char* name, const char* firstName, va_list names);
// The same with the hide flags set first, activated only when asked.
GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags, const char* firstName, ...);
// Resets, names, wakes as created from code, and activates.
void ActivateGameObject(GameObject& gameObject, const char* name);
// Resets, names and wakes as created from code; does not activate.
void SetNameAndResetGameObject(GameObject& gameObject, const char* name);
// Reset, SmartReset, then AwakeFromLoad with the default mode.
void SmartResetObject(Object& object);
// What a script's "new GameObject(name)" makes: an active game object with
// a Transform, named "New Game Object" when name is null.
GameObject& MonoCreateGameObject(const char* name);

// --- finding ----------------------------------------------------------------------

// Sends the message to every loaded, active game object (the instance IDs
// are taken first, so receivers may create or destroy game objects).
void SendMessageToEveryone(const MessageIdentifier& message, MessageData& data);
// The first active game object with the tag, in the order of the tagged
// list; null when none. Tag 0 (untagged) finds none.
GameObject* FindGameObjectWithTag(uint32_t tag);
// Appends every active game object with the tag, in list order.
void FindGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& out);
// The first component derived from type; for exactly MonoBehaviour, the
// first script behaviour whose live script class is the script's class or
// derives from it (null without a script or class).
Kavex::Component* GetComponentWithScript(GameObject& gameObject, const Kavex::Type* type, MonoScript* script);
// Appends the components derived from type of the game object (when
// includeInactive, or when it is active) and of every descendant, depth
// first in child order; descendants are tested on their own.
void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, const Kavex::Type* type,
                             dynamic_array<Kavex::Component*>& out);
// The same walk without any activity test, matching derived types (false)
// or exactly the type (true).
template<bool kExactType>
void GetComponentsInChildrenImpl(GameObject& gameObject, const Kavex::Type* type,
                                 dynamic_array<Kavex::Component*>& out);
// The first component derived from (of exactly) the type on the game
// object or, failing that, on the nearest ancestor that has one; null.
Kavex::Component* FindAncestorComponentImpl(GameObject& gameObject, const Kavex::Type* type);
Kavex::Component* FindAncestorComponentExactTypeImpl(GameObject& gameObject, const Kavex::Type* type);
// Appends, depth first, the game object, its components and its children's
// subtrees, leaving out every object whose hide flags share a bit with
// hideFlags (a left-out game object takes its subtree with it).
void CollectObjectHierarchyWithHideFlagFilter(GameObject& gameObject, uint32_t hideFlags, dynamic_array<Object*>& out);
// The transform of a game object, or of the game object of a component;
// null otherwise.
Transform* GetTransformFromComponentOrGameObject(Object* object);
// The tag number of a tag name; for a null, empty or undefined name an
// error with the object's instance ID as context (0 for none), and -1.
int ExtractTagErroringObject(const char* tagName, Object* object);
// "Root/Child/Leaf" for a game object or a component on one; empty for any
// other object and for null.
core::string GetSceneHierarchyPath(Object* object);
// 'Scene hierarchy path "Root/Child/Leaf"', or empty with the path.
core::string GetSceneHierarchyPathDescriptive(Object* object);
// "null", or "<name> (<class>)" with "KavexEngine." before an engine
// class and the script's full class name for a script behaviour.
core::string KavexObjectToString(Object* object);

// --- destroying and cloning -------------------------------------------------
struct Quaternionf;
struct Vector3f;

// Destroys an object now, when that is allowed; a null object does
// nothing. Every refusal is logged as an error (with the object concerned as
// context) and destroys nothing:
// - a component: while immediate destruction is restricted, while its game
//   object is being destroyed, activated or deactivated, unless forced while
//   another component depends on it (CanReplaceComponent), and always for a
//   Transform. Otherwise it is deactivated (when its game object is active),
//   told it will be destroyed, removed from its game object and destroyed;
//   a component that destroys itself meanwhile is not destroyed twice. A
//   component without game object is told and destroyed at once.
// - a game object: while immediate destruction is restricted, while it or
//   any game object below it is being destroyed, activated or deactivated,
//   and while its parent is activating or deactivating its children.
//   Otherwise DestroyGameObjectHierarchy.
// - an asset bundle: always (bundles are unloaded through their own call).
// - anything else: destroyed at once.
void DestroyObjectHighLevel(Object* object, bool forceDestroy = false);
// False, with an error naming the object, when its hide flags forbid
// destruction; true otherwise, also for null.
bool CheckAllowDestruction(Object* object);
// Destroys a game object, its components and every game object below it:
// the hierarchy is deactivated, every member told (parents first) and
// detached from the parent, then the objects are handed to the batch-delete
// worker, children before parents and each game object after its
// components. Refused, with an error and nothing changed, while any member
// is being activated or deactivated.
void DestroyGameObjectHierarchy(GameObject& gameObject);
// Destroys every child hierarchy of the transform and detaches the
// transform from its parent; the transform and its game object stay.
// Refused like DestroyGameObjectHierarchy for a child hierarchy in an
// activation pass.
void DestroyTransformComponentAndChildHierarchy(Transform& transform);
// Deletes the components (list order), then the game object, at once on the
// calling thread under the object-creation lock, without deactivating or
// telling anything.
void UnloadGameObjectAndComponents(GameObject& gameObject);
// The same for the whole hierarchy: each child subtree wholly (in child
// order), then the game object's components, then the game object.
void UnloadGameObjectHierarchy(GameObject& gameObject);
// Clones an object: a game object with its whole hierarchy, a component by
// cloning its game object's hierarchy (the result is the copy of the
// component), anything else alone. References between members of the
// cloned hierarchy are rewritten to the copies, references to anything
// else stay. The clone is named after the original with "(Clone)" appended
// and woken as created from code. Null when the original could not be
// copied (nothing is left behind then).
Object* CloneObject(Object& original);
// The same with the clone's root made the last child of parent; with
// worldPositionStays it keeps the original's world position, rotation and
// scale, otherwise its local values. The parent then hears
// "OnTransformChildrenChanged". An original that is neither a game object
// nor a component is cloned alone and parent has no effect.
Object* CloneObject(Object& original, Transform& parent, bool worldPositionStays);
// Clones as above and places the clone's root at the world position and
// rotation, without or under parent. Under a parent whose game object is
// being destroyed it logs an error and clones without parent.
Object* InstantiateObject(Object& original, const Vector3f& position, const Quaternionf& rotation);
Object* InstantiateObject(Object& original, Transform& parent, const Vector3f& position, const Quaternionf& rotation);
