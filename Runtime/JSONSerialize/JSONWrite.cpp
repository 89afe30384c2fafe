#include "Runtime/JSONSerialize/JSONWrite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/JSONSerialize/JSONBufferedStreams.h"
#include "Runtime/JSONSerialize/JSONTextWriter.h"
#include "Runtime/Logging/LogAssert.h"

JSONWrite::JSONWrite(uint32_t flags, core::string*)
    : m_Flags(flags), m_MetaFlags(kMemTempAlloc), m_CurrentNode(nullptr), m_Document(&m_Allocator)
{
    m_Groups.reserve(64);
    m_MetaFlags.reserve(64);
    m_MetaFlags.push_back(0);
    m_Document.SetObject();
    m_CurrentNode = &m_Document;
}

JSONWrite::~JSONWrite()
{
    for (Group& group : m_Groups)
        ReleaseJSONValue(group.node);
    ReleaseJSONValue(m_Document);
}

void JSONWrite::AppendToNode(JSONValue* parent, const char* name, JSONValue& value)
{
    Assert(parent != nullptr);
    if (parent->IsObject())
    {
        const char* text = name != nullptr ? name : "";
        JSONValue key(text, static_cast<rapidjson::SizeType>(strlen(text)), m_Allocator);
        parent->AddMember(key, value, m_Allocator);
    }
    else if (parent->IsArray())
        parent->PushBack(value, m_Allocator);
    else
    {
        DebugStringToFile("Unexpected node type.", 0, "Runtime/JSONSerialize/JSONWrite", __LINE__, kLogFlagError);
        value.SetNull();
    }
}

void JSONWrite::TransferStringToCurrentNode(const char* text)
{
    m_CurrentNode->SetString(text, static_cast<rapidjson::SizeType>(strlen(text)), m_Allocator);
}

void JSONWrite::TransferNumberText(const char* text, const char* name)
{
    m_NumberTexts.emplace_back(text != nullptr ? text : "0");
    const core::string& stored = m_NumberTexts.back();
    m_NumberTextAddresses.insert(stored.c_str());
    JSONValue node(rapidjson::StringRef(stored.c_str(), static_cast<rapidjson::SizeType>(stored.length())));
    AppendToNode(m_CurrentNode, name, node);
}

void JSONWrite::SetVersion(int version)
{
    char text[16];
    snprintf(text, sizeof(text), "%d", version);
    JSONValue value(text, static_cast<rapidjson::SizeType>(strlen(text)), m_Allocator);
    if (m_CurrentNode->IsObject())
        m_CurrentNode->AddMember(rapidjson::StringRef("serializedVersion"), value, m_Allocator);
}

void JSONWrite::BeginMetaGroup(const char* name)
{
    m_Groups.emplace_back();
    Group& group = m_Groups.back();
    group.node.SetObject();
    if (name != nullptr)
        group.name = name;
    m_CurrentNode = &group.node;
}

void JSONWrite::StartSequence(int count)
{
    m_CurrentNode->SetArray();
    if (count > 0)
        m_CurrentNode->Reserve(static_cast<rapidjson::SizeType>(count), m_Allocator);
}

void JSONWrite::EndMetaGroup()
{
    if (m_Groups.empty())
        return;
    JSONValue* parent = m_Groups.size() >= 2 ? &m_Groups[m_Groups.size() - 2].node : &m_Document;
    Group& group = m_Groups.back();
    AppendToNode(parent, group.name.c_str(), group.node);
    m_Groups.pop_back();
    m_CurrentNode = parent;
}

void JSONWrite::Unwrap(const char* name)
{
    if (!m_Document.IsObject() || m_Document.MemberCount() == 0)
        return;
    JSONValue::MemberIterator member = name != nullptr ? m_Document.FindMember(name) : m_Document.MemberBegin();
    if (member == m_Document.MemberEnd())
        return;
    JSONValue value;
    value.Swap(member->value);
    // The old root, with everything else it held, goes with the swap.
    static_cast<JSONValue&>(m_Document).Swap(value);
    m_CurrentNode = &m_Document;
}

namespace
{
// The buffer OutputToString prints into: grows by doubling, flush does
// nothing. Bytes go through a cursor over the whole capacity; the array
// takes its final size in Finish.
class TempBufferWriter
{
public:
    typedef char Ch;
    TempBufferWriter() : m_Buffer(kMemTempAlloc), m_Cursor(nullptr), m_End(nullptr) { Grow(256); }

    void Put(char c)
    {
        if (m_Cursor == m_End)
            Grow(1);
        *m_Cursor++ = c;
    }
    void Write(const char* text, size_t count)
    {
        memcpy(Reserve(count), text, count);
        m_Cursor += count;
    }
    // Room for count bytes at the cursor, filled by the caller and ended
    // with Commit: numbers are formatted straight into the buffer.
    char* Reserve(size_t count)
    {
        if (static_cast<size_t>(m_End - m_Cursor) < count)
            Grow(count);
        return m_Cursor;
    }
    void Commit(char* end) { m_Cursor = end; }
    void Flush() {}

    const dynamic_array<char>& Finish()
    {
        m_Buffer.resize_uninitialized(static_cast<size_t>(m_Cursor - m_Buffer.data()));
        m_End = m_Cursor;
        return m_Buffer;
    }

private:
    void Grow(size_t count)
    {
        const size_t used = m_Cursor != nullptr ? static_cast<size_t>(m_Cursor - m_Buffer.data()) : 0;
        m_Buffer.resize_uninitialized(used);
        m_Buffer.reserve(std::max(used + count, 2 * m_Buffer.capacity()));
        m_Buffer.resize_uninitialized(m_Buffer.capacity());
        m_Cursor = m_Buffer.data() + used;
        m_End = m_Buffer.data() + m_Buffer.size();
    }

    dynamic_array<char> m_Buffer;
    char* m_Cursor;
    char* m_End;
};
} // namespace

void JSONWrite::OutputToString(core::string& out, bool pretty) const
{
    TempBufferWriter buffer;
    JSONTextWriter<TempBufferWriter> writer(buffer, pretty, &m_NumberTextAddresses);
    writer.Print(m_Document);
    const dynamic_array<char>& text = buffer.Finish();
    out.assign(text.data(), text.size());
}

bool JSONWrite::OutputToStream(JSONBufferedWriteStream& stream, bool pretty) const
{
    JSONTextWriter<JSONBufferedWriteStream> writer(stream, pretty, &m_NumberTextAddresses);
    writer.Print(m_Document);
    // The end of the root: what is buffered goes to the file.
    stream.Flush();
    return stream.IsGood();
}
