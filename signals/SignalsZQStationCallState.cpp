#include "signals/SignalsZQStationCallState.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kCallStateNames[] = {
    "CtiUnknownState",     "CtiIdleState",           "CtiOfferingState",
    "CtiAcceptedState",    "CtiDialtoneState",       "CtiDialingState",
    "CtiRingbackState",    "CtiBusyState",           "CtiConnectedState",
    "CtiProceedingState",  "CtiOnholdState",         "CtiOnholdPendingState",
    "CtiTransferOnHoldState", "CtiTransferOnholdPendingState", "CtiDisconnectedState",
    "CtiCallWaitingState", "CtiRemoteInUseState",    "CtiProgressingState",
    "CtiWhisperState",
};
constexpr size_t kCallStateNameCount = sizeof kCallStateNames / sizeof kCallStateNames[0];

// One trace line of a notice, built as text and added in one piece.
class TraceText {
public:
    TraceText& text(const char* label, const std::string& value)
    {
        mOut += label;
        mOut += value;
        return *this;
    }
    TraceText& num(const char* label, uint64_t value) { return text(label, std::to_string(value)); }
    TraceText& flag(const char* label, bool value) { return text(label, value ? "T" : "F"); }
    template <class H>
    TraceText& handle(const char* label, const H& h)
    {
        CTI_ULONG words[2];
        std::memcpy(words, &h, sizeof words);
        return text(label, std::to_string(words[0]) + "|" + std::to_string(words[1]));
    }
    TraceText& wide(const char* label, const CTIUnicodeLineDirName& name)
    {
        return text(label, CtiSig::wideTraceText(name.str().c_str(), name.length()));
    }
    TraceText& apiText(const char* label, const char* data, CTI_UINT length, size_t capacity)
    {
        return text(label, std::string(data, strnlen(data, std::min<size_t>(length, capacity))));
    }
    TraceText& party(const CTIPartyInfo& p);
    TraceText& calling(const char* label, const CTICallingPartyInfo& p);
    TraceText& called(const char* label, const CTICalledPartyInfo& p);
    TraceText& plain(const char* label, const CTIPartyInfo& p) { return text(label, "").party(p).text("]", ""); }
    TraceText& state(CtiCallState s)
    {
        num(" State=", s);
        if (s < kCallStateNameCount) text("(", kCallStateNames[s]).text(")", "");
        return *this;
    }
    TraceText& hex(const char* label, uint32_t value)
    {
        char v[16];
        std::snprintf(v, sizeof v, "0x%x", value);
        return text(label, v);
    }
    TraceText& bytes(const char* label, const CCtiApiIpv6Addr& a)
    {
        std::string v;
        char b[4];
        for (CTI_UINT k = 0; k < std::min<CTI_UINT>(a.mLength, sizeof a.mData); ++k) {
            std::snprintf(b, sizeof b, "%02x", a.mData[k]);
            v += b;
        }
        return text(label, v);
    }
    TraceText& session(const CCtiApiSessionID& id)
    {
        const auto& d = id.getDeviceUUID();
        const auto& p = id.getPeerUUID();
        return apiText(" DevUUID=", d.mData, d.mLength, sizeof d.mData - 1)
            .apiText(" PeerUUID=", p.mData, p.mLength, sizeof p.mData - 1);
    }
    void to(SdlDumpDataBuffer& b) const { b.addData(mOut); }

private:
    std::string mOut;
};

TraceText& TraceText::party(const CTIPartyInfo& p)
{
    text(" DN=", p.mDN.str()).text(" uDN=", p.mUnmodifiedDN.str()).flag(" NumPI=", p.mNumberPI);
    text(" Part=", p.mPartition.str()).text(" VmBox=", p.mVoiceMailbox.str()).num(" NumType=", p.mNumberType);
    const CTIURL& u = p.mURL;
    if (!u.user.isEmpty() || !u.host.isEmpty() || u.urlType != CTI_NO_URL) {
        num(" URL [ Type=", u.urlType).text(" User=", u.user.str()).text(" Host=", u.host.str());
        num(" Port=", u.port).num(" Transport=", u.transport).text("]", "");
    }
    text(" Name=", p.mDisplayName.str()).wide(" UniName=", p.mUnicodeDisplayName).flag(" NamePI=", p.mNamePI);
    return num(" Locale=", p.mUserLocale);
}

// The hunt member only when it names a line.
template <class P>
void huntMember(TraceText& t, const P& p)
{
    if (p.mHuntMemberInfo.mDn.isEmpty()) return;
    t.text(" HuntDN=", p.mHuntMemberInfo.mDn.str()).text(" HuntPart=", p.mHuntMemberInfo.mPartition.str());
}

TraceText& TraceText::calling(const char* label, const CTICallingPartyInfo& p)
{
    text(label, "").party(p).num(" PU=", p.mPath).text(" Dev=", p.mDeviceName.str());
    text(" GCgpn=", p.mGlobalizedCgpn.str());
    huntMember(*this, p);
    return text("]", "");
}

TraceText& TraceText::called(const char* label, const CTICalledPartyInfo& p)
{
    text(label, "").party(p).num(" PU=", p.mPath).text(" Dev=", p.mDeviceName.str());
    huntMember(*this, p);
    return text("]", "");
}

void callHead(TraceText& t, const CtiCallEventIds& m)
{
    t.handle(" LH=", m.lineHandle).handle(" CH=", m.callHandle).handle(" GCH=", m.globalCallHandle);
}

// The four parties every notice has.
void commonParties(TraceText& t, const CtiCallEventMsgCommon& m)
{
    t.calling(" CGPN=[", m.callingPartyInfo).called(" CDPN=[", m.calledPartyInfo);
    t.plain(" LRP=[", m.lastRedirectingPartyInfo).plain(" OCDPN=[", m.originalCalledPartyInfo);
}

void lineId(TraceText& t, const CCtiApiLineId& id)
{
    t.apiText(" LineDN=", id.mLineDir.mData, id.mLineDir.mLength, sizeof id.mLineDir.mData - 1);
    t.apiText(" LinePart=", id.mPartition.mData, id.mPartition.mLength, sizeof id.mPartition.mData - 1);
}

uint32_t apiLength(const char* data, CTI_UINT length, size_t capacity)
{
    return static_cast<uint32_t>(strnlen(data, std::min<size_t>(length, capacity)));
}

}  // namespace

namespace CtiSig {

uint32_t textBytes(const CTIPartyInfo& p)
{
    return p.mDN.length() + p.mUnmodifiedDN.length() + p.mURL.user.length() + p.mURL.host.length() +
           p.mPartition.length() + p.mVoiceMailbox.length() + p.mDisplayName.length() +
           static_cast<uint32_t>(p.mUnicodeDisplayName.length());
}

uint32_t textBytes(const CTICallingPartyInfo& p)
{
    return textBytes(static_cast<const CTIPartyInfo&>(p)) + p.mDeviceName.length() + p.mGlobalizedCgpn.length() +
           p.mHuntMemberInfo.mDn.length() + p.mHuntMemberInfo.mPartition.length();
}

uint32_t textBytes(const CTICalledPartyInfo& p)
{
    return textBytes(static_cast<const CTIPartyInfo&>(p)) + p.mDeviceName.length() + p.mHuntMemberInfo.mDn.length() +
           p.mHuntMemberInfo.mPartition.length();
}

uint32_t textBytes(const CCtiApiSessionID& id)
{
    const auto& d = id.getDeviceUUID();
    const auto& p = id.getPeerUUID();
    return apiLength(d.mData, d.mLength, sizeof d.mData - 1) + apiLength(p.mData, p.mLength, sizeof p.mData - 1);
}

}  // namespace CtiSig

namespace {
uint32_t commonTextBytes(const CtiCallEventMsgCommon& m)
{
    return CtiSig::textBytes(m.callingPartyInfo) + CtiSig::textBytes(m.calledPartyInfo) +
           CtiSig::textBytes(m.lastRedirectingPartyInfo) + CtiSig::textBytes(m.originalCalledPartyInfo);
}
}  // namespace

CtiCallStateRecord::CtiCallStateRecord()
{
    callReason = static_cast<CtiCallReason>(kCtiUnknownCallReason);
    OverallCallSecurityStatus = CtiOverallCallSecurityStatus_NotAuthenticated;
    ipAddrMode = DeviceIpAddrMode_unknown;
}

uint32_t CtiCallStateRecord::textBytes() const { return commonTextBytes(*this) + CtiSig::textBytes(redirectionDestinationInfo); }

CtiCallInfoChangeRecord::CtiCallInfoChangeRecord() { callReason = static_cast<CtiCallReason>(kCtiUnknownCallReason); }

uint32_t CtiCallInfoChangeRecord::textBytes() const { return commonTextBytes(*this) + CtiSig::textBytes(sessionId); }

CtiNewCallRecord::CtiNewCallRecord()
{
    callReason = static_cast<CtiCallReason>(kCtiUnknownCallReason);
    callOrigin = static_cast<CtiCallOrigin>(kCtiCallOriginUnavailable);
    callPresentable = true;
    featurePriority = 1;
    ipAddrMode = DeviceIpAddrMode_unknown;
}

uint32_t CtiNewCallRecord::textBytes() const
{
    return deviceName.length() + commonTextBytes(*this) + CtiSig::textBytes(sessionId);
}

void traceCallState(SdlDumpDataBuffer& b, const CtiCallStateEventMsg& m)
{
    TraceText t;
    callHead(t, m);
    t.state(m.callState).num(" Reason=", m.callReason).num(" Cause=", m.stateChangeCause);
    commonParties(t, m);
    if (!(static_cast<const CTIPartyInfo&>(m.redirectionDestinationInfo) == CTIPartyInfo()))
        t.plain(" RDP=[", m.redirectionDestinationInfo);
    t.flag(" Aux=", m.auxilaryData != 0).flag(" RemoteInUse=", m.bRemoteInUse).flag(" Privacy=", m.bPrivacy);
    t.flag(" ConsRollover=", m.bIsC).num(" FarNode=", m.farEndpointDorvaneId).num(" EpType=", m.endpointType);
    t.num(" SsFeature=", m.zqSsFeature).num(" SecStat=", m.OverallCallSecurityStatus);
    t.num(" Select=", m.callSelectStatus).num(" Feature=", m.callWithFeature);
    t.num(" HuntCleared=", m.huntCallClearedAtMember).num(" IPAddrMode=", m.ipAddrMode);
    t.hex(" IPv4=", m.callingPartyIpAddr).bytes(" IPv6=", m.callingPartyIpAddrV6);
    t.to(b);
}

void traceCallInfoChange(SdlDumpDataBuffer& b, const CtiCallInfoChangeEventMsg& m)
{
    TraceText t;
    callHead(t, m);
    t.num(" Reason=", m.callReason).num(" EpType=", m.farEndpointType);
    t.flag(" CgChanged=", m.callingPartyInfoChange).flag(" CdChanged=", m.calledPartyInfoChange);
    commonParties(t, m);
    t.flag(" RemoteInUse=", m.bRemoteInUse).flag(" Privacy=", m.bPrivacy).num(" Feature=", m.callWithFeature);
    t.num(" Attr=", m.callAttributeType);
    lineId(t, m.lineId);
    t.num(" CgMM=", m.callingPartyMultiMediaBitMask).num(" CdMM=", m.calledPartyMultiMediaBitMask).session(m.sessionId);
    t.to(b);
}

void traceNewCall(SdlDumpDataBuffer& b, const SdlProcessId& cti, const CtiNewCallEventMsg& m)
{
    TraceText t;
    t.text(" CTI=(", std::to_string(cti.mSdlNodeId) + "," + std::to_string(cti.mSdlAppId) + "," +
                         std::to_string(cti.mSdlProcessNumber) + "," + std::to_string(cti.mSdlProcessInstance) + ")");
    callHead(t, m);
    t.handle(" HeldCH=", m.heldCallHandle).state(m.callState).num(" Reason=", m.callReason).num(" Origin=", m.callOrigin);
    t.text(" Dev=", m.deviceName.str());
    commonParties(t, m);
    t.flag(" Aux=", m.auxilaryData != 0).flag(" RemoteInUse=", m.bRemoteInUse).flag(" Privacy=", m.bPrivacy);
    t.flag(" Presentable=", m.callPresentable).num(" Priority=", m.featurePriority).flag(" ConsRollover=", m.bIsC);
    t.num(" FarNode=", m.farEndpointDorvaneId).num(" EpType=", m.endpointType).num(" Feature=", m.callWithFeature);
    t.num(" Attr=", m.callAttributeType);
    lineId(t, m.lineId);
    t.num(" UserData=", m.userData.mCount).num(" IPAddrMode=", m.ipAddrMode).hex(" IPv4=", m.callingPartyIpAddr);
    t.bytes(" IPv6=", m.callingPartyIpAddrV6).session(m.sessionId);
    t.to(b);
}
