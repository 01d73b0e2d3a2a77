#include "signals/SignalsSupplementaryDigitAnalysis.h"

namespace {

// The fixed parts the stated sizes count, and each notify pattern's.
constexpr uint32_t kDaReqCounted = 56;
constexpr uint32_t kDaResCounted = 148;
constexpr uint32_t kNotifyPattCounted = 36;

uint32_t nameCount(const DisplayNameInfo& n)
{
    return static_cast<uint32_t>(n.displayName.length() + n.unicodeDisplayName.length());
}

void text(CtiSig::SsTrace& t, const char* label, const std::string& s)
{
    t.k.text(label), t.k.text(s.c_str());
}

// An intercept pattern and a monitor pattern differ only in their labels.
struct PatternLabels {
    const char* partition;
    const char* pattern;
    const char* routePattern;
    const char* where;
    const char* pid;
    const char* ssType;
    const char* notifyType;
};
constexpr PatternLabels kIntercept{" InterceptPartition=", " InterceptPattern=", " InterceptRPRE=", " where ", " PID=",
                                   "SsType=", "NotifySsType="};
constexpr PatternLabels kMonitor{" MonitorPartition=", " MonitorPattern=", " MonitorRPRE=", " MonitorWhere ", " MonitorPID=",
                                 "MonitorSsType=", "MonitorNotifySsType="};

void tracePattern(CtiSig::SsTrace& t, const NotifyPatt& p)
{
    const PatternLabels& l = p.ssNotifyType == SS_INTERCEPT ? kIntercept : kMonitor;
    text(t, l.partition, p.partition), text(t, l.pattern, p.path), text(t, l.routePattern, p.routePatt);
    if (!p.whereClause.empty()) text(t, l.where, p.whereClause);
    t.pid(l.pid, p.sdlProcessId), t.u(l.ssType, p.ssType), t.u(" SsKey=", p.ssKey);
    t.i(l.notifyType, static_cast<int32_t>(p.ssNotifyType));
}

void traceDial(CtiSig::SsTrace& t, const DaResMsg& m)
{
    t.n(" PretransformCgpn=", m.pretransformCallingPartyNumber), t.n(" Cgpn=", m.callingNumber);
    if (m.callingNumber.mPi == 1) t.k.text(" DoNotPresent");
    t.s(" DialingPartition=", m.dialingPartition), t.s(" DialingPattern=", m.dialingPatt);
    t.s(" DialingRPRE=", m.dialingRoutePatt);
    if (!m.dialingWhere.isEmpty()) t.s(" where ", m.dialingWhere);
    t.pid(" PID=", m.dialingSdlProcessId), t.n(" PretransformCdpn=", m.pretransformCalledPartyNumb);
    t.s(" PretransformTags=", m.pretransformTagsList), t.s(" PretransformPos=", m.pretransformPositionalMatchList);
    t.n(" CollectedDigits=", m.collectedDigits), t.s(" Tags=", m.tagsList), t.s(" Pos=", m.positionalMatchList);
    t.s(" CalledPartyDevicePoolPkid=", m.calledPartyDevicePoolPkid), t.u(" eccTransactionId=", m.eccTransactionId);
    t.b(" isCdpnNonPreemptable=", m.isCdpnNonPreemptable), t.b(" isCgpnNonPreemptable=", m.isCgpnNonPreemptable);
}

const char* potentialMatchesText(PotentialMatches pm)
{
    switch (pm) {
    case NoPotentialMatchesExist: return " NoPotentialMatchesExist";
    case PotentialMatchesExist: return " PotentialMatchesExist";
    case ExclusivelyOffNetPotentialMatchesExist: return " ExclusivelyOffNetPotentialMatchesExist";
    default: return " ForegoPotentialMatches";
    }
}

}  // namespace

uint32_t DaReq::statedDataSize() const
{
    const DaReqMsg& m = varDaReqMsg;
    return kHeaderSize + kDaReqCounted + ccPtyNumDataSize(m.fullyQualifiedCallingNumber) + ccPtyNumDataSize(m.callingNumber) +
           ccPtyNumDataSize(m.dialedDigits) + ssTextLength(m.partitionSearchSpace) + ssTextLength(m.callingUser) +
           ssTextLength(m.origCallableEPName) + ssTextLength(m.deviceCepn) + ssTextLength(m.cgpnLineCepn);
}

void DaReq::trace(CtiSig::BufferSink& sink, const DaReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u(" CI=", m.ci), t.n(" Fqdn=", m.fullyQualifiedCallingNumber), t.n(" Cgpn=", m.callingNumber);
    t.n(" DialedNum=", m.dialedDigits), t.u(" requestID=", m.requestID);
    t.i(" DigitAnalysisComplexity=", static_cast<int32_t>(m.digitAnalysisComplexity)), t.s(" CallingUser=", m.callingUser);
    t.u(" IgnoreIntercept=", m.ignoreInt);
    t.k.text(" callingDeviceName="), t.k.text(std::string_view(m.deviceName, strnlen(m.deviceName, sizeof m.deviceName)));
}

uint32_t DaRes::statedDataSize() const
{
    const DaResMsg& m = varDaResMsg;
    uint32_t n = kHeaderSize + kDaResCounted;
    for (const CcPtyNum* p : {&m.dialedDigits, &m.pretransformCallingPartyNumber, &m.callingNumber,
                              &m.pretransformCalledPartyNumb, &m.collectedDigits, &m.fullyQualifiedCalledPartyNumber})
        n += ccPtyNumDataSize(*p);
    n += nameCount(m.eccModifiedCallingName) + nameCount(m.eccModifiedCalledName) + nameCount(m.displayNameInfo.nameInfo);
    for (const NotifyPatt& p : m.daNotifyPatt.notifyPatt) {
        n += kNotifyPattCounted;
        for (const std::string* s : {&p.partition, &p.path, &p.routePatt, &p.whereClause, &p.dNCepn, &p.patt})
            n += static_cast<uint32_t>(s->size());
    }
    for (const DVNString* s : {&m.dialingPartition, &m.dialingPatt, &m.dialingRoutePatt, &m.dialingWhere,
                               &m.pretransformTagsList, &m.pretransformPositionalMatchList, &m.tagsList,
                               &m.positionalMatchList, &m.sarNeighborhood, &m.aarDestinationMask, &m.withTags, &m.withValues,
                               static_cast<const DVNString*>(&m.callableEPName), static_cast<const DVNString*>(&m.numPlanPkid),
                               &m.voiceMailCallingSearchSpace, &m.networkDomain, &m.extRecord.key, &m.calledPartyDevicePoolPkid,
                               &m.destRouteString, static_cast<const DVNString*>(&m.deviceCallableEPName)})
        n += ssTextLength(*s);
    n += m.voiceMailbox.length() + m.voiceMailPilotNumber.length() + m.extraDigits.length();
    if (const RoutingData* d = m.routingDataInfo.mRoutingDataObjPtr.get()) {
        const CallingCalledNumberModification& c = d->mCallingCalledNumberModification;
        for (const DVNString* s : {&c.callingNumber, &c.calledNumber, &d->mAnnounceId, &d->mDestination, &d->mFallbackDest,
                                   &d->mReasonString})
            n += ssTextLength(*s);
    }
    return n;
}

void DaRes::trace(CtiSig::BufferSink& sink, const DaResMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("CI=", m.ci), t.k.text(m.result != DA_DIAL ? " Block" : " Dial"), t.k.text(potentialMatchesText(m.pm));
    if (m.networkLocation == OffNet) t.k.text(" OffNet");
    else if (m.networkLocation == OnNet) t.k.text(" OnNet");
    if (m.result == DA_DIAL) {
        if (!(m.dialingSdlProcessId == SdlProcessId())) traceDial(t, m);
        const int32_t used = std::clamp<int32_t>(m.daNotifyPatt.numOfPatt, 0, kDaNotifyPatterns);
        for (int32_t k = 0; k < used; ++k) tracePattern(t, m.daNotifyPatt.notifyPatt[k]);
    }
    t.i("patternUsage =", static_cast<int32_t>(m.path)), t.u("requestID =", m.requestID);
}

namespace CtiSig {

void Field<DaNotifyPatt>::put(SdlByteWriter& w, const DaNotifyPatt& v)
{
    w.put32(static_cast<uint32_t>(v.numOfPatt));
    for (const NotifyPatt& p : v.notifyPatt) Field<NotifyPatt>::put(w, p);
}

bool Field<DaNotifyPatt>::get(SdlByteReader& r, DaNotifyPatt& v)
{
    uint32_t n;
    if (!r.get32(n)) return false;
    v.numOfPatt = static_cast<int32_t>(n);
    for (NotifyPatt& p : v.notifyPatt)
        if (!Field<NotifyPatt>::get(r, p)) return false;
    return true;
}

}  // namespace CtiSig
