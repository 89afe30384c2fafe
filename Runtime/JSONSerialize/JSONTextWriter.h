#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>

#include <rapidjson/internal/dtoa.h>
#include <rapidjson/internal/itoa.h>

#include "Runtime/JSONSerialize/JSONTypes.h"

// Prints a document into an output stream (Put(char), or Write(text,
// count) where the stream has it): compact without white space, or pretty
// with every member and element on its own line, indented by four spaces a
// level, members as `name: value`, empty containers as {} and [].
//
// Numbers: integers in decimal; doubles in their shortest round-trip digits
// (Grisu2) laid out as rapidjson does, zero of either sign as 0.0 (a
// negative zero read back by other programs as -0 would differ from the
// value meant), NaN and the infinities as the bare words NaN, Infinity and
// -Infinity. Strings: quote and backslash escaped, \b \t \n \f \r, other
// bytes below 0x20 as \u00XX, everything else unchanged.
//
// The walk recurses once a nesting level; parsed documents are bounded by
// kJSONMaxNestingDepth.
template<class Stream>
class JSONTextWriter
{
public:
    JSONTextWriter(Stream& stream, bool pretty) : m_Stream(stream), m_Pretty(pretty) {}

    void Print(const JSONValue& value) { PrintValue(value, 0); }

private:
    void Write(const char* text, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            m_Stream.Put(text[i]);
    }
    void Indent(int level)
    {
        for (int i = 0; i < level * 4; ++i)
            m_Stream.Put(' ');
    }

    void PrintString(const char* text, size_t length)
    {
        static const char kHex[] = "0123456789ABCDEF";
        m_Stream.Put('"');
        size_t runStart = 0;
        for (size_t i = 0; i < length; ++i)
        {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            char escape = 0;
            if (c == '"' || c == '\\')
                escape = static_cast<char>(c);
            else if (c >= 0x20)
                continue;
            else if (c == '\b')
                escape = 'b';
            else if (c == '\t')
                escape = 't';
            else if (c == '\n')
                escape = 'n';
            else if (c == '\f')
                escape = 'f';
            else if (c == '\r')
                escape = 'r';
            Write(text + runStart, i - runStart);
            runStart = i + 1;
            m_Stream.Put('\\');
            if (escape != 0)
                m_Stream.Put(escape);
            else
            {
                const char unicode[5] = {'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                Write(unicode, 5);
            }
        }
        Write(text + runStart, length - runStart);
        m_Stream.Put('"');
    }

    void PrintDouble(double value)
    {
        if (std::isnan(value))
            Write("NaN", 3);
        else if (std::isinf(value))
            value < 0 ? Write("-Infinity", 9) : Write("Infinity", 8);
        else if (value == 0.0)
            Write("0.0", 3);
        else
        {
            char buffer[32];
            const char* end = rapidjson::internal::dtoa(value, buffer);
            Write(buffer, static_cast<size_t>(end - buffer));
        }
    }

    void PrintValue(const JSONValue& value, int level)
    {
        char buffer[32];
        switch (value.GetType())
        {
            case rapidjson::kNullType:
                Write("null", 4);
                break;
            case rapidjson::kFalseType:
                Write("false", 5);
                break;
            case rapidjson::kTrueType:
                Write("true", 4);
                break;
            case rapidjson::kStringType:
                PrintString(value.GetString(), value.GetStringLength());
                break;
            case rapidjson::kNumberType:
                if (value.IsDouble())
                    PrintDouble(value.GetDouble());
                else if (value.IsInt())
                    Write(buffer, static_cast<size_t>(rapidjson::internal::i32toa(value.GetInt(), buffer) - buffer));
                else if (value.IsUint())
                    Write(buffer, static_cast<size_t>(rapidjson::internal::u32toa(value.GetUint(), buffer) - buffer));
                else if (value.IsInt64())
                    Write(buffer,
                          static_cast<size_t>(rapidjson::internal::i64toa(value.GetInt64(), buffer) - buffer));
                else
                    Write(buffer,
                          static_cast<size_t>(rapidjson::internal::u64toa(value.GetUint64(), buffer) - buffer));
                break;
            case rapidjson::kObjectType:
            {
                m_Stream.Put('{');
                bool first = true;
                for (JSONValue::ConstMemberIterator it = value.MemberBegin(); it != value.MemberEnd(); ++it)
                {
                    if (!first)
                        m_Stream.Put(',');
                    first = false;
                    if (m_Pretty)
                    {
                        m_Stream.Put('\n');
                        Indent(level + 1);
                    }
                    PrintString(it->name.GetString(), it->name.GetStringLength());
                    m_Stream.Put(':');
                    if (m_Pretty)
                        m_Stream.Put(' ');
                    PrintValue(it->value, level + 1);
                }
                if (m_Pretty && !first)
                {
                    m_Stream.Put('\n');
                    Indent(level);
                }
                m_Stream.Put('}');
                break;
            }
            case rapidjson::kArrayType:
            {
                m_Stream.Put('[');
                bool first = true;
                for (const JSONValue& element : value.GetArray())
                {
                    if (!first)
                        m_Stream.Put(',');
                    first = false;
                    if (m_Pretty)
                    {
                        m_Stream.Put('\n');
                        Indent(level + 1);
                    }
                    PrintValue(element, level + 1);
                }
                if (m_Pretty && !first)
                {
                    m_Stream.Put('\n');
                    Indent(level);
                }
                m_Stream.Put(']');
                break;
            }
        }
    }

    Stream& m_Stream;
    bool m_Pretty;
};
