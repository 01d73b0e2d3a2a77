#include "signals/SignalsSupplementaryAssociation.h"

namespace {

// The raw parts the stated sizes count.
constexpr uint32_t kReAssociationRaw = 28;
constexpr uint32_t kOrphanRaw = 16;

}  // namespace

void SsAssociationInd::trace(CtiSig::BufferSink& sink, const SsAssociationIndMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("SsType=", m.ssType), t.u(" SsKey=", m.ssKey), t.u(" SsNodeId=", m.ssNode), t.u(" SsParty=", m.ss);
    t.u(" SsNodeIdOther=", m.ssNodeOtherParty), t.u(" SsOtherParty=", m.ssOtherParty);
    t.i(" ssUserState=", static_cast<int32_t>(m.ssUserState)), t.i(" ssOtherUserState=", static_cast<int32_t>(m.ssOtherUserState));
}

uint32_t SsReAssociationInd::statedDataSize() const
{
    const SsReAssociationIndMsg& m = varSsReAssociationIndMsg;
    return kHeaderSize + kReAssociationRaw + ssTextLength(m.ssPattern) + ssTextLength(m.ssPartition) + ssTextLength(m.ssOtherPattern) +
           ssTextLength(m.ssOtherPartition);
}

void SsReAssociationInd::trace(CtiSig::BufferSink& sink, const SsReAssociationIndMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("SsType=", m.ssType), t.u(" SsKey=", m.ssKey), t.u(" SsNode=", m.ssNode), t.u(" SsParty=", m.ss);
    t.u(" SsOtherParty=", m.ssOtherParty), t.i(" ssUserState=", static_cast<int32_t>(m.ssUserState));
    t.i(" ssOtherUserState=", static_cast<int32_t>(m.ssOtherUserState));
    t.s("ssPattern=", m.ssPattern), t.s("ssPartition=", m.ssPartition), t.s("ssOtherPattern=", m.ssOtherPattern);
    t.s("ssOtherPartition=", m.ssOtherPartition);
}

void SsMoveInd::trace(CtiSig::BufferSink& sink, const SsMoveIndMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("Type=", m.ssType), t.u(" Key=", m.ssKey), t.u(" OldNode=", m.ssOldNode), t.u(" Party=", m.ss);
    t.u(" NewNode=", m.ssNewNode);
}

void SsCallRerouteInd::trace(CtiSig::BufferSink& sink, const SsCallRerouteIndMsg& m)
{
    CtiSig::SsTrace{sink}.u(" ss=", m.ss);
}

uint32_t SsOrphanInd::statedDataSize() const
{
    return kHeaderSize + kOrphanRaw + ssTextLength(varSsOrphanIndMsg.onBehalfOf);
}

void SsOrphanInd::trace(CtiSig::BufferSink& sink, const SsOrphanIndMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("ssType=", m.ssType), t.u(" ssNode=", m.ssNode), t.u(" ssKey=", m.ssKey), t.u(" ss=", m.ss);
}

void SsMediaDisconnectedInd::trace(CtiSig::BufferSink& sink, const SsMediaDisconnectedIndMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("SsType=", m.ssType), t.u(" SsKey=", m.ssKey), t.u(" SsNodeId=", m.ssNode), t.u(" Ss=", m.ss);
    t.u(" SsOtherParty=", m.ssOtherParty);
}
