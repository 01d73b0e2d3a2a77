/*
 * Gives the stated size and the trace text of the signals that start, extend, dial into and clear
 * a call. Each size is the header plus a fixed count for that signal plus the lengths of its
 * variable fields, listed by hand, so a new variable field must be added to the sum as well as to
 * the message. Each trace is a static function that builds its own SsTrace over the sink and
 * prints chosen fields in a set order. No state is kept between calls.
 */
#include "signals/SignalsSupplementaryCallOps.h"

namespace {

// The fixed parts the stated sizes count.
constexpr uint32_t kNewCallCounted = 216;
// Covers everything in the extend request except its feature data, so a new fixed field there
// means a new number here.
constexpr uint32_t kExtendCounted = 56;
constexpr uint32_t kOverlapCounted = 24;
// Smaller than the request's count because only the head is fixed here; the rest of the answer's
// size comes from five texts and one number.
constexpr uint32_t kOverlapResHead = 16;
constexpr uint32_t kClearCounted = 48;

// Writes the opening of the text, with no space before "Type=", so it has to be the first call in
// a trace. It takes the base by reference and so serves any message derived from it.
void partyHead(CtiSig::SsTrace& t, const SsTypeKeyNodeParty& m)
{
    t.u("Type=", m.ssType), t.u(" Key=", m.ssKey), t.u(" NodeId=", m.ssNode), t.u(" Party=", m.ss);
}

}  // namespace

uint32_t SsNewCallReq::statedDataSize() const
{
    const SsNewCallReqMsg& m = varSsNewCallReqMsg;
    // The feature data and the location count themselves, so their sizes follow their contents
    // without a change here.
    uint32_t n = kHeaderSize + kNewCallCounted + m.dvnFeatureData.countedSize() + m.geoLocation.countedSize();
    // Loops over addresses so that no party number is copied. The six are named by hand: one
    // missing from this list would make the stated size too small by its data size.
    for (const CcPtyNum* p : {&m.cgpn, &m.untransformedCgpn, &m.cdpn, &m.pretransformCallingPartyNumber,
                              &m.fullyQualifiedCallingPartyDN, &m.fullyQualifiedCalledPartyDN})
        n += ccPtyNumDataSize(*p);
    // An empty list adds nothing, and each entry adds its own text length.
    for (const DVNString& p : m.pkidList.mPkidList) n += ssTextLength(p);
    const DisplayNameInfo& name = m.callingDisplayNameInfo.nameInfo;
    n += ssTextLength(m.cgpnDeviceCepn) + ssTextLength(m.partitionSearchSpace);
    // Both spellings of the name are added, so 5 plain and 7 unicode characters make 12.
    n += static_cast<uint32_t>(name.displayName.length() + name.unicodeDisplayName.length());
    return n + m.cdpnVoiceMailbox.length() + m.cgpnVoiceMailbox.length();
}

void SsNewCallReq::trace(CtiSig::BufferSink& sink, const SsNewCallReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("Type=", m.ssType), t.u(" ssKey=", m.ssKey), t.u(" NodeId=", m.ssNode), t.u(" CallType=", m.callType);
    t.s(" PSS=", m.partitionSearchSpace), t.n(" cdpn=", m.cdpn), t.v(" cdpnVM=", m.cdpnVoiceMailbox);
    t.n(" cgpn=", m.cgpn), t.n(" untransformedCgpn=", m.untransformedCgpn);
    t.n(" preTransformCallingPartyNo= ", m.pretransformCallingPartyNumber);
    t.n(" fullyQualifiedCallingPartyDN= ", m.fullyQualifiedCallingPartyDN), t.v(" cgpnVoiceMailBox= ", m.cgpnVoiceMailbox);
    t.d(" callingDisplayName=", m.callingDisplayNameInfo);
    // The casts turn the enumerated values into plain numbers, so the text shows 0, 1 and so on,
    // not names.
    t.i(" newCallReqAuthReqd=", static_cast<int32_t>(m.newCallReqAuthReqd)), t.i(" featCallType=", static_cast<int32_t>(m.featCallType));
    t.i(" muteEnabled=", m.muteEnabled ? 1 : 0), t.u(" associatedCallCI=", m.associatedCallCI);
    t.i(" featurePriority=", static_cast<int32_t>(m.featurePriority)), t.i(" nonTargetPolicy=", static_cast<int32_t>(m.nonTargetPolicy));
    t.u(" IgnoreIntercept=", m.ignoreInt), t.b(" hasKTERoute=", m.hasKTERoute);
    t.value(m.dvnFeatureData);
    // The device identifier and the list entries after it are written without labels, so only
    // their place in the text identifies them. The number of entries can vary from one message to
    // the next.
    t.k.text(m.cgpnDeviceCepn.c_str());
    for (const DVNString& p : m.pkidList.mPkidList) t.k.text(p.c_str());
    t.value(m.geoLocation);
    t.i(" portToPort.loc=", m.portToPortInfo.location);
}

// The answer names both sides by node and number, where the request's trace shows a single node.
void SsNewCallRes::trace(CtiSig::BufferSink& sink, const SsNewCallResMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("SsType=", m.ssType), t.u(" SsKey=", m.ssKey), t.u(" sideASsNode=", m.sideASsNode), t.u(" sideASs=", m.sideASs);
    t.u(" sideBSsNode=", m.sideBSsNode), t.u(" sideBSs=", m.sideBSs), t.u(" newCallResult=", m.result);
}

// Does not use partyHead(): the key label differs and no party number is printed.
void SsNewCallErr::trace(CtiSig::BufferSink& sink, const SsNewCallErrMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("Type=", m.ssType), t.u(" ssKey=", m.ssKey), t.u(" NodeId=", m.ssNode), t.u(" NewCallErr=", m.newCallErr);
}

void SsExtendCallRes::trace(CtiSig::BufferSink& sink, const SsExtendCallResMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("Type=", m.ssType), t.u(" Key=", m.ssKey), t.u(" ANode=", m.sideASsNode), t.u(" ASs=", m.sideASs);
    t.u(" BNode=", m.sideBSsNode), t.u(" BSs=", m.sideBSs), t.u(" ExtendCallResult=", m.result);
}

// The message is its base plus a code, so the shared head and one more value are the whole text.
// SsOverlapErr follows the same pattern.
void SsExtendCallErr::trace(CtiSig::BufferSink& sink, const SsExtendCallErrMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m);
    t.u(" ExtendCallErr=", m.code);
}

void SsOverlapErr::trace(CtiSig::BufferSink& sink, const SsOverlapErrMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m);
    t.u(" OverlapErr=", m.code);
}

uint32_t SsExtendCallReq::statedDataSize() const
{
    // The feature data is the only part that varies; with 10 bytes of it the sum is the header
    // plus 66.
    return kHeaderSize + kExtendCounted + varSsExtendCallReqMsg.dvnFeatureData.countedSize();
}

void SsExtendCallReq::trace(CtiSig::BufferSink& sink, const SsExtendCallReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m);
    t.i(" destDevType=", static_cast<int32_t>(m.destinationDeviceType)), t.value(m.dvnFeatureData);
    t.b(" stOnBhf=", m.stampOnBehalf), t.i(" ECCRR=", static_cast<int32_t>(m.ecc));
}

uint32_t SsOverlapReq::statedDataSize() const
{
    // Grows only with the calling search space, on top of the header and 24.
    return kHeaderSize + kOverlapCounted + ssTextLength(varSsOverlapReqMsg.overlapCallingSearchSpace);
}

void SsOverlapReq::trace(CtiSig::BufferSink& sink, const SsOverlapReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("Type=", m.ssType), t.u(" Key=", m.ssKey), t.u(" NodeId=", m.ssNode), t.u(" Party=", m.ss);
    t.s(" overLapCSS=", m.overlapCallingSearchSpace);
}

uint32_t SsOverlapRes::statedDataSize() const
{
    const SsOverlapResMsg& m = varSsOverlapResMsg;
    // Both the matching pair and the three intercept texts are counted, though the trace below
    // prints only the intercept ones and the number.
    return kHeaderSize + kOverlapResHead + ssTextLength(m.matchingPartition) + ssTextLength(m.matchingPattern) +
           ssTextLength(m.matchingInterceptCepn) + ssTextLength(m.matchingInterceptPartition) +
           ssTextLength(m.matchingInterceptPattern) + ccPtyNumDataSize(m.dn);
}

void SsOverlapRes::trace(CtiSig::BufferSink& sink, const SsOverlapResMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("SsType=", m.ssType), t.u(" SsKey=", m.ssKey), t.u(" SsNode=", m.ssNode), t.u(" SsParty=", m.ss);
    t.n(" dn:", m.dn), t.s(" matchInterceptPartition=", m.matchingInterceptPartition);
    t.s(" matchInterceptPattern=", m.matchingInterceptPattern), t.s(" matchInterceptCepn=", m.matchingInterceptCepn);
}

uint32_t SsClearCallReq::statedDataSize() const
{
    // With 10 bytes of feature data this gives the header plus 58.
    return kHeaderSize + kClearCounted + varSsClearCallReqMsg.dvnFeatureData.countedSize();
}

void SsClearCallReq::trace(CtiSig::BufferSink& sink, const SsClearCallReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    // The labels differ from those of partyHead(), so calling that helper here would change the
    // text.
    t.u("SsType=", m.ssType), t.u(" SsKey=", m.ssKey), t.u(" SsNode=", m.ssNode), t.u(" SsParty=", m.ss);
    t.u(" SsCause=", m.ssCause), t.i(" clearCallRequestor=", static_cast<int32_t>(m.clearCallRequestor));
    t.i(" eccInst=", static_cast<int32_t>(m.eccLoggingInstruction));
    // The feature data is written in the middle of the text, so ECCRR, dtmClearInstruction and
    // annId come after a part whose length can vary.
    t.i(" clearCallInstruction=", static_cast<int32_t>(m.clearCallInstruction)), t.value(m.dvnFeatureData);
    t.i(" ECCRR=", static_cast<int32_t>(m.ecc)), t.i(" dtmClearInstruction=", static_cast<int32_t>(m.dtmClearInstruction));
    t.u(" annId=", m.annId);
}
