#include "auth/IMS.h"

#include "auth/authenticationUtils.h"

IMSImpl& IMSImpl::instance()
{
    static IMSImpl* facade = [] {
        auto* made = new IMSImpl();
        authenticationUtils::logInit();
        return made;
    }();
    return *facade;
}
