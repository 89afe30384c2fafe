#include "Runtime/BaseClasses/MessageIdentifiers.h"

#include <type_traits>

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

// Parameter types of messages; only the identity of their type records is
// used, so the classes need only be declared (a record that is never
// registered serves as well).
class Collider;
class Collider2D;
class Collision;
class Collision2D;
class CompositeCollider2D;
class GameObject;
class Joint2D;
class Mesh;
class Polygon2D;
class RootMotionData;
class SpriteTilingProperty;
class Vector3f;
namespace Kavex
{
class Component;
}

namespace
{
template<class T>
const Kavex::Type* MessageParameterType()
{
    if constexpr (std::is_void<T>::value)
        return nullptr;
    else
        return TypeOf<T>();
}
} // namespace

#define KAVEX_MESSAGE(constant, name, options, parameterType, scriptParameterName) \
    const MessageIdentifier constant(name, options, MessageParameterType<parameterType>(), scriptParameterName);
#include "Runtime/BaseClasses/MessageIdentifierList.h"
#undef KAVEX_MESSAGE
