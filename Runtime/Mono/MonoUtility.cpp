#include "Runtime/Mono/MonoUtility.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/UTF16String.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
const int kMonoStringFormatBufferSize = 5120;
const uint16_t kReplacementCharacter = 0xFFFD;

// The length of the well-formed UTF-8 sequence at `text` (1 to 4 bytes), or
// 0 when the bytes there are no such sequence: a stray continuation byte, a
// truncated sequence, an overlong form, a surrogate or a value past
// U+10FFFF.
int WellFormedUTF8SequenceLength(const unsigned char* text, const unsigned char* end)
{
    const unsigned char lead = text[0];
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    }
    else
        return 0;
    if (end - text < length)
        return 0;
    if (text[1] < low || text[1] > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if ((text[i] & 0xC0) != 0x80)
            return 0;
    return length;
}

// The UTF-16 form of `length` bytes of UTF-8, each malformed byte turned
// into one U+FFFD.
std::vector<uint16_t> UTF8ToUTF16WithReplacement(const char* text, size_t length)
{
    std::vector<uint16_t> units;
    units.reserve(length + 1);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + length;
    while (p < end)
    {
        const int sequence = WellFormedUTF8SequenceLength(p, end);
        if (sequence == 0)
        {
            units.push_back(kReplacementCharacter);
            ++p;
            continue;
        }
        uint32_t codePoint = sequence == 1 ? p[0] : p[0] & (0xFF >> (sequence + 1));
        for (int i = 1; i < sequence; ++i)
            codePoint = (codePoint << 6) | (p[i] & 0x3F);
        if (codePoint >= 0x10000)
        {
            codePoint -= 0x10000;
            units.push_back(static_cast<uint16_t>(0xD800 + (codePoint >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + (codePoint & 0x3FF)));
        }
        else
            units.push_back(static_cast<uint16_t>(codePoint));
        p += sequence;
    }
    units.push_back(0);
    return units;
}

// The runtime refuses malformed UTF-8 (it answers null); such text still
// reaches the script, with U+FFFD where the bad bytes were, so that a
// caller never receives null for a text it passed.
MonoString* NewStringFromUTF8(const char* text, size_t length)
{
    if (text == nullptr || length == 0 || text[0] == '\0')
        return mono_kavex_string_empty_wrapper();
    MonoString* string = mono_string_new_len(mono_domain_get(), text, static_cast<unsigned>(length));
    if (string != nullptr)
        return string;
    std::vector<uint16_t> units = UTF8ToUTF16WithReplacement(text, length);
    string = mono_string_from_utf16(units.data());
    return string != nullptr ? string : mono_string_new_wrapper("");
}

MonoClass* CorlibClass(const char* name)
{
    return mono_class_from_name(mono_get_corlib(), "System", name);
}

int s_MonoDomainUniqueId = 0;
} // namespace

core::string MonoStringToCpp(MonoString* string)
{
    if (string == nullptr)
        return core::string(kMemString);
    const int32_t length = MonoStringLength(string);
    if (length <= kMonoStringFastConversionLimit)
    {
        char buffer[kMonoStringFastConversionLimit];
        if (FastTestAndConvertUtf16ToAscii(buffer, MonoStringChars(string), length))
            return core::string(buffer, static_cast<size_t>(length), kMemString);
    }
    char* utf8 = mono_string_to_utf8(string);
    core::string result(utf8 != nullptr ? utf8 : "", kMemString);
    mono_kavex_g_free(utf8);
    return result;
}

core::string MonoStringToCppChecked(MonoObject* object)
{
    if (object == nullptr || mono_type_get_type(mono_class_get_type(mono_object_get_class(object))) != kMonoTypeString)
        return core::string(kMemString);
    return MonoStringToCpp(reinterpret_cast<MonoString*>(object));
}

MonoString* MonoStringNew(const core::string& text)
{
    return NewStringFromUTF8(text.c_str(), text.size());
}

MonoString* MonoStringNew(const char* text)
{
    return NewStringFromUTF8(text, text != nullptr ? strlen(text) : 0);
}

MonoString* MonoStringNewUTF16(const uint16_t* text)
{
    if (text == nullptr || text[0] == 0)
        return mono_kavex_string_empty_wrapper();
    return mono_string_from_utf16(text);
}

MonoString* MonoStringNewLength(const char* text, int length)
{
    return NewStringFromUTF8(text, length > 0 ? static_cast<size_t>(length) : 0);
}

MonoString* MonoStringFormat(const char* format, ...)
{
    char buffer[kMonoStringFormatBufferSize];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    return MonoStringNew(buffer);
}

MonoArray* mono_array_new_2d(int size0, int size1, MonoClass* elementClass)
{
    return mono_kavex_array_new_2d(mono_domain_get(), elementClass, size0, size1);
}

MonoArray* mono_array_new_3d(int size0, int size1, int size2, MonoClass* elementClass)
{
    return mono_kavex_array_new_3d(mono_domain_get(), elementClass, size0, size1, size2);
}

MonoObject* CreateBoxedObjectFromPrimitive(bool value)
{
    // A managed bool is one byte, whatever the native bool's size.
    uint8_t byte = value ? 1 : 0;
    return mono_value_box(mono_domain_get(), mono_get_boolean_class(), &byte);
}

MonoObject* CreateBoxedObjectFromPrimitive(int value)
{
    return mono_value_box(mono_domain_get(), mono_get_int32_class(), &value);
}

MonoObject* CreateBoxedObjectFromPrimitive(unsigned int value)
{
    return mono_value_box(mono_domain_get(), CorlibClass("UInt32"), &value);
}

bool MonoObjectToBool(MonoObject* object)
{
    if (object == nullptr || mono_object_get_class(object) != mono_get_boolean_class())
        return false;
    return *static_cast<const uint8_t*>(mono_object_unbox(object)) != 0;
}

int MonoObjectToInt(MonoObject* object)
{
    if (object == nullptr || mono_object_get_class(object) != mono_get_int32_class())
        return -1;
    return *static_cast<const int32_t*>(mono_object_unbox(object));
}

MonoMethod* mono_reflection_method_get_method(MonoObject* reflectionMethod)
{
    return *reinterpret_cast<MonoMethod**>(reinterpret_cast<char*>(reflectionMethod) + kMonoObjectHeaderSize);
}

MonoObject* mono_class_get_object(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    MonoType* type = mono_class_get_type(klass);
    if (type == nullptr)
        return nullptr;
    return reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), type));
}

MonoClass* mono_type_get_class_or_element_class(MonoType* type)
{
    if (ScriptingManager::GetScriptingRuntimeVersion() != ScriptingManager::kLatestScriptingRuntime)
        return mono_type_get_class(type);
    MonoClass* klass = mono_class_from_mono_type(type);
    if (klass != nullptr && mono_class_get_rank(klass) > 0)
        return mono_class_get_element_class(klass);
    return klass;
}

MonoClass* FieldTypeOf(MonoClassField* field)
{
    return mono_class_from_mono_type(mono_field_get_type(field));
}

bool IsMonoFieldPrivate(MonoClassField* field)
{
    return IsMonoFieldPrivate(static_cast<int>(mono_field_get_flags(field)));
}

bool IsMonoFieldProtected(MonoClassField* field)
{
    return IsMonoFieldProtected(static_cast<int>(mono_field_get_flags(field)));
}

bool IsMonoFieldPublic(MonoClassField* field)
{
    return IsMonoFieldPublic(static_cast<int>(mono_field_get_flags(field)));
}

int MonoDomainGetUniqueId()
{
    return s_MonoDomainUniqueId;
}

void MonoDomainIncrementUniqueId()
{
    ++s_MonoDomainUniqueId;
}

bool IsAbsoluteFilePathSafe(const core::string& path)
{
    return !path.empty() && path.find(':') != core::string::npos;
}

void mono_runtime_object_init_exception(MonoObject* object, MonoException** exception)
{
    MonoClass* klass = mono_object_get_class(object);
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        if (signature == nullptr)
        {
            ErrorString(Format("Error looking up signature for method %s.%s", mono_class_get_name(klass),
                               mono_method_get_name(method)));
            continue;
        }
        if (mono_signature_get_param_count(signature) != 0 || strcmp(mono_method_get_name(method), ".ctor") != 0)
            continue;
        if (mono_thread_current() == nullptr)
        {
            DebugStringToFile("Thread is not attached to scripting runtime", 0, __FILE__, __LINE__,
                              static_cast<LogMessageFlags>(kLogFlagError | kLogFlagNoStackTrace));
            return;
        }
        MonoObject* raised = nullptr;
        mono_runtime_invoke(method, object, nullptr, &raised);
        *exception = reinterpret_cast<MonoException*>(raised);
        return;
    }
    *exception = nullptr;
}

bool ExtractLineAndPath(const core::string& text, size_t& position, int& line, core::string& path)
{
    static const char kLocationStart[] = "(at ";
    const size_t kLocationStartLength = sizeof(kLocationStart) - 1;
    if (position >= text.size() || text.size() - position < kLocationStartLength)
    {
        position = core::string::npos;
        return false;
    }
    const size_t start = text.find(kLocationStart, position);
    if (start == core::string::npos)
    {
        position = core::string::npos;
        return false;
    }
    const size_t pathStart = start + kLocationStartLength;
    const size_t colon = text.find(':', pathStart);
    if (colon == core::string::npos)
    {
        position = pathStart;
        return false;
    }
    path.assign(text.c_str() + pathStart, colon - pathStart);
    for (size_t i = 0; i < path.size(); ++i)
        if (path.at(i) == '\\')
            path.at(i) = '/';
    line = atoi(text.c_str() + colon + 1);
    position = colon;
    return true;
}

bool ExceptionToLineAndPath(const core::string& text, int& line, core::string& path)
{
    if (!FileSystemIsMounted())
        return false;
    size_t position = 0;
    int firstLine = 0;
    core::string firstPath(kMemString);
    if (!ExtractLineAndPath(text, position, firstLine, firstPath))
        return false;
    line = firstLine;
    path = firstPath;
    if (IsScriptAssetPath(firstPath))
        return false;
    int nextLine = 0;
    core::string nextPath(kMemString);
    while (ExtractLineAndPath(text, position, nextLine, nextPath))
    {
        if (nextPath.empty() || nextPath.find(':') == core::string::npos)
        {
            line = nextLine;
            path = nextPath;
            break;
        }
    }
    return true;
}

bool IsScriptAssetPath(const core::string& path)
{
    const core::string currentDirectory = File::GetCurrentDirectory();
    if (currentDirectory.empty())
        return true;
    if (path.compare(0, currentDirectory.size(), currentDirectory) == 0)
        return true;
    return path.empty() || path.find(':') == core::string::npos;
}
