#include "signals/SignalsSupplementaryHold.h"

namespace {

// What the stated sizes count of each record's fixed part.
constexpr uint32_t kOnePartyHead = 16;
constexpr uint32_t kTwoPartyHead = 24;
constexpr uint32_t kRetrieveIndFixed = 32;
constexpr uint32_t kTwoPartyStates = 36;
constexpr uint32_t kJoinReqFixed = 73;

void partyHead(CtiSig::SsTrace& t, const SsTypeKeyNodeParty& m, const char* const (&labels)[4])
{
    t.u(labels[0], m.ssType), t.u(labels[1], m.ssKey), t.u(labels[2], m.ssNode), t.u(labels[3], m.ss);
}
constexpr const char* kShortHead[4] = {"Type=", " Key=", " NodeId=", " Party="};
constexpr const char* kLongHead[4] = {"SsType=", " SsKey=", " SsNode=", " SsParty="};

void twoParties(CtiSig::SsTrace& t, const SsTwoParties& m)
{
    t.u("SsType=", m.ssType), t.u(" SsKey=", m.ssKey), t.u(" SsNodeId1=", m.ssNode1), t.u(" SsParty1=", m.ss1);
    t.u(" SsNodeId2=", m.ssNode2), t.u(" SsParty2=", m.ss2);
}

void states(CtiSig::SsTrace& t, const SsTwoPartyStatesMsg& m, const char* callStateLabel)
{
    t.i(callStateLabel, static_cast<int32_t>(m.callState));
    t.i(" ss1UserState=", static_cast<int32_t>(m.ss1UserState)), t.i(" ss2UserState=", static_cast<int32_t>(m.ss2UserState));
}

}  // namespace

void SsHoldReq::trace(CtiSig::BufferSink& sink, const SsHoldReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m, kShortHead);
    t.i(" supOptionOnHold=", static_cast<int32_t>(m.suppressOptionOnHold));
    // The audio source is always shown in hexadecimal; the buffer's own setting is kept.
    const bool hex = sink.buffer.mHex;
    sink.buffer.mHex = true;
    t.u(" netHoldMOHAudioSourceID= 0x", m.networkHoldMOHAudioSourceID);
    sink.buffer.mHex = hex;
    t.b("overrideMOH=", m.overrideWithMOHProvidedByFeature);
}

void SsHoldRes::trace(CtiSig::BufferSink& sink, const SsHoldResMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m, kLongHead);
}

void SsHoldErr::trace(CtiSig::BufferSink& sink, const SsHoldErrMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m, kShortHead);
    t.u(" HoldErr=", m.code);
}

uint32_t SsHoldInd::statedDataSize() const
{
    return kHeaderSize + kOnePartyHead + ssTextLength(varSsHoldIndMsg.onBehalfOf);
}

void SsHoldInd::trace(CtiSig::BufferSink& sink, const SsHoldIndMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m, kShortHead);
    t.s(" Behalf=", m.onBehalfOf);
}

uint32_t SsRetrieveReq::statedDataSize() const
{
    return kHeaderSize + kOnePartyHead + ssTextLength(varSsRetrieveReqMsg.deviceName) + ssTextLength(varSsRetrieveReqMsg.onBehalfOf);
}

void SsRetrieveReq::trace(CtiSig::BufferSink& sink, const SsRetrieveReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m, kShortHead);
    t.s(" Behalf=", m.onBehalfOf), t.s(" DevName=", m.deviceName);
}

void SsRetrieveRes::trace(CtiSig::BufferSink& sink, const SsRetrieveResMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m, kShortHead);
}

void SsRetrieveErr::trace(CtiSig::BufferSink& sink, const SsRetrieveErrMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m, kShortHead);
    t.u(" RetriErr=", m.code);
}

uint32_t SsRetrieveInd::statedDataSize() const
{
    const SsRetrieveIndMsg& m = varSsRetrieveIndMsg;
    return kHeaderSize + kRetrieveIndFixed + ssTextLength(m.onBehalfOf) + m.geoLocation.countedSize();
}

void SsRetrieveInd::trace(CtiSig::BufferSink& sink, const SsRetrieveIndMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("Type=", m.ssType), t.u(" Key=", m.ssKey), t.u(" NodeId=", m.ssNode), t.u(" Party=", m.ss);
    t.s(" Behalf=", m.onBehalfOf), t.value(m.geoLocation), t.value(m.confidentialAccessLevelInfo);
}

uint32_t SsJoinReq::statedDataSize() const
{
    const SsJoinReqMsg& m = varSsJoinReqMsg;
    return kHeaderSize + kJoinReqFixed + m.ss1DVNFeatureDataAndWhenToSend.dvnFeatureData.countedSize() +
           m.ss2DVNFeatureDataAndWhenToSend.dvnFeatureData.countedSize();
}

void SsJoinReq::trace(CtiSig::BufferSink& sink, const SsJoinReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    twoParties(t, m);
    t.i(" lrnInstruction=", static_cast<int32_t>(m.lrnInstruction)), t.u(" joinReason=", m.joinReason);
    t.i(" mobileCallType=", static_cast<int32_t>(m.mobileCallType)), t.i(" GCIToPreserve=", static_cast<int32_t>(m.gciToPreserve));
    t.b(" PreserveOriginalCallInfo=", m.preserveOriginalCallInfo), t.b(" ChangeDisplay=", m.changeDisplay);
    const SuppressNotifyInfo& n = m.suppressNotifyInfo;
    t.i(" SuppressParty=", static_cast<int32_t>(n.suppressNotifyParty));
    t.i(" PrSuppInstrn=", static_cast<int32_t>(n.primarySuppressInstruction));
    t.i(" SecSuppInstrn=", static_cast<int32_t>(n.secondarySuppressInstruction));
}

void SsJoinRes::trace(CtiSig::BufferSink& sink, const SsJoinResMsg& m)
{
    CtiSig::SsTrace t{sink};
    twoParties(t, m);
    states(t, m, " callState=");
}

void SsJoinErr::trace(CtiSig::BufferSink& sink, const SsJoinErrMsg& m)
{
    CtiSig::SsTrace t{sink};
    twoParties(t, m);
    t.u(" JoinErr=", m.joinErr);
}

uint32_t SsJoinInd::statedDataSize() const
{
    const SsJoinIndMsg& m = varSsJoinIndMsg;
    return kHeaderSize + kTwoPartyStates + ssTextLength(m.onBehalfOf) + m.sideAGeoLocation.countedSize() +
           m.sideBGeoLocation.countedSize();
}

void SsJoinInd::trace(CtiSig::BufferSink& sink, const SsJoinIndMsg& m)
{
    CtiSig::SsTrace t{sink};
    twoParties(t, m);
    t.s(" Behalf=", m.onBehalfOf);
    states(t, m, " CallState=");
    t.value(m.sideAGeoLocation), t.value(m.sideBGeoLocation);
}

void SsSplitReq::trace(CtiSig::BufferSink& sink, const SsSplitReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m, kLongHead);
    t.u(" splitReason=", m.splitReason), t.i(" MohActAfterSplit= ", static_cast<int32_t>(m.mohActionAfterSplit));
    t.b(" preserveCallHistory=", m.preserveCallHistory), t.b(" suppressCDR=", m.suppressCDR), t.b(" lockCall=", m.lockCall);
    t.u(" forceStopCI=", m.forceStopCI);
}

void SsSplitRes::trace(CtiSig::BufferSink& sink, const SsSplitResMsg& m)
{
    CtiSig::SsTrace t{sink};
    twoParties(t, m);
    states(t, m, " CallState=");
}

void SsSplitErr::trace(CtiSig::BufferSink& sink, const SsSplitErrMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m, kLongHead);
    t.u(" SplitErr=", m.code);
}

uint32_t SsSplitInd::statedDataSize() const
{
    return kHeaderSize + kTwoPartyHead + ssTextLength(varSsSplitIndMsg.onBehalfOf);
}

void SsSplitInd::trace(CtiSig::BufferSink& sink, const SsSplitIndMsg& m)
{
    CtiSig::SsTrace t{sink};
    twoParties(t, m);
}
