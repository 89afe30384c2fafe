#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/Assertions.h"

namespace
{
const int kSafeReadStackReserve = 64;
const int32_t kNoCachedElement = 0x7FFFFFFF;

// Equal when both are absent, the same address (names from the common
// strings), or the same text.
bool SafeReadNamesEqual(const char* a, const char* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return strcmp(a, b) == 0;
}

bool HasVariablePlacement(const TypeTreeIterator& node)
{
    return node.GetNode().m_ByteSize == -1 || (node.GetNode().m_MetaFlag & (kMetaAlignAfter | kMetaChildAligns)) != 0;
}

// A lower bound of the bytes one stored element takes, never 0: elements
// of a stored array cannot be more than the bytes behind its count (an
// element that takes no bytes at all is not something a writer produces).
int64_t SafeReadMinimumElementSize(const TypeTreeIterator& element)
{
    if (element.IsNull())
        return 1;
    int64_t size = 0;
    if (element.GetNode().m_ByteSize > 0)
        size = element.GetNode().m_ByteSize;
    else if (element.GetNode().IsArray())
        size = 4;
    else
        for (TypeTreeIterator child = element.Children(); !child.IsNull(); child = child.Next())
            size += child.GetNode().m_ByteSize > 0 ? child.GetNode().m_ByteSize : (child.GetNode().IsArray() ? 4 : 0);
    return size > 0 ? size : 1;
}

void SafeReadSwapInPlace(void* data, size_t size)
{
    uint8_t* bytes = static_cast<uint8_t*>(data);
    for (size_t i = 0; i < size / 2; ++i)
        std::swap(bytes[i], bytes[size - 1 - i]);
}
} // namespace

SafeBinaryRead::SafeBinaryRead()
{
    m_Levels.reserve(kSafeReadStackReserve);
    m_Arrays.reserve(kSafeReadStackReserve);
}

SafeBinaryRead::SafeBinaryRead(const TypeTree& stored, const void* data, size_t size, bool swapBytes, uint32_t flags)
    : SafeBinaryRead()
{
    Init(stored.Root(), data, size, 0, static_cast<int64_t>(size), flags | (swapBytes ? kTransferSwapEndian : 0u));
}

void SafeBinaryRead::Init(const TypeTreeIterator& root, const void* source, size_t sourceSize, int64_t byteStart,
                          int64_t byteSize, uint32_t flags, MemLabelId label)
{
    m_Source = static_cast<const uint8_t*>(source);
    m_SourceSize = source != nullptr ? static_cast<int64_t>(sourceSize) : 0;
    m_BaseStart = byteStart < 0 ? 0 : (byteStart > m_SourceSize ? m_SourceSize : byteStart);
    const int64_t left = m_SourceSize - m_BaseStart;
    m_BaseSize = byteSize < 0 ? 0 : (byteSize > left ? left : byteSize);
    m_StoredRoot = root;
    m_Flags = flags;
    m_Label = label;
    m_OwnRenames = nullptr;
    m_Levels.clear();
    m_Arrays.clear();
    m_DidReadLastProperty = false;
    m_Error = false;
    m_ReadPosition = m_BaseStart;
}

void SafeBinaryRead::Init(SafeBinaryRead& outer)
{
    Assert(!outer.m_Levels.empty());
    const StackedLevel& level = outer.CurrentLevel();
    const int64_t outerEnd = outer.m_BaseStart + outer.m_BaseSize;
    Init(level.node, outer.m_Source, static_cast<size_t>(outer.m_SourceSize), level.position, outerEnd - level.position,
         outer.m_Flags, outer.m_Label);
    m_OwnRenames = outer.m_OwnRenames;
}

void SafeBinaryRead::Fail(const char* what)
{
    if (!m_Error)
        ErrorString(core::string("Serialized data is corrupt: ") + what);
    m_Error = true;
}

bool SafeBinaryRead::ReadBytesAt(int64_t position, void* out, size_t size)
{
    const int64_t end = m_BaseStart + m_BaseSize;
    if (m_Error || position < m_BaseStart || position > end || static_cast<int64_t>(size) > end - position)
    {
        Fail("read past the end of the stream");
        memset(out, 0, size);
        return false;
    }
    memcpy(out, m_Source + position, size);
    m_ReadPosition = position + static_cast<int64_t>(size);
    return true;
}

bool SafeBinaryRead::ReadCurrentValue(void* out, size_t size)
{
    Assert(!m_Levels.empty());
    if (!ReadBytesAt(CurrentLevel().position, out, size))
        return false;
    if (ConvertEndianess() && size > 1)
        SafeReadSwapInPlace(out, size);
    return true;
}

TypeTreeIterator SafeBinaryRead::GetCurrentStoredNode() const
{
    return m_Levels.empty() ? m_StoredRoot : m_Levels.back().node;
}

int64_t SafeBinaryRead::GetCurrentPosition() const
{
    return m_Levels.empty() ? m_BaseStart : m_Levels.back().position;
}

bool SafeBinaryRead::CheckCount(int32_t count, int64_t position, const TypeTreeIterator& element)
{
    const int64_t left = m_BaseStart + m_BaseSize - position;
    if (count < 0 || left < 0 || static_cast<int64_t>(count) > left / SafeReadMinimumElementSize(element))
    {
        Fail("a count is larger than the bytes left in the stream");
        return false;
    }
    return true;
}

void SafeBinaryRead::Walk(const TypeTreeIterator& node, int64_t* position)
{
    if (m_Error)
        return;
    const int32_t byteSize = node.GetNode().m_ByteSize;
    const uint32_t metaFlags = node.GetNode().m_MetaFlag;
    if (byteSize < -1)
    {
        Fail("a stored field has a negative size");
        return;
    }
    if (byteSize != -1 && (metaFlags & kMetaChildAligns) == 0)
        *position += byteSize;
    else if (node.GetNode().IsArray())
    {
        int32_t count = 0;
        if (ReadBytesAt(*position, &count, sizeof(count)) && ConvertEndianess())
            SafeReadSwapInPlace(&count, sizeof(count));
        *position += static_cast<int64_t>(sizeof(count));
        const TypeTreeIterator size = node.Children();
        const TypeTreeIterator element = size.IsNull() ? TypeTreeIterator() : size.Next();
        if (m_Error || element.IsNull() || !CheckCount(count, *position, element))
            return;
        if (HasVariablePlacement(element))
        {
            for (int32_t i = 0; i < count && !m_Error; ++i)
                Walk(element, position);
        }
        else
            *position += static_cast<int64_t>(count) * element.GetNode().m_ByteSize;
    }
    else
    {
        for (TypeTreeIterator child = node.Children(); !child.IsNull() && !m_Error; child = child.Next())
            Walk(child, position);
    }
    if ((metaFlags & kMetaAlignAfter) != 0)
        *position = (*position + 3) & ~int64_t(3);
}

bool SafeBinaryRead::FindChild(const char* name, TypeTreeIterator& found, int64_t& position)
{
    const StackedLevel& level = CurrentLevel();
    // From the field found last: fields read in stored order cost one step.
    int64_t at = level.cachedChildPosition;
    for (TypeTreeIterator child = level.cachedChild; !child.IsNull() && !m_Error; child = child.Next())
    {
        if (SafeReadNamesEqual(child.Name(), name))
        {
            found = child;
            position = at;
            return true;
        }
        Walk(child, &at);
    }
    if (m_Error)
        return false;

    // Then the whole level, accepting the field's old names.
    const AllowNameConversions::OldNames* own = GetAllowNameConversions(m_OwnRenames, level.requestedType, name);
    const AllowNameConversions::OldNames* global =
        GetAllowNameConversions(GetGlobalAllowNameConversions(), level.requestedType, name);
    at = level.position;
    for (TypeTreeIterator child = level.node.Children(); !child.IsNull() && !m_Error; child = child.Next())
    {
        const char* childName = child.Name();
        if (SafeReadNamesEqual(childName, name) ||
            (childName != nullptr &&
             ((own != nullptr && own->count(childName) != 0) || (global != nullptr && global->count(childName) != 0))))
        {
            found = child;
            position = at;
            return true;
        }
        Walk(child, &at);
    }
    return false;
}

int SafeBinaryRead::BeginTransfer(const char* name, const char* typeName, SafeBinaryReadConverter* converter,
                                  bool matchAnyType)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_DidReadLastProperty = false;

    if (m_Levels.empty())
    {
        if (m_StoredRoot.IsNull())
            return 0;
        if (!SafeReadNamesEqual(name, m_StoredRoot.Name()))
            ErrorString("name != m_OldBaseType.Name()");
        m_Levels.push_back(StackedLevel{m_StoredRoot, typeName, m_BaseStart, 1, m_BaseStart, m_StoredRoot.Children()});
        return 1;
    }
    if (m_Error)
        return 0;

    TypeTreeIterator found;
    int64_t position = 0;
    if (!FindChild(name, found, position) || m_Error)
        return 0;
    if (found.GetNode().m_ByteSize < -1)
    {
        Fail("a stored field has a negative size");
        return 0;
    }

    StackedLevel& level = CurrentLevel();
    level.cachedChild = found;
    level.cachedChildPosition = position;

    // An array's element: the cursor says which one.
    if (level.node.GetNode().IsArray() && !(found == level.node.Children()) && !m_Arrays.empty())
    {
        ArrayCursor& cursor = m_Arrays.back();
        const int32_t number = cursor.elementIndex;
        if (HasVariablePlacement(found))
        {
            int64_t at = position;
            int32_t index = 0;
            if (cursor.cachedElementIndex <= number)
            {
                at = cursor.cachedElementPosition;
                index = cursor.cachedElementIndex;
            }
            for (; index < number && !m_Error; ++index)
                Walk(found, &at);
            cursor.cachedElementIndex = number;
            cursor.cachedElementPosition = at;
            position = at;
        }
        else
            position += static_cast<int64_t>(number) * found.GetNode().m_ByteSize;
        ++cursor.elementIndex;
        if (m_Error)
            return 0;
    }

    m_Levels.push_back(StackedLevel{found, typeName, position, 1, position, found.Children()});
    if (matchAnyType || SafeReadNamesEqual(typeName, found.Type()))
    {
        if (found.GetNode().m_ByteSize == -1)
            return 1;
        return (found.GetNode().m_MetaFlag & (kMetaAlignAfter | kMetaChildAligns)) == 0 ? 2 : 1;
    }
    if (converter != nullptr)
        *converter = FindConverter(found.Type(), typeName);
    return -1;
}

void SafeBinaryRead::EndTransfer()
{
    Assert(!m_Levels.empty());
    if (!m_Levels.empty())
        m_Levels.resize_uninitialized(m_Levels.size() - 1);
    m_DidReadLastProperty = true;
}

bool SafeBinaryRead::BeginArrayTransfer(const char* name, const char* typeName, int32_t& size)
{
    if (BeginTransfer(name, typeName, nullptr, false) == 0)
        return false;

    SafeBinaryReadConverter converter = nullptr;
    const int sizeResult = BeginTransfer("size", "int", &converter, false);
    if (sizeResult > 0)
        ReadCurrentValue(&size, sizeof(size));
    else if (sizeResult < 0 && converter != nullptr)
        converter(&size, *this);
    if (sizeResult != 0)
    {
        EndTransfer();
        // The elements lie behind the 32-bit count.
        const StackedLevel& array = CurrentLevel();
        const TypeTreeIterator first = array.node.Children();
        const TypeTreeIterator element = first.IsNull() ? TypeTreeIterator() : first.Next();
        if (!m_Error && !CheckCount(size, array.position + static_cast<int64_t>(sizeof(int32_t)), element))
            size = 0;
    }
    if (m_Error)
        size = 0;
    m_Arrays.push_back(ArrayCursor{0, -1, kNoCachedElement});
    return true;
}

void SafeBinaryRead::EndArrayTransfer()
{
    Assert(!m_Arrays.empty());
    if (!m_Arrays.empty())
        m_Arrays.resize_uninitialized(m_Arrays.size() - 1);
    EndTransfer();
}

void SafeBinaryRead::SetVersion(int version)
{
    TransferBase::SetVersion(version);
    if (!m_Levels.empty())
        CurrentLevel().version = version;
}

int SafeBinaryRead::GetVersion() const
{
    return m_Levels.empty() ? m_Version : m_Levels.back().version;
}

int SafeBinaryRead::GetStoredVersion() const
{
    const TypeTreeIterator node = GetCurrentStoredNode();
    return node.IsNull() ? 1 : node.GetNode().m_Version;
}

bool SafeBinaryRead::IsCurrentVersion() const
{
    return GetStoredVersion() == GetVersion();
}

bool SafeBinaryRead::IsOldVersion(int version) const
{
    return GetStoredVersion() == version;
}

bool SafeBinaryRead::IsVersionSmallerOrEqual(int version) const
{
    return GetStoredVersion() <= version;
}

void SafeBinaryRead::OverrideRootTypeName(const char* typeName)
{
    if (!m_Levels.empty())
        CurrentLevel().requestedType = typeName;
}

void SafeBinaryRead::Transfer(const Kavex::Type*& type, const char* name, uint32_t)
{
    SafeBinaryReadConverter converter = nullptr;
    const int result = BeginTransfer(name, "Type*", &converter, false);
    if (result == 0)
        return;
    if (result > 0)
    {
        int32_t persistentTypeID = -1;
        if (ReadCurrentValue(&persistentTypeID, sizeof(persistentTypeID)))
        {
            type = nullptr;
            if (persistentTypeID != -1)
            {
                type = Kavex::Type::FindTypeByPersistentTypeID(persistentTypeID);
                if (type == nullptr)
                    type = Kavex::Type::GetDeserializationStubForPersistentTypeID(persistentTypeID);
            }
        }
    }
    else if (converter != nullptr)
        converter(&type, *this);
    EndTransfer();
}

void SafeBinaryRead::TransferTypeless(uint32_t* size, const char* name, uint32_t)
{
    int32_t count = 0;
    if (!BeginArrayTransfer(name, "TypelessData", count))
    {
        *size = 0;
        return;
    }
    *size = count > 0 ? static_cast<uint32_t>(count) : 0u;
    // The bytes begin right after the count.
    m_ReadPosition = CurrentLevel().position + static_cast<int64_t>(sizeof(int32_t));
    EndArrayTransfer();
}

void SafeBinaryRead::TransferTypelessData(uint32_t size, void* data, int)
{
    if (size != 0 && data != nullptr)
        ReadBytesAt(m_ReadPosition, data, size);
}
