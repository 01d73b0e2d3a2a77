// Calls the session makes up itself go the road of the station's: each
// helper builds the station-style notice and queues it for the session, so
// the client gets it through the same event transition, after the current
// one has finished.

#include <cstdio>

#include "server/session/CTIHandler.h"
#include "server/session/CTIHandlerCallFabricated.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"

namespace {

const char* const kParkDevice = "CtiParkDevice";
constexpr uint32_t kOriginInternal = 1;
constexpr uint32_t kNotAuthenticated = 1;
constexpr uint32_t kIpAddrModeUnknown = 3;
constexpr uint32_t kFeaturePark = 5;
constexpr uint32_t kDefaultFeaturePriority = 1;
constexpr size_t kDigits = 49;

using session::FabricatedCall;

bool presented(session::PresInd pi) { return pi != session::kPresentationRestricted; }

CTILineDir lineDir(const CCtiApiCtiLineDir& d)
{
    return CTILineDir(std::string(d.c_str(), std::min<size_t>(d.length(), kDigits)));
}

// The reference of a made-up call: 0, its call id, its leg and 0, as 32
// upper-case hexadecimal digits.
std::string callReference(const FabricatedCall& c)
{
    char text[33];
    std::snprintf(text, sizeof text, "%08X%08X%08X%08X", 0u, static_cast<unsigned>(c.globalCallHandle.mCallId),
                  static_cast<unsigned>(c.callHandle.mCallLegId), 0u);
    return text;
}

void fillParty(CTIPartyInfo& p, const CCtiApiCtiLineDir& dn, const CCtiApiCtiLineDir& unmodified, session::PresInd pi,
               const CCtiApiPartition& partition, const CCtiApiPartyDisplayNameInfo& name)
{
    p.mDN = lineDir(dn);
    p.mUnmodifiedDN = lineDir(unmodified);
    p.mNumberPI = presented(pi);
    p.mPartition = partition.c_str();
    p.mDisplayName = name.displayName.c_str();
    p.mUnicodeDisplayName = name.unicodeDisplayName.mData;
    p.mNamePI = name.pi;
    p.mUserLocale = name.userLocale;
}

// The parties of the new-call and call-state records.
template <class Record>
void fillParties(Record& r, const FabricatedCall& c)
{
    r.dorvaneId = static_cast<SdlNodeId>(c.dorvaneId);
    r.lineHandle = c.lineHandle;
    r.globalCallHandle = c.globalCallHandle;
    r.callHandle = c.callHandle;
    r.callState = c.callState;
    r.callReason = static_cast<CtiCallReason>(c.callReason);
    r.ipAddrMode = static_cast<CtiIpAddrMode>(kIpAddrModeUnknown);
    fillParty(r.callingPartyInfo, c.callingParty, c.uCgPn, c.cgpnPi, c.cgPartition, c.callingPartyName);
    fillParty(r.calledPartyInfo, c.calledParty, c.uCdPn, c.cdpnPi, c.cdPartition, c.calledPartyName);
    fillParty(r.originalCalledPartyInfo, c.originalCalledParty, c.uOCdPn, c.ocdpnPi, c.oCdPartition,
              c.originalCalledPartyName);
    fillParty(r.lastRedirectingPartyInfo, c.lastRedirectingParty, c.uLRPn, c.lrpnPi, c.lrpPartition,
              c.lastRedirectingPartyName);
    r.calledPartyInfo.mVoiceMailbox = lineDir(c.calledPartyVMbox);
    r.originalCalledPartyInfo.mVoiceMailbox = lineDir(c.originalCalledPartyVMbox);
    r.lastRedirectingPartyInfo.mVoiceMailbox = lineDir(c.lastRedirectingPartyVMbox);
    r.callingPartyInfo.mDeviceName = c.callingdeviceName.c_str();
    r.callingPartyInfo.mHuntMemberInfo = GetCTIHuntMemberInfo(c.cgpnHMInfo);
    r.callingPartyInfo.mPath = c.cgpnPU;
    r.calledPartyInfo.mPath = c.cdpnPU;
}

CCtiApiPartyDnInfo apiParty(const CCtiApiCtiLineDir& dn, const CCtiApiCtiLineDir& unmodified, session::PresInd pi,
                            const CCtiApiPartition& partition)
{
    CCtiApiPartyDnInfo p;
    p.dn = lineDir(dn).c_str();
    p.unmodifiedDn = lineDir(unmodified).c_str();
    p.pi = presented(pi);
    p.partition = partition;
    return p;
}

}  // namespace

void CTIHandler::sendNewCallEvent(const FabricatedCall& c)
{
    CtiNewCallEventMsg m;
    fillParties(m, c);
    m.deviceName = kParkDevice;
    m.callOrigin = static_cast<CtiCallOrigin>(kOriginInternal);
    m.callPresentable = true;
    m.featurePriority = kDefaultFeaturePriority;
    m.UniqueProtocolCallRef = callReference(c).c_str();
    output(CtiNewCallNotify(processId(), m), processId(), kNormalPriority);
}

void CTIHandler::sendCallStateChangedEvent(const FabricatedCall& c)
{
    CtiCallStateEventMsg m;
    fillParties(m, c);
    m.calledPartyInfo.mHuntMemberInfo = GetCTIHuntMemberInfo(c.cdpnHMInfo);
    m.stateChangeCause = static_cast<CtiCallStateChangeCause>(0);
    m.zqSsFeature = kFeaturePark;
    m.OverallCallSecurityStatus = static_cast<CtiOverallCallSecurityStatus>(kNotAuthenticated);
    output(CtiCallStateNotify(m), processId(), kNormalPriority);
}

void CTIHandler::sendExistingCallEvent(const FabricatedCall& c)
{
    CtiExistingCallEventSigs e;
    e.dorvaneId = static_cast<uint32_t>(c.dorvaneId);
    e.lineHandle = c.lineHandle;
    e.globalCallHandle = c.globalCallHandle;
    e.callHandle = c.callHandle;
    e.callState = c.callState;
    e.callReason = c.callReason;
    e.deviceName = kParkDevice;
    e.callOrigin = kOriginInternal;
    e.stateChangeCause = static_cast<CtiCallStateChangeCause>(0);
    e.zqSsFeature = 0;
    e.OverallCallSecurityStatus = kNotAuthenticated;
    e.callPresentable = true;
    e.featurePriority = kDefaultFeaturePriority;
    e.ipAddrMode = kIpAddrModeUnknown;
    e.more = true;
    e.UniqueProtocolCallRef = callReference(c).c_str();
    e.nConf = 0;
    e.callingPartyInfo = apiParty(c.callingParty, c.uCgPn, c.cgpnPi, c.cgPartition);
    e.calledPartyInfo = apiParty(c.calledParty, c.uCdPn, c.cdpnPi, c.cdPartition);
    e.calledPartyInfo.voiceMailbox = lineDir(c.calledPartyVMbox).c_str();
    e.originalCalledPartyInfo = apiParty(c.originalCalledParty, c.uOCdPn, c.ocdpnPi, c.oCdPartition);
    e.originalCalledPartyInfo.voiceMailbox = lineDir(c.originalCalledPartyVMbox).c_str();
    e.lastRedirectingNumberInfo = apiParty(c.lastRedirectingParty, c.uLRPn, c.lrpnPi, c.lrpPartition);
    e.lastRedirectingNumberInfo.voiceMailbox = lineDir(c.lastRedirectingPartyVMbox).c_str();
    e.callingPartyNameInfo = c.callingPartyName;
    e.calledPartyNameInfo = c.calledPartyName;
    e.originalCalledPartyNameInfo = c.originalCalledPartyName;
    e.lastRedirectingPartyNameInfo = c.lastRedirectingPartyName;
    e.callingPartyDeviceName = c.callingdeviceName;
    e.cgpnHuntMemberInfo = c.cgpnHMInfo;
    e.cdpnHuntMemberInfo = c.cdpnHMInfo;
    e.cgpnPath = c.cgpnPU;
    e.cdpnPath = c.cdpnPU;
    output(CtiExistingCallNotify(processId(), e), processId(), kNormalPriority);
}
