#pragma once

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

// Lets the tolerant reader take a stored field of the class under its old
// name as the field's new name (a renamed field keeps its data). Classes
// register their renames when they are initialised, before anything is read.
void RegisterAllowNameConversion(const char* className, const char* oldName, const char* newName);
// Whether `oldName` stands for `newName` in records of `className`.
bool AllowNameConversion(const char* className, const char* oldName, const char* newName);
// Whether any rename was registered (lets the reader skip the second look).
bool HasAllowedNameConversions();
// Forgets one registered rename (for tests; the renames classes register at
// start-up stay).
void UnregisterAllowNameConversion(const char* className, const char* oldName, const char* newName);

// Converts one stored basic value whose stored type differs from the type
// the current class asks for (type names as type trees spell them); the
// bytes are exactly the stored value's, in file byte order. False when the
// pair has no converter. The layer that owns the converter table installs
// it at start-up; without one the reader converts numbers itself.
typedef bool SafeBinaryReadConverter(void* destination, const char* storedType, const char* currentType,
                                     const void* stored, size_t size, bool swapBytes);
void SetSafeBinaryReadConverter(SafeBinaryReadConverter* converter);
SafeBinaryReadConverter* GetSafeBinaryReadConverter();

// The tolerant reader: reads a stream as the stored type tree describes it
// and matches the fields the current Transfer asks for by name. A field the
// stored data lacks is left as it is; a stored number of another basic type
// is converted. Counts and lengths are checked against the bytes left; a
// broken stream reads nothing more (HasError()).
class SafeBinaryRead : public TransferBase
{
public:
    // Called instead of the record's Transfer when BeginTransfer offers it.
    typedef bool ConversionFunction(void* data, SafeBinaryRead& reader);

    SafeBinaryRead(const TypeTree& stored, const void* data, size_t size, bool swapBytes = false,
                   uint32_t flags = kNoTransferInstructionFlags)
        : TransferBase(flags), m_Tree(stored), m_Data(static_cast<const uint8_t*>(data)), m_Size(size),
          m_Swap(swapBytes)
    {
    }

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsReadingPPtr() { return true; }
    static constexpr bool IsWritingPPtr() { return false; }
    bool ConvertEndianess() const { return m_Swap; }
    static constexpr bool IsSafeBinaryRead() { return true; }

    // 0: the field is absent; > 0: read it directly; < 0: read it through
    // *converter. A present field must be closed with EndTransfer.
    int BeginTransfer(const char* name, const char* typeName, ConversionFunction** converter)
    {
        if (converter != nullptr)
            *converter = nullptr;
        const TypeTreeNode* node;
        size_t position;
        if (!Find(name, node, position))
        {
            m_DidRead = false;
            return 0;
        }
        m_Stack.push_back(Frame{node, position});
        return node->type == typeName ? 1 : (converter != nullptr && *converter != nullptr ? -1 : 1);
    }
    void EndTransfer()
    {
        m_Stack.resize_uninitialized(m_Stack.size() - 1);
        m_DidRead = true;
    }
    // Versions are those the stored type tree recorded for the record being
    // read (1 when it recorded none).
    int GetStoredVersion() const { return m_Stack.empty() ? m_Tree.Root().version : m_Stack.back().node->version; }
    bool IsVersionSmallerOrEqual(int version) const { return GetStoredVersion() <= version; }
    bool IsOldVersion(int version) const { return GetStoredVersion() == version; }
    bool IsCurrentVersion() const { return GetStoredVersion() == m_Version; }

    // Whether the last field asked for was in the stored data.
    bool DidReadLastProperty() const { return m_DidRead; }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t = kNoTransferFlags)
    {
        const TypeTreeNode* node;
        size_t position;
        if (!Find(name, node, position))
        {
            m_DidRead = false;
            return;
        }
        ReadValue(*node, position, data);
        m_DidRead = true;
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, const char* name = "Array", uint32_t flags = kNoTransferFlags)
    {
        Transfer(data, name, flags);
    }

    template<class T>
    void TransferBasicData(T&)
    {
    }

    void Align() {}
    bool HasError() const { return m_Error; }
    // Logs the corruption once; nothing more is read.
    void MarkAsFailed(const char* what) { Fail(what); }

private:
    struct Frame
    {
        const TypeTreeNode* node;
        size_t position;
    };

    bool Find(const char* name, const TypeTreeNode*& node, size_t& position)
    {
        if (m_Stack.empty())
        {
            node = &m_Tree.Root();
            position = 0;
            return !m_Error && node->name == name;
        }
        const Frame& frame = m_Stack.back();
        size_t at = frame.position;
        for (const TypeTreeNode* child : frame.node->children)
        {
            if (m_Error)
                return false;
            if (child->name == name)
            {
                node = child;
                position = at;
                return true;
            }
            at = NodeEnd(*child, at);
        }
        if (!HasAllowedNameConversions())
            return false;
        // A field the record has renamed is read from its old name.
        at = frame.position;
        for (const TypeTreeNode* child : frame.node->children)
        {
            if (m_Error)
                return false;
            if (AllowNameConversion(frame.node->type.c_str(), child->name.c_str(), name))
            {
                node = child;
                position = at;
                return true;
            }
            at = NodeEnd(*child, at);
        }
        return false;
    }

    bool ReadRaw(size_t position, void* out, size_t size)
    {
        if (m_Error || position > m_Size || size > m_Size - position)
        {
            Fail("read past the end of the stream");
            memset(out, 0, size);
            return false;
        }
        memcpy(out, m_Data + position, size);
        if (m_Swap && size > 1)
        {
            uint8_t* bytes = static_cast<uint8_t*>(out);
            for (size_t i = 0; i < size / 2; ++i)
                std::swap(bytes[i], bytes[size - 1 - i]);
        }
        return true;
    }

    // The element count at position, checked against the bytes after it.
    int32_t ReadCount(size_t position, size_t minimumElementSize)
    {
        int32_t count = 0;
        if (!ReadRaw(position, &count, sizeof(count)))
            return 0;
        const size_t left = m_Size - position - sizeof(count);
        if (count < 0 || (minimumElementSize != 0 && static_cast<size_t>(count) > left / minimumElementSize))
        {
            Fail("a count is larger than the bytes left in the stream");
            return 0;
        }
        return count;
    }

    static size_t Aligned(const TypeTreeNode& node, size_t end)
    {
        return (node.metaFlags & kAlignBytesFlag) != 0 ? ((end + 3) & ~size_t(3)) : end;
    }

    static size_t MinimumSize(const TypeTreeNode& element)
    {
        return element.byteSize > 0 && element.children.empty() ? static_cast<size_t>(element.byteSize) : 1;
    }

    // Where the node's data ends.
    size_t NodeEnd(const TypeTreeNode& node, size_t position)
    {
        size_t end = position;
        if (node.isArray && node.children.size() == 2)
        {
            const TypeTreeNode& element = *node.children[1];
            const int32_t count = ReadCount(position, MinimumSize(element));
            end = position + sizeof(int32_t);
            if (element.byteSize >= 0 && element.children.empty() && (element.metaFlags & kAlignBytesFlag) == 0)
                end += static_cast<size_t>(count) * static_cast<size_t>(element.byteSize);
            else
                for (int32_t i = 0; i < count && !m_Error; ++i)
                    end = NodeEnd(element, end);
        }
        else if (node.children.empty())
            end = position + static_cast<size_t>(node.byteSize > 0 ? node.byteSize : 0);
        else
            for (const TypeTreeNode* child : node.children)
                end = NodeEnd(*child, end);
        return Aligned(node, end);
    }

    // A stored value of another basic type through the installed converter;
    // false when there is none for the pair.
    bool ConvertStored(const TypeTreeNode& node, size_t position, void* destination, const char* currentType)
    {
        SafeBinaryReadConverter* converter = GetSafeBinaryReadConverter();
        if (converter == nullptr || m_Error || node.byteSize <= 0 || position > m_Size ||
            static_cast<size_t>(node.byteSize) > m_Size - position)
            return false;
        return converter(destination, node.type.c_str(), currentType, m_Data + position,
                         static_cast<size_t>(node.byteSize), m_Swap);
    }

    // A stored basic number of any type, as T.
    template<class T>
    void ReadNumber(const TypeTreeNode& node, size_t position, T& data)
    {
        if (node.byteSize == static_cast<int32_t>(sizeof(T)) && node.type == SerializeTypeName<T>::Get())
        {
            ReadRaw(position, &data, sizeof(T));
            return;
        }
        if (ConvertStored(node, position, &data, SerializeTypeName<T>::Get()))
            return;
        const core::string& type = node.type;
        union
        {
            uint8_t u8;
            int8_t s8;
            uint16_t u16;
            int16_t s16;
            uint32_t u32;
            int32_t s32;
            uint64_t u64;
            int64_t s64;
            float f;
            double d;
        } stored;
        stored.u64 = 0;
        if (node.byteSize <= 0 || node.byteSize > 8 || !ReadRaw(position, &stored, static_cast<size_t>(node.byteSize)))
            return;
        if (type == "float")
            data = static_cast<T>(stored.f);
        else if (type == "double")
            data = static_cast<T>(stored.d);
        else if (type == "SInt8")
            data = static_cast<T>(stored.s8);
        else if (type == "SInt16")
            data = static_cast<T>(stored.s16);
        else if (type == "int" || type == "SInt32")
            data = static_cast<T>(stored.s32);
        else if (type == "SInt64")
            data = static_cast<T>(stored.s64);
        else if (node.byteSize == 1)
            data = static_cast<T>(stored.u8);
        else if (node.byteSize == 2)
            data = static_cast<T>(stored.u16);
        else if (node.byteSize == 4)
            data = static_cast<T>(stored.u32);
        else
            data = static_cast<T>(stored.u64);
    }

    template<class T>
    void ReadValue(const TypeTreeNode& node, size_t position, T& data)
    {
        if constexpr (IsBasicTransferType<T>::value)
        {
            if constexpr (std::is_enum<T>::value)
            {
                int32_t value = static_cast<int32_t>(data);
                ReadNumber(node, position, value);
                data = static_cast<T>(value);
            }
            else if constexpr (std::is_same<T, bool>::value)
            {
                // A converted bool is stored as 0 or 1 by its converter.
                if (node.type != "bool" && ConvertStored(node, position, &data, "bool"))
                    return;
                uint8_t value = data ? 1 : 0;
                ReadNumber(node, position, value);
                data = value != 0;
            }
            else
                ReadNumber(node, position, data);
        }
        else if constexpr (std::is_same<T, ConstantString>::value)
        {
            core::string text(data.c_str() != nullptr ? data.c_str() : "", kMemString);
            ReadValue(node, position, text);
            if (!m_Error)
                data.assign(text.c_str(), kMemString);
        }
        else if constexpr (std::is_same<T, core::string>::value)
        {
            const TypeTreeNode* array = node.isArray ? &node : node.FindChild("Array");
            if (array == nullptr)
                return;
            const int32_t length = ReadCount(position, 1);
            if (m_Error)
                return;
            data.assign(reinterpret_cast<const char*>(m_Data + position + sizeof(int32_t)),
                        static_cast<size_t>(length));
        }
        else if constexpr (IsSTLStyleArray<T>::value)
        {
            const TypeTreeNode* array = node.isArray ? &node : node.FindChild("Array");
            if (array == nullptr || array->children.size() != 2)
                return;
            const TypeTreeNode& element = *array->children[1];
            const int32_t count = ReadCount(position, MinimumSize(element));
            ResizeTransferredContainer(data, static_cast<size_t>(count));
            size_t at = position + sizeof(int32_t);
            for (auto& value : data)
            {
                if (m_Error)
                    break;
                ReadValue(element, at, value);
                at = NodeEnd(element, at);
            }
        }
        else
        {
            m_Stack.push_back(Frame{&node, position});
            data.Transfer(*this);
            m_Stack.resize_uninitialized(m_Stack.size() - 1);
        }
    }

    template<class A, class B>
    void ReadValue(const TypeTreeNode& node, size_t position, std::pair<A, B>& data)
    {
        m_Stack.push_back(Frame{&node, position});
        Transfer(data.first, "first");
        Transfer(data.second, "second");
        m_Stack.resize_uninitialized(m_Stack.size() - 1);
    }

    void Fail(const char* what)
    {
        if (!m_Error)
            ErrorString(core::string("Serialized data is corrupt: ") + what);
        m_Error = true;
    }

    const TypeTree& m_Tree;
    const uint8_t* m_Data;
    size_t m_Size;
    bool m_Swap;
    bool m_Error = false;
    bool m_DidRead = false;
    dynamic_array<Frame> m_Stack{kMemSerialization};
};
