#include "Runtime/Input/MobileDeviceServices.h"

int GetOrientation()
{
    return 0;
}

int GetAccelerationCount()
{
    return 0;
}

void GetAcceleration(int, Acceleration&) {}

Vector3f GetAcceleration()
{
    return Vector3f(0, 0, 0);
}

bool IsTouchSupported()
{
    return false;
}

bool IsCompensatingSensors()
{
    return false;
}

void SetCompensatingSensors(bool) {}

bool GetBackButtonLeavesApp()
{
    return false;
}

void SetBackButtonLeavesApp(bool) {}

int GetGyro()
{
    return 0;
}

bool IsGyroAvailable()
{
    return false;
}

Vector3f GetGyroRotationRate(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f GetGyroRotationRateUnbiased(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f GetGravity(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f GetUserAcceleration(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf GetAttitude(int)
{
    return Quaternionf::identity();
}

bool IsGyroEnabled(int)
{
    return false;
}

void SetGyroEnabled(int, bool) {}

float GetGyroUpdateInterval(int)
{
    return 0.0f;
}

void SetGyroUpdateInterval(int, float) {}

Vector3f GetAcceleration(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f GetPosition(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf GetRotation(int)
{
    return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
}

void SetActuator(int, float) {}

int GetLocalNotificationCount()
{
    return 0;
}

iPhoneLocalNotification* CopyLocalNotification(int)
{
    return nullptr;
}

void ClearLocalNotifications() {}

int GetRemoteNotificationCount()
{
    return 0;
}

iPhoneRemoteNotification* CopyRemoteNotification(int)
{
    return nullptr;
}

void ClearRemoteNotifications() {}

void RegisterForNotifications(int, bool) {}

int GetEnabledNotificationTypes()
{
    return 0;
}
