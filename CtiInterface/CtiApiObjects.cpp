#include "CtiInterface/CtiApiObjects.h"

#include <algorithm>

namespace CtiApiObjects {

namespace {

#define CTI_API_DESCRIBE(Class, Base, message, group, type, name) \
    {Class::kApiObjectID, Class::kApiObjectGroup, Class::kApiObjectType, Class::kApiObjectName, #Class, sizeof(Class)},

std::vector<CtiApiObjectDescriptor> build()
{
    std::vector<CtiApiObjectDescriptor> all = {
        CTI_API_PROVIDER_CLASSES(CTI_API_DESCRIBE)
        CTI_API_DEVICE_CLASSES(CTI_API_DESCRIBE)
        CTI_API_LINE_CLASSES(CTI_API_DESCRIBE)
        {CCtiApiHeartbeat::kApiObjectID, CCtiApiHeartbeat::kApiObjectGroup, CCtiApiHeartbeat::kApiObjectType,
         CCtiApiHeartbeat::kApiObjectName, "CCtiApiHeartbeat", sizeof(CCtiApiHeartbeat)},
        {CtiApiObjectID_Unknown, CtiApiObjectGroup_Undefined, CtiApiObjectType_Undefined, "", "CCtiGenericApiObject",
         sizeof(CCtiGenericApiObject)},
    };
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return all;
}

}  // namespace

const std::vector<CtiApiObjectDescriptor>& descriptors()
{
    static const std::vector<CtiApiObjectDescriptor> all = build();
    return all;
}

const CtiApiObjectDescriptor* find(CtiApiObjectID id)
{
    const auto& all = descriptors();
    auto it = std::lower_bound(all.begin(), all.end(), id, [](const auto& d, CtiApiObjectID v) { return d.id < v; });
    return it != all.end() && it->id == id ? &*it : nullptr;
}

const char* messageName(uint32_t id)
{
    switch (id) {
#define CTI_API_ID_NAME(value, message) case value: return #message;
        CTI_API_OBJECT_IDS(CTI_API_ID_NAME)
#undef CTI_API_ID_NAME
    default: return "";
    }
}

}  // namespace CtiApiObjects
