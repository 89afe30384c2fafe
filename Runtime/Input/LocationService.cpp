#include "Runtime/Input/LocationService.h"

LocationInfo LocationService::GetLastLocation()
{
    return LocationInfo();
}

LocationService::LocationServiceStatus LocationService::GetLocationStatus()
{
    return kLocationServiceStopped;
}

bool LocationService::IsServiceEnabledByUser()
{
    return true;
}

bool LocationService::IsHeadingUpdatesEnabled()
{
    return false;
}

LocationService::LocationServiceStatus LocationService::GetHeadingStatus()
{
    return kLocationServiceStopped;
}

const HeadingInfo& LocationService::GetLastHeading()
{
    // Zeroed on first use under the guard of a function-local static.
    static const HeadingInfo heading = HeadingInfo();
    return heading;
}

bool LocationService::IsHeadingAvailable()
{
    return false;
}
