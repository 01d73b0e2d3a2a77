#pragma once
// The dump of a new-call event record into a signal's dump buffer. The
// record type lives with the call-control signal sets; its dumpData calls
// dumpNewCallEvent(buffer, *this). Numbers follow the buffer's hex flag,
// which the dump sets at the calling party's address and leaves set.

#include "CtiInterface/CTIPartyInfo.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"

// The enumerator name of a call state; "" for a state outside the names.
const char* ctiCallStateName(uint32_t state);

namespace CtiNewCallDump {

// " HM-DN=" and " HM-Part=", only when the hunt member's number is set.
void huntMember(SdlDumpDataBuffer& b, const CTIHuntMemberInfo& member);
// Video capability, telepresence flag and screen count, nothing between.
void multiMediaCap(SdlDumpDataBuffer& b, const char* label, const CCtiApiDeviceCallMultiMediaCap& cap);
// Each byte of the address followed by a blank.
void ipv6Bytes(SdlDumpDataBuffer& b, const CCtiApiIpv6Addr& address);

template <class M>
void ids(SdlDumpDataBuffer& b, const M& m)
{
    m.lineHandle.dumpData(b);
    m.globalCallHandle.dumpData(b);
    m.callHandle.dumpData(b);
    b.addData(" Held");
    m.heldCallHandle.dumpData(b);
    b.addData(" State=");
    CtiDump::signedNumber(b, static_cast<int32_t>(m.callState));
    b.addData("(");
    b.addData(ctiCallStateName(m.callState));
    b.addData(")");
    b.addData(" Reason=");
    CtiDump::signedNumber(b, static_cast<int32_t>(m.callReason));
    b.addData(" Origin=");
    CtiDump::signedNumber(b, static_cast<int32_t>(m.callOrigin));
    b.addData(" DeviceName=");
    b.addData(m.deviceName.mString);
}

// One party with its pattern usage and device, in brackets; the calling
// party adds its globalized number.
template <class P>
void usageParty(SdlDumpDataBuffer& b, const char* label, const P& party)
{
    b.addData(label);
    party.dumpData(b);
    b.addData(" PU=");
    CtiDump::signedNumber(b, static_cast<int32_t>(party.mPath));
    b.addData(" Device=");
    b.addData(party.mDeviceName.mString);
    if constexpr (requires { party.mGlobalizedCgpn; }) {
        b.addData(" GlblCgpn=");
        b.addData(party.mGlobalizedCgpn.mString);
    }
    huntMember(b, party.mHuntMemberInfo);
    b.addData("]");
}

template <class M>
void parties(SdlDumpDataBuffer& b, const M& m)
{
    usageParty(b, " CGPN=[", m.callingPartyInfo);
    usageParty(b, " CDPN=[", m.calledPartyInfo);
    b.addData(" LRP=[");
    m.lastRedirectingPartyInfo.dumpData(b);
    b.addData("]");
    b.addData(" OCDPN=[");
    m.originalCalledPartyInfo.dumpData(b);
    b.addData("]");
}

template <class M>
void callFlags(SdlDumpDataBuffer& b, const M& m)
{
    if (m.userData.mCount > 0) {
        b.addData(" UserDataCount=");
        CtiDump::number(b, m.userData.mCount);
    }
    b.addData(" AuxData=");
    CtiDump::flag(b, m.auxilaryData != 0);
    b.addData(" FarEndZQId=");
    CtiDump::number(b, m.farEndpointDorvaneId);
    b.addData(" EndpointType=");
    CtiDump::signedNumber(b, static_cast<int32_t>(m.endpointType));
    b.addData(" RIU=");
    CtiDump::flag(b, m.bRemoteInUse);
    b.addData(" Privacy=");
    CtiDump::flag(b, m.bPrivacy);
    b.addData(" CallPresent=");
    CtiDump::flag(b, m.callPresentable);
    b.addData(" FeatPriority=");
    CtiDump::number(b, m.featurePriority);
    b.addData(" Feature=");
    CtiDump::signedNumber(b, static_cast<int32_t>(m.callWithFeature));
    b.addData(" AttrType=");
    CtiDump::number(b, m.callAttributeType);
    b.addData(" LineId [DN=");
    m.lineId.mLineDir.dumpData(b);
    b.addData(" Part=");
    m.lineId.mPartition.dumpData(b);
    b.addData("]");
    b.addData(" IPAddrMode=");
    CtiDump::signedNumber(b, static_cast<int32_t>(m.ipAddrMode));
    b.addData(" IsConsCallDueToRollover=");
    CtiDump::flag(b, m.bIsC);
    b.addData(" UniqCallRef=");
    m.UniqueProtocolCallRef.dumpData(b);
}

template <class M>
void media(SdlDumpDataBuffer& b, const M& m)
{
    b.addData(" CgpnIPv4Addr=");
    b.mHex = true;
    CtiDump::number(b, m.callingPartyIpAddr);
    b.addData(" CgpnIPv6Addr=");
    ipv6Bytes(b, m.callingPartyIpAddrV6);
    multiMediaCap(b, " CallingMultiMediaCap=", m.callingPartyMultiMediaCap);
    multiMediaCap(b, " CalledMultiMediaCap=", m.calledPartyMultiMediaCap);
    b.addData(" CallingPartyMultiMediaMask=");
    CtiDump::number(b, m.callingPartyMultiMediaBitMask);
    b.addData(" CalledPartyMultiMediaMask=");
    CtiDump::number(b, m.calledPartyMultiMediaBitMask);
    b.addData(" Session-ID: Device= ");
    m.sessionId.getDeviceUUID().dumpData(b);
    b.addData("; Remote= ");
    m.sessionId.getPeerUUID().dumpData(b);
}

}  // namespace CtiNewCallDump

template <class M>
void dumpNewCallEvent(SdlDumpDataBuffer& b, const M& m)
{
    CtiNewCallDump::ids(b, m);
    CtiNewCallDump::parties(b, m);
    CtiNewCallDump::callFlags(b, m);
    CtiNewCallDump::media(b, m);
}
