#pragma once
// Every member of an API object, by name, whatever its class: f(name, value)
// for each member its class declares (the base's members are not among
// them). For code that needs the members' own types; visitFields
// (ClientObjects.h) hands them over as printable kinds.

#include "CtiInterface/CtiApiClasses_Device.h"
#include "CtiInterface/CtiApiClasses_Line.h"
#include "CtiInterface/CtiApiClasses_Provider.h"
#include "CtiInterface/CtiApiObjects.h"

namespace plexorclient {

#define PLEXOR_CLIENT_EACH_MEMBER(Class, Base, message, group, type, name)                   \
    case CtiApiObjectID_##message:                                                            \
        static_cast<const Class::ApiFields&>(static_cast<const Class&>(object)).visitFields(f); \
        break;
template <class F>
void forEachMember(const CCtiApiObject& object, F&& f)
{
    switch (object.mApiObjectID) {
        CTI_API_PROVIDER_CLASSES(PLEXOR_CLIENT_EACH_MEMBER)
        CTI_API_DEVICE_CLASSES(PLEXOR_CLIENT_EACH_MEMBER)
        CTI_API_LINE_CLASSES(PLEXOR_CLIENT_EACH_MEMBER)
    default:
        break;
    }
}
#undef PLEXOR_CLIENT_EACH_MEMBER

}  // namespace plexorclient
