#pragma once

// The table through which native plugins and the engine find each other's
// interfaces. Plugins compile against this header (C or C++): the layouts
// below are fixed, and every interface is a plain table of C function
// pointers reached through its 128-bit identifier.

#include <stdint.h>

#ifdef __cplusplus
// Ordered by the high half, then the low half, both unsigned.
struct KavexInterfaceGUID
{
    constexpr KavexInterfaceGUID() : m_GUIDHigh(0), m_GUIDLow(0) {}
    constexpr KavexInterfaceGUID(uint64_t high, uint64_t low) : m_GUIDHigh(high), m_GUIDLow(low) {}

    uint64_t m_GUIDHigh;
    uint64_t m_GUIDLow;
};

inline bool operator==(const KavexInterfaceGUID& a, const KavexInterfaceGUID& b)
{
    return a.m_GUIDHigh == b.m_GUIDHigh && a.m_GUIDLow == b.m_GUIDLow;
}
inline bool operator!=(const KavexInterfaceGUID& a, const KavexInterfaceGUID& b)
{
    return !(a == b);
}
inline bool operator<(const KavexInterfaceGUID& a, const KavexInterfaceGUID& b)
{
    return a.m_GUIDHigh != b.m_GUIDHigh ? a.m_GUIDHigh < b.m_GUIDHigh : a.m_GUIDLow < b.m_GUIDLow;
}

// Names the identifier of an interface type, for IKavexInterfaces::Get<T>.
template<typename TYPE>
struct KavexInterfaceGUIDOf;
#define KAVEX_DECLARE_INTERFACE_GUID(TYPE, HIGH, LOW)                                         \
    template<>                                                                                \
    struct KavexInterfaceGUIDOf<TYPE>                                                         \
    {                                                                                         \
        static constexpr KavexInterfaceGUID Value() { return KavexInterfaceGUID(HIGH, LOW); } \
    };
#else
typedef struct KavexInterfaceGUID
{
    uint64_t m_GUIDHigh;
    uint64_t m_GUIDLow;
} KavexInterfaceGUID;
#define KAVEX_DECLARE_INTERFACE_GUID(TYPE, HIGH, LOW)
#endif

// The opaque base of every interface: the registry stores pointers to it and
// never looks inside.
typedef struct IKavexInterface IKavexInterface;

// Handed to every plugin's "KavexPluginLoad". The slots, in this order:
// look an interface up (null when the identifier is unknown), register one
// (a second registration under a known identifier is ignored: the first
// stays), and the same two with the identifier split into its halves.
typedef struct IKavexInterfaces
{
    IKavexInterface* (*GetInterface)(KavexInterfaceGUID guid);
    void (*RegisterInterface)(KavexInterfaceGUID guid, IKavexInterface* ptr);
    IKavexInterface* (*GetInterfaceSplit)(uint64_t guidHigh, uint64_t guidLow);
    void (*RegisterInterfaceSplit)(uint64_t guidHigh, uint64_t guidLow, IKavexInterface* ptr);

#ifdef __cplusplus
    template<typename INTERFACE>
    INTERFACE* Get()
    {
        return reinterpret_cast<INTERFACE*>(GetInterface(KavexInterfaceGUIDOf<INTERFACE>::Value()));
    }
    template<typename INTERFACE>
    void Register(IKavexInterface* ptr)
    {
        RegisterInterface(KavexInterfaceGUIDOf<INTERFACE>::Value(), ptr);
    }
#endif
} IKavexInterfaces;

#ifdef __cplusplus
static_assert(sizeof(KavexInterfaceGUID) == 16, "identifiers are two 64-bit halves");
static_assert(sizeof(IKavexInterfaces) == 4 * sizeof(void*), "four slots, nothing else");
#endif

// The entry points a plugin may export, with C linkage.
#ifdef __cplusplus
extern "C"
{
#endif
    typedef void (*PluginLoadFunc)(IKavexInterfaces* interfaces);
    typedef void (*PluginUnloadFunc)(void);
#ifdef __cplusplus
}
#endif
