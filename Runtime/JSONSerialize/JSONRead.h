#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/JSONSerialize/JSONTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/PropertyName.h"

class JSONBufferedReadStream;
struct AllowNameConversions;

// Parses a JSON text into a document, then answers a type's Transfer
// template by looking every field up by name in the node being read (or by
// position in an array node). A field the document lacks keeps its value;
// a value of the wrong kind is converted by fixed rules, never refused.
//
// Parsing: standard JSON with any kind of root, plus the number tokens NaN,
// Inf and Infinity (each with an optional minus). Texts nested deeper than
// kJSONMaxNestingDepth and NaN or Infinity tokens that are not whole words
// are refused before the parser runs. On any error the root is null, so
// every field keeps its value; GetParseErrorCode tells why.
//
// One reader belongs to one thread at a time.
class JSONRead
{
public:
    // With inSitu the strings are decoded inside text, which must stay
    // writable and alive as long as the reader.
    JSONRead(const char* text, uint32_t flags = 0, const MemLabelId& label = kMemTempAlloc, bool inSitu = false);
    JSONRead(JSONBufferedReadStream& stream, uint32_t flags = 0, const MemLabelId& label = kMemTempAlloc);
    ~JSONRead();
    JSONRead(const JSONRead&) = delete;
    JSONRead& operator=(const JSONRead&) = delete;

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsReadingPPtr() { return true; }
    static constexpr bool IsWritingPPtr() { return false; }
    static constexpr bool ConvertEndianess() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return false; }
    static constexpr bool IsTypeTreeTransfer() { return false; }
    static constexpr bool IsSafeBinaryRead() { return false; }
    uint32_t GetFlags() const { return m_Flags; }
    bool NeedsInstanceIDRemapping() const { return (m_Flags & 0x1) != 0; }
    // Containers without storage take this label when they are filled.
    const MemLabelId& GetMemoryLabel() const { return m_Label; }
    void Align() {}

    // Reads one field from the current node (see the class comment).
    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0);
    // Reads the current node itself into data (a nameless value).
    template<class T>
    void TransferValue(T& data);
    // The current node as text (numbers and booleans formatted).
    template<class TString>
    void TransferStringData(TString& data);

    // Field lookup: the first member named name of an object, the element at
    // the current position of an array (the position then advances; past
    // the end gives null), null otherwise.
    const JSONValue* GetValueForKey(const JSONValue* node, const char* name);
    // The same, then the field's former names under the current type name.
    const JSONValue* GetValueForKeyWithNameConversion(const JSONValue* node, const char* name);
    const JSONValue* GetValueNodeForKey(const char* name) { return GetValueForKey(m_CurrentNode, name); }

    void BeginMetaGroup(const char* name);
    void EndMetaGroup();
    // The element count of the current node when it is an array, else 0.
    int StartSequence();

    void PushMetaFlag(uint32_t flags);
    void PopMetaFlag();
    uint32_t GetMetaFlags() const { return m_VersionStack.back().metaFlags; }
    void AddMetaFlag(uint32_t flags) { m_VersionStack.back().metaFlags |= flags; }

    // The version the type now being read declares; the version the data
    // was written with ("serializedVersion", 1 when absent).
    void SetVersion(int version) { m_CurrentVersion = version; }
    int GetDataVersion();
    bool IsCurrentVersion() { return GetDataVersion() == m_CurrentVersion; }
    bool IsOldVersion(int version) { return GetDataVersion() == version; }
    bool IsVersionSmallerOrEqual(int version) { return GetDataVersion() <= version; }

    bool DidReadLastProperty() const { return m_DidReadLastProperty; }

    // A table of former field names consulted before the global one; the
    // reader does not own it.
    void SetAllowNameConversions(const AllowNameConversions* table) { m_NameConversions = table; }

    // Maps in the pair form (arrays of {"first","second"}) or keyed by text,
    // sets, arrays and pairs, read from the current node. A node of the
    // wrong kind logs "Unexpected node type." and leaves the container as it
    // was; null empties it.
    template<class Container>
    void TransferSTLStyleArray(Container& data, const MemLabelId& label, uint32_t metaFlags = 0);
    template<class Map>
    void TransferSTLStyleMap(Map& data, uint32_t metaFlags = 0);
    template<class Map>
    void TransferSTLStyleMapAsObject(Map& data, uint32_t metaFlags = 0);
    template<class Set>
    void TransferSTLStyleSet(Set& data, uint32_t metaFlags = 0);
    // From element when given, else from the current node, which must then
    // be an object holding both members.
    template<class A, class B>
    void TransferPair(std::pair<A, B>& data, uint32_t metaFlags = 0, const JSONValue* element = nullptr);

    bool HasParseError() const { return m_ParseErrorCode != 0; }
    // The parse error code (rapidjson's numbering, GetJSONParseErrorMessage)
    // and the offset at which parsing stopped.
    int GetParseErrorCode() const { return m_ParseErrorCode; }
    size_t GetParseErrorOffset() const { return m_ParseErrorOffset; }

    const JSONValue& GetRoot() const { return m_Document; }
    const JSONValue* GetCurrentNode() const { return m_CurrentNode; }
    void SetCurrentNode(const JSONValue* node) { m_CurrentNode = node; }
    const char* GetCurrentTypeName() const { return m_CurrentTypeName; }
    void SetCurrentTypeName(const char* name) { m_CurrentTypeName = name; }

    // Former-name lookup over the object model's tables: calls visit for
    // each former name of (typeName, name) in the reader's own table, then
    // in the global one, until visit returns true. Installed by the object
    // model; without it no former names are tried.
    typedef bool (*FormerNameVisitor)(const char* formerName, void* context);
    typedef void (*FormerNameLookup)(const AllowNameConversions* ownTable, const char* typeName, const char* name,
                                     FormerNameVisitor visit, void* context);
    static void SetFormerNameLookup(FormerNameLookup lookup);

    // The single-value rules, public for the handlers of script fields.
    static void ReadScalar(const JSONValue& node, bool& data, uint32_t flags);
    static void ReadScalar(const JSONValue& node, char& data, uint32_t flags);
    static void ReadScalar(const JSONValue& node, signed char& data, uint32_t flags);
    static void ReadScalar(const JSONValue& node, unsigned char& data, uint32_t flags);
    static void ReadScalar(const JSONValue& node, short& data, uint32_t flags);
    static void ReadScalar(const JSONValue& node, unsigned short& data, uint32_t flags);
    static void ReadScalar(const JSONValue& node, int& data, uint32_t flags);
    static void ReadScalar(const JSONValue& node, unsigned int& data, uint32_t flags);
    static void ReadScalar(const JSONValue& node, long& data, uint32_t flags);
    static void ReadScalar(const JSONValue& node, unsigned long& data, uint32_t flags);
    static void ReadScalar(const JSONValue& node, long long& data, uint32_t flags);
    static void ReadScalar(const JSONValue& node, unsigned long long& data, uint32_t flags);
    static void ReadScalar(const JSONValue& node, float& data, uint32_t flags);
    static void ReadScalar(const JSONValue& node, double& data, uint32_t flags);
    // Rule for strings: the bytes before the first NUL; numbers and
    // booleans formatted; anything else empty.
    static void ReadText(const JSONValue& node, core::string& data);
    static void ReadDateTime(const JSONValue& node, DateTime& data);

private:
    struct VersionEntry
    {
        int dataVersion;
        uint32_t metaFlags;
    };

    void Init(uint32_t flags, const MemLabelId& label);
    void Parse(const char* text, bool inSitu);
    bool Skips(uint32_t metaFlags) const
    {
        return (metaFlags & kJSONSkipMetaFlag) != 0 && (m_Flags & kJSONSkipInstructionFlag) != 0;
    }
    const JSONValue* TakeArrayElement(const JSONValue& array);
    template<class T>
    void TransferElement(T& data, const JSONValue& element);
    void ReportUnexpectedNodeType();
    template<class T>
    static void ZeroFill(T* first, size_t count);

    uint32_t m_Flags;
    MemLabelId m_Label;
    int m_CurrentVersion;
    const char* m_CurrentTypeName;
    bool m_DidReadLastProperty;
    const JSONValue* m_CurrentNode;
    dynamic_array<VersionEntry> m_VersionStack;
    dynamic_array<const JSONValue*> m_SavedNodes;
    const AllowNameConversions* m_NameConversions;
    JSONAllocator m_Allocator;
    JSONDocument m_Document;
    dynamic_array<int> m_ArrayPositions;
    int m_ParseErrorCode;
    size_t m_ParseErrorOffset;
};

template<class T>
void JSONRead::Transfer(T& data, const char* name, uint32_t metaFlags)
{
    m_DidReadLastProperty = false;
    if (Skips(metaFlags))
        return;
    if (name != nullptr && (m_CurrentNode == nullptr || !m_CurrentNode->IsObject()))
        return;
    const JSONValue* node = GetValueForKeyWithNameConversion(m_CurrentNode, name);
    const JSONValue* savedNode = m_CurrentNode;
    const char* savedTypeName = m_CurrentTypeName;
    m_CurrentNode = node;
    m_CurrentTypeName = JSONTypeName<T>::Get();
    if (node != nullptr)
    {
        PushMetaFlag(metaFlags);
        TransferValue(data);
        PopMetaFlag();
        m_DidReadLastProperty = true;
    }
    m_CurrentNode = savedNode;
    m_CurrentTypeName = savedTypeName;
}

template<class T>
void JSONRead::TransferElement(T& data, const JSONValue& element)
{
    const JSONValue* savedNode = m_CurrentNode;
    const char* savedTypeName = m_CurrentTypeName;
    m_CurrentNode = &element;
    m_CurrentTypeName = JSONTypeName<T>::Get();
    PushMetaFlag(0);
    TransferValue(data);
    PopMetaFlag();
    m_CurrentNode = savedNode;
    m_CurrentTypeName = savedTypeName;
}

template<class TString>
void JSONRead::TransferStringData(TString& data)
{
    if (m_CurrentNode == nullptr)
        return;
    if constexpr (std::is_same<TString, core::string>::value)
        ReadText(*m_CurrentNode, data);
    else
    {
        core::string text;
        ReadText(*m_CurrentNode, text);
        data.assign(text.c_str(), text.length());
    }
}

template<class T>
void JSONRead::ZeroFill(T* first, size_t count)
{
    if constexpr (std::is_trivially_copyable<T>::value)
    {
        if (count != 0)
            memset(static_cast<void*>(first), 0, count * sizeof(T));
    }
}

template<class T>
void JSONRead::TransferValue(T& data)
{
    if (m_CurrentNode == nullptr)
        return;
    const JSONValue& node = *m_CurrentNode;
    if constexpr (JSONForm<T>::kDefined)
        JSONForm<T>::Read(*this, data);
    else if constexpr (std::is_enum<T>::value)
    {
        int value = 0;
        ReadScalar(node, value, GetMetaFlags());
        data = static_cast<T>(value);
    }
    else if constexpr (std::is_arithmetic<T>::value)
        ReadScalar(node, data, GetMetaFlags());
    else if constexpr (std::is_base_of<core::string, T>::value)
        TransferStringData(data);
    else if constexpr (std::is_same<T, DateTime>::value)
        ReadDateTime(node, data);
    else if constexpr (std::is_same<T, ColorRGBA32>::value)
    {
        Transfer(data.r, "r");
        Transfer(data.g, "g");
        Transfer(data.b, "b");
        Transfer(data.a, "a");
    }
    else if constexpr (std::is_same<T, PropertyName>::value)
        Transfer(data.id, "id");
    else if constexpr (json_detail::IsStdMap<T>::value)
        TransferSTLStyleMap(data);
    else if constexpr (json_detail::IsStdSet<T>::value)
        TransferSTLStyleSet(data);
    else if constexpr (json_detail::IsPair<T>::value)
        TransferPair(data);
    else if constexpr (json_detail::IsStdVector<T>::value || json_detail::IsDynamicArray<T>::value || json_detail::IsArrayLike<T>::value)
        TransferSTLStyleArray(data, m_Label);
    else
        data.Transfer(*this);
}

template<class Container>
void JSONRead::TransferSTLStyleArray(Container& data, const MemLabelId& label, uint32_t)
{
    typedef typename Container::value_type Element;
    const JSONValue* arrayNode = m_CurrentNode;
    if (arrayNode == nullptr)
        return;
    if (arrayNode->IsNull())
    {
        if constexpr (json_detail::IsDynamicArray<Container>::value)
        {
            if (data.capacity() == 0)
                data.set_memory_label(label);
            data.resize_uninitialized(0);
        }
        else if constexpr (json_detail::IsStdVector<Container>::value)
            Container().swap(data);
        else
            data.resize(0);
        return;
    }
    if (!arrayNode->IsArray())
    {
        ReportUnexpectedNodeType();
        return;
    }
    const size_t count = arrayNode->Size();
    const size_t oldSize = data.size();
    if constexpr (json_detail::IsDynamicArray<Container>::value)
    {
        if (data.capacity() == 0)
            data.set_memory_label(label);
        if constexpr (std::is_trivially_copyable<Element>::value)
        {
            // Grown elements are zeroed, so an element the text leaves
            // incomplete never shows stale heap bytes.
            data.resize_uninitialized(count);
            if (count > oldSize)
                ZeroFill(data.data() + oldSize, count - oldSize);
        }
        else
            data.resize_initialized(count, Element());
    }
    else if constexpr (json_detail::IsStdVector<Container>::value)
    {
        if (data.capacity() != count)
        {
            // Exactly count of capacity: a trimmed copy of the kept part.
            Container trimmed;
            trimmed.reserve(count);
            const size_t kept = oldSize < count ? oldSize : count;
            for (size_t i = 0; i < kept; ++i)
                trimmed.push_back(data[i]);
            trimmed.resize(count);
            data.swap(trimmed);
        }
        else
            data.resize(count);
        if constexpr (std::is_trivially_copyable<Element>::value && !std::is_same<Element, bool>::value)
        {
            if (count > oldSize)
                ZeroFill(data.data() + oldSize, count - oldSize);
        }
    }
    else
        data.resize(count);

    const size_t filled = data.size() < count ? data.size() : count;
    if constexpr (std::is_same<Element, bool>::value)
    {
        for (size_t i = 0; i < filled; ++i)
        {
            bool element = data[i];
            TransferElement(element, (*arrayNode)[static_cast<rapidjson::SizeType>(i)]);
            data[i] = element;
        }
    }
    else
    {
        auto it = data.begin();
        for (size_t i = 0; i < filled; ++i, ++it)
            TransferElement(*it, (*arrayNode)[static_cast<rapidjson::SizeType>(i)]);
    }
    m_CurrentNode = arrayNode;
}

template<class Map>
void JSONRead::TransferSTLStyleMap(Map& data, uint32_t metaFlags)
{
    const JSONValue* mapNode = m_CurrentNode;
    if (mapNode == nullptr)
        return;
    if (mapNode->IsNull())
    {
        data.clear();
        return;
    }
    if (!mapNode->IsArray())
    {
        ReportUnexpectedNodeType();
        return;
    }
    data.clear();
    for (const JSONValue& element : mapNode->GetArray())
    {
        // An element that is not an object yields nothing.
        if (!element.IsObject())
            continue;
        std::pair<typename Map::key_type, typename Map::mapped_type> entry{};
        TransferPair(entry, metaFlags, &element);
        data.insert(std::move(entry));
    }
    m_CurrentNode = mapNode;
}

template<class Map>
void JSONRead::TransferSTLStyleMapAsObject(Map& data, uint32_t metaFlags)
{
    typedef typename Map::key_type Key;
    static_assert(JSONMapKeyText<Key>::kDefined, "the key type needs a JSONMapKeyText");
    const JSONValue* mapNode = m_CurrentNode;
    if (mapNode == nullptr)
        return;
    if (mapNode->IsNull())
    {
        data.clear();
        return;
    }
    if (mapNode->IsArray())
    {
        TransferSTLStyleMap(data, metaFlags);
        return;
    }
    if (!mapNode->IsObject())
    {
        ReportUnexpectedNodeType();
        return;
    }
    data.clear();
    for (const auto& member : mapNode->GetObject())
    {
        core::string keyText;
        ReadText(member.name, keyText);
        typename Map::mapped_type value{};
        TransferElement(value, member.value);
        data[JSONMapKeyText<Key>::FromText(keyText.c_str())] = std::move(value);
    }
    m_CurrentNode = mapNode;
}

template<class Set>
void JSONRead::TransferSTLStyleSet(Set& data, uint32_t)
{
    const JSONValue* setNode = m_CurrentNode;
    if (setNode == nullptr)
        return;
    if (setNode->IsNull())
    {
        data.clear();
        return;
    }
    if (!setNode->IsArray())
    {
        ReportUnexpectedNodeType();
        return;
    }
    data.clear();
    for (const JSONValue& element : setNode->GetArray())
    {
        typename Set::value_type value{};
        TransferElement(value, element);
        data.insert(std::move(value));
    }
    m_CurrentNode = setNode;
}

template<class A, class B>
void JSONRead::TransferPair(std::pair<A, B>& data, uint32_t, const JSONValue* element)
{
    static const JSONValue kNull;
    const JSONValue* source = element != nullptr ? element : m_CurrentNode;
    if (source == nullptr || !source->IsObject())
        return;
    const auto first = source->FindMember("first");
    const auto second = source->FindMember("second");
    const bool hasFirst = first != source->MemberEnd();
    const bool hasSecond = second != source->MemberEnd();
    if (element == nullptr && (!hasFirst || !hasSecond))
        return;
    // A member missing from an element reads as null.
    TransferElement(const_cast<typename std::remove_const<A>::type&>(data.first), hasFirst ? first->value : kNull);
    TransferElement(data.second, hasSecond ? second->value : kNull);
    m_CurrentNode = source;
}
