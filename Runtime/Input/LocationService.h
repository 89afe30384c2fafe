#pragma once

#include <cstdint>

// The location and compass services of mobile devices. This desktop player
// has none: every query gives the fixed answer of a device whose location
// service is enabled by the user but never started (status 0), and every
// command does nothing. Stateless except the heading record, which is made
// once; any thread may call.

#pragma pack(push, 4)
// The last location fix, 28 bytes as the script side reads it.
struct LocationInfo
{
    float latitude;
    float longitude;
    float altitude;
    float horizontalAccuracy;
    float verticalAccuracy;
    double timestamp;
};
#pragma pack(pop)
static_assert(sizeof(LocationInfo) == 28, "the location record is five floats and a double, packed");

struct HeadingInfo
{
    float magneticHeading;
    float trueHeading;
    float headingAccuracy;
    float rawVector[3];
    double timestamp;
};

class LocationService
{
public:
    // Status 0: stopped; updates never start here.
    enum LocationServiceStatus
    {
        kLocationServiceStopped = 0,
        kLocationServiceInitializing = 1,
        kLocationServiceRunning = 2,
        kLocationServiceFailed = 3
    };

    static LocationInfo GetLastLocation();            // all zero
    static LocationServiceStatus GetLocationStatus(); // stopped
    static bool IsServiceEnabledByUser();             // true
    static void StartUpdatingLocation() {}
    static void StopUpdatingLocation() {}
    static void SetDesiredAccuracy(float) {}
    static void SetDistanceFilter(float) {}

    static void SetHeadingUpdatesEnabled(bool) {}
    static bool IsHeadingUpdatesEnabled();           // false, also after enabling
    static LocationServiceStatus GetHeadingStatus(); // stopped
    // One process-wide record, zero, the same on every call.
    static const HeadingInfo& GetLastHeading();
    static bool IsHeadingAvailable(); // false
};
