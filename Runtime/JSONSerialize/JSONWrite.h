#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <type_traits>
#include <vector>

#include "Runtime/JSONSerialize/JSONTypes.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/NumberConversion.h"
#include "Runtime/Utilities/PropertyName.h"

class JSONBufferedWriteStream;

// Drives a type's Transfer template against a JSON document held in memory:
// every field becomes a member of the node being built (or the next element
// when that node is an array), and the whole document is printed compact or
// indented by four spaces. The root starts as an empty object.
//
// Forms: a class is an object of its fields in transfer order, a version is
// the string member "serializedVersion", arrays, vectors and sets are arrays,
// maps are arrays of {"first", "second"} objects (or objects keyed by the
// keys' text through TransferSTLStyleMapAsObject). A field whose meta flags
// hold kJSONSkipMetaFlag is left out when the run's flags hold
// kJSONSkipInstructionFlag.
//
// One writer belongs to one thread at a time.
class JSONWrite
{
public:
    // text is accepted for callers that pass one; it changes nothing.
    explicit JSONWrite(uint32_t flags = 0, core::string* text = nullptr);
    ~JSONWrite();
    JSONWrite(const JSONWrite&) = delete;
    JSONWrite& operator=(const JSONWrite&) = delete;

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
    static constexpr bool IsReadingPPtr() { return false; }
    static constexpr bool IsWritingPPtr() { return true; }
    static constexpr bool ConvertEndianess() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return false; }
    static constexpr bool IsTypeTreeTransfer() { return false; }
    static constexpr bool IsSafeBinaryRead() { return false; }
    uint32_t GetFlags() const { return m_Flags; }
    // References are exchanged as file-local identifiers with flag 0x1.
    bool NeedsInstanceIDRemapping() const { return (m_Flags & 0x1) != 0; }
    // Written data is always of the current version.
    bool IsVersionSmallerOrEqual(int) const { return false; }
    bool IsOldVersion(int) const { return false; }
    bool IsCurrentVersion() const { return true; }
    void Align() {}

    // Writes one field into the current node (see the class comment).
    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0);
    // Fills the current node with the value itself (no member of its own):
    // what a field transfer does between creating and appending its node.
    template<class T>
    void TransferValue(T& data);

    // Appends "serializedVersion": "<version>" to the current node.
    void SetVersion(int version);
    // The accumulated meta flags of the field being written.
    uint32_t GetMetaFlags() const { return m_MetaFlags.back(); }
    // ORs bits into the entry of the field being written.
    void AddMetaFlag(uint32_t flags) { m_MetaFlags.back() |= flags; }

    // Moves value into parent: a new member named by a copy of name for an
    // object, the last element for an array (name ignored). Any other parent
    // logs "Unexpected node type." and adds nothing. value is null after.
    void AppendToNode(JSONValue* parent, const char* name, JSONValue& value);
    // The current node becomes a string holding a copy of text.
    void TransferStringToCurrentNode(const char* text);

    // Appends a number given as its text, printed as it is (for documents
    // whose numbers come formatted already). text must be a JSON number.
    void TransferNumberText(const char* text, const char* name);

    // Hand-built groups: BeginMetaGroup opens an object node named name (at
    // the root, or inside the enclosing group), StartSequence makes it an
    // array with room for count elements, and EndMetaGroup appends it to its
    // parent. Groups end in the reverse order of their beginning; an
    // EndMetaGroup without an open group does nothing.
    void BeginMetaGroup(const char* name);
    void EndMetaGroup();
    void StartSequence(int count);

    // The root becomes the value of its member name (its first member when
    // name is null); nothing changes when there is no such member or the
    // root is not an object.
    void Unwrap(const char* name);

    // Prints the document; may be repeated. Pretty output indents by four
    // spaces a level. NaN and the infinities print as bare NaN, Infinity and
    // -Infinity; zero of either sign as 0.0.
    void OutputToString(core::string& out, bool pretty = false) const;
    // Into a buffered file stream, flushed at the end of the root; false
    // when the stream could not write everything so far.
    bool OutputToStream(JSONBufferedWriteStream& stream, bool pretty = false) const;

    // Maps in the pair form or keyed by their keys' text (JSONMapKeyText),
    // and pairs as members of the current object.
    template<class Map>
    void TransferSTLStyleMap(Map& data, uint32_t metaFlags = 0);
    template<class Map>
    void TransferSTLStyleMapAsObject(Map& data, uint32_t metaFlags = 0);
    template<class A, class B>
    void TransferPair(std::pair<A, B>& data, uint32_t metaFlags = 0);

    JSONValue& GetRoot() { return m_Document; }
    JSONValue* GetCurrentNode() { return m_CurrentNode; }
    void SetCurrentNode(JSONValue* node) { m_CurrentNode = node; }
    JSONAllocator& GetAllocator() { return m_Allocator; }

private:
    struct Group
    {
        JSONValue node;
        core::string name;
    };

    bool Skips(uint32_t metaFlags) const
    {
        return (metaFlags & kJSONSkipMetaFlag) != 0 && (m_Flags & kJSONSkipInstructionFlag) != 0;
    }
    template<class T>
    void TransferElement(T& data);
    void PushInheritedFlags()
    {
        const uint32_t inherited = m_MetaFlags.back();
        m_MetaFlags.push_back(inherited);
    }
    // Pops what a transfer pushed; the constructor's root entry stays.
    void PopFlags()
    {
        Assert(m_MetaFlags.size() > 1);
        m_MetaFlags.resize_uninitialized(m_MetaFlags.size() - 1);
    }

    uint32_t m_Flags;
    std::vector<Group> m_Groups;
    // The texts of TransferNumberText: nodes refer to them, so they stay put.
    std::deque<core::string> m_NumberTexts;
    std::set<const char*> m_NumberTextAddresses;
    dynamic_array<uint32_t> m_MetaFlags;
    JSONValue* m_CurrentNode;
    JSONAllocator m_Allocator;
    JSONDocument m_Document;
};

template<class T>
void JSONWrite::Transfer(T& data, const char* name, uint32_t metaFlags)
{
    if (Skips(metaFlags))
        return;
    m_MetaFlags.push_back(metaFlags | m_MetaFlags.back());
    JSONValue* parent = m_CurrentNode;
    JSONValue node(rapidjson::kObjectType);
    m_CurrentNode = &node;
    TransferValue(data);
    AppendToNode(parent, name, node);
    m_CurrentNode = parent;
    PopFlags();
}

template<class T>
void JSONWrite::TransferElement(T& data)
{
    JSONValue* parent = m_CurrentNode;
    // The containers' transfers make their node an array before the elements.
    Assert(parent != nullptr && parent->IsArray());
    if constexpr (IsJSONScalar<T>::value && !JSONForm<T>::kDefined)
    {
        // A number or boolean element: its flags are the container's and
        // its node needs no current-node juggling.
        JSONValue node;
        m_CurrentNode = &node;
        TransferValue(data);
        m_CurrentNode = parent;
        parent->PushBack(node, m_Allocator);
        return;
    }
    PushInheritedFlags();
    JSONValue node(rapidjson::kObjectType);
    m_CurrentNode = &node;
    TransferValue(data);
    parent->PushBack(node, m_Allocator);
    m_CurrentNode = parent;
    PopFlags();
}

template<class T>
void JSONWrite::TransferValue(T& data)
{
    Assert(m_CurrentNode != nullptr);
    JSONValue& node = *m_CurrentNode;
    const uint32_t flags = m_MetaFlags.back();
    if constexpr (JSONForm<T>::kDefined)
        JSONForm<T>::Write(*this, data);
    else if constexpr (std::is_same<T, bool>::value)
        node.SetBool(data);
    else if constexpr (std::is_same<T, unsigned char>::value)
    {
        if ((flags & kByteAsBooleanMetaFlag) != 0)
            node.SetBool(data != 0);
        else
            node.SetUint(data);
    }
    else if constexpr (std::is_same<T, char>::value)
        // Sign-extended and written unsigned: -1 is 4294967295.
        node.SetUint(static_cast<uint32_t>(static_cast<int32_t>(data)));
    else if constexpr (std::is_enum<T>::value)
        node.SetInt(static_cast<int32_t>(data));
    else if constexpr (std::is_integral<T>::value && sizeof(T) == 8)
    {
        if ((flags & kInt64AsHexMetaFlag) != 0)
        {
            char hex[17];
            BytesToHexString(&data, 8, hex);
            hex[16] = '\0';
            TransferStringToCurrentNode(hex);
        }
        else if constexpr (std::is_signed<T>::value)
            node.SetInt64(static_cast<int64_t>(data));
        else
            node.SetUint64(static_cast<uint64_t>(data));
    }
    else if constexpr (std::is_integral<T>::value && std::is_signed<T>::value)
        node.SetInt(static_cast<int32_t>(data));
    else if constexpr (std::is_integral<T>::value)
        node.SetUint(static_cast<uint32_t>(data));
    else if constexpr (std::is_floating_point<T>::value)
        node.SetDouble(static_cast<double>(data));
    else if constexpr (std::is_base_of<core::string, T>::value)
        TransferStringToCurrentNode(data.c_str());
    else if constexpr (std::is_same<T, DateTime>::value)
    {
        core::string text;
        data.ToISO8601DateTimeString(text, -1);
        TransferStringToCurrentNode(text.c_str());
    }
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
    else if constexpr (json_detail::IsPair<T>::value)
        TransferPair(data);
    else if constexpr (json_detail::IsStdSet<T>::value || json_detail::IsStdVector<T>::value ||
                       json_detail::IsDynamicArray<T>::value || json_detail::IsArrayLike<T>::value)
    {
        node.SetArray();
        node.Reserve(static_cast<rapidjson::SizeType>(data.size()), m_Allocator);
        if constexpr (json_detail::IsStdSet<T>::value)
        {
            for (const auto& member : data)
            {
                typename T::value_type copy = member;
                TransferElement(copy);
            }
        }
        else if constexpr (std::is_same<typename T::value_type, bool>::value)
        {
            for (size_t i = 0; i < data.size(); ++i)
            {
                bool element = data[i];
                TransferElement(element);
            }
        }
        else
        {
            for (auto& element : data)
                TransferElement(element);
        }
    }
    else
        data.Transfer(*this);
}

template<class Map>
void JSONWrite::TransferSTLStyleMap(Map& data, uint32_t)
{
    JSONValue* arrayNode = m_CurrentNode;
    arrayNode->SetArray();
    for (auto& entry : data)
    {
        JSONValue pairNode(rapidjson::kObjectType);
        m_CurrentNode = &pairNode;
        std::pair<typename Map::key_type, typename Map::mapped_type*> view(entry.first, &entry.second);
        {
            JSONValue key(rapidjson::kObjectType);
            m_CurrentNode = &key;
            PushInheritedFlags();
            TransferValue(view.first);
            PopFlags();
            pairNode.AddMember(rapidjson::StringRef("first"), key, m_Allocator);
        }
        {
            JSONValue value(rapidjson::kObjectType);
            m_CurrentNode = &value;
            PushInheritedFlags();
            TransferValue(*view.second);
            PopFlags();
            pairNode.AddMember(rapidjson::StringRef("second"), value, m_Allocator);
        }
        arrayNode->PushBack(pairNode, m_Allocator);
    }
    m_CurrentNode = arrayNode;
}

template<class Map>
void JSONWrite::TransferSTLStyleMapAsObject(Map& data, uint32_t)
{
    typedef typename Map::key_type Key;
    static_assert(JSONMapKeyText<Key>::kDefined, "the key type needs a JSONMapKeyText");
    JSONValue* objectNode = m_CurrentNode;
    objectNode->SetObject();
    for (auto& entry : data)
    {
        JSONValue value(rapidjson::kObjectType);
        m_CurrentNode = &value;
        PushInheritedFlags();
        TransferValue(entry.second);
        PopFlags();
        const core::string text = JSONMapKeyText<Key>::ToText(entry.first);
        JSONValue name(text.c_str(), static_cast<rapidjson::SizeType>(text.length()), m_Allocator);
        objectNode->AddMember(name, value, m_Allocator);
    }
    m_CurrentNode = objectNode;
}

template<class A, class B>
void JSONWrite::TransferPair(std::pair<A, B>& data, uint32_t)
{
    JSONValue* objectNode = m_CurrentNode;
    if (!objectNode->IsObject())
        objectNode->SetObject();
    JSONValue first(rapidjson::kObjectType);
    m_CurrentNode = &first;
    typename std::remove_const<A>::type key = data.first;
    PushInheritedFlags();
    TransferValue(key);
    PopFlags();
    objectNode->AddMember(rapidjson::StringRef("first"), first, m_Allocator);
    JSONValue second(rapidjson::kObjectType);
    m_CurrentNode = &second;
    PushInheritedFlags();
    TransferValue(data.second);
    PopFlags();
    objectNode->AddMember(rapidjson::StringRef("second"), second, m_Allocator);
    m_CurrentNode = objectNode;
}
