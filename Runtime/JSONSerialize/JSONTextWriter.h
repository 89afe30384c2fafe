#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>
#include <set>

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
    // Strings whose bytes lie at one of numberTexts are numbers given as
    // text, printed bare.
    JSONTextWriter(Stream& stream, bool pretty, const std::set<const char*>* numberTexts = nullptr)
        : m_Stream(stream), m_Pretty(pretty), m_NumberTexts(numberTexts)
    {
    }

    void Print(const JSONValue& value) { PrintValue(value, 0); }

private:
    template<class S>
    static auto WriteTo(S& stream, const char* text, size_t count, int) -> decltype(stream.Write(text, count))
    {
        return stream.Write(text, count);
    }
    template<class S>
    static void WriteTo(S& stream, const char* text, size_t count, long)
    {
        for (size_t i = 0; i < count; ++i)
            stream.Put(text[i]);
    }
    void Write(const char* text, size_t count) { WriteTo(m_Stream, text, count, 0); }

    // Formats a number with format(value, buffer) -> end, straight into the
    // stream where it offers room (Reserve/Commit), else through a buffer.
    template<class S, class Format, class V>
    static auto FormatTo(S& stream, Format format, V value, int) -> decltype(stream.Commit(stream.Reserve(1)))
    {
        char* start = stream.Reserve(32);
        stream.Commit(format(value, start));
    }
    template<class S, class Format, class V>
    static void FormatTo(S& stream, Format format, V value, long)
    {
        char buffer[32];
        const char* end = format(value, buffer);
        WriteTo(stream, buffer, static_cast<size_t>(end - buffer), 0);
    }
    template<class Format, class V>
    void WriteNumber(Format format, V value)
    {
        FormatTo(m_Stream, format, value, 0);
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
            WriteNumber([](double v, char* out) { return rapidjson::internal::dtoa(v, out); }, value);
    }

    void PrintValue(const JSONValue& value, int level)
    {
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
                if (m_NumberTexts != nullptr && !m_NumberTexts->empty() && m_NumberTexts->count(value.GetString()) != 0)
                    Write(value.GetString(), value.GetStringLength());
                else
                    PrintString(value.GetString(), value.GetStringLength());
                break;
            case rapidjson::kNumberType:
                if (value.IsDouble())
                    PrintDouble(value.GetDouble());
                else if (value.IsInt())
                    WriteNumber(rapidjson::internal::i32toa, value.GetInt());
                else if (value.IsUint())
                    WriteNumber(rapidjson::internal::u32toa, value.GetUint());
                else if (value.IsInt64())
                    WriteNumber(rapidjson::internal::i64toa, value.GetInt64());
                else
                    WriteNumber(rapidjson::internal::u64toa, value.GetUint64());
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
    const std::set<const char*>* m_NumberTexts;
};
