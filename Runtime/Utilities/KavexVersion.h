#pragma once

#include <cstdint>

// Some C library headers define these as macros.
#ifdef major
#undef major
#endif
#ifdef minor
#undef minor
#endif

// An engine version "major.minor.revision" followed by a release letter and
// number, such as "1.1.1a1". Alpha sorts before beta, beta before final,
// final before patch and patch before experimental builds.
class KavexVersion
{
public:
    enum ReleaseType
    {
        kAlphaRelease = 0,
        kBetaRelease = 1,
        kFinalRelease = 2,
        kPatchRelease = 3,
        kExperimentalRelease = 4
    };

    // Never fails: malformed text is logged and gives the fields read up to
    // the fault. Numbers of more than nine digits stop at the largest 32-bit
    // value.
    explicit KavexVersion(const char* text);

    bool operator==(const KavexVersion& other) const;
    bool operator!=(const KavexVersion& other) const { return !(*this == other); }
    bool operator<(const KavexVersion& other) const { return Compare(other) < 0; }
    bool operator>(const KavexVersion& other) const { return Compare(other) > 0; }

    int32_t GetMajor() const { return major; }
    int32_t GetMinor() const { return minor; }
    int32_t GetRevision() const { return revision; }
    ReleaseType GetReleaseType() const { return static_cast<ReleaseType>(releaseType); }
    int32_t GetReleaseNumber() const { return releaseNumber; }

    static const KavexVersion kCurrentVersion;

private:
    int Compare(const KavexVersion& other) const;

    int32_t major;
    int32_t minor;
    int32_t revision;
    int32_t releaseType;
    int32_t releaseNumber;
};
