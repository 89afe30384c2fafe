#include "Runtime/GfxDevice/threaded/CreateGpuProgramQueue.h"

#include "Runtime/Allocator/MemoryManager.h"

CreateGpuProgramQueue::Command::Command(ShaderGpuProgramType programType, const dynamic_array<uint8_t>& bytes,
                                        CreateGpuProgramOutput* outputRecord, GpuProgram** resultSlot)
    : type(programType), source(kMemTempJobAlloc), output(outputRecord), result(resultSlot)
{
    source.assign(bytes.data(), bytes.data() + bytes.size());
}

CreateGpuProgramQueue::CreateGpuProgramQueue() : m_Queue(kMemThread) {}

CreateGpuProgramQueue::~CreateGpuProgramQueue()
{
    while (AtomicNode* node = m_Queue.Dequeue())
        FreeAtomicNode(node, kMemThread);
}

void CreateGpuProgramQueue::Enqueue(Command* command)
{
    AtomicNode* node = AllocateAtomicNode(kMemThread);
    node->next = nullptr;
    node->data[0] = command;
    node->data[1] = nullptr;
    node->data[2] = nullptr;
    m_Queue.Enqueue(node);
}

void CreateGpuProgramQueue::DequeueAll(GfxThreadableDevice& device)
{
    while (AtomicNode* node = m_Queue.Dequeue())
    {
        Command* command = static_cast<Command*>(node->data[0]);
        FreeAtomicNode(node, kMemThread);
        *command->result = device.CreateGpuProgram(command->type, command->source, *command->output);
        // The requester may destroy the request as soon as this returns.
        command->semaphore.Signal();
    }
}

void CreateGpuProgramQueue::AbandonAll()
{
    while (AtomicNode* node = m_Queue.Dequeue())
    {
        Command* command = static_cast<Command*>(node->data[0]);
        FreeAtomicNode(node, kMemThread);
        *command->result = nullptr;
        command->semaphore.Signal();
    }
}
