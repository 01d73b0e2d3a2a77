#include "signals/SignalsSupplementaryNotify.h"

namespace {

// What the stated sizes count beside the texts: the request's own fixed
// bytes with the header and user word, each feature entry, the event's
// start, end and closing parts, its party and monitor-update records, a
// monitor parameter record, and a mobility event's numbers.
constexpr uint32_t kNotifyCounted = SdlSignal::kHeaderSize + 4 + 150;
constexpr uint32_t kFeatureEntryCounted = 36;
constexpr uint32_t kStartCounted = 229;
constexpr uint32_t kEndCounted = 85;
constexpr uint32_t kEventTailCounted = 18;
constexpr uint32_t kPartyCounted = 40;
constexpr uint32_t kMonitorUpdateCounted = 16;
constexpr uint32_t kMonitorParamsCounted = 8;
constexpr uint32_t kMobilityCounted = 17;

uint32_t nameCount(const DisplayNameInfo& n)
{
    return static_cast<uint32_t>(n.displayName.length() + n.unicodeDisplayName.length());
}

// Entries of a fixed array a trace walks: the count, at most the array.
uint32_t walked(uint32_t count)
{
    return std::min<uint32_t>(count, kCtiEventCalls);
}

void traceStart(CtiSig::SsTrace& t, const StartData& d)
{
    t.k.text(" CName="), t.value(d.controllerDisplayNameInfo);
    if (!d.controllerLineCepn.isEmpty()) t.s(" cCepn=", d.controllerLineCepn);
    t.k.text(" RName="), t.value(d.requestorDisplayNameInfo);
    if (!d.requestorLineCepn.isEmpty()) t.s(" rCepn=", d.requestorLineCepn);
    t.u(" SGCID=(", d.survivingGlobalCallId.dorvaneId), t.u(",", d.survivingGlobalCallId.callId), t.k.text(")");
    t.u(" SCCT=", d.survivingCallCallType), t.u(" numOGCID=", d.numberOfOGCID);
    for (uint32_t i = 0; i < walked(d.numberOfOGCID); ++i) {
        t.u(" OGCID[", i), t.u("]=(", d.otherGlobalCallId[i].dorvaneId), t.u(",", d.otherGlobalCallId[i].callId);
        t.k.text(")"), t.u(" OCCT[", i), t.u("]=", d.otherCallCallType[i]);
    }
}

void traceEnd(CtiSig::SsTrace& t, const EndData& d)
{
    t.b(" endData.suc=", d.success), t.u(" numIdleCi=", d.numberOfIdleCi);
    for (uint32_t i = 0; i < walked(d.numberOfIdleCi); ++i) t.u(" Ci[", i), t.u("]=", d.idleCi[i]);
}

void traceParty(CtiSig::SsTrace& t, const CtiPartyInfoData& p)
{
    t.u(" ci=", p.ci), t.s(" partition=", p.partition), t.v(" dn=", p.dn);
    t.s(" displayName=", p.partyDisplayNameInfo.nameInfo.displayName), t.s(" deviceName=", p.deviceName);
    t.s(" targetDevName=", p.targetDeviceName), t.i(" forkingDevType=", static_cast<int32_t>(p.forkingDeviceType));
    t.s(" forkingDevName=", p.forkingDeviceName), t.s(" forkingClustName=", p.forkingClusterName);
    t.s(" gatewaycallprotocolref=", p.gatewaycallprotocolreference);
}

}  // namespace

uint32_t CtiEventParties::countedTexts() const
{
    return ssTextLength(controllerLineCepn) + ssTextLength(requestorLineCepn) + ssTextLength(controllerDeviceName) +
           ssTextLength(requestorDeviceName) + ssTextLength(targetDeviceName) + nameCount(controllerDisplayNameInfo) +
           nameCount(requestorDisplayNameInfo) + ssTextLength(controllerHuntMemberLineCEPN) +
           ssTextLength(requestorHuntMemberLineCEPN) + (monitorParamsPtr ? kMonitorParamsCounted : 0);
}

uint32_t CTIEvent::countedSize() const
{
    const MonitorTerminationData& m = monitorTerminationData;
    uint32_t n = kStartCounted + startData.countedTexts() + kEndCounted + endData.countedTexts() + kEventTailCounted;
    n += ssTextLength(parkData.parkPartition) + ssTextLength(parkData.parkDN) + ssTextLength(m.origSupervisorDeviceName) +
         ssTextLength(m.targetPartition) + m.targetDn.length();
    if (const auto& p = ctiPartyInfoDataPtr) {
        n += kPartyCounted + p->dn.length() + nameCount(p->partyDisplayNameInfo.nameInfo);
        for (const DVNString* s : {&p->partition, &p->deviceName, &p->targetDeviceName, &p->forkingDeviceName,
                                   &p->forkingClusterName, &p->gatewaycallprotocolreference})
            n += ssTextLength(*s);
    }
    if (const auto& u = ctiMonitorUpdateDataPtr)
        n += kMonitorUpdateCounted + ssTextLength(u->requestingDeviceName) + ssTextLength(u->targetDeviceName);
    return n;
}

void CTIEvent::trace(CtiSig::SsTrace& t) const
{
    if (eventType == NO_EVENT) return t.k.text(" CTI event not set.");
    t.i(" eventType=", static_cast<int32_t>(eventType)), t.u(" transId=", transactionId);
    switch (eventType) {
    case TRANSFER_START: case CONFERENCE_START: case BARGE_START: case CBARGE_START:
        return traceStart(t, startData);
    case TRANSFER_END: case TRANSFER_ABANDONED: case CONFERENCE_END: case BARGE_END: case CBARGE_END:
        return traceEnd(t, endData);
    case CALL_PARK_NON_DIRECTED:
        return t.s(" parkData.ParkPartition =", parkData.parkPartition), t.s(" parkData.parkDN =", parkData.parkDN);
    case RECORDING_START: case MONITORING_START: case RECORDING_MEDIA_START:
        t.s(" targetDevName=", startData.targetDeviceName);
        if (const auto& p = startData.monitorParamsPtr)
            t.i(" activeMode=", static_cast<int32_t>(p->activeMonitorMode)), t.i(" activeTone=", static_cast<int32_t>(p->activeToneDirection));
        return;
    case RECORDING_PARTY_INFO: case MONITORING_PARTY_INFO: case MONITORED_PARTY_INFO:
        if (ctiPartyInfoDataPtr) traceParty(t, *ctiPartyInfoDataPtr);
        return;
    case RECORDING_END: case MONITORING_END:
        return t.s(" targetDevName=", endData.targetDeviceName);
    case MONITORING_ERROR: case RECORDING_ERROR:
        return t.u(" causeVal=", errorData.causeVal), t.i(" errorVal=", static_cast<int32_t>(errorData.errorVal));
    case MONITORING_UPDATE:
        if (const auto& u = ctiMonitorUpdateDataPtr)
            t.i(" upd_mode=", static_cast<int32_t>(u->monitorParams.activeMonitorMode)),
                t.i(" upd_tone=", static_cast<int32_t>(u->monitorParams.activeToneDirection));
        return;
    case START_SEND_MEDIA_TO_BIB:
        return t.s(" targetDevName=", startData.targetDeviceName);
    case START_SEND_MEDIA_TO_BIB_END:
        return t.b(" endData.success=", endData.success), t.s(" targetDevName=", endData.targetDeviceName);
    case START_SEND_MEDIA_TO_BIB_ERROR: case STOP_SEND_MEDIA_TO_BIB_ERROR:
        return t.i(" errorVal=", static_cast<int32_t>(errorData.errorVal));
    default:
        return;
    }
}

uint32_t MobilityEvent::dataSize() const
{
    return kMobilityCounted + ccPtyNumDataSize(hoNumber) + ccPtyNumDataSize(callerId);
}

bool MobilityEvent::extract(SdlByteReader& in)
{
    return CtiSig::asForm(wire()).get(in, *this);
}

void MobilityEvent::insert(SdlByteWriter& out) const
{
    CtiSig::asForm(wire()).put(out, *this);
}

SsNotifyReqMsg::SsNotifyReqMsg()
{
    precLvl.precedenceLv = kDefaultPrecedenceLevel;
    notifyMessageInfo.userLocale = USER_LOCALE_ENGLISH_UNITED_STATES;
    promptStatusMessageInfo.userLocale = USER_LOCALE_ENGLISH_UNITED_STATES;
}

ConferencePartyInfo& SsNotifyReqMsg::conferencePartyInfoInstance()
{
    if (!conferencePartyInfoPtr) conferencePartyInfoPtr.emplace();
    return *conferencePartyInfoPtr;
}

uint32_t SsNotifyReq::statedDataSize() const
{
    const SsNotifyReqMsg& m = varSsNotifyReqMsg;
    uint32_t n = kNotifyCounted;
    for (const FeatureActEntry& e : m.featActData.feature) n += kFeatureEntryCounted + ssTextLength(e.ssName);
    n += ssTextLength(m.partitionSearchSpace) + ssTextLength(m.onBehalfOf) + ssTextLength(m.mDeviceName) +
         ssTextLength(m.deviceCepn);
    n += nameCount(m.connectedDisplayNameInfo.nameInfo) + nameCount(m.notifyMessageInfo) + nameCount(m.promptStatusMessageInfo);
    for (const CcPtyNum* p : {&m.dn, &m.rn, &m.mobilityEvent.hoNumber, &m.mobilityEvent.callerId}) n += ccPtyNumDataSize(*p);
    n += m.ctiEvent.countedSize() + m.dvnFeatureData.countedSize();
    if (m.conferencePartyInfoPtr) n += m.conferencePartyInfoPtr->countedSize();
    return n;
}

void SsNotifyReq::trace(CtiSig::BufferSink& sink, const SsNotifyReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("SsType=", m.ssType), t.u(" SsKey=", m.ssKey), t.u(" SsNode=", m.ssNode), t.u(" SsParty=", m.ss);
    t.u(" SsCause=", m.ssCause), t.b(" playToneRequest=", m.playToneRequest), t.s(" partitionSearchSpace=", m.partitionSearchSpace);
    t.n(" dn=", m.dn), t.k.text(" cNameInfo="), t.value(m.connectedDisplayNameInfo.nameInfo);
    t.i(" pi: ", static_cast<int32_t>(m.connectedDisplayNameInfo.pi)), t.n(" SsRN=", m.rn);
    t.k.text(" notifyMsg="), t.value(m.notifyMessageInfo), t.k.text(" proStatMsg="), t.value(m.promptStatusMessageInfo);
    t.s(" Behalf=", m.onBehalfOf), t.b(" chDisplay=", m.changeDisplayIsSet);
    if (m.globalCallId.dorvaneId != 0 || m.globalCallId.callId != 0)
        t.u(" NewGCI=(", m.globalCallId.dorvaneId), t.u(",", m.globalCallId.callId), t.k.text(")");
    else
        t.k.text(" GCI not set.");
    if (m.conferencePartyInfoPtr && m.conferencePartyInfoPtr->confActionFlag != ConfActionFlag::Null)
        m.conferencePartyInfoPtr->trace(t);
    else
        t.k.text(" confPartyInfo not set");
    m.ctiEvent.trace(t);
    const FeatureActData& f = m.featActData;
    if (f.featActionFlag != FeatActionFlag::Null)
        t.i(" featActionFlag=", static_cast<int32_t>(f.featActionFlag)), t.u(" numOfEntry=", f.numOfEntry),
            t.i(" callType=", static_cast<int32_t>(f.callType));
    else
        t.k.text(" featActData not set.");
    t.i(" applyInstruction=", static_cast<int32_t>(m.applyInstruction));
    const SdlProcessId& p = m.lineControlPid;
    t.u(" LineControlPid=(", p.mSdlNodeId), t.u(",", p.mSdlAppId), t.u(",", p.mSdlProcessNumber);
    t.u(",", p.mSdlProcessInstance), t.k.text(")");
    t.b(" PLIsSet=", m.precLvlIsSet), t.u(" PL=", m.precLvl.precedenceLv), t.u(" PLDmn=", m.precLvl.precedenceDm);
    t.s(" deviceCEPN=", m.deviceCepn), t.i(" specialInfo =", static_cast<int32_t>(m.specialInfo));
    t.value(m.dvnFeatureData), t.value(m.confidentialAccessLevelInfo);
}

namespace CtiSig {

void Field<FeatureActData>::put(SdlByteWriter& w, const FeatureActData& v)
{
    w.put32(static_cast<uint32_t>(v.featActionFlag));
    w.put32(v.numOfEntry);
    w.put32(static_cast<uint32_t>(v.callType));
    for (const FeatureActEntry& e : v.feature) Field<FeatureActEntry>::put(w, e);
}

bool Field<FeatureActData>::get(SdlByteReader& r, FeatureActData& v)
{
    uint32_t flag, callType;
    if (!r.get32(flag) || !r.get32(v.numOfEntry) || !r.get32(callType)) return false;
    v.featActionFlag = static_cast<FeatActionFlag>(flag);
    v.callType = static_cast<FeatureCallType>(callType);
    for (FeatureActEntry& e : v.feature)
        if (!Field<FeatureActEntry>::get(r, e)) return false;
    return true;
}

}  // namespace CtiSig
