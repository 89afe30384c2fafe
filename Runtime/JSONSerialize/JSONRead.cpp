#include "Runtime/JSONSerialize/JSONRead.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <rapidjson/reader.h>

#include "Runtime/JSONSerialize/JSONBufferedStreams.h"
#include "Runtime/JSONSerialize/JSONTextScanner.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/NumberConversion.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const unsigned kJSONParseFlags = rapidjson::kParseNanAndInfFlag;

JSONRead::FormerNameLookup g_FormerNameLookup = nullptr;

// Runs the scanner alongside the parser over a buffered file: once the
// scanner refuses a byte the stream ends, so the parser stops at once.
class ScannedReadStream
{
public:
    typedef char Ch;
    explicit ScannedReadStream(JSONBufferedReadStream& stream)
        : m_Stream(stream), m_Scanner(kJSONMaxNestingDepth)
    {
    }
    char Peek() const { return m_Scanner.GetError() != JSONTextScanner::kNone ? '\0' : m_Stream.Peek(); }
    char Take()
    {
        if (m_Scanner.GetError() != JSONTextScanner::kNone)
            return '\0';
        const char c = m_Stream.Take();
        return m_Scanner.Feed(c) ? c : '\0';
    }
    size_t Tell() const { return m_Stream.Tell(); }
    // The end of the text, for the word that ends it.
    void Finish()
    {
        if (m_Scanner.GetError() == JSONTextScanner::kNone)
            m_Scanner.Feed('\0');
    }
    const JSONTextScanner& GetScanner() const { return m_Scanner; }

    char* PutBegin() { return nullptr; }
    void Put(char) {}
    void Flush() {}
    size_t PutEnd(char*) { return 0; }

private:
    JSONBufferedReadStream& m_Stream;
    JSONTextScanner m_Scanner;
};

int64_t TruncateToInt64(double value)
{
    // NaN, the infinities and everything outside the signed 64-bit range
    // give the smallest value.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

double NumberAsDouble(const JSONValue& node)
{
    return node.GetDouble();
}

// Rule for int, short and signed char (and char without a one-byte
// string): int-class integers as they are, other numbers truncated, text
// through the decimal parse.
int64_t ReadSigned(const JSONValue& node)
{
    if (node.IsInt())
        return node.GetInt();
    if (node.IsNumber())
        return TruncateToInt64(NumberAsDouble(node));
    if (node.IsString())
        return StringToInt(node.GetString());
    return 0;
}

int64_t ReadUnsigned(const JSONValue& node)
{
    if (node.IsUint())
        return node.GetUint();
    if (node.IsNumber())
        return TruncateToInt64(NumberAsDouble(node));
    if (node.IsString())
        return StringToInt(node.GetString());
    return 0;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

template<class T>
void ReadInt64(const JSONValue& node, T& data, uint32_t flags)
{
    if ((flags & kInt64AsHexMetaFlag) != 0 && node.IsString())
    {
        // Exactly sixteen digits, or nothing is taken from the text.
        const char* text = node.GetString();
        bool valid = node.GetStringLength() == 16;
        for (size_t i = 0; valid && i < 16; ++i)
            valid = IsHexDigit(text[i]);
        uint64_t bits = 0;
        if (valid)
            HexStringToBytes(text, 8, &bits);
        data = static_cast<T>(bits);
        return;
    }
    if (node.IsInt64())
        data = static_cast<T>(node.GetInt64());
    else if (node.IsUint64())
        data = static_cast<T>(node.GetUint64());
    else if (node.IsNumber())
        data = static_cast<T>(TruncateToInt64(node.GetDouble()));
    else if (node.IsString())
        data = std::is_signed<T>::value ? static_cast<T>(StringToSInt64(node.GetString()))
                                        : static_cast<T>(StringToUInt64(node.GetString()));
    else
        data = 0;
}

template<class T>
void ReadReal(const JSONValue& node, T& data)
{
    if (node.IsNumber())
        data = static_cast<T>(node.GetDouble());
    else if (node.IsString())
        data = static_cast<T>(SimpleStringToFloat(node.GetString()));
    else
        data = 0;
}
} // namespace

core::string JSONMapKeyText<int>::ToText(const int& key)
{
    return IntToString(key);
}

int JSONMapKeyText<int>::FromText(const char* text)
{
    return StringToInt(text);
}

const char* GetJSONParseErrorMessage(int code)
{
    static const char* const kMessages[] = {
        "No error.",
        "The document is empty.",
        "The document root must not follow by other values.",
        "Invalid value.",
        "Missing a name for object member.",
        "Missing a colon after a name of object member.",
        "Missing a comma or '}' after an object member.",
        "Missing a comma or ']' after an array element.",
        "Incorrect hex digit after \\u escape in string.",
        "The surrogate pair in string is invalid.",
        "Invalid escape character in string.",
        "Missing a closing quotation mark in string.",
        "Invalid encoding in string.",
        "Number too big to be stored in double.",
        "Miss fraction part in number.",
        "Miss exponent in number.",
        "Terminate parsing due to Handler error.",
        "Unspecific syntax error.",
    };
    if (code < 0 || code >= static_cast<int>(sizeof(kMessages) / sizeof(kMessages[0])))
        return "Unknown error.";
    return kMessages[code];
}

void JSONRead::SetFormerNameLookup(FormerNameLookup lookup)
{
    g_FormerNameLookup = lookup;
}

void JSONRead::Init(uint32_t flags, const MemLabelId& label)
{
    m_Flags = flags;
    m_Label = label;
    m_CurrentVersion = 1;
    m_CurrentTypeName = nullptr;
    m_NameConversions = nullptr;
    m_DidReadLastProperty = false;
    m_ParseErrorCode = 0;
    m_ParseErrorOffset = 0;
    m_VersionStack.reserve(64);
    m_SavedNodes.reserve(64);
    m_VersionStack.push_back(VersionEntry{-1, 0});
    m_ArrayPositions.push_back(0);
}

JSONRead::JSONRead(const char* text, uint32_t flags, const MemLabelId& label, bool inSitu)
    : m_CurrentNode(nullptr), m_VersionStack(kMemTempAlloc), m_SavedNodes(kMemTempAlloc),
      m_Document(&m_Allocator, 1024, &m_Allocator), m_ArrayPositions(kMemTempAlloc)
{
    Init(flags, label);
    Parse(text != nullptr ? text : "", inSitu);
    m_CurrentNode = &m_Document;
}

JSONRead::JSONRead(JSONBufferedReadStream& stream, uint32_t flags, const MemLabelId& label)
    : m_CurrentNode(nullptr), m_VersionStack(kMemTempAlloc), m_SavedNodes(kMemTempAlloc),
      m_Document(&m_Allocator, 1024, &m_Allocator), m_ArrayPositions(kMemTempAlloc)
{
    Init(flags, label);
    m_Document.SetNull();
    ScannedReadStream scanned(stream);
    m_Document.ParseStream<kJSONParseFlags>(scanned);
    scanned.Finish();
    if (scanned.GetScanner().GetError() != JSONTextScanner::kNone)
    {
        m_Document.SetNull();
        m_ParseErrorCode = scanned.GetScanner().GetError();
        m_ParseErrorOffset = scanned.GetScanner().GetErrorOffset();
    }
    else if (m_Document.HasParseError())
    {
        m_ParseErrorCode = m_Document.GetParseError();
        m_ParseErrorOffset = m_Document.GetErrorOffset();
    }
    m_CurrentNode = &m_Document;
}

JSONRead::~JSONRead() {}

void JSONRead::Parse(const char* text, bool inSitu)
{
    m_Document.SetNull();
    JSONTextScanner scanner(kJSONMaxNestingDepth);
    for (const char* c = text;; ++c)
    {
        if (!scanner.Feed(*c) || *c == '\0')
            break;
    }
    if (scanner.GetError() != JSONTextScanner::kNone)
    {
        m_ParseErrorCode = scanner.GetError();
        m_ParseErrorOffset = scanner.GetErrorOffset();
        return;
    }
    if (inSitu)
        m_Document.ParseInsitu<kJSONParseFlags>(const_cast<char*>(text));
    else
        m_Document.Parse<kJSONParseFlags>(text);
    if (m_Document.HasParseError())
    {
        m_Document.SetNull();
        m_ParseErrorCode = m_Document.GetParseError();
        m_ParseErrorOffset = m_Document.GetErrorOffset();
    }
}

const JSONValue* JSONRead::TakeArrayElement(const JSONValue& array)
{
    int& position = m_ArrayPositions.back();
    const int index = position;
    ++position;
    if (index < 0 || static_cast<rapidjson::SizeType>(index) >= array.Size())
        return nullptr;
    return &array[static_cast<rapidjson::SizeType>(index)];
}

const JSONValue* JSONRead::GetValueForKey(const JSONValue* node, const char* name)
{
    if (node == nullptr)
        return nullptr;
    if (node->IsObject())
    {
        // A nameless lookup names no member.
        if (name == nullptr)
            return nullptr;
        const size_t length = strlen(name);
        for (JSONValue::ConstMemberIterator it = node->MemberBegin(); it != node->MemberEnd(); ++it)
        {
            if (it->name.GetStringLength() == length && memcmp(it->name.GetString(), name, length) == 0)
                return &it->value;
        }
        return nullptr;
    }
    if (node->IsArray())
        return TakeArrayElement(*node);
    return nullptr;
}

namespace
{
struct FormerNameSearch
{
    JSONRead* reader;
    const JSONValue* node;
    const JSONValue* found;
};

bool VisitFormerName(const char* formerName, void* context)
{
    FormerNameSearch& search = *static_cast<FormerNameSearch*>(context);
    search.found = search.reader->GetValueForKey(search.node, formerName);
    return search.found != nullptr;
}
} // namespace

const JSONValue* JSONRead::GetValueForKeyWithNameConversion(const JSONValue* node, const char* name)
{
    const JSONValue* found = GetValueForKey(node, name);
    if (found != nullptr || node == nullptr || !node->IsObject() || name == nullptr || m_CurrentTypeName == nullptr ||
        g_FormerNameLookup == nullptr)
        return found;
    FormerNameSearch search{this, node, nullptr};
    g_FormerNameLookup(m_NameConversions, m_CurrentTypeName, name, VisitFormerName, &search);
    return search.found;
}

void JSONRead::BeginMetaGroup(const char* name)
{
    m_SavedNodes.push_back(m_CurrentNode);
    const JSONValue* node = nullptr;
    if (m_CurrentNode != nullptr && m_CurrentNode->IsObject())
        node = name != nullptr ? GetValueForKey(m_CurrentNode, name) : nullptr;
    else if (m_CurrentNode != nullptr && m_CurrentNode->IsArray())
        node = TakeArrayElement(*m_CurrentNode);
    m_CurrentNode = node;
    m_ArrayPositions.push_back(0);
}

void JSONRead::EndMetaGroup()
{
    if (m_SavedNodes.empty())
        return;
    if (m_ArrayPositions.size() > 1)
        m_ArrayPositions.resize_uninitialized(m_ArrayPositions.size() - 1);
    m_CurrentNode = m_SavedNodes.back();
    m_SavedNodes.resize_uninitialized(m_SavedNodes.size() - 1);
}

int JSONRead::StartSequence()
{
    if (m_CurrentNode != nullptr && m_CurrentNode->IsArray())
        return static_cast<int>(m_CurrentNode->Size());
    return 0;
}

void JSONRead::PushMetaFlag(uint32_t flags)
{
    const VersionEntry entry{-1, flags | m_VersionStack.back().metaFlags};
    m_VersionStack.push_back(entry);
}

void JSONRead::PopMetaFlag()
{
    if (m_VersionStack.size() > 1)
        m_VersionStack.resize_uninitialized(m_VersionStack.size() - 1);
}

int JSONRead::GetDataVersion()
{
    VersionEntry& top = m_VersionStack.back();
    if (top.dataVersion != -1)
        return top.dataVersion;
    const JSONValue* found = nullptr;
    const JSONValue* node = m_CurrentNode;
    size_t saved = m_SavedNodes.size();
    while (true)
    {
        if (node != nullptr)
        {
            if (node->IsObject())
                found = GetValueForKey(node, "serializedVersion");
            else if (node->IsArray())
                found = TakeArrayElement(*node);
            if (found != nullptr)
                break;
        }
        if (saved == 0)
            break;
        node = m_SavedNodes[--saved];
        if (node == nullptr)
            break;
    }
    int version = 1;
    if (found != nullptr)
    {
        if (found->IsInt())
            version = found->GetInt();
        else if (found->IsNumber())
            version = static_cast<int>(TruncateToInt64(found->GetDouble()));
        else if (found->IsString())
            version = StringToInt(found->GetString());
        else
            version = 0;
    }
    top.dataVersion = version;
    return version;
}

void JSONRead::ReportUnexpectedNodeType()
{
    DebugStringToFile("Unexpected node type.", 0, "Runtime/JSONSerialize/JSONRead", __LINE__, kLogFlagError);
}

void JSONRead::ReadScalar(const JSONValue& node, bool& data, uint32_t)
{
    if (node.IsBool())
        data = node.GetBool();
    else if (node.IsString())
        data = StrICmp(node.GetString(), "true") == 0;
    else if (node.IsNumber())
        data = node.GetDouble() != 0.0 || std::isnan(node.GetDouble());
    else
        data = false;
}

void JSONRead::ReadScalar(const JSONValue& node, char& data, uint32_t)
{
    if (node.IsString() && node.GetStringLength() == 1)
        data = node.GetString()[0];
    else
        data = static_cast<char>(ReadSigned(node));
}

void JSONRead::ReadScalar(const JSONValue& node, signed char& data, uint32_t)
{
    data = static_cast<signed char>(ReadSigned(node));
}

void JSONRead::ReadScalar(const JSONValue& node, unsigned char& data, uint32_t flags)
{
    if (node.IsBool())
        data = (flags & kByteAsBooleanMetaFlag) != 0 && node.GetBool() ? 1 : 0;
    else
        data = static_cast<unsigned char>(ReadUnsigned(node));
}

void JSONRead::ReadScalar(const JSONValue& node, short& data, uint32_t)
{
    data = static_cast<short>(ReadSigned(node));
}

void JSONRead::ReadScalar(const JSONValue& node, unsigned short& data, uint32_t)
{
    data = static_cast<unsigned short>(ReadUnsigned(node));
}

void JSONRead::ReadScalar(const JSONValue& node, int& data, uint32_t)
{
    data = static_cast<int>(static_cast<uint32_t>(ReadSigned(node)));
}

void JSONRead::ReadScalar(const JSONValue& node, unsigned int& data, uint32_t)
{
    data = static_cast<unsigned int>(ReadUnsigned(node));
}

void JSONRead::ReadScalar(const JSONValue& node, long& data, uint32_t flags)
{
    ReadInt64(node, data, flags);
}

void JSONRead::ReadScalar(const JSONValue& node, unsigned long& data, uint32_t flags)
{
    ReadInt64(node, data, flags);
}

void JSONRead::ReadScalar(const JSONValue& node, long long& data, uint32_t flags)
{
    ReadInt64(node, data, flags);
}

void JSONRead::ReadScalar(const JSONValue& node, unsigned long long& data, uint32_t flags)
{
    ReadInt64(node, data, flags);
}

void JSONRead::ReadScalar(const JSONValue& node, float& data, uint32_t)
{
    ReadReal(node, data);
}

void JSONRead::ReadScalar(const JSONValue& node, double& data, uint32_t)
{
    ReadReal(node, data);
}

void JSONRead::ReadText(const JSONValue& node, core::string& data)
{
    char buffer[255];
    if (node.IsString())
    {
        // The bytes before the first NUL.
        data.assign(node.GetString(), strnlen(node.GetString(), node.GetStringLength()));
        return;
    }
    if (node.IsBool())
    {
        data = node.GetBool() ? "true" : "false";
        return;
    }
    if (node.IsInt())
        snprintf(buffer, sizeof(buffer), "%i", node.GetInt());
    else if (node.IsUint())
        snprintf(buffer, sizeof(buffer), "%u", node.GetUint());
    else if (node.IsInt64())
        snprintf(buffer, sizeof(buffer), "%lli", static_cast<long long>(node.GetInt64()));
    else if (node.IsUint64())
        snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(node.GetUint64()));
    else if (node.IsDouble())
        snprintf(buffer, sizeof(buffer), "%f", node.GetDouble());
    else
        buffer[0] = '\0';
    data = buffer;
}

void JSONRead::ReadDateTime(const JSONValue& node, DateTime& data)
{
    core::string text;
    ReadText(node, text);
    data = DateTime::FromISO8601DateTimeString(text);
}
