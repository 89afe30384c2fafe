#include "Runtime/Animation/GenericAnimationBindingCache.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"

namespace KavexEngine
{
namespace Animation
{
GenericAnimationBindingCache& GenericAnimationBindingCache::Get()
{
    static GenericAnimationBindingCache cache;
    return cache;
}

void GenericAnimationBindingCache::RegisterIAnimationBinding(const Kavex::Type* type, int customType,
                                                             IAnimationBinding* binding)
{
    AssertMsg(customType > 0 && customType < kMaxCustomBindingTypes, "custom binding type out of range");
    if (customType <= 0 || customType >= kMaxCustomBindingTypes)
        return;
    m_TypesWithCustomBindings.push_back(CustomBindingType{type, customType});
    m_CustomBindings[customType] = binding;
}

void GenericAnimationBindingCache::Clear()
{
    m_TypesWithCustomBindings.clear();
    for (IAnimationBinding*& binding : m_CustomBindings)
        binding = nullptr;
}

IAnimationBinding* GenericAnimationBindingCache::GetCustomBinding(int customType) const
{
    return customType > 0 && customType < kMaxCustomBindingTypes ? m_CustomBindings[customType] : nullptr;
}

const Kavex::Type* GenericAnimationBindingCache::BindCustom(const GenericBinding& binding, GameObject& gameObject,
                                                            BoundCurve& bound) const
{
    IAnimationBinding* custom = GetCustomBinding(binding.customType);
    if (custom == nullptr)
        return nullptr;
    for (const CustomBindingType& entry : m_TypesWithCustomBindings)
    {
        if (entry.customType != binding.customType)
            continue;
        Kavex::Component* target = gameObject.QueryComponentByType(entry.type);
        if (target == nullptr)
            continue;
        bound.bindType = binding.customType;
        bound.customBinding = custom;
        bound.targetObject = target;
        bound.targetPtr = target;
        return custom->BindValue(*target, binding, bound);
    }
    return nullptr;
}

core::string GenericAnimationBindingCache::SerializedPropertyPathToCurveAttribute(Object& target,
                                                                                  const char* path) const
{
    for (const CustomBindingType& entry : m_TypesWithCustomBindings)
    {
        IAnimationBinding* custom = m_CustomBindings[entry.customType];
        if (custom == nullptr || !target.IsDerivedFrom(entry.type))
            continue;
        core::string attribute = custom->SerializedPropertyPathToCurveAttribute(target, path);
        if (!attribute.empty())
            return attribute;
    }
    return core::string(kMemString);
}
} // namespace Animation
} // namespace KavexEngine
