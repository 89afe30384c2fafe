#include "Runtime/Misc/BuildSettings.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Core/Callbacks/CallbacksProfiler.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/KavexVersion.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

// The stored key of a class hash: the persistent type ID, 4 bytes on every
// platform, described as "Type*". It travels as a number of its own type
// name (an enum would be read back as an "int" by the tolerant reader).
struct BuildSettingsStoredTypeID
{
    int32_t id;

    static const char* GetTypeString() { return "Type*"; }
};
static_assert(sizeof(BuildSettingsStoredTypeID) == 4, "the stored key is 4 bytes");
template<>
struct IsBasicTransferType<BuildSettingsStoredTypeID> : std::true_type
{
};
const int kBuildSettingsNoType = -1;

namespace
{
const char* const kMinimumDataVersion = "5.0.0a1";
const char* const kDefaultDataVersion = "1.6.0";

// The class hashes as stored: pairs of type ID and hash in stored order.
struct StoredClassHashes
{
    std::vector<std::pair<BuildSettingsStoredTypeID, Hash128>> pairs;

    static const char* GetTypeString() { return "map"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(pairs, "Array");
    }
};

void ExitOnIncompatibleBuildSettings()
{
    ErrorString("Incompatible build settings.");
    exit(1);
}

BuildSettings::IncompatibleDataHandler gIncompatibleBuildSettingsHandler = ExitOnIncompatibleBuildSettings;

struct PreloadedPluginsForwarder
{
    static const char* GetName() { return "initializedPreloadedPlugins.PluginsInitializePreloadedPlugins()"; }
    static void Call() { PluginsInitializePreloadedPlugins(); }
};

bool ClassHashPairLess(const BuildSettings::ClassHashes::value_type& a, const BuildSettings::ClassHashes::value_type& b)
{
    const BuildSettings::TypeIdentityLess less;
    if (less(a.first, b.first))
        return true;
    if (less(b.first, a.first))
        return false;
    return a.second < b.second;
}

// The comparison of scene names: whole texts of equal length, ASCII case
// folded.
bool SceneNameEquals(const core::string& a, const core::string& b)
{
    return a.length() == b.length() && StrICmp(a.c_str(), b.c_str()) == 0;
}

core::string SceneBaseName(const core::string& scenePath)
{
    return DeletePathNameExtension(GetLastPathNameComponent(scenePath));
}
} // namespace

KAVEX_IMPLEMENT_REGISTER_CLASS(BuildSettings, 141, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(BuildSettings);

bool BuildSettings::TypeIdentityLess::operator()(const Kavex::Type* a, const Kavex::Type* b) const
{
    const int idA = a != nullptr ? a->GetPersistentTypeID() : kBuildSettingsNoType;
    const int idB = b != nullptr ? b->GetPersistentTypeID() : kBuildSettingsNoType;
    if (idA != idB)
        return idA < idB;
    return std::less<const Kavex::Type*>()(a, b);
}

BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), hasShadows(true), hasSoftShadows(true), hasLocalLightShadows(true),
      enableDynamicBatching(true), isDebugBuild(true), usesOnMouseEvents(true), hasClusterRendering(false),
      m_Version(kDefaultDataVersion), m_GraphicsAPIs(kMemDynamicArray)
{
    // One entry however many objects are made: the plugins load once.
    CallbackArray& callbacks = GlobalCallbacks::Get().initializedPreloadedPlugins;
    if (!callbacks.IsRegistered(profiling::CallbacksProfiler<PreloadedPluginsForwarder>::Forward))
        callbacks.Register(profiling::CallbacksProfiler<PreloadedPluginsForwarder>::Forward);
}

BuildSettings::~BuildSettings() {}

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_SceneFileNames.resize(scenes.size());
    for (size_t i = 0; i < m_SceneFileNames.size(); ++i)
        m_SceneFileNames[i] = Format("level%d", static_cast<int>(i));
}

int BuildSettings::GetSceneIndex(const core::string& name) const
{
    const int count = static_cast<int>(scenes.size());
    if (name.find('/') != core::string::npos)
    {
        for (int i = 0; i < count; ++i)
            if (SceneNameEquals(name, scenes[i]))
                return i;
        for (int i = 0; i < count; ++i)
            if (SceneNameEquals(name, ConvertScenePathToDisplayScenePath(scenes[i])))
                return i;
        return -1;
    }
    for (int i = 0; i < count; ++i)
        if (SceneNameEquals(name, SceneBaseName(scenes[i])))
            return i;
    return -1;
}

int BuildSettings::GetSceneIndexChecked(const core::string& name) const
{
    const int index = GetSceneIndex(name);
    if (index == -1)
        ErrorString(Format("Level %s couldn't be found because it has not been added to the build settings.\nTo add "
                           "a level to the build settings use the menu File->Build Settings...",
                           name.c_str()));
    return index;
}

core::string BuildSettings::GetScenePathName(int buildIndex) const
{
    if (buildIndex < 0 || buildIndex >= static_cast<int>(m_SceneFileNames.size()))
        return core::string(kMemString);
    return m_SceneFileNames[buildIndex];
}

core::string BuildSettings::GetScenePathName(const core::string& name) const
{
    return GetScenePathName(GetSceneIndex(name));
}

core::string BuildSettings::GetSceneName(int buildIndex) const
{
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size()))
        return core::string(kMemString);
    return SceneBaseName(scenes[buildIndex]);
}

core::string BuildSettings::ConvertScenePathToDisplayScenePath(const core::string& scenePath)
{
    core::string path = DeletePathNameExtension(scenePath);
    if (scenePath.length() >= 7 && BeginsWithCaseInsensitive(scenePath, "assets/"))
        path = DeleteFirstPathNameComponent(path);
    return path;
}

core::string BuildSettings::ConvertDisplayScenePathByLayout(const core::string& displayPath)
{
    core::string path(displayPath);
    if (!BeginsWithCaseInsensitive(displayPath, "assets/"))
        path = core::string("Assets/") + path;
    if (!EndsWithCaseInsensitive(displayPath, ".kavex"))
        path += ".kavex";
    return path;
}

Hash128 BuildSettings::GetHashOfType(const Kavex::Type* type) const
{
    ClassHashes::const_iterator found = runtimeClassHashes.lower_bound(type);
    if (found != runtimeClassHashes.end() && found->first == type)
        return found->second;
    return Hash128();
}

Hash128 BuildSettings::GetHashOfScript(const Hash128& scriptID) const
{
    ScriptHashes::const_iterator found = scriptHashes.lower_bound(scriptID);
    if (found != scriptHashes.end() && found->first == scriptID)
        return found->second;
    return Hash128();
}

bool BuildSettings::IsDataVersionSupported(const core::string& version)
{
    return !(KavexVersion(version.c_str()) < KavexVersion(kMinimumDataVersion));
}

BuildSettings::IncompatibleDataHandler BuildSettings::SetIncompatibleDataHandler(IncompatibleDataHandler handler)
{
    IncompatibleDataHandler previous = gIncompatibleBuildSettingsHandler;
    gIncompatibleBuildSettingsHandler = handler != nullptr ? handler : ExitOnIncompatibleBuildSettings;
    return previous;
}

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        constexpr bool kReading = TransferFunction::IsReading();
        transfer.Transfer(scenes, "scenes");
        transfer.Transfer(preloadedPlugins, "preloadedPlugins");
        transfer.Transfer(enabledVRDevices, "enabledVRDevices");
        transfer.Transfer(buildTags, "buildTags");

        transfer.Transfer(buildGUID, "buildGUID");

        // The discarded positions carry no state; they are read so that the
        // fields behind them are found, and written as false.
        bool reserved[7] = {};
        transfer.Transfer(reserved[0], "reserved0");
        transfer.Transfer(reserved[1], "reserved1");
        transfer.Transfer(reserved[2], "reserved2");
        transfer.Transfer(reserved[3], "reserved3");
        transfer.Transfer(reserved[4], "reserved4");
        transfer.Transfer(reserved[5], "reserved5");
        transfer.Transfer(hasShadows, "hasShadows");
        transfer.Transfer(hasSoftShadows, "hasSoftShadows");
        transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
        transfer.Transfer(reserved[6], "reserved6");
        transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
        transfer.Transfer(isDebugBuild, "isDebugBuild");
        transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
        transfer.Transfer(hasClusterRendering, "hasClusterRendering");
        transfer.Align();

        transfer.Transfer(m_Version, "m_Version");
        core::string reservedText;
        transfer.Transfer(reservedText, "reservedText");

        if constexpr (kReading)
        {
            if (!IsDataVersionSupported(m_Version))
            {
                gIncompatibleBuildSettingsHandler();
                return;
            }
        }

        // Through the stored IDs both ways; data without the field (tolerant
        // reading) reads back what the map held.
        StoredClassHashes stored;
        for (const ClassHashes::value_type& entry : runtimeClassHashes)
            stored.pairs.emplace_back(BuildSettingsStoredTypeID{entry.first != nullptr
                                                                    ? entry.first->GetPersistentTypeID()
                                                                    : kBuildSettingsNoType},
                                      entry.second);
        transfer.Transfer(stored, "runtimeClassHashes");
        if constexpr (kReading)
        {
            runtimeClassHashes.clear();
            runtimeClassHashes.reserve(stored.pairs.size());
            for (const auto& pair : stored.pairs)
            {
                const int id = pair.first.id;
                const Kavex::Type* type = nullptr;
                if (id != kBuildSettingsNoType)
                {
                    type = Kavex::Type::FindTypeByPersistentTypeID(id);
                    if (type == nullptr)
                        type = Kavex::Type::GetDeserializationStubForPersistentTypeID(id);
                }
                runtimeClassHashes.push_back_unsorted(type, pair.second);
            }
            // Lookups need key order, and the order of type records is not
            // the order of their stored IDs in general.
            std::sort(runtimeClassHashes.get_vector().begin(), runtimeClassHashes.get_vector().end(),
                      ClassHashPairLess);
        }

        transfer.Transfer(scriptHashes, "scriptHashes");
        transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
    }
}
