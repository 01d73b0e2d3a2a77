#pragma once
// Every member of an API object, by name, whatever its class: f(name, value)
// for each member its class declares (the base's members are not among
// them). For code that needs the members' own types; visitFields
// (ClientObjects.h) hands them over as printable kinds.

#include <type_traits>

#include "CtiInterface/CtiApiClasses_Device.h"
#include "CtiInterface/CtiApiClasses_Line.h"
#include "CtiInterface/CtiApiClasses_Provider.h"
#include "CtiInterface/CtiApiObjects.h"

namespace plexorclient {

// f(object as its own class); false when its id names no class.
#define PLEXOR_CLIENT_EACH_CLASS(Class, Base, message, group, type, name) \
    case CtiApiObjectID_##message:                                       \
        f(static_cast<const Class&>(object));                            \
        return true;
template <class F>
bool asItsClass(const CCtiApiObject& object, F&& f)
{
    switch (object.mApiObjectID) {
        CTI_API_PROVIDER_CLASSES(PLEXOR_CLIENT_EACH_CLASS)
        CTI_API_DEVICE_CLASSES(PLEXOR_CLIENT_EACH_CLASS)
        CTI_API_LINE_CLASSES(PLEXOR_CLIENT_EACH_CLASS)
    default:
        return false;
    }
}
#undef PLEXOR_CLIENT_EACH_CLASS

template <class F>
void forEachMember(const CCtiApiObject& object, F&& f)
{
    asItsClass(object, [&](const auto& typed) {
        using Class = std::remove_cvref_t<decltype(typed)>;
        static_cast<const typename Class::ApiFields&>(typed).visitFields(f);
    });
}

}  // namespace plexorclient
