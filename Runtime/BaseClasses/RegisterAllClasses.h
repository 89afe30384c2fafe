#pragma once

#include <cstddef>

#include "Runtime/BaseClasses/ObjectDefines.h"

// The registration of every class of the build, in one order.
//
// RegisterAllClasses() (declared in ObjectDefines.h) registers, in order:
// the twelve non-object value types (RegisterBuiltinTypes), the lines of the
// core class table under their persistent type IDs, the statically linked
// modules, and last every other class of the build that declares itself
// with KAVEX_IMPLEMENT_REGISTER_CLASS (module classes, test classes), in
// the order of the static constructors. The persistent type IDs are a
// file-format constant: a serialized object names its class by this
// number.
//
// The core class table (RegisterAllClasses.cpp) is data only: IDs, names,
// namespaces and flags, in registration order. Each class declares itself
// in its own source file with KAVEX_IMPLEMENT_REGISTER_CLASS; the table
// walk registers, for each line, the class declared with the line's ID, or
// else a stripped record (known by ID, name and namespace, without a
// factory). So the table names no class of the layers above it, and a
// build that links fewer layers (a benchmark) gets stripped records for the
// classes it leaves out.

// The class holds no references to other objects, so reference tracking
// may skip its instances.
struct HasNoReferencesAttribute
{
};

// The class makes its objects' managed instances itself, from its cached
// script class, so instantiation code leaves that step to it.
struct TypeHandlesCachedScriptedObjInstantiationAttribute
{
};

// "int", "bool", "float", "void", "Polygon2D", "Vector3f",
// "AudioMixerLiveUpdateBool", "AudioMixerLiveUpdateFloat", "Collision",
// "Collision2D", "MonoObject", "RootMotionData" in this order, each with
// an empty namespace and no base.
void RegisterBuiltinTypes();

// One line of the core class table.
struct ClassTableEntry
{
    int persistentTypeID;
    const char* name;
    const char* classNamespace; // never null; "" for none
    // kTypeIsAbstract and kTypeIsSealed as the class declares them, which
    // its descriptor must repeat; kTypeIsStripped alone for a class whose
    // subsystem is not in the tree yet.
    int flags;
    // The record of a stripped class, which code may name by TypeOf<T>()
    // before the class exists; null on the other lines.
    RTTI* strippedRecord;
};

// A class the build brings: its descriptor (filled by its registration
// macro) and the function that completes the descriptor before it is
// registered.
struct ClassProvider
{
    TypeRegistrationDesc* desc;
    void (*complete)(TypeRegistrationDesc& desc);
};

// The providers in the order they were added. Zero-initialised; one
// provider past kMaxProviders ends the process with -1 after logging.
struct ClassProviderList
{
    enum
    {
        kMaxProviders = RTTI::kMaxRuntimeTypeCount
    };
    ClassProvider providers[kMaxProviders];
    int count;
};

// The list the registrars of KAVEX_IMPLEMENT_REGISTER_CLASS fill.
const ClassProviderList& GetStaticClassProviders();

// Registers with registry, in this order: for each line of table the
// first provider of the line's persistent type ID, or else a stripped
// record under the line's name and namespace (the line's strippedRecord,
// or for a class line the slot of unlinkedRecords with the line's index);
// then calls afterTable (may be null); then every provider no line took,
// in list order. A second provider of an ID thus registers last and is
// reported by the registry as a conflict. Asserts that a provider found by
// a line agrees with it on name, namespace, abstractness and sealing, and
// that the line is not a stripped one. unlinkedRecords holds tableCount
// records.
void RegisterClassesInTableOrder(TypeManager& registry, const ClassTableEntry* table, size_t tableCount,
                                 RTTI* unlinkedRecords, const ClassProviderList& providers, void (*afterTable)());
