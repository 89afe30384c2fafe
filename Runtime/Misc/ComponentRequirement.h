#pragma once

#include <cstddef>
#include <map>

#include "Runtime/Utilities/vector_set.h"

class GameObject;
namespace Kavex
{
class Component;
class Type;
} // namespace Kavex

// The rules that say which components a game object may carry together:
// which types a type requires, which it conflicts with, which may appear
// more than once on one game object and which may replace one another.
// The tables are built once, on the first query, from the engine's fixed
// rule lists, and stay for the life of the process. Main thread only;
// the lazy build takes no lock.
//
// "Derives from" is always the range test of the type registry, so a type
// derives from itself. Types named by the rule lists that this build does not
// register are skipped: their rows add nothing.

// A set of types, ordered by the identity of the type record.
typedef vector_set<const Kavex::Type*> ComponentTypeSet;

// One row of a requirement list: component requires required.
struct ComponentRequirementPair
{
    const Kavex::Type* component;
    const Kavex::Type* required;
};

// The engine's required-component list: pairs (component type,
// required type), in table order.
struct EngineModuleSpec
{
    const ComponentRequirementPair* requiredComponents;
    size_t requiredComponentCount;
};
const EngineModuleSpec& GetEngineModuleSpec();

// The four tables, built from rule lists. The engine keeps one
// instance (see ComponentRequirements); tests build their own over test
// types and install it with ComponentRequirements::ScopedTablesForTesting.
class ComponentRequirementTables
{
public:
    // Clears the required and conflict maps and the multiple-inclusion set,
    // then registers every requirement pair: the required type goes into
    // the set of the component type and of every registered type derived
    // from it (abstract ones included). Pairs naming an unregistered type
    // are skipped.
    void BuildRequirements(const ComponentRequirementPair* pairs, size_t count);
    // `second` goes into the conflict set of `first` and of every registered
    // type derived from it; only `second` itself is stored (its derived types
    // are covered when the table is consulted). Skipped when either is not
    // registered.
    void AddConflictingClass(const Kavex::Type* first, const Kavex::Type* second);
    // Exact membership: derived types do not inherit it.
    void AddAllowsMultipleInclusion(const Kavex::Type* type);
    void AddAllowComponentReplacement(const Kavex::Type* type);

    // Empty set when none.
    const ComponentTypeSet& FindRequiredComponentsForComponent(const Kavex::Type* type) const;
    const ComponentTypeSet& FindConflictingComponents(const Kavex::Type* type) const;
    bool DoesComponentAllowMultipleInclusion(const Kavex::Type* type) const;
    // The first type from `type` up the base chain (Object excluded) that
    // allows replacement; null when none.
    const Kavex::Type* GetAllowComponentReplacementClass(const Kavex::Type* type) const;

private:
    typedef std::map<const Kavex::Type*, ComponentTypeSet> TypeSetMap;

    TypeSetMap m_RequiredClasses;
    TypeSetMap m_ConflictingClasses;
    ComponentTypeSet m_AllowsMultipleInclusion;
    ComponentTypeSet m_AllowsComponentReplacement;
    ComponentTypeSet m_Empty;
};

namespace ComponentRequirements
{
// Create and release the engine's tables (runtime initialise and clean-up
// callbacks, order 0).
void StaticInitialize(void* userData = nullptr);
void StaticDestroy(void* userData = nullptr);

// Makes the given tables answer every query while it lives, then puts the
// engine's back. For tests, which need rules between test types.
class ScopedTablesForTesting
{
public:
    explicit ScopedTablesForTesting(const ComponentRequirementTables& tables);
    ~ScopedTablesForTesting();

private:
    const ComponentRequirementTables* m_Previous;
};
} // namespace ComponentRequirements

// Builds the engine's tables from the engine's requirement list, the conflict
// table and the multiple-inclusion set; only the first call does anything.
void InitComponentRequirements();

// Table queries over the tables in force (the engine's unless a test
// installed its own); all but the replacement query build the engine's
// tables first.
const ComponentTypeSet& FindRequiredComponentsForComponent(const Kavex::Type* type);
// Adds `type` to `result`; when it was not there yet, recurses into every
// type it requires. The result holds the type and its whole closure.
void FindAllRequiredComponentsRecursive(const Kavex::Type* type, ComponentTypeSet& result);
const ComponentTypeSet& FindConflictingComponents(const Kavex::Type* type);
bool DoesComponentAllowMultipleInclusion(const Kavex::Type* type);
const Kavex::Type* GetAllowComponentReplacementClass(const Kavex::Type* type);

// Checks on a game object's component list (in list order).
int CountDerivedComponents(const GameObject& gameObject, const Kavex::Type* type);
// The first component whose type derives from a type that `type` conflicts
// with (for each component the conflict set is tried in its order); null
// when none.
Kavex::Component* FindConflictingComponent(const GameObject& gameObject, const Kavex::Type* type);
// False for null; false when a component derived from `type` is present and
// the exact type does not allow multiple inclusion; false on a conflict.
bool CanAddComponent(const GameObject& gameObject, const Kavex::Type* type);
