#pragma once

#include "Runtime/Core/Containers/String.h"

class GameObject;
class Object;
class Transform;
namespace Kavex
{
class Component;
class Type;
} // namespace Kavex

// The operations users see for building and tearing down game objects,
// over the game object's internal list operations. This is the small form
// the object model needs: no requirement or conflict checks between
// component types, no batch deletion. Main thread only.

// Produces a component of the type and adds it: a transform replaces the
// game object's transform (or goes first when there is none), anything
// else is appended. Then "OnDidAddComponent" goes to the game object with
// the new component, and the component is awoken as created from code.
// Null when the type cannot be produced.
Kavex::Component* AddComponentUnchecked(GameObject& gameObject, const Kavex::Type* type);
// Produces a transform of the type and appends it, reset and awoken; null
// when the type cannot be produced.
Transform* AddTransformComponentUnchecked(GameObject& gameObject, const Kavex::Type* type);

// An active game object named name with a Transform and the components
// whose class names follow, up to a null.
GameObject& CreateGameObject(const char* name, const char* componentClassName, ...);
// Adds components by class name, up to a null; false when a name names no
// component type.
bool AddComponents(GameObject& gameObject, const char* componentClassName, ...);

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
