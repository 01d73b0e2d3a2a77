/*
 * Expands three class-table macros into one list of makers, adds two classes by hand to a copy of
 * it, and looks up makers by object id in the first list. Both lists are built on first use and
 * live until the program ends, so references to them stay valid between calls.
 */
#include "support/api/ApiObjectFactory.h"

#include "CtiInterface/CtiApiClasses_Device.h"
#include "CtiInterface/CtiApiClasses_Line.h"
#include "CtiInterface/CtiApiClasses_Provider.h"

namespace ApiObjectFactory {

namespace {

template <class C>
std::unique_ptr<CCtiApiObject> makeOne()
{
    // Not make_unique: a unique_ptr of each class would be instantiated too.
    return std::unique_ptr<CCtiApiObject>(new C);
}

// A table row has six columns; only the class name is used, and the id and type come from the
// class's own constants.
#define PLEXOR_TEST_MAKER(Class, Base, message, group, type, name) \
    {#Class, Class::kApiObjectID, Class::kApiObjectType, &makeOne<Class>},

}  // namespace

const std::vector<Maker>& tableClasses()
{
    static const std::vector<Maker> all = {
        CTI_API_PROVIDER_CLASSES(PLEXOR_TEST_MAKER)
        CTI_API_DEVICE_CLASSES(PLEXOR_TEST_MAKER)
        CTI_API_LINE_CLASSES(PLEXOR_TEST_MAKER)
    };
    return all;
}

const std::vector<Maker>& allClasses()
{
    static const std::vector<Maker> all = [] {
        std::vector<Maker> v = tableClasses();
        v.push_back({"CCtiApiHeartbeat", CCtiApiHeartbeat::kApiObjectID, CCtiApiHeartbeat::kApiObjectType,
                     &makeOne<CCtiApiHeartbeat>});
        v.push_back({"CCtiGenericApiObject", CtiApiObjectID_Unknown, CtiApiObjectType_Undefined,
                     &makeOne<CCtiGenericApiObject>});
        return v;
    }();
    return all;
}

std::unique_ptr<CCtiApiObject> make(uint32_t id)
{
    // Scans in table order and takes the first match. The two classes added by hand are not
    // searched, so CtiApiObjectID_Unknown gives null unless a table class carries it.
    for (const Maker& m : tableClasses())
        if (m.id == id) return m.make();
    return nullptr;
}

#undef PLEXOR_TEST_MAKER

}  // namespace ApiObjectFactory
