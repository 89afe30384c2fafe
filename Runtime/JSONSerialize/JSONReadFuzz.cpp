// libFuzzer target: the JSON reader over any bytes, all of them the text (so
// seeds are plain JSON files); the input's length picks copying or in-place
// parsing and the transfer flags.
// Whatever parses is read into fields of every form, copied whole into a
// writer and printed both ways; the printed text must parse again and print
// the same, so that nothing the reader lets through can break the printer.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/JSONSerialize/JSONRead.h"
#include "Runtime/JSONSerialize/JSONWrite.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
struct FuzzFields
{
    int i = 0;
    unsigned char byte = 0;
    long long hex = 0;
    char c = 0;
    bool b = false;
    float f = 0;
    double d = 0;
    core::string s;
    DateTime dt;
    std::vector<int> ints;
    dynamic_array<Vector3f> points{kMemTempAlloc};
    std::map<int, core::string> map;
    std::map<core::string, int> objectMap;
    std::set<core::string> set;
    std::pair<int, float> pair;
    Quaternionf q{};
    Matrix4x4f m{};
    ColorRGBA32 c32{};
    Rectf r{};
    AABB box{};
    AnimationCurveTpl<float> curve;
    Gradient gradient;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(i, "i");
        transfer.Transfer(byte, "byte", kByteAsBooleanMetaFlag);
        transfer.Transfer(hex, "h", kInt64AsHexMetaFlag);
        transfer.Transfer(c, "c");
        transfer.Transfer(b, "b");
        transfer.Transfer(f, "f");
        transfer.Transfer(d, "d");
        transfer.Transfer(s, "s");
        transfer.Transfer(dt, "dt");
        transfer.Transfer(ints, "arr");
        transfer.Transfer(points, "points");
        transfer.Transfer(map, "map");
        transfer.Transfer(set, "set");
        transfer.Transfer(pair, "pair");
        transfer.Transfer(q, "q");
        transfer.Transfer(m, "m");
        transfer.Transfer(c32, "c32");
        transfer.Transfer(r, "r");
        transfer.Transfer(box, "box");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(gradient, "g");
    }
};

// Equal documents, doubles within the few units in the last place that a
// parse at normal precision may be off by.
bool SameDocument(const JSONValue& a, const JSONValue& b)
{
    if (a.GetType() != b.GetType())
        return false;
    switch (a.GetType())
    {
        case rapidjson::kStringType:
            return a.GetStringLength() == b.GetStringLength() &&
                   memcmp(a.GetString(), b.GetString(), a.GetStringLength()) == 0;
        case rapidjson::kNumberType:
        {
            if (a.IsDouble() != b.IsDouble())
                return false;
            if (!a.IsDouble())
                return a.IsInt64() ? b.IsInt64() && a.GetInt64() == b.GetInt64() : a.GetUint64() == b.GetUint64();
            const double x = a.GetDouble();
            const double y = b.GetDouble();
            if (std::isnan(x) || std::isnan(y))
                return std::isnan(x) && std::isnan(y);
            return x == y || std::fabs(x - y) <= 1e-14 * std::max(std::fabs(x), std::fabs(y));
        }
        case rapidjson::kArrayType:
            if (a.Size() != b.Size())
                return false;
            for (rapidjson::SizeType i = 0; i < a.Size(); ++i)
                if (!SameDocument(a[i], b[i]))
                    return false;
            return true;
        case rapidjson::kObjectType:
        {
            if (a.MemberCount() != b.MemberCount())
                return false;
            for (auto x = a.MemberBegin(), y = b.MemberBegin(); x != a.MemberEnd(); ++x, ++y)
                if (!SameDocument(x->name, y->name) || !SameDocument(x->value, y->value))
                    return false;
            return true;
        }
        default:
            return true;
    }
}

// What was printed parses again into the same document.
void CheckReprints(const JSONValue& document, const core::string& printed)
{
    JSONRead again(printed.c_str());
    if (again.HasParseError() || !SameDocument(document, again.GetRoot()))
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool inSitu = (size & 1) != 0;
    const uint32_t flags = (size & 2) != 0 ? kJSONSkipInstructionFlag : 0;
    std::vector<char> text(data, data + size);
    text.push_back('\0');

    JSONRead reader(text.data(), flags, kMemTempAlloc, inSitu);
    if (reader.HasParseError() != reader.GetRoot().IsNull() && reader.HasParseError())
        __builtin_trap();
    FuzzFields fields;
    fields.Transfer(reader);
    std::map<core::string, int> asObject;
    reader.SetCurrentNode(&reader.GetRoot());
    reader.TransferSTLStyleMapAsObject(asObject);
    reader.BeginMetaGroup("arr");
    for (int count = reader.StartSequence(), i = 0; i <= count; ++i)
    {
        int element = 0;
        reader.Transfer(element, nullptr);
    }
    reader.GetDataVersion();
    reader.EndMetaGroup();
    if (reader.HasParseError())
        return 0;

    // The fields written back, and the whole document copied and printed.
    JSONWrite fieldWriter(flags);
    fieldWriter.Transfer(fields, "fields");
    core::string fieldText;
    fieldWriter.OutputToString(fieldText, false);
    CheckReprints(fieldWriter.GetRoot(), fieldText);

    JSONWrite writer;
    JSONValue copy(reader.GetRoot(), writer.GetAllocator());
    writer.GetRoot().Swap(copy);
    for (bool pretty : {false, true})
    {
        core::string printed;
        writer.OutputToString(printed, pretty);
        CheckReprints(writer.GetRoot(), printed);
    }
    return 0;
}
