#include "Runtime/GfxDevice/threaded/CreateGpuProgramQueue.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/AtomicQueue.h"

CreateGpuProgramQueue::Command::Command(ShaderGpuProgramType type_, const dynamic_array<uint8_t>& source_,
                                        CreateGpuProgramOutput* output_, GpuProgram** result_)
    : type(type_), output(output_), result(result_)
{
    source.resize_uninitialized(source_.size());
    if (!source_.empty())
        memcpy(source.data(), source_.data(), source_.size());
}

void CreateGpuProgramQueue::Init(int capacity)
{
    (void)capacity;
    if (m_Queue == nullptr)
        m_Queue = CreateAtomicQueue(kMemGfxThread);
}

void CreateGpuProgramQueue::Cleanup()
{
    if (m_Queue == nullptr)
        return;
    while (AtomicNode* node = m_Queue->Dequeue())
        FreeAtomicNode(node, kMemGfxThread);
    DestroyAtomicQueue(m_Queue, kMemGfxThread);
    m_Queue = nullptr;
}

void CreateGpuProgramQueue::Enqueue(Command* command)
{
    Assert(m_Queue != nullptr && command != nullptr);
    AtomicNode* node = AllocateAtomicNode(kMemGfxThread);
    node->data[0] = command;
    m_Queue->Enqueue(node);
}

void CreateGpuProgramQueue::DequeueAll(GfxDevice* device)
{
    if (m_Queue == nullptr)
        return;
    while (AtomicNode* node = m_Queue->Dequeue())
    {
        Command* command = static_cast<Command*>(node->data[0]);
        FreeAtomicNode(node, kMemGfxThread);
        *command->result = device != nullptr && command->output != nullptr
                               ? device->CreateGpuProgram(command->type, command->source, *command->output)
                               : nullptr;
        // The requester may destroy the request as soon as this returns.
        command->semaphore.Signal();
    }
}

bool CreateGpuProgramQueue::IsEmpty() const
{
    return m_Queue == nullptr || m_Queue->IsEmpty();
}
