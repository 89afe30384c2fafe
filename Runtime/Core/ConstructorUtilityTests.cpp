#include "Runtime/Core/ConstructorUtility.h"

#include <cstring>
#include <string>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace
{
struct NoConstructor
{
    int a;
    float b;
};

struct EmptyConstructor
{
    EmptyConstructor() {}
    int a;
    float b;
};

struct ZeroingConstructor
{
    ZeroingConstructor() : a(0) {}
    int a;
};

struct WithMemberInitialiser
{
    int a = 5;
};

struct MemberNeedsConstruction
{
    ZeroingConstructor member;
};

struct DerivedFromConstructed : ZeroingConstructor
{
};

static_assert(has_trivial_constructor<int>::value, "");
static_assert(has_trivial_constructor<NoConstructor>::value, "");
static_assert(has_trivial_constructor<NoConstructor[4]>::value, "");
static_assert(!has_trivial_constructor<EmptyConstructor>::value, "");
static_assert(!has_trivial_constructor<ZeroingConstructor>::value, "");
static_assert(!has_trivial_constructor<WithMemberInitialiser>::value, "");
static_assert(!has_trivial_constructor<MemberNeedsConstruction>::value, "");
static_assert(!has_trivial_constructor<DerivedFromConstructed>::value, "");
static_assert(!has_trivial_constructor<std::string>::value, "");

// Each destructor appends its element's index, so the text shows the order.
std::string g_DestructionOrder;

struct Numbered
{
    int index;
    ~Numbered() { g_DestructionOrder += std::to_string(index) + ","; }
};

struct alignas(16) StoresFiveOnDestruction
{
    float v[4];
    ~StoresFiveOnDestruction()
    {
        for (float& f : v)
            f = 5.0f;
    }
};

template<typename T>
T* FillWithGarbage(unsigned char (&storage)[sizeof(T) * 4])
{
    memset(storage, 0xAB, sizeof(storage));
    return reinterpret_cast<T*>(storage);
}
} // namespace

UNIT_TEST_SUITE(ConstructorUtility)
{
    TEST(DestructN_RunsExactlyCountDestructorsInIndexOrder)
    {
        alignas(Numbered) unsigned char storage[sizeof(Numbered) * 5];
        Numbered* elements = reinterpret_cast<Numbered*>(storage);
        for (int i = 0; i < 5; ++i)
            elements[i].index = i;

        g_DestructionOrder.clear();
        destruct_n(elements, 0);
        CHECK_EQUAL("", g_DestructionOrder);
        destruct_n(elements + 1, 3);
        CHECK_EQUAL("1,2,3,", g_DestructionOrder);
    }

    TEST(DestructN_OverAMillionElements_RunsEveryDestructor)
    {
        const size_t count = 1048576;
        dynamic_array<StoresFiveOnDestruction, 16> array(kMemTempAlloc);
        array.resize_uninitialized(count);
        memset(static_cast<void*>(array.data()), 0, count * sizeof(StoresFiveOnDestruction));
        destruct_n(array.data(), count);
        bool allFive = true;
        for (size_t i = 0; i < count; ++i)
            for (float f : array[i].v)
                allFive &= f == 5.0f;
        CHECK(allFive);
        array.resize_uninitialized(0);
    }

    TEST(ConstructN_ValueInitialises_AnEmptyConstructorKeepsTheBytes)
    {
        alignas(16) unsigned char storage[sizeof(NoConstructor) * 4];
        NoConstructor* plain = FillWithGarbage<NoConstructor>(storage);
        construct_n(plain, 3);
        for (int i = 0; i < 3; ++i)
        {
            CHECK_EQUAL(0, plain[i].a);
            CHECK_EQUAL(0.0f, plain[i].b);
        }
        CHECK_EQUAL(0xAB, storage[sizeof(NoConstructor) * 3]);

        EmptyConstructor* empty = FillWithGarbage<EmptyConstructor>(storage);
        construct_n(empty, 4);
        for (unsigned char byte : storage)
            CHECK_EQUAL(0xAB, byte);

        ZeroingConstructor* zeroing = reinterpret_cast<ZeroingConstructor*>(storage);
        construct_n(zeroing, 2);
        CHECK_EQUAL(0, zeroing[0].a);
        CHECK_EQUAL(0, zeroing[1].a);
        CHECK_EQUAL(0xAB, storage[2 * sizeof(ZeroingConstructor)]);
    }

    TEST(ConstructN_FromPrototype_CopiesIntoEachElement)
    {
        alignas(16) unsigned char storage[sizeof(NoConstructor) * 4];
        NoConstructor* elements = FillWithGarbage<NoConstructor>(storage);
        const NoConstructor prototype = {7, 1.5f};
        construct_n(elements, 4, prototype);
        for (int i = 0; i < 4; ++i)
        {
            CHECK_EQUAL(7, elements[i].a);
            CHECK_EQUAL(1.5f, elements[i].b);
        }

        alignas(std::string) unsigned char strings[sizeof(std::string) * 3];
        std::string* texts = reinterpret_cast<std::string*>(strings);
        construct_n(texts, 3, std::string("a text long enough to leave the inline buffer"));
        CHECK_EQUAL("a text long enough to leave the inline buffer", texts[2]);
        destruct_n(texts, 3);
    }
}
