#include "signals/ccvalues/CtiCallEventMsgs.h"

#include <algorithm>
#include <cstring>

namespace {

void copyUserData(CtiUserToUserData& to, const CtiUserToUserData& from)
{
    to.mCount = std::min(from.mCount, CtiUserToUserData::kCapacity);
    std::memcpy(to.mData, from.mData, to.mCount);
}

void copyIpv6(CCtiApiIpv6Addr& to, const CCtiApiIpv6Addr& from)
{
    if (from.mLength == 0) return;
    to.set(from.mData, from.mLength);   // cut to the 16 address bytes
}

// The device name as long as its length word says, never beyond its capacity
// nor its first NUL, cut to the 15 characters of a CTI device name.
CTIDeviceName countedDeviceName(const CCtiApiDeviceName& name)
{
    size_t n = std::min<size_t>(name.mLength, CCtiApiDeviceName::maxSize());
    return CTIDeviceName(std::string(name.mData, strnlen(name.mData, n)));
}

}  // namespace

template <class Sigs>
CtiCallEventMsgCommon::CtiCallEventMsgCommon(const Sigs& p) : CtiCallEventIds(p)
{
    callingPartyInfo.setFromApi(p.callingPartyInfo, p.callingPartyNameInfo);
    callingPartyInfo.mPath = p.cgpnPath;
    callingPartyInfo.mDeviceName = GetCTIDeviceName(p.callingPartyDeviceName);
    callingPartyInfo.mGlobalizedCgpn = GetCTILineDir(p.globalizedCallingPartyNumber);
    callingPartyInfo.mHuntMemberInfo = GetCTIHuntMemberInfo(p.cgpnHuntMemberInfo);

    calledPartyInfo.setFromApi(p.calledPartyInfo, p.calledPartyNameInfo);
    calledPartyInfo.mPath = p.cdpnPath;
    if constexpr (requires { p.calledPartyDeviceName; p.cdpnHuntMemberInfo; }) {
        calledPartyInfo.mDeviceName = GetCTIDeviceName(p.calledPartyDeviceName);
        calledPartyInfo.mHuntMemberInfo = GetCTIHuntMemberInfo(p.cdpnHuntMemberInfo);
    }

    lastRedirectingPartyInfo.setFromApi(p.lastRedirectingNumberInfo, p.lastRedirectingPartyNameInfo);
    originalCalledPartyInfo.setFromApi(p.originalCalledPartyInfo, p.originalCalledPartyNameInfo);
}

CtiNewCallEventMsg::CtiNewCallEventMsg(const CtiNewCallEventSigs& p)
    : CtiCallEventMsgCommon(p), CtiCallEventState(p), CtiCallEventMultiMedia(p),
      heldCallHandle(p.heldCallHandle), callOrigin(p.callOrigin), callPresentable(p.callPresentable),
      featurePriority(p.featurePriority), UniqueProtocolCallRef(p.UniqueProtocolCallRef),
      deviceName(countedDeviceName(p.deviceName)), sessionId(p.sessionId)
{
    copyUserData(userData, p.userData);
    copyIpv6(callingPartyIpAddrV6, p.callingPartyIpAddrV6);
}

CtiCallStateEventMsg::CtiCallStateEventMsg(const CtiCallStateEventSigs& p)
    : CtiCallEventMsgCommon(p), CtiCallEventState(p), stateChangeCause(p.stateChangeCause),
      zqSsFeature(p.zqSsFeature), OverallCallSecurityStatus(p.OverallCallSecurityStatus),
      callSelectStatus(p.callSelectStatus), huntCallClearedAtMember(p.huntCallClearedAtMember)
{
    copyIpv6(callingPartyIpAddrV6, p.callingPartyIpAddrV6);
    redirectionDestinationInfo.setFromApi(p.redirectionDestinationCdpnInfo, p.redirectionDestinationPartyNameInfo);
}

CtiCallInfoChangeEventMsg::CtiCallInfoChangeEventMsg(const CtiCallInfoChangeEventSigs& p)
    : CtiCallEventMsgCommon(p), CtiCallEventMultiMedia(p), farEndpointType(p.farEndpointType),
      callingPartyInfoChange(p.callingPartyInfoChange), calledPartyInfoChange(p.calledPartyInfoChange)
{
    // The session id is left empty although the parameters carry one.
}
