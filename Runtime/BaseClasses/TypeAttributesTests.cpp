#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Testing/Testing.h"

namespace
{
struct IntArgumentTestAttribute
{
    int value;
};
struct TypeArgumentTestAttribute
{
    const Kavex::Type* type;
};
struct UndeclaredTestAttribute
{
};
// Classes that carry attributes: one with an int argument, one with two.
class OneAttributeTestClass;
class TwoAttributesTestClass;
} // namespace

KAVEX_REGISTER_ATTRIBUTES(OneAttributeTestClass, IntArgumentTestAttribute{99})
KAVEX_REGISTER_ATTRIBUTES(TwoAttributesTestClass, IntArgumentTestAttribute{99}, TypeArgumentTestAttribute{TypeOf<int>()})

namespace
{
// A private record with the list RegisterAttributes gives class T.
template<class T>
struct AttributedRecord
{
    RTTI record = KAVEX_UNREGISTERED_RTTI;
    unsigned long count = 0;
    AttributedRecord()
    {
        record.attributes = RegisterAttributes<T>(count);
        record.attributeCount = static_cast<uint32_t>(count);
    }
    const Kavex::Type* Type() const { return Kavex::Type::FromRTTI(&record); }
};

int StepsOf(const Kavex::TypeAttributes& attributes)
{
    int steps = 0;
    for (Kavex::TypeAttributesIterator it = attributes.begin(); it != attributes.end(); ++it)
        ++steps;
    return steps;
}
} // namespace

UNIT_TEST_SUITE(TypeAttributes)
{
    TEST(OneAttribute_IsFoundWithItsArgument)
    {
        AttributedRecord<OneAttributeTestClass> attributed;
        CHECK_EQUAL(1u, attributed.count);
        const ConstVariantRef& entry = attributed.Type()->GetAttribute(0);
        CHECK(entry.HasValue() && entry.GetType() == TypeOf<IntArgumentTestAttribute>());
        CHECK_EQUAL(99, entry.Get<IntArgumentTestAttribute>().value);
        const IntArgumentTestAttribute* found = attributed.Type()->FindAttribute<IntArgumentTestAttribute>();
        CHECK(found != nullptr && found->value == 99);
        CHECK(attributed.Type()->FindAttribute<TypeArgumentTestAttribute>() == nullptr);

        Kavex::TypeAttributes range;
        attributed.Type()->GetAttributes(range);
        CHECK(range.begin() != range.end());
        CHECK(++range.begin() == range.end());
    }

    TEST(TwoAttributes_KeepTheirDeclarationOrder)
    {
        AttributedRecord<TwoAttributesTestClass> attributed;
        CHECK_EQUAL(2u, attributed.count);
        const Kavex::Type* type = attributed.Type();
        CHECK_EQUAL(TypeOf<IntArgumentTestAttribute>(), type->GetAttribute(0).GetType());
        CHECK_EQUAL(TypeOf<TypeArgumentTestAttribute>(), type->GetAttribute(1).GetType());
        CHECK_EQUAL(TypeOf<int>(), type->FindAttribute<TypeArgumentTestAttribute>()->type);
        Kavex::TypeAttributes range;
        type->GetAttributes(range);
        CHECK_EQUAL(2, StepsOf(range));
        for (const ConstVariantRef& attribute : range)
            CHECK(attribute.value == type->FindAttribute<IntArgumentTestAttribute>() ||
                  attribute.value == type->FindAttribute<TypeArgumentTestAttribute>());
        // The list is static: asking again gives the same entries.
        unsigned long count = 0;
        CHECK_EQUAL(type->GetAttribute(0).value, RegisterAttributes<TwoAttributesTestClass>(count)[0].value);
    }

    TEST(TypeWithoutAttributes_FindsNothing)
    {
        CHECK(TypeOf<int>()->FindAttribute<IntArgumentTestAttribute>() == nullptr);
        Kavex::TypeAttributes range;
        TypeOf<int>()->GetAttributes(range);
        CHECK_EQUAL(0, StepsOf(range));
        unsigned long count = 5;
        CHECK(RegisterAttributes<ObjectTestBase>(count) == nullptr && count == 0);
    }

    TEST(FindAttribute_OnlyTheFirstEntryOfTheClassCounts)
    {
        static const IntArgumentTestAttribute second = {2};
        ConstVariantRef list[2];
        list[0].type = TypeOf<IntArgumentTestAttribute>();
        list[1] = ConstVariantRef(second);
        RTTI record = KAVEX_UNREGISTERED_RTTI;
        record.attributes = list;
        record.attributeCount = 2;
        CHECK(Kavex::Type::FromRTTI(&record)->FindAttribute<IntArgumentTestAttribute>() == nullptr);
    }

    TEST(GetAllAttributes_YieldsNothingForAnUndeclaredClass)
    {
        int steps = 0;
        for (auto entry : GetAllAttributes<UndeclaredTestAttribute>())
        {
            (void)entry;
            ++steps;
        }
        CHECK_EQUAL(0, steps);
    }

    TEST(GetAllAttributes_YieldsEachCarryingTypeWithItsValue)
    {
        int steps = 0;
        for (auto entry : GetAllAttributes<ObjectTestMarkerAttribute>())
        {
            CHECK_EQUAL(TypeOf<ObjectTestSibling>(), entry.type);
            CHECK_EQUAL(7, entry.attribute->value);
            ++steps;
        }
        CHECK_EQUAL(1, steps);
        CHECK_EQUAL(7, TypeOf<ObjectTestSibling>()->FindAttribute<ObjectTestMarkerAttribute>()->value);
        CHECK(TypeOf<ObjectTestBase>()->FindAttribute<ObjectTestMarkerAttribute>() == nullptr);
    }

    TEST(EveryRegisteredType_HasAValueForEachOfItsAttributes)
    {
        for (uint32_t i = 0; i < RTTI::ms_runtimeTypes.count; ++i)
        {
            const Kavex::Type* type = Kavex::Type::FindTypeByRuntimeTypeIndex(i);
            Kavex::TypeAttributes range;
            type->GetAttributes(range);
            CHECK_EQUAL(static_cast<int>(type->GetAttributeCount()), StepsOf(range));
            for (uint32_t j = 0; j < type->GetAttributeCount(); ++j)
                CHECK(type->GetAttribute(j).HasValue());
        }
    }

    TEST(VariantRefs_HoldTypeAndAddress)
    {
        ConstVariantRef none;
        VariantRef writableNone;
        CHECK(!none.HasValue() && !writableNone.HasValue());
        int value = 99;
        ConstVariantRef constRef(value);
        VariantRef writable(value);
        CHECK(constRef.HasValue() && constRef.GetType() == TypeOf<int>());
        CHECK_EQUAL(99, constRef.Get<int>());
        writable.Get<int>() = 100;
        CHECK_EQUAL(100, value);
        ConstVariantRef converted = writable;
        CHECK(converted.value == &value);
    }
}
