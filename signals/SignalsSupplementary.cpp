#include "signals/SignalsSupplementary.h"

#include "Sdl/link/SdlLinkFamilies.h"
#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsSupplementaryInfo.h"
#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsSupplementaryRedirect.h"

// Registration, in the family's order; the type objects live until the program ends.
CTI_REGISTER(SsRegisterFeatActReq);
CTI_REGISTER(SsUnregisterFeatActReq);
CTI_REGISTER(SsRegisterFeatActRes);
CTI_REGISTER(SsRegisterFeatActErr);
CTI_REGISTER(SsUnregisterManagerReq);
CTI_REGISTER(SsRegisterManagerReq);
CTI_REGISTER(SsRegisterManagerRes);
CTI_REGISTER(SsRegisterManagerErr);
CTI_REGISTER(SsCallInfoReq);
CTI_REGISTER(SsCallInfoRes);
CTI_REGISTER(SsCallInfoErr);
CTI_REGISTER(SsInfoInd);
CTI_REGISTER(SsInfoReq);
CTI_REGISTER(SsRedirectCallInd);
CTI_REGISTER(SsRedirectCallErr);
CTI_REGISTER(SsRedirectCallReq);
CTI_REGISTER(SsRedirectCallRes);
CTI_REGISTER(SsDataInd);
CTI_REGISTER(GlobalCallHandleReq);
CTI_REGISTER(GlobalCallHandleRes);
CTI_REGISTER_AS(CFwdInd, "CFwdIndType");
CTI_REGISTER(CbCtiFeatureOpenReq);
CTI_REGISTER(CbCtiFeatureOpenRes);
CTI_REGISTER(CbCtiFeatureOpenErr);
CTI_REGISTER(SsConnectInfoInd);
CTI_REGISTER(SsUpdateInfoReq);
CTI_REGISTER(SsUpdateInfoInd);

const std::vector<const char*>& supplementarySignalNames()
{
    static const std::vector<const char*> names = {
        SsRegisterFeatActReq::myType.name(), SsUnregisterFeatActReq::myType.name(), SsRegisterFeatActRes::myType.name(),
        SsRegisterFeatActErr::myType.name(), SsUnregisterManagerReq::myType.name(), SsRegisterManagerReq::myType.name(),
        SsRegisterManagerRes::myType.name(), SsRegisterManagerErr::myType.name(), SsCallInfoReq::myType.name(),
        SsCallInfoRes::myType.name(), SsCallInfoErr::myType.name(), SsInfoInd::myType.name(), SsInfoReq::myType.name(),
        SsRedirectCallInd::myType.name(), SsRedirectCallErr::myType.name(), SsRedirectCallReq::myType.name(),
        SsRedirectCallRes::myType.name(), SsDataInd::myType.name(), GlobalCallHandleReq::myType.name(),
        GlobalCallHandleRes::myType.name(), CFwdInd::myType.name(), CbCtiFeatureOpenReq::myType.name(),
        CbCtiFeatureOpenRes::myType.name(), CbCtiFeatureOpenErr::myType.name(), SsConnectInfoInd::myType.name(),
        SsUpdateInfoReq::myType.name(), SsUpdateInfoInd::myType.name(),
    };
    return names;
}

bool allowCrossingNames(const std::vector<const char*>& names, const char* family)
{
    bool ok = true;
    for (const char* name : names) ok = SdlLinkFamilies::allowName(name, family) && ok;
    return ok;
}

bool supplementaryFamilyCrossesLinks()
{
    static const bool done = allowCrossingNames(supplementarySignalNames(), "call control supplementary services");
    return done;
}
