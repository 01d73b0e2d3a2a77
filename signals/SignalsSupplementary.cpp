#include "signals/SignalsSupplementary.h"

#include "Sdl/link/SdlLinkFamilies.h"
#include "signals/SignalsSupplementaryAssociation.h"
#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsSupplementaryCallOps.h"
#include "signals/SignalsSupplementaryDeviceAdmin.h"
#include "signals/SignalsSupplementaryDigitAnalysis.h"
#include "signals/SignalsSupplementaryHold.h"
#include "signals/SignalsSupplementaryInfo.h"
#include "signals/SignalsSupplementaryIntercept.h"
#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsSupplementaryNotify.h"
#include "signals/SignalsSupplementaryRedirect.h"

// Registration, in the family's order; the type objects live until the program ends.
CTI_REGISTER(DaReq);
CTI_REGISTER(DaRes);
CTI_REGISTER(SsAssociationInd);
CTI_REGISTER(SsResetDeviceReq);
CTI_REGISTER(SsUpdateAudioSourceReq);
CTI_REGISTER(SsRegisterFeatActReq);
CTI_REGISTER(SsUnregisterFeatActReq);
CTI_REGISTER(SsRegisterFeatActRes);
CTI_REGISTER(SsRegisterFeatActErr);
CTI_REGISTER(SsUnregisterManagerReq);
CTI_REGISTER(SsRegisterRejectionInterceptReq);
CTI_REGISTER(SsRegisterRejectionInterceptRes);
CTI_REGISTER(SsRegisterRejectionInterceptErr);
CTI_REGISTER(SsUnregisterRejectionInterceptReq);
CTI_REGISTER(SsRegisterManagerReq);
CTI_REGISTER(SsRegisterManagerRes);
CTI_REGISTER(SsRegisterManagerErr);
CTI_REGISTER(SsRegisterInterceptReq);
CTI_REGISTER(SsRegisterInterceptRes);
CTI_REGISTER(SsRegisterInterceptErr);
CTI_REGISTER(SsGetSharedResourceReq);
CTI_REGISTER(SsGetSharedResourceRes);
CTI_REGISTER(SsGetSharedResourceErr);
CTI_REGISTER(SsUnregisterInterceptReq);
CTI_REGISTER(SsReleaseSharedResourceReq);
CTI_REGISTER(SsRegisterTransactionReq);
CTI_REGISTER(SsRegisterTransactionRes);
CTI_REGISTER(SsRegisterTransactionErr);
CTI_REGISTER(SsCancelTransactionReq);
CTI_REGISTER(SsClearCallReq);
CTI_REGISTER(SsCallInfoReq);
CTI_REGISTER(SsCallInfoRes);
CTI_REGISTER(SsCallInfoErr);
CTI_REGISTER(SsSplitReq);
CTI_REGISTER(SsSplitInd);
CTI_REGISTER(SsSplitRes);
CTI_REGISTER(SsSplitErr);
CTI_REGISTER(SsJoinReq);
CTI_REGISTER(SsJoinInd);
CTI_REGISTER(SsJoinRes);
CTI_REGISTER(SsJoinErr);
CTI_REGISTER(SsHoldReq);
CTI_REGISTER(SsHoldRes);
CTI_REGISTER(SsHoldErr);
CTI_REGISTER(SsHoldInd);
CTI_REGISTER(SsInfoInd);
CTI_REGISTER(SsInfoReq);
CTI_REGISTER(SsMoveInd);
CTI_REGISTER(SsNewCallErr);
CTI_REGISTER(SsNewCallReq);
CTI_REGISTER(SsNewCallRes);
CTI_REGISTER(SsExtendCallReq);
CTI_REGISTER(SsExtendCallRes);
CTI_REGISTER(SsExtendCallErr);
CTI_REGISTER(SsRedirectCallInd);
CTI_REGISTER(SsRedirectCallErr);
CTI_REGISTER(SsRedirectCallReq);
CTI_REGISTER(SsRedirectCallRes);
CTI_REGISTER(SsOverlapErr);
CTI_REGISTER(SsOverlapReq);
CTI_REGISTER(SsOverlapRes);
CTI_REGISTER(SsRetrieveInd);
CTI_REGISTER(SsRetrieveReq);
CTI_REGISTER(SsRetrieveRes);
CTI_REGISTER(SsRetrieveErr);
CTI_REGISTER(SsDataInd);
CTI_REGISTER(SsInterceptInd);
CTI_REGISTER(SsRejectionInterceptInd);
CTI_REGISTER(SsNotifyReq);
CTI_REGISTER(SsLDAPChangeUserToDeviceReq);
CTI_REGISTER(GlobalCallHandleReq);
CTI_REGISTER(GlobalCallHandleRes);
CTI_REGISTER_AS(CFwdInd, "CFwdIndType");
CTI_REGISTER(CbCtiFeatureOpenReq);
CTI_REGISTER(CbCtiFeatureOpenRes);
CTI_REGISTER(CbCtiFeatureOpenErr);
CTI_REGISTER(SsReAssociationInd);
CTI_REGISTER(SsCallRerouteInd);
CTI_REGISTER(SsConnectInfoInd);
CTI_REGISTER(SsUpdateInfoReq);
CTI_REGISTER(SsUpdateInfoInd);
CTI_REGISTER(SsMediaDisconnectedInd);
CTI_REGISTER(SsOrphanInd);

const std::vector<const char*>& supplementarySignalNames()
{
    static const std::vector<const char*> names = {
        DaReq::myType.name(),
        DaRes::myType.name(),
        SsAssociationInd::myType.name(),
        SsResetDeviceReq::myType.name(),
        SsUpdateAudioSourceReq::myType.name(),
        SsRegisterFeatActReq::myType.name(),
        SsUnregisterFeatActReq::myType.name(),
        SsRegisterFeatActRes::myType.name(),
        SsRegisterFeatActErr::myType.name(),
        SsUnregisterManagerReq::myType.name(),
        SsRegisterRejectionInterceptReq::myType.name(),
        SsRegisterRejectionInterceptRes::myType.name(),
        SsRegisterRejectionInterceptErr::myType.name(),
        SsUnregisterRejectionInterceptReq::myType.name(),
        SsRegisterManagerReq::myType.name(),
        SsRegisterManagerRes::myType.name(),
        SsRegisterManagerErr::myType.name(),
        SsRegisterInterceptReq::myType.name(),
        SsRegisterInterceptRes::myType.name(),
        SsRegisterInterceptErr::myType.name(),
        SsGetSharedResourceReq::myType.name(),
        SsGetSharedResourceRes::myType.name(),
        SsGetSharedResourceErr::myType.name(),
        SsUnregisterInterceptReq::myType.name(),
        SsReleaseSharedResourceReq::myType.name(),
        SsRegisterTransactionReq::myType.name(),
        SsRegisterTransactionRes::myType.name(),
        SsRegisterTransactionErr::myType.name(),
        SsCancelTransactionReq::myType.name(),
        SsClearCallReq::myType.name(),
        SsCallInfoReq::myType.name(),
        SsCallInfoRes::myType.name(),
        SsCallInfoErr::myType.name(),
        SsSplitReq::myType.name(),
        SsSplitInd::myType.name(),
        SsSplitRes::myType.name(),
        SsSplitErr::myType.name(),
        SsJoinReq::myType.name(),
        SsJoinInd::myType.name(),
        SsJoinRes::myType.name(),
        SsJoinErr::myType.name(),
        SsHoldReq::myType.name(),
        SsHoldRes::myType.name(),
        SsHoldErr::myType.name(),
        SsHoldInd::myType.name(),
        SsInfoInd::myType.name(),
        SsInfoReq::myType.name(),
        SsMoveInd::myType.name(),
        SsNewCallErr::myType.name(),
        SsNewCallReq::myType.name(),
        SsNewCallRes::myType.name(),
        SsExtendCallReq::myType.name(),
        SsExtendCallRes::myType.name(),
        SsExtendCallErr::myType.name(),
        SsRedirectCallInd::myType.name(),
        SsRedirectCallErr::myType.name(),
        SsRedirectCallReq::myType.name(),
        SsRedirectCallRes::myType.name(),
        SsOverlapErr::myType.name(),
        SsOverlapReq::myType.name(),
        SsOverlapRes::myType.name(),
        SsRetrieveInd::myType.name(),
        SsRetrieveReq::myType.name(),
        SsRetrieveRes::myType.name(),
        SsRetrieveErr::myType.name(),
        SsDataInd::myType.name(),
        SsInterceptInd::myType.name(),
        SsRejectionInterceptInd::myType.name(),
        SsNotifyReq::myType.name(),
        SsLDAPChangeUserToDeviceReq::myType.name(),
        GlobalCallHandleReq::myType.name(),
        GlobalCallHandleRes::myType.name(),
        CFwdInd::myType.name(),
        CbCtiFeatureOpenReq::myType.name(),
        CbCtiFeatureOpenRes::myType.name(),
        CbCtiFeatureOpenErr::myType.name(),
        SsReAssociationInd::myType.name(),
        SsCallRerouteInd::myType.name(),
        SsConnectInfoInd::myType.name(),
        SsUpdateInfoReq::myType.name(),
        SsUpdateInfoInd::myType.name(),
        SsMediaDisconnectedInd::myType.name(),
        SsOrphanInd::myType.name(),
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
