#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(GameManager, 9, kTypeIsAbstract);
KAVEX_IMPLEMENT_REGISTER_CLASS(GlobalGameManager, 6, kTypeIsAbstract);
KAVEX_IMPLEMENT_REGISTER_CLASS(LevelGameManager, 3, kTypeIsAbstract);

void GameManager::MainThreadCleanup()
{
    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        if (context.m_Managers[slot] == this)
            context.m_Managers[slot] = nullptr;
}

const char* GlobalGameManager::GetName() const
{
    return GetType()->GetName();
}

const char* LevelGameManager::GetName() const
{
    return GetType()->GetName();
}

#define KAVEX_IMPLEMENT_MANAGER_KIND_TRANSFERS(ClassName)                         \
    void ClassName::VirtualRedirectTransfer(StreamedBinaryWrite<false>&) {}       \
    void ClassName::VirtualRedirectTransfer(StreamedBinaryWrite<true>&) {}        \
    void ClassName::VirtualRedirectTransfer(RemapPPtrTransfer&) {}                \
    void ClassName::VirtualRedirectTransfer(StreamedBinaryRead<false>&)           \
    {                                                                             \
        ObjectTransferRoot root(*this);                                           \
    }                                                                             \
    void ClassName::VirtualRedirectTransfer(StreamedBinaryRead<true>&)            \
    {                                                                             \
        ObjectTransferRoot root(*this);                                           \
    }                                                                             \
    void ClassName::VirtualRedirectTransfer(GenerateTypeTreeTransfer& transfer)   \
    {                                                                             \
        transfer.BeginTransfer("Base", #ClassName, nullptr, kMetaNone);           \
        transfer.EndTransfer();                                                   \
    }                                                                             \
    void ClassName::VirtualRedirectTransfer(SafeBinaryRead& transfer)             \
    {                                                                             \
        ObjectTransferRoot root(*this);                                           \
        SafeBinaryRead::ConversionFunction* converter = nullptr;                  \
        const int match = transfer.BeginTransfer("Base", #ClassName, &converter); \
        if (match < 0 && converter != nullptr)                                    \
            converter(this, transfer);                                            \
        if (match != 0)                                                           \
            transfer.EndTransfer();                                               \
    }

KAVEX_IMPLEMENT_MANAGER_KIND_TRANSFERS(GlobalGameManager)
KAVEX_IMPLEMENT_MANAGER_KIND_TRANSFERS(LevelGameManager)
