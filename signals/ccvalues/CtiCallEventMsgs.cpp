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

template <class Msg, class Sigs>
void fillCommon(Msg& m, const Sigs& p)
{
    m.dorvaneId = p.dorvaneId;
    m.lineHandle = p.lineHandle;
    m.globalCallHandle = p.globalCallHandle;
    m.callHandle = p.callHandle;
    m.callReason = p.callReason;
    m.bRemoteInUse = p.bRemoteInUse;
    m.bPrivacy = p.bPrivacy;
    m.callWithFeature = p.callWithFeature;

    CTICallingPartyInfo calling;
    calling.setFromApi(p.callingPartyInfo, p.callingPartyNameInfo);
    calling.mPath = p.cgpnPath;
    calling.mDeviceName = GetCTIDeviceName(p.callingPartyDeviceName);
    calling.mGlobalizedCgpn = GetCTILineDir(p.globalizedCallingPartyNumber);
    calling.mHuntMemberInfo = GetCTIHuntMemberInfo(p.cgpnHuntMemberInfo);
    m.callingPartyInfo = calling;

    CTICalledPartyInfo called;
    called.setFromApi(p.calledPartyInfo, p.calledPartyNameInfo);
    called.mPath = p.cdpnPath;
    if constexpr (requires { p.calledPartyDeviceName; p.cdpnHuntMemberInfo; }) {
        called.mDeviceName = GetCTIDeviceName(p.calledPartyDeviceName);
        called.mHuntMemberInfo = GetCTIHuntMemberInfo(p.cdpnHuntMemberInfo);
    }
    m.calledPartyInfo = called;

    CTILastRedirectingPartyInfo last;
    last.setFromApi(p.lastRedirectingNumberInfo, p.lastRedirectingPartyNameInfo);
    m.lastRedirectingPartyInfo = last;

    CTIOriginalCalledPartyInfo original;
    original.setFromApi(p.originalCalledPartyInfo, p.originalCalledPartyNameInfo);
    m.originalCalledPartyInfo = original;
}

template <class Msg, class Sigs>
void fillMultiMedia(Msg& m, const Sigs& p)
{
    m.callAttributeType = p.callAttributeType;
    m.lineId = p.lineId;
    m.callingPartyMultiMediaCap = p.callingPartyMultiMediaCap;
    m.calledPartyMultiMediaCap = p.calledPartyMultiMediaCap;
    m.callingPartyMultiMediaBitMask = p.callingPartyMultiMediaBitMask;
    m.calledPartyMultiMediaBitMask = p.calledPartyMultiMediaBitMask;
}

template <class Msg, class Sigs>
void fillCallState(Msg& m, const Sigs& p)
{
    m.callState = p.callState;
    m.auxilaryData = p.auxilaryData;
    m.farEndpointDorvaneId = p.farEndpointDorvaneId;
    m.endpointType = p.endpointType;
    m.ipAddrMode = p.ipAddrMode;
    m.bIsC = p.bIsC;
    m.callingPartyIpAddr = p.callingPartyIpAddr;
    copyIpv6(m.callingPartyIpAddrV6, p.callingPartyIpAddrV6);
}

}  // namespace

CtiNewCallEventMsg::CtiNewCallEventMsg(const CtiNewCallEventSigs& p)
{
    fillCommon(*this, p);
    fillMultiMedia(*this, p);
    fillCallState(*this, p);
    heldCallHandle = p.heldCallHandle;
    callOrigin = p.callOrigin;
    copyUserData(userData, p.userData);
    callPresentable = p.callPresentable;
    featurePriority = p.featurePriority;
    UniqueProtocolCallRef = p.UniqueProtocolCallRef;
    deviceName = countedDeviceName(p.deviceName);
    sessionId = p.sessionId;
}

CtiCallStateEventMsg::CtiCallStateEventMsg(const CtiCallStateEventSigs& p)
{
    fillCommon(*this, p);
    fillCallState(*this, p);
    stateChangeCause = p.stateChangeCause;
    zqSsFeature = p.zqSsFeature;
    OverallCallSecurityStatus = p.OverallCallSecurityStatus;
    callSelectStatus = p.callSelectStatus;
    huntCallClearedAtMember = p.huntCallClearedAtMember;
    CTIRedirectDestinationPartyInfo destination;
    destination.setFromApi(p.redirectionDestinationCdpnInfo, p.redirectionDestinationPartyNameInfo);
    redirectionDestinationInfo = destination;
}

CtiCallInfoChangeEventMsg::CtiCallInfoChangeEventMsg(const CtiCallInfoChangeEventSigs& p)
{
    fillCommon(*this, p);
    fillMultiMedia(*this, p);
    farEndpointType = p.farEndpointType;
    callingPartyInfoChange = p.callingPartyInfoChange;
    calledPartyInfoChange = p.calledPartyInfoChange;
    // The session id is left empty although the parameters carry one.
}
