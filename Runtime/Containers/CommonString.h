#pragma once

#include <cstddef>
#include <cstdint>

// The fixed buffer of common names. Type trees refer to these strings by
// their byte offset in the buffer, so the list below is a file format: its
// strings, their order and therefore every offset must never change. New
// names are never inserted; the buffer is extended only at a format change.
//
// KAVEX_COMMON_STRINGS(X) calls X(identifier, text) once per string, in
// buffer order. The identifier is the text with blanks and '<' written as
// '_', '>' dropped and '*' written as "Ptr".
#define KAVEX_COMMON_STRINGS(X)                                 \
    X(AABB, "AABB")                                             \
    X(AnimationClip, "AnimationClip")                           \
    X(AnimationCurve, "AnimationCurve")                         \
    X(AnimationState, "AnimationState")                         \
    X(Array, "Array")                                           \
    X(Base, "Base")                                             \
    X(BitField, "BitField")                                     \
    X(bitset, "bitset")                                         \
    X(bool, "bool")                                             \
    X(char, "char")                                             \
    X(ColorRGBA, "ColorRGBA")                                   \
    X(Component, "Component")                                   \
    X(data, "data")                                             \
    X(deque, "deque")                                           \
    X(double, "double")                                         \
    X(dynamic_array, "dynamic_array")                           \
    X(FastPropertyName, "FastPropertyName")                     \
    X(first, "first")                                           \
    X(float, "float")                                           \
    X(Font, "Font")                                             \
    X(GameObject, "GameObject")                                 \
    X(Generic_Mono, "Generic Mono")                             \
    X(GradientNEW, "GradientNEW")                               \
    X(GUID, "GUID")                                             \
    X(GUIStyle, "GUIStyle")                                     \
    X(int, "int")                                               \
    X(list, "list")                                             \
    X(long_long, "long long")                                   \
    X(map, "map")                                               \
    X(Matrix4x4f, "Matrix4x4f")                                 \
    X(MdFour, "MdFour")                                         \
    X(MonoBehaviour, "MonoBehaviour")                           \
    X(MonoScript, "MonoScript")                                 \
    X(m_ByteSize, "m_ByteSize")                                 \
    X(m_Curve, "m_Curve")                                       \
    X(m_EditorClassIdentifier, "m_EditorClassIdentifier")       \
    X(m_EditorHideFlags, "m_EditorHideFlags")                   \
    X(m_Enabled, "m_Enabled")                                   \
    X(m_ExtensionPtr, "m_ExtensionPtr")                         \
    X(m_GameObject, "m_GameObject")                             \
    X(m_Index, "m_Index")                                       \
    X(m_IsArray, "m_IsArray")                                   \
    X(m_IsStatic, "m_IsStatic")                                 \
    X(m_MetaFlag, "m_MetaFlag")                                 \
    X(m_Name, "m_Name")                                         \
    X(m_ObjectHideFlags, "m_ObjectHideFlags")                   \
    X(m_PrefabInternal, "m_PrefabInternal")                     \
    X(m_PrefabParentObject, "m_PrefabParentObject")             \
    X(m_Script, "m_Script")                                     \
    X(m_StaticEditorFlags, "m_StaticEditorFlags")               \
    X(m_Type, "m_Type")                                         \
    X(m_Version, "m_Version")                                   \
    X(Object, "Object")                                         \
    X(pair, "pair")                                             \
    X(PPtr_Component, "PPtr<Component>")                        \
    X(PPtr_GameObject, "PPtr<GameObject>")                      \
    X(PPtr_Material, "PPtr<Material>")                          \
    X(PPtr_MonoBehaviour, "PPtr<MonoBehaviour>")                \
    X(PPtr_MonoScript, "PPtr<MonoScript>")                      \
    X(PPtr_Object, "PPtr<Object>")                              \
    X(PPtr_Prefab, "PPtr<Prefab>")                              \
    X(PPtr_Sprite, "PPtr<Sprite>")                              \
    X(PPtr_TextAsset, "PPtr<TextAsset>")                        \
    X(PPtr_Texture, "PPtr<Texture>")                            \
    X(PPtr_Texture2D, "PPtr<Texture2D>")                        \
    X(PPtr_Transform, "PPtr<Transform>")                        \
    X(Prefab, "Prefab")                                         \
    X(Quaternionf, "Quaternionf")                               \
    X(Rectf, "Rectf")                                           \
    X(RectInt, "RectInt")                                       \
    X(RectOffset, "RectOffset")                                 \
    X(second, "second")                                         \
    X(set, "set")                                               \
    X(short, "short")                                           \
    X(size, "size")                                             \
    X(SInt16, "SInt16")                                         \
    X(SInt32, "SInt32")                                         \
    X(SInt64, "SInt64")                                         \
    X(SInt8, "SInt8")                                           \
    X(staticvector, "staticvector")                             \
    X(string, "string")                                         \
    X(TextAsset, "TextAsset")                                   \
    X(TextMesh, "TextMesh")                                     \
    X(Texture, "Texture")                                       \
    X(Texture2D, "Texture2D")                                   \
    X(Transform, "Transform")                                   \
    X(TypelessData, "TypelessData")                             \
    X(UInt16, "UInt16")                                         \
    X(UInt32, "UInt32")                                         \
    X(UInt64, "UInt64")                                         \
    X(UInt8, "UInt8")                                           \
    X(unsigned_int, "unsigned int")                             \
    X(unsigned_long_long, "unsigned long long")                 \
    X(unsigned_short, "unsigned short")                         \
    X(vector, "vector")                                         \
    X(Vector2f, "Vector2f")                                     \
    X(Vector3f, "Vector3f")                                     \
    X(Vector4f, "Vector4f")                                     \
    X(m_ScriptingClassIdentifier, "m_ScriptingClassIdentifier") \
    X(Gradient, "Gradient")                                     \
    X(TypePtr, "Type*")

namespace Kavex
{
namespace CommonString
{
namespace detail
{
enum StringIndex
{
#define KAVEX_COMMON_STRING_INDEX(name, text) kIndex_##name,
    KAVEX_COMMON_STRINGS(KAVEX_COMMON_STRING_INDEX)
#undef KAVEX_COMMON_STRING_INDEX
        kStringCount
};

constexpr size_t kLengths[kStringCount] = {
#define KAVEX_COMMON_STRING_LENGTH(name, text) sizeof(text) - 1,
    KAVEX_COMMON_STRINGS(KAVEX_COMMON_STRING_LENGTH)
#undef KAVEX_COMMON_STRING_LENGTH
};

// Offset of string `index`: every string before it with its terminator.
constexpr size_t OffsetOf(int index)
{
    size_t offset = 0;
    for (int i = 0; i < index; ++i)
        offset += kLengths[i] + 1;
    return offset;
}
} // namespace detail

// The strings, each with its terminator, and one more zero byte: the empty
// string.
constexpr size_t kBufferSize = detail::OffsetOf(detail::kStringCount) + 1;
static_assert(detail::kStringCount == 101, "the common string buffer holds 101 names");
static_assert(kBufferSize == 1058, "the common string buffer is 1058 bytes");

extern const char gStringBuffer[kBufferSize];

inline constexpr const char* BufferBegin = gStringBuffer;
inline constexpr const char* BufferEnd = gStringBuffer + kBufferSize;

#define KAVEX_COMMON_STRING_LITERAL(name, text) \
    inline constexpr const char* gLiteral_##name = gStringBuffer + detail::OffsetOf(detail::kIndex_##name);
KAVEX_COMMON_STRINGS(KAVEX_COMMON_STRING_LITERAL)
#undef KAVEX_COMMON_STRING_LITERAL

inline constexpr const char* gLiteralEmpty = gStringBuffer + kBufferSize - 1;

// Any pointer into the buffer, also one into the middle of a string.
inline bool IsBuiltinString(const char* text)
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(text);
    return p >= reinterpret_cast<uintptr_t>(BufferBegin) && p < reinterpret_cast<uintptr_t>(BufferEnd);
}
} // namespace CommonString
} // namespace Kavex
