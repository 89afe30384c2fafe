#include "Runtime/Utilities/KavexVersion.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Format.h"

// The engine's own version; the build may set it.
#ifndef KAVEX_VERSION_STRING
#define KAVEX_VERSION_STRING "6.0.0f1"
#endif

namespace
{
const char kExpectedDigit[] = "number digit(0 - 9)";
const char kExpectedSeparator[] = "separator (.)";
const char kExpectedReleaseType[] = "release type(a|b|f|p|x)";

// Reads the text field by field; a fault stops it, keeping what was read.
class VersionReader
{
public:
    explicit VersionReader(const char* text) : m_Position(text) {}

    bool ReadNumber(int32_t& value)
    {
        const char c = *m_Position;
        if (c == '\0')
        {
            value = 0;
            return true;
        }
        if (c < '0' || c > '9')
            return Fault(kExpectedDigit);
        int64_t accumulated = 0;
        for (; *m_Position >= '0' && *m_Position <= '9'; ++m_Position)
        {
            accumulated = accumulated * 10 + (*m_Position - '0');
            if (accumulated > INT32_MAX)
                accumulated = INT32_MAX;
        }
        value = static_cast<int32_t>(accumulated);
        return true;
    }

    bool ReadSeparatedNumber(int32_t& value)
    {
        if (*m_Position == '.')
            ++m_Position;
        else if (*m_Position != '\0')
            return Fault(kExpectedSeparator);
        return ReadNumber(value);
    }

    // Returns false on a fault; stop is set when nothing more is read.
    bool ReadReleaseType(int32_t& type, bool& stop)
    {
        char c = *m_Position;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
        stop = false;
        switch (c)
        {
            case '\0': type = KavexVersion::kFinalRelease; return true;
            case 'a': type = KavexVersion::kAlphaRelease; break;
            case 'b': type = KavexVersion::kBetaRelease; break;
            case 'f': type = KavexVersion::kFinalRelease; break;
            case 'p': type = KavexVersion::kPatchRelease; break;
            case 'x':
                type = KavexVersion::kExperimentalRelease;
                stop = true;
                break;
            default: return Fault(kExpectedReleaseType);
        }
        ++m_Position;
        return true;
    }

private:
    bool Fault(const char* expected)
    {
        DebugStringToFile(Format("Invalid version provided - %s or end of string expected, got %c", expected,
                                 *m_Position),
                          0, __FILE__, __LINE__, kLogFlagError);
        return false;
    }

    const char* m_Position;
};
} // namespace

const KavexVersion KavexVersion::kCurrentVersion(KAVEX_VERSION_STRING);

KavexVersion::KavexVersion(const char* text) : major(0), minor(0), revision(0), releaseType(0), releaseNumber(0)
{
    VersionReader reader(text);
    bool stop = false;
    if (!reader.ReadNumber(major) || !reader.ReadSeparatedNumber(minor) || !reader.ReadSeparatedNumber(revision) ||
        !reader.ReadReleaseType(releaseType, stop) || stop)
        return;
    reader.ReadNumber(releaseNumber);
}

bool KavexVersion::operator==(const KavexVersion& other) const
{
    return major == other.major && minor == other.minor && revision == other.revision &&
           releaseType == other.releaseType && releaseNumber == other.releaseNumber;
}

int KavexVersion::Compare(const KavexVersion& other) const
{
    // Every field is at least 0, so the differences cannot overflow.
    const int32_t a[] = {major, minor, revision, releaseType, releaseNumber};
    const int32_t b[] = {other.major, other.minor, other.revision, other.releaseType, other.releaseNumber};
    for (int i = 0; i < 5; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}
