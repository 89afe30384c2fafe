#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"

// The registration of the player's own classes, in one place.
//
// RegisterAllClasses() (declared in ObjectDefines.h) registers, in order:
// the twelve non-object value types (RegisterBuiltinTypes), the core
// classes of the player under their persistent type IDs, the statically
// linked modules, and last every other class of the build that declares
// itself with KAVEX_IMPLEMENT_REGISTER_CLASS (module classes, test classes).
// The persistent type IDs are a file-format constant: a serialized object
// names its class by this number.
//
// A core class whose code is not in this build yet is registered as
// stripped (known by ID, name and namespace, without a factory) until its
// subsystem brings the class and switches its line of the table to
// RegisterClass.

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

// What RegisterClass<T>() needs of a core class: its descriptor and the
// flags its factory depends on. Specialised by the class table.
template<class T>
struct CoreClassRegistration;

// Completes T's descriptor (factory, attributes, class hooks) and hands it
// to the global registry. A second call for the same class is reported by
// the registry as a persistent type ID conflict.
template<class T>
void RegisterClass()
{
    RegisterClass<T, CoreClassRegistration<T>::kFlags>(CoreClassRegistration<T>::Descriptor());
}

// Registers T as a class whose code this build leaves out: found by its
// persistent type ID, never by name, and never instantiated.
template<class T>
void RegisterStrippedTypeInfo(int persistentTypeID, const char* name, const char* classNamespace)
{
    TypeManager::ms_Instance->RegisterStrippedTypeInfo(persistentTypeID, &TypeInfoContainer<T>::rtti, name,
                                                       classNamespace);
}

// Defines the descriptor of a core class without registering it on its
// own: RegisterAllClasses registers it from its table.
#define KAVEX_IMPLEMENT_CORE_CLASS(ClassName, PersistentTypeID, Flags) \
    TypeRegistrationDesc ClassName##_TypeRegistrationDesc =            \
        KAVEX_TYPE_DESC_INIT(ClassName, #ClassName, "", PersistentTypeID, Flags)

// Runs the registrars of KAVEX_IMPLEMENT_REGISTER_CLASS, in the order the
// static constructors listed them.
void RegisterStaticallyDeclaredClasses();
