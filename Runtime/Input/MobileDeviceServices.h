#pragma once

#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// The sensors, actuators and notifications of mobile devices as this
// desktop player answers them: it has none, so queries give zero, false,
// empty or a fixed value, setters and commands do nothing, and nothing is
// stored. Stateless; any thread may call.

// One accelerometer event, 16 bytes.
struct Acceleration
{
    Vector3f acc;
    float deltaTime;
};
static_assert(sizeof(Acceleration) == 16, "an accelerometer event is 16 bytes");

int GetOrientation();                                 // 0: unknown
int GetAccelerationCount();                           // 0, so no event index is valid
Vector3f GetAcceleration();                           // the current acceleration: zero
void GetAcceleration(int index, Acceleration& event); // leaves the record untouched
bool IsTouchSupported();                              // false
bool IsCompensatingSensors();                         // false, also after setting it
void SetCompensatingSensors(bool compensate);
bool GetBackButtonLeavesApp(); // false, also after setting it
void SetBackButtonLeavesApp(bool leaves);

int GetGyro();                           // 0, the main gyroscope's index
bool IsGyroAvailable();                  // false
Vector3f GetGyroRotationRate(int index); // zero
Vector3f GetGyroRotationRateUnbiased(int index);
Vector3f GetGravity(int index);
Vector3f GetUserAcceleration(int index);
Quaternionf GetAttitude(int index); // the identity rotation
bool IsGyroEnabled(int index);      // false, also after enabling
void SetGyroEnabled(int index, bool enabled);
float GetGyroUpdateInterval(int index); // 0
void SetGyroUpdateInterval(int index, float seconds);

// Tracked devices' poses and actuators.
Vector3f GetAcceleration(int index); // zero
Vector3f GetPosition(int index);     // zero
Quaternionf GetRotation(int index);  // four zeros, not the identity
void SetActuator(int index, float value);

enum CalendarIdentifier
{
    kCalendarGregorian = 0
};

// A scheduled local notification. It never holds a platform object here.
class iPhoneLocalNotification
{
public:
    iPhoneLocalNotification() : m_Native(nullptr) {}
    explicit iPhoneLocalNotification(void*) : m_Native(nullptr) {}
    iPhoneLocalNotification(const iPhoneLocalNotification&) : m_Native(nullptr) {}
    ~iPhoneLocalNotification() { m_Native = nullptr; }
    iPhoneLocalNotification& operator=(const iPhoneLocalNotification&) { return *this; }

    double GetFireDate() const { return 0.0; }
    const char* GetTimeZone() const { return nullptr; }
    int GetRepeatInterval() const { return 0; }
    CalendarIdentifier GetRepeatCalendar() const { return kCalendarGregorian; }
    const char* GetAlertBody() const { return nullptr; }
    const char* GetAlertAction() const { return nullptr; }
    bool HasAction() const { return false; }
    const char* GetAlertLaunchImage() const { return nullptr; }
    int GetApplicationIconBadgeNumber() const { return 0; }
    const char* GetSoundName() const { return nullptr; }
    static const char* GetDefaultSoundName() { return nullptr; }
    void* GetUserInfo() const { return nullptr; }

    void SetFireDate(double) {}
    void SetTimeZone(const char*) {}
    void SetRepeatInterval(int) {}
    void SetRepeatCalendar(CalendarIdentifier) {}
    void SetAlertBody(const char*) {}
    void SetAlertAction(const char*) {}
    void HasAction(bool) {}
    void SetAlertLaunchImage(const char*) {}
    void SetApplicationIconBadgeNumber(int) {}
    void SetSoundName(const char*) {}
    void SetUserInfo(void*) {}

    void Schedule() {}
    void PresentNow() {}
    void Cancel() {}
    static void CancelAll() {}
    static std::vector<iPhoneLocalNotification*> GetScheduled() { return std::vector<iPhoneLocalNotification*>(); }

private:
    void* m_Native;
};

// A received remote notification; its getters answer without its fields.
class iPhoneRemoteNotification
{
public:
    explicit iPhoneRemoteNotification(void*) : m_HasAction(false), m_IconBadgeNumber(0), m_UserInfo(nullptr) {}
    iPhoneRemoteNotification(const iPhoneRemoteNotification&)
        : m_HasAction(false), m_IconBadgeNumber(0), m_UserInfo(nullptr)
    {
    }
    ~iPhoneRemoteNotification()
    {
        m_HasAction = false;
        m_IconBadgeNumber = 0;
        m_UserInfo = nullptr;
    }
    iPhoneRemoteNotification& operator=(const iPhoneRemoteNotification&) { return *this; }

    const char* GetAlertBody() const { return nullptr; }
    bool HasAction() const { return false; }
    int GetApplicationIconBadgeNumber() const { return 0; }
    const char* GetSoundName() const { return nullptr; }
    void* GetUserInfo() const { return nullptr; }

    static void Register(int) {}
    static void Unregister() {}
    static int GetEnabledTypes() { return 0; }
    static const unsigned char* GetDeviceToken() { return nullptr; }
    static int GetDeviceTokenLength() { return 0; }
    static void SetDeviceToken(const unsigned char*, int) {}
    static const char* GetError() { return nullptr; }
    static void SetError(const char*) {}

private:
    core::string m_AlertBody;
    bool m_HasAction;
    int m_IconBadgeNumber;
    core::string m_SoundName;
    void* m_UserInfo;
};

int GetLocalNotificationCount();                           // 0
iPhoneLocalNotification* CopyLocalNotification(int index); // none
void ClearLocalNotifications();
int GetRemoteNotificationCount();                            // 0
iPhoneRemoteNotification* CopyRemoteNotification(int index); // none
void ClearRemoteNotifications();
void RegisterForNotifications(int types, bool flag);
int GetEnabledNotificationTypes(); // 0
