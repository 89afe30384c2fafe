#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/TypeUtilities.h"

namespace
{
struct Empty
{
};
struct WithMember
{
    int value;
};
struct Abstract
{
    virtual ~Abstract() {}
    virtual void Run() = 0;
};
struct Concrete : Abstract
{
    void Run() override {}
};
struct Grandchild : Concrete
{
};
struct OwnEquals
{
    int value;
    bool operator==(const OwnEquals& other) const { return value == other.value; }
};
struct OverloadedEquals
{
    int value;
    bool operator==(const OverloadedEquals& other) const { return value == other.value; }
    bool operator==(int other) const { return value == other; }
};
struct NonConstEquals
{
    int value;
    bool operator==(NonConstEquals other) { return value == other.value; }
};
struct InheritedEquals : OwnEquals
{
};
class PrivateCopy
{
public:
    PrivateCopy() {}

private:
    PrivateCopy(const PrivateCopy&);
};
class PrivateCopyNonCopyable : NonCopyable
{
public:
    PrivateCopyNonCopyable() {}

private:
    PrivateCopyNonCopyable(const PrivateCopyNonCopyable&);
};
class Unmovable : public NonCopyable
{
};
class UnmovableChild : public Unmovable
{
};
typedef void FunctionType(Empty*);
} // namespace

// The predicates are answered by the compiler; these lines fail the build
// when one is wrong.
static_assert(EqualsOperatorExists<OwnEquals>::result, "");
static_assert(EqualsOperatorExists<OverloadedEquals>::result, "");
static_assert(EqualsOperatorExists<NonConstEquals>::result, "");
static_assert(!EqualsOperatorExists<InheritedEquals>::result, "");
static_assert(!EqualsOperatorExists<Empty>::result, "");
static_assert(!EqualsOperatorExists<int>::result, "");
static_assert(!EqualsOperatorExists<void>::result, "");
static_assert(!EqualsOperatorExists<FunctionType>::result, "");

static_assert(IsAbstract<Abstract>::value, "");
static_assert(!IsAbstract<Concrete>::value, "");
static_assert(!IsAbstract<int>::value, "");
static_assert(!IsAbstract<void>::value, "");
static_assert(!IsAbstract<FunctionType>::value, "");

static_assert(!IsCopyConstructible<void>::value, "");
static_assert(IsCopyConstructible<int>::value, "");
static_assert(!IsCopyConstructible<Abstract>::value, "");
static_assert(IsCopyConstructible<WithMember>::value, "");
static_assert(IsCopyConstructible<PrivateCopy>::value, "");
static_assert(!IsCopyConstructible<PrivateCopyNonCopyable>::value, "");
static_assert(!IsCopyConstructible<Unmovable>::value, "");
static_assert(!IsCopyConstructible<UnmovableChild>::value, "");

static_assert(!IsBaseTypeOf<Empty, WithMember>::value, "");
static_assert(IsBaseTypeOf<Abstract, Concrete>::value, "");
static_assert(IsBaseTypeOf<Abstract, Grandchild>::value, "");
static_assert(!IsBaseTypeOf<Grandchild, Abstract>::value, "");
static_assert(IsBaseTypeOf<Concrete, Concrete>::value, "");
static_assert(IsBaseTypeOf<int, int>::value, "");
static_assert(!IsBaseTypeOf<int, long>::value, "");
static_assert(!IsBaseTypeOf<void, Empty>::value, "");

static_assert(is_class<Empty>::value, "");
static_assert(is_class<WithMember>::value, "");
static_assert(!is_class<int>::value, "");
static_assert(!is_class<FunctionType>::value, "");
static_assert(!is_class<void>::value, "");
static_assert(is_empty<Empty>::value, "");
static_assert(!is_empty<WithMember>::value, "");
static_assert(!is_empty<int>::value, "");
static_assert(!is_empty<void>::value, "");

UNIT_TEST_SUITE(TypeUtilities)
{
    TEST(Predicates_AreUsableAsRuntimeValues)
    {
        CHECK(EqualsOperatorExists<OwnEquals>::result);
        CHECK(!EqualsOperatorExists<InheritedEquals>::result);
        CHECK(!IsCopyConstructible<Unmovable>::value);
        CHECK((IsBaseTypeOf<Abstract, Grandchild>::value));
    }
}
