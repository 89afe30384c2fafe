#include <cstring>

#include "Runtime/Input/LocationService.h"
#include "Runtime/Input/MobileDeviceServices.h"
#include "Runtime/Testing/Testing.h"

namespace
{
bool IsAllZeroBytes(const void* data, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}
} // namespace

UNIT_TEST_SUITE(MobileDeviceServices)
{
    TEST(Location_EnabledByUserButNeverRunning_AndZeroAfterAStart)
    {
        LocationService::StartUpdatingLocation();
        CHECK(LocationService::IsServiceEnabledByUser());
        CHECK_EQUAL(LocationService::kLocationServiceStopped, LocationService::GetLocationStatus());
        const LocationInfo location = LocationService::GetLastLocation();
        CHECK(IsAllZeroBytes(&location, sizeof(location)));
        LocationService::StopUpdatingLocation();

        LocationService::SetHeadingUpdatesEnabled(true);
        CHECK(!LocationService::IsHeadingUpdatesEnabled());
        CHECK(!LocationService::IsHeadingAvailable());
        // One shared record, zero.
        const HeadingInfo& first = LocationService::GetLastHeading();
        CHECK_EQUAL(&first, &LocationService::GetLastHeading());
        CHECK(IsAllZeroBytes(&first, sizeof(first)));
    }

    TEST(Sensors_ReadBackTheirFixedAnswersWhateverIsSet)
    {
        CHECK_EQUAL(0, GetAccelerationCount());
        Acceleration event;
        memset(&event, 0x5A, sizeof(event));
        GetAcceleration(0, event);
        CHECK_EQUAL(0x5A, reinterpret_cast<unsigned char*>(&event)[15]);

        SetGyroEnabled(GetGyro(), true);
        SetCompensatingSensors(true);
        SetBackButtonLeavesApp(true);
        CHECK(!IsGyroEnabled(0));
        CHECK(!IsCompensatingSensors());
        CHECK(!GetBackButtonLeavesApp());
        CHECK(!IsGyroAvailable());

        const Quaternionf attitude = GetAttitude(0);
        CHECK(attitude.x == 0.0f && attitude.y == 0.0f && attitude.z == 0.0f && attitude.w == 1.0f);
        const Quaternionf rotation = GetRotation(0);
        CHECK(rotation.w == 0.0f && rotation.x == 0.0f);
        const Vector3f gravity = GetGravity(0);
        CHECK(gravity.x == 0.0f && gravity.y == 0.0f && gravity.z == 0.0f);
    }

    TEST(Notifications_HoldNothing)
    {
        iPhoneLocalNotification local;
        local.SetAlertBody("wake up");
        local.Schedule();
        CHECK(local.GetAlertBody() == nullptr);
        CHECK(iPhoneLocalNotification::GetScheduled().empty());
        CHECK_EQUAL(0, GetLocalNotificationCount());
        CHECK(CopyLocalNotification(0) == nullptr);
        CHECK_EQUAL(0, GetRemoteNotificationCount());
        CHECK(CopyRemoteNotification(0) == nullptr);
        CHECK_EQUAL(0, iPhoneRemoteNotification::GetDeviceTokenLength());
    }
}
