#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Graphics/LineUtility.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingFieldModel.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

// LineUtility's simplification over the script's generic lists. A list is
// read and written in place through the corlib List`1 fields: its item
// array, its count and its modification counter. A null list raises a
// NullReferenceException before anything is read, and a list of another
// element type (reachable through reflection, since the calls take objects)
// an ArgumentException; a count that the item array does not hold is read
// as the array's length.

namespace
{
// The list's elements and how many of them are in use.
template<class Point>
const Point* ListPoints(const ScriptingListFields& list, int& count)
{
    const int length = scripting_array_length_safe(*list.items);
    count = *list.size < 0 ? 0 : (*list.size > length ? length : *list.size);
    return count > 0 ? static_cast<const Point*>(scripting_array_element_ptr(*list.items, 0, sizeof(Point))) : nullptr;
}

// The result list made `count` elements long, its item array to write from
// element 0.
ScriptingArrayPtr PrepareResultList(ScriptingObjectPtr list, const ScriptingListFields& fields, int count,
                                    size_t elementSize)
{
    return ResizeScriptingList(list, fields, scripting_class_get_element_class(scripting_object_get_class(list)),
                               elementSize, count);
}

// Whether the list's elements are the value type of that name and size.
bool ListHoldsElements(ScriptingObjectPtr list, const char* elementName, size_t elementSize)
{
    ScriptingClassPtr elementClass = scripting_class_get_element_class(scripting_object_get_class(list));
    return elementClass != nullptr && scripting_class_is_valuetype(elementClass) &&
           std::strcmp(scripting_class_get_name(elementClass), elementName) == 0 &&
           scripting_class_array_element_size(elementClass) == static_cast<int>(elementSize);
}

struct ListElement
{
    const char* name;
    size_t size;
};

// Both lists resolved, or a NullReferenceException (also for an object
// that is no list), or an ArgumentException for a list of other elements.
void GetListsOrRaise(ScriptingObjectPtr points, const ListElement& pointElement, ScriptingObjectPtr result,
                     const ListElement& resultElement, ScriptingListFields& pointFields,
                     ScriptingListFields& resultFields)
{
    if (points == nullptr || !FindScriptingListFields(points, pointFields))
        Scripting::RaiseNullExceptionObject(points);
    if (result == nullptr || !FindScriptingListFields(result, resultFields))
        Scripting::RaiseNullExceptionObject(result);
    if (!ListHoldsElements(points, pointElement.name, pointElement.size))
        Scripting::RaiseArgumentException("The points must be a List of %s.", pointElement.name);
    if (!ListHoldsElements(result, resultElement.name, resultElement.size))
        Scripting::RaiseArgumentException("The result must be a List of %s.", resultElement.name);
}

template<class Point>
ListElement PointElement();
template<>
ListElement PointElement<Vector3f>()
{
    return ListElement{"Vector3", sizeof(Vector3f)};
}
template<>
ListElement PointElement<Vector2f>()
{
    return ListElement{"Vector2", sizeof(Vector2f)};
}
const ListElement kIndexElement = {"Int32", sizeof(int)};

template<class Point>
void GeneratePointsToKeep(ScriptingObjectPtr points, float tolerance, ScriptingObjectPtr result)
{
    ScriptingListFields pointFields, resultFields;
    GetListsOrRaise(points, PointElement<Point>(), result, kIndexElement, pointFields, resultFields);
    int count = 0;
    const Point* input = ListPoints<Point>(pointFields, count);
    dynamic_array<int> kept(kMemTempAlloc);
    SimplifyLine(input, count, tolerance, kept);
    const int keptCount = static_cast<int>(kept.size());
    ScriptingArrayPtr out = PrepareResultList(result, resultFields, keptCount, sizeof(int));
    for (int i = 0; i < keptCount; ++i)
        *static_cast<int*>(scripting_array_element_ptr(out, i, sizeof(int))) = kept[i];
}

template<class Point>
void GenerateSimplifiedPoints(ScriptingObjectPtr points, float tolerance, ScriptingObjectPtr result)
{
    ScriptingListFields pointFields, resultFields;
    GetListsOrRaise(points, PointElement<Point>(), result, PointElement<Point>(), pointFields, resultFields);
    int count = 0;
    const Point* input = ListPoints<Point>(pointFields, count);
    dynamic_array<int> kept(kMemTempAlloc);
    SimplifyLine(input, count, tolerance, kept);
    const int keptCount = static_cast<int>(kept.size());
    // The points are copied before the result's array may be replaced: the
    // two lists may be one.
    dynamic_array<Point> keptPoints(kMemTempAlloc);
    keptPoints.resize_uninitialized(keptCount);
    for (int i = 0; i < keptCount; ++i)
        keptPoints[i] = input[kept[i]];
    ScriptingArrayPtr out = PrepareResultList(result, resultFields, keptCount, sizeof(Point));
    for (int i = 0; i < keptCount; ++i)
        *static_cast<Point*>(scripting_array_element_ptr(out, i, sizeof(Point))) = keptPoints[i];
}

void LineUtility_CUSTOM_GeneratePointsToKeep3D(ScriptingObjectPtr points, float tolerance, ScriptingObjectPtr result)
{
    ThreadAndSerializationSafeCheck("GeneratePointsToKeep3D");
    GeneratePointsToKeep<Vector3f>(points, tolerance, result);
}

void LineUtility_CUSTOM_GeneratePointsToKeep2D(ScriptingObjectPtr points, float tolerance, ScriptingObjectPtr result)
{
    ThreadAndSerializationSafeCheck("GeneratePointsToKeep2D");
    GeneratePointsToKeep<Vector2f>(points, tolerance, result);
}

void LineUtility_CUSTOM_GenerateSimplifiedPoints3D(ScriptingObjectPtr points, float tolerance,
                                                   ScriptingObjectPtr result)
{
    ThreadAndSerializationSafeCheck("GenerateSimplifiedPoints3D");
    GenerateSimplifiedPoints<Vector3f>(points, tolerance, result);
}

void LineUtility_CUSTOM_GenerateSimplifiedPoints2D(ScriptingObjectPtr points, float tolerance,
                                                   ScriptingObjectPtr result)
{
    ThreadAndSerializationSafeCheck("GenerateSimplifiedPoints2D");
    GenerateSimplifiedPoints<Vector2f>(points, tolerance, result);
}
} // namespace

void ExportLineUtilityBindings()
{
#define REGISTER(name, function) RegisterScriptingInternalCall("KavexEngine.LineUtility::" name, &function)
    REGISTER("GeneratePointsToKeep3D", LineUtility_CUSTOM_GeneratePointsToKeep3D);
    REGISTER("GeneratePointsToKeep2D", LineUtility_CUSTOM_GeneratePointsToKeep2D);
    REGISTER("GenerateSimplifiedPoints3D", LineUtility_CUSTOM_GenerateSimplifiedPoints3D);
    REGISTER("GenerateSimplifiedPoints2D", LineUtility_CUSTOM_GenerateSimplifiedPoints2D);
#undef REGISTER
}
