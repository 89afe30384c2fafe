#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/JSONSerialize/JSONRead.h"
#include "Runtime/JSONSerialize/JSONWrite.h"

// The JSON form of a reference to an engine object: {"instanceID": id}.
// Include this header wherever a PPtr field is transferred to or from JSON.

// The instance ID a reference of the given type may hold: 0 when a live
// object of that ID is not of the type (a text naming a texture never puts
// a mesh into a texture field). An ID whose object is not in memory is kept:
// its class is not known until it is loaded, and it resolves to nothing
// when no such object exists.
int CheckJSONReferenceType(int instanceID, const Kavex::Type* type);

template<class T>
struct JSONForm<PPtr<T>>
{
    static constexpr bool kDefined = true;

    static void Write(JSONWrite& writer, PPtr<T>& data)
    {
        int instanceID = data.GetInstanceID();
        writer.Transfer(instanceID, "instanceID");
    }
    // Null unless the object has an instanceID member.
    static void Read(JSONRead& reader, PPtr<T>& data)
    {
        int instanceID = 0;
        reader.Transfer(instanceID, "instanceID");
        data.SetInstanceID(CheckJSONReferenceType(instanceID, TypeOf<T>()));
    }
};
