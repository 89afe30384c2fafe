// Liveness calculation: which objects of a class (or of classes derived from
// it) are reachable from given roots and from the static fields of every
// loaded class. The walk follows object references in fields (of the object's
// class and its parents, and inside value-type fields), in arrays of
// references and in arrays of value types that hold references. Object
// graphs can be deep and cyclic: the walk keeps its own stack of pending
// objects and a set of those already seen, never recursing with the graph.
//
// The stock runtime offers no way to stop the other threads from its public
// interface, so the world-stopped and world-started callbacks are simply
// called at the beginning and at the end. What the calculation does instead
// is hold the collector off from beginning to end: an object waiting on the
// calculation's own stack (memory the collector does not scan) stays valid
// even if another thread drops the last reference to it meanwhile. Roots
// are kept alive by the caller; what other threads change during the walk
// may or may not be seen.
#include "MonoShim.h"
#include "RuntimeExports.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/row-indexes.h>

namespace
{
constexpr int kDefaultBatchSize = 1024;
// Field offsets of an object count its header; a value stored inline (an
// array element, a field of another value) has none.
constexpr intptr_t kObjectHeaderSize = sizeof(MonoObject);
// Deepest nesting of value types inside values that the layouts follow.
constexpr int kMaxValueNesting = 64;

enum class FieldKind
{
    kNone,
    kReference,
    kValue,
};

// What a field or element of this type holds for the walk. For a value type
// `valueClass` is set; enumerations hold only numbers.
FieldKind ClassifyType(MonoType* type, MonoClass** valueClass)
{
    if (mono_type_is_byref(type))
        return FieldKind::kNone;
    switch (mono_type_get_type(type))
    {
        case MONO_TYPE_STRING:
        case MONO_TYPE_CLASS:
        case MONO_TYPE_OBJECT:
        case MONO_TYPE_SZARRAY:
        case MONO_TYPE_ARRAY:
            return FieldKind::kReference;
        case MONO_TYPE_GENERICINST:
        case MONO_TYPE_VALUETYPE:
        {
            MonoClass* klass = mono_class_from_mono_type(type);
            if (!klass)
                return FieldKind::kNone;
            if (!mono_class_is_valuetype(klass))
                return FieldKind::kReference;
            if (mono_class_is_enum(klass))
                return FieldKind::kNone;
            *valueClass = klass;
            return FieldKind::kValue;
        }
        default:
            return FieldKind::kNone;
    }
}

typedef std::vector<intptr_t> ReferenceOffsets;

struct LivenessState
{
    MonoClass* filter;
    MonoKavexLivenessReportFunc report;
    void* userData;
    MonoKavexLivenessWorldFunc onWorldStarted;
    MonoKavexLivenessWorldFunc onWorldStopped;

    std::vector<MonoObject*> batch;
    size_t batchSize;

    std::unordered_set<MonoObject*> visited;
    std::vector<MonoObject*> pending;

    std::unordered_map<MonoClass*, bool> passesFilter;
    // Where the references sit: from the start of an object of the class,
    // and from the start of an inline value of a value type.
    std::unordered_map<MonoClass*, ReferenceOffsets> objectLayouts;
    std::unordered_map<MonoClass*, ReferenceOffsets> valueLayouts;
};

const ReferenceOffsets& ValueLayout(LivenessState& state, MonoClass* valueClass, int depth);

// Appends the reference offsets of the instance fields of `klass` and its
// parents; `base` is added to every field offset.
void AppendFieldReferences(LivenessState& state, MonoClass* klass, intptr_t base, int depth, ReferenceOffsets& out)
{
    for (MonoClass* current = klass; current; current = mono_class_get_parent(current))
    {
        void* iter = nullptr;
        while (MonoClassField* field = mono_class_get_fields(current, &iter))
        {
            if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
                continue;
            MonoClass* valueClass = nullptr;
            FieldKind kind = ClassifyType(mono_field_get_type(field), &valueClass);
            // Where the field starts; a value field's own references follow
            // at their offsets from there.
            intptr_t offset = base + static_cast<intptr_t>(mono_field_get_offset(field));
            if (kind == FieldKind::kReference)
                out.push_back(offset);
            else if (kind == FieldKind::kValue)
                for (intptr_t inner : ValueLayout(state, valueClass, depth + 1))
                    out.push_back(offset + inner);
        }
    }
}

const ReferenceOffsets& ValueLayout(LivenessState& state, MonoClass* valueClass, int depth)
{
    auto found = state.valueLayouts.find(valueClass);
    if (found != state.valueLayouts.end())
        return found->second;
    // The entry stands (empty) while the layout is worked out, so a value
    // type that the runtime let contain itself ends the descent.
    ReferenceOffsets& layout = state.valueLayouts[valueClass];
    if (depth <= kMaxValueNesting)
    {
        ReferenceOffsets offsets;
        AppendFieldReferences(state, valueClass, -kObjectHeaderSize, depth, offsets);
        layout.swap(offsets);
    }
    return layout;
}

const ReferenceOffsets& ObjectLayout(LivenessState& state, MonoClass* klass)
{
    auto found = state.objectLayouts.find(klass);
    if (found != state.objectLayouts.end())
        return found->second;
    ReferenceOffsets offsets;
    AppendFieldReferences(state, klass, 0, 0, offsets);
    return state.objectLayouts.emplace(klass, std::move(offsets)).first->second;
}

MonoObject* ReadReference(const char* address)
{
    MonoObject* object;
    std::memcpy(&object, address, sizeof(object));
    return object;
}

void Push(LivenessState& state, MonoObject* object)
{
    if (object && state.visited.find(object) == state.visited.end())
        state.pending.push_back(object);
}

void PushReferences(LivenessState& state, const char* base, const ReferenceOffsets& offsets)
{
    for (intptr_t offset : offsets)
        Push(state, ReadReference(base + offset));
}

void PushArrayElements(LivenessState& state, MonoArray* array, MonoClass* arrayClass)
{
    MonoClass* elementClass = mono_class_get_element_class(arrayClass);
    MonoClass* valueClass = nullptr;
    FieldKind kind = ClassifyType(mono_class_get_type(elementClass), &valueClass);
    uintptr_t length = mono_array_length(array);
    if (kind == FieldKind::kReference)
    {
        for (uintptr_t i = 0; i < length; ++i)
            Push(state, ReadReference(mono_array_addr_with_size(array, sizeof(MonoObject*), i)));
    }
    else if (kind == FieldKind::kValue)
    {
        const ReferenceOffsets& layout = ValueLayout(state, valueClass, 0);
        if (layout.empty())
            return;
        int elementSize = mono_array_element_size(arrayClass);
        for (uintptr_t i = 0; i < length; ++i)
            PushReferences(state, mono_array_addr_with_size(array, elementSize, i), layout);
    }
}

bool PassesFilter(LivenessState& state, MonoClass* klass)
{
    if (!state.filter)
        return true;
    auto found = state.passesFilter.find(klass);
    if (found != state.passesFilter.end())
        return found->second;
    bool passes = klass == state.filter || mono_class_is_subclass_of(klass, state.filter, 1);
    state.passesFilter.emplace(klass, passes);
    return passes;
}

void Flush(LivenessState& state)
{
    if (state.batch.empty())
        return;
    if (state.report)
        state.report(state.batch.data(), static_cast<int>(state.batch.size()), state.userData);
    state.batch.clear();
}

void Report(LivenessState& state, MonoObject* object)
{
    state.batch.push_back(object);
    if (state.batch.size() >= state.batchSize)
        Flush(state);
}

// Visits every pending object and everything reachable from it.
void Drain(LivenessState& state)
{
    while (!state.pending.empty())
    {
        MonoObject* object = state.pending.back();
        state.pending.pop_back();
        if (!state.visited.insert(object).second)
            continue;
        MonoClass* klass = mono_object_get_class(object);
        if (PassesFilter(state, klass))
            Report(state, object);
        if (mono_class_get_rank(klass) > 0)
            PushArrayElements(state, reinterpret_cast<MonoArray*>(object), klass);
        else
            PushReferences(state, reinterpret_cast<const char*>(object), ObjectLayout(state, klass));
    }
}

void CollectAssembly(void* assembly, void* userData)
{
    static_cast<std::vector<MonoAssembly*>*>(userData)->push_back(static_cast<MonoAssembly*>(assembly));
}

// Pushes what the static fields of `klass` refer to. Constants are left
// out: reading one makes a new object rather than finding a live one.
void PushStatics(LivenessState& state, MonoDomain* domain, MonoClass* klass, std::vector<char>& valueBuffer)
{
    MonoVTable* vtable = nullptr;
    void* iter = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iter))
    {
        uint32_t flags = mono_field_get_flags(field);
        if (!(flags & MONO_FIELD_ATTR_STATIC) || (flags & MONO_FIELD_ATTR_LITERAL))
            continue;
        MonoClass* valueClass = nullptr;
        FieldKind kind = ClassifyType(mono_field_get_type(field), &valueClass);
        const ReferenceOffsets* layout = nullptr;
        if (kind == FieldKind::kValue)
        {
            layout = &ValueLayout(state, valueClass, 0);
            if (layout->empty())
                continue;
        }
        else if (kind != FieldKind::kReference)
            continue;
        // The class's static storage exists once it has a vtable; making one
        // does not run the class constructor.
        if (!vtable && !(vtable = mono_class_vtable(domain, klass)))
            return;
        if (kind == FieldKind::kReference)
        {
            MonoObject* value = nullptr;
            mono_field_static_get_value(vtable, field, &value);
            Push(state, value);
        }
        else
        {
            uint32_t alignment = 0;
            valueBuffer.assign(static_cast<size_t>(mono_class_value_size(valueClass, &alignment)), 0);
            mono_field_static_get_value(vtable, field, valueBuffer.data());
            PushReferences(state, valueBuffer.data(), *layout);
        }
    }
}

void ReleaseState(LivenessState* state)
{
    delete state;
    GC_enable();
}
} // namespace

void* mono_kavex_liveness_calculation_begin(MonoClass* filter, int capacityHint, MonoKavexLivenessReportFunc report,
                                            void* userData, MonoKavexLivenessWorldFunc onWorldStarted,
                                            MonoKavexLivenessWorldFunc onWorldStopped)
{
    LivenessState* state = new LivenessState();
    state->filter = filter;
    state->report = report;
    state->userData = userData;
    state->onWorldStarted = onWorldStarted;
    state->onWorldStopped = onWorldStopped;
    state->batchSize = capacityHint > 0 ? static_cast<size_t>(capacityHint) : kDefaultBatchSize;
    state->batch.reserve(state->batchSize);
    GC_disable();
    if (onWorldStopped)
        onWorldStopped();
    return state;
}

void mono_kavex_liveness_calculation_from_root(MonoObject* root, void* opaque)
{
    if (!opaque)
        return;
    LivenessState& state = *static_cast<LivenessState*>(opaque);
    Push(state, root);
    Drain(state);
    Flush(state);
}

// Every class of every loaded assembly, by its TypeDef rows. Open generic
// definitions have no static storage of their own and are skipped (their
// constructed forms are classes of their own, not listed in the metadata).
void mono_kavex_liveness_calculation_from_statics(void* opaque)
{
    if (!opaque)
        return;
    LivenessState& state = *static_cast<LivenessState*>(opaque);
    std::vector<MonoAssembly*> assemblies;
    mono_assembly_foreach(CollectAssembly, &assemblies);
    MonoDomain* domain = mono_domain_get();
    std::vector<char> valueBuffer;
    for (MonoAssembly* assembly : assemblies)
    {
        MonoImage* image = mono_assembly_get_image(assembly);
        if (!image)
            continue;
        int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
        for (int row = 1; row <= rows; ++row)
        {
            uint32_t token = MONO_TOKEN_TYPE_DEF | static_cast<uint32_t>(row);
            if (IsGenericTypeDefinition(image, token))
                continue;
            MonoClass* klass = mono_class_get(image, token);
            if (!klass)
                continue;
            PushStatics(state, domain, klass, valueBuffer);
            Drain(state);
        }
    }
    Flush(state);
}

void mono_kavex_liveness_calculation_end(void* opaque)
{
    if (!opaque)
        return;
    LivenessState* state = static_cast<LivenessState*>(opaque);
    Flush(*state);
    if (state->onWorldStarted)
        state->onWorldStarted();
    ReleaseState(state);
}

// The pieces of a calculation's end, bound by the player but not called:
// reporting what is still batched, and releasing a calculation without
// reporting or calling its callbacks.
void mono_kavex_liveness_finalize(void* opaque)
{
    if (opaque)
        Flush(*static_cast<LivenessState*>(opaque));
}

void mono_kavex_liveness_free_struct(void* opaque)
{
    if (opaque)
        ReleaseState(static_cast<LivenessState*>(opaque));
}

// Bound by the player but not called: a calculation holds the collector off
// itself (see above), so there is nothing more to stop or restart.
void mono_kavex_liveness_stop_gc_world(void) {}

void mono_kavex_liveness_start_gc_world(void) {}
