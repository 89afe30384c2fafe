#pragma once

#include <cstdarg>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingClass.h"

class GameObject;
class MonoBehaviour;
class MonoScript;
class Object;
class Transform;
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

// The shapes CreatePrimitive builds.
enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5
};
// A game object with a mesh filter holding the built-in mesh of the shape,
// a fitting collider and a mesh renderer with the default material; named
// after the shape unless a name is given. Null for a value outside the
// shapes, and nothing is created then.
GameObject* CreatePrimitive(int primitiveType);
GameObject* CreatePrimitive(const char* name, int primitiveType);





// --- godel: destroying and cloning ---
// Destroys an object; a game object goes with its components and all game
// objects below it, a component leaves its game object first. Refused, with
// an error, while immediate destruction is restricted, and (unless forced)
// for objects whose hide flags forbid destruction.
void DestroyObjectHighLevel(Object* object, bool forceDestroy = false);
// False, with an error naming the object, when its hide flags forbid
// destruction; true otherwise, also for null.
bool CheckAllowDestruction(Object* object);
// Tells every game object of the hierarchy it is going, deactivates the
// hierarchy for destruction and destroys it, children first.
void DestroyGameObjectHierarchy(GameObject& gameObject);
// --- end godel ---
