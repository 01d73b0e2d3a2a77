/*
 * Writes the trace text of the intercept, transaction and shared-resource signals and works out
 * the stated sizes of four of them. Traces with a common head get it from typeKeyNode() or
 * partyHead() and then add what is their own; the others print their head by hand. Each trace()
 * reads only the message it is given and writes through a local SsTrace, so no state passes from
 * one to the next. A stated size adds the header, a fixed count from the top of the file and the
 * sizes of the texts or the number.
 */
#include "signals/SignalsSupplementaryIntercept.h"

namespace {

// The fixed parts the stated sizes count.
constexpr uint32_t kUnregisterInterceptCounted = 16;
constexpr uint32_t kGetSharedResourceCounted = 68;
constexpr uint32_t kGetSharedResourceResCounted = 17;
constexpr uint32_t kReleaseSharedResourceCounted = 24;

// Prints type, key and node in that order. The key label is a parameter because one caller,
// through partyHead(), uses other wording; the rest take the default.
void typeKeyNode(CtiSig::SsTrace& t, const SsTypeKeyNode& m, const char* keyLabel = " Key=")
{
    // The first label has no leading space since it opens the text; later labels bring their own,
    // and a caller's keyLabel has to do the same.
    t.u("Type=", m.ssType), t.u(keyLabel, m.ssKey), t.u(" NodeId=", m.ssNode);
}

// Takes the message type that also has a party. It binds to the SsTypeKeyNode reference of
// typeKeyNode(), so the common part is printed in one place and the party comes fourth.
void partyHead(CtiSig::SsTrace& t, const SsTypeKeyNodeParty& m, const char* keyLabel = " Key=")
{
    typeKeyNode(t, m, keyLabel);
    t.u(" Party=", m.ss);
}

}  // namespace

void SsRegisterInterceptRes::trace(CtiSig::BufferSink& sink, const SsRegisterInterceptResMsg& m)
{
    CtiSig::SsTrace t{sink};
    typeKeyNode(t, m);
}

void SsRegisterInterceptErr::trace(CtiSig::BufferSink& sink, const SsRegisterInterceptErrMsg& m)
{
    CtiSig::SsTrace t{sink};
    typeKeyNode(t, m);
    t.u(" RegInterErr=", m.code);
}

void SsRegisterRejectionInterceptReq::trace(CtiSig::BufferSink& sink, const SsRegisterRejectionInterceptReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m);
}

void SsRegisterRejectionInterceptRes::trace(CtiSig::BufferSink& sink, const SsRegisterRejectionInterceptResMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m);
}

// Prints the same head as the matching request and response, so the three can be matched by type,
// key, node and party; the error code comes last.
void SsRegisterRejectionInterceptErr::trace(CtiSig::BufferSink& sink, const SsRegisterRejectionInterceptErrMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m);
    t.u(" RegiRejInterceptErr=", m.code);
}

void SsUnregisterRejectionInterceptReq::trace(CtiSig::BufferSink& sink, const SsUnregisterRejectionInterceptReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m);
}

void SsRejectionInterceptInd::trace(CtiSig::BufferSink& sink, const SsRejectionInterceptIndMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m);
    t.u(" RejCause=", m.code);
}

void SsRegisterTransactionReq::trace(CtiSig::BufferSink& sink, const SsRegisterTransactionReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m);
    t.i(" Trans=", static_cast<int32_t>(m.ssTrans)), t.i(" TransType=", static_cast<int32_t>(m.ssTransType));
}

void SsRegisterTransactionRes::trace(CtiSig::BufferSink& sink, const SsRegisterTransactionResMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m);
}

void SsRegisterTransactionErr::trace(CtiSig::BufferSink& sink, const SsRegisterTransactionErrMsg& m)
{
    CtiSig::SsTrace t{sink};
    partyHead(t, m);
    t.u(" RegiTransErr=", m.code);
}

void SsCancelTransactionReq::trace(CtiSig::BufferSink& sink, const SsCancelTransactionReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    // Replaces the default key label, so this trace reads ssKey= where the other transaction
    // traces read Key=.
    partyHead(t, m, " ssKey=");
    t.i(" Trans=", static_cast<int32_t>(m.ssTrans));
}

void SsGetSharedResourceErr::trace(CtiSig::BufferSink& sink, const SsGetSharedResourceErrMsg& m)
{
    CtiSig::SsTrace t{sink};
    // The labels here begin with Ss, which typeKeyNode() cannot give, as only its key label can be
    // changed.
    t.u("SsType=", m.ssType), t.u(" SsKey=", m.ssKey), t.u(" SsNode=", m.ssNode), t.u(" GetSharedResourceErr=", m.code);
}

void SsRegisterInterceptReq::trace(CtiSig::BufferSink& sink, const SsRegisterInterceptReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    // The priority stands between the key and the node, an order typeKeyNode() cannot produce.
    t.u("Type=", m.ssType), t.u(" Key=", m.ssKey), t.u(" InterPriority=", m.ssInterceptPriority), t.u(" NodeId=", m.ssNode);
    t.s(" dialingPlan=", m.dialingPlan), t.s(" part=", m.partition), t.s(" pat=", m.path), t.s(" patternCepn=", m.patternCepn);
    t.i(" PropagateFlag=", static_cast<int32_t>(m.propagateFlag)), t.s(" FQDNmask = ", m.fullyQualifiedDirectoryNumberMask);
    t.i(" ssNotifyType=", static_cast<int32_t>(m.ssNotifyType));
}

uint32_t SsUnregisterInterceptReq::statedDataSize() const
{
    const SsUnregisterInterceptReqMsg& m = varSsUnregisterInterceptReqMsg;
    // Three texts vary in length: when ssTextLength() gives 5, 0 and 7, the size is the header
    // plus 16 + 12 = 28.
    return kHeaderSize + kUnregisterInterceptCounted + ssTextLength(m.dialingPlan) + ssTextLength(m.partition) +
           ssTextLength(m.path);
}

void SsUnregisterInterceptReq::trace(CtiSig::BufferSink& sink, const SsUnregisterInterceptReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    typeKeyNode(t, m);
    t.s(" dialingPlan=", m.dialingPlan), t.s(" part=", m.partition), t.s(" pat=", m.path);
}

void SsInterceptInd::trace(CtiSig::BufferSink& sink, const SsInterceptIndMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("Type=", m.ssType), t.u(" Key=", m.ssKey), t.u("InterceptPriority=", m.ssInterceptPriority);
    t.u(" NodeId=", m.ssNode), t.u(" Party=", m.ss), t.pid(" DevId=", m.deviceId), t.n(" dn=:", m.dn);
    t.s(" matchDialPartition=", m.matchingDialingPartition), t.s(" matchDialPattern=", m.matchingDialingPattern);
    t.s(" matchInterceptPartition=", m.matchingInterceptPartition), t.s(" matchInterceptPattern=", m.matchingInterceptPattern);
    t.u(" ignoreIntercept = ", m.ignoreInt), t.b(" MLPP Enable=", m.MLPPEnable), t.b(" isCallerExternal=", m.isCallerExternal);
    t.u(" PL=", m.precLvl.precedenceLv), t.u(" PLDmn=", m.precLvl.precedenceDm), t.n(" cgpn=:", m.cgpn);
    t.s(" matchIntPatternCss=", m.matchingInterceptPatternPkid), t.n(" preXCdpn=:", m.preTransformedCdpn);
    t.value(m.geoLocation), t.value(m.mConfidentialAccessLevelInfo);
    // The user is written as bare text with no label before it, so its place after the access
    // level is what identifies it.
    t.k.text(m.callingUser.c_str());
    t.i(" selectFac", static_cast<int32_t>(m.selectFacility));
}

// The two initiator names count for every resource type, though trace() prints them only for
// UnicastBridge, so the size can cover text the trace does not show.
uint32_t SsGetSharedResourceReq::statedDataSize() const
{
    const SsGetSharedResourceReqMsg& m = varSsGetSharedResourceReqMsg;
    return kHeaderSize + kGetSharedResourceCounted + ssTextLength(m.mediaGroupListPkid) + ssTextLength(m.bibDeviceCepn) +
           ssTextLength(m.cnfInitiatorDevName) + ssTextLength(m.cnfInitiatorMobileDevName);
}

void SsGetSharedResourceReq::trace(CtiSig::BufferSink& sink, const SsGetSharedResourceReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("Type=", m.ssType), t.u(" Key=", m.ssKey), t.u(" NodeId=", m.ssNode);
    t.i(" ResourceType=", static_cast<int32_t>(m.sharedResourceType)), t.u(" numStreamsReq=", m.numberStreamsRequest);
    t.s(" bibDevCepn =", m.bibDeviceCepn), t.u(" featId = ", m.featureId);
    t.u(" PL=", m.precLvl.precedenceLv), t.u(" PLDmn=", m.precLvl.precedenceDm);
    t.u(" resourceCapability=", m.resourceCapability), t.u(" numVideoCapable=", m.numVideoCapable);
    t.u(" requestedBibDeviceNodeId=", m.requestedBibDeviceNodeId);
    t.i(" requestDevType=", static_cast<int32_t>(m.requestDeviceType));
    t.i(" requestDevLocale=", static_cast<int32_t>(m.requestDeviceLocale));
    t.i(" forkingDevPosition=", static_cast<int32_t>(m.forkingDevicePosition));
    t.i(" playToneDir=", static_cast<int32_t>(m.playToneDirection));
    // Stops here for the other resource types. A field that should show for all of them has to be
    // printed above this line.
    if (m.sharedResourceType != UnicastBridge) return;
    t.s(" cnfInitiatorDevName=", m.cnfInitiatorDevName), t.s(" cnfInitiatorMobileDevName=", m.cnfInitiatorMobileDevName);
}

uint32_t SsGetSharedResourceRes::statedDataSize() const
{
    const SsGetSharedResourceResMsg& m = varSsGetSharedResourceResMsg;
    return kHeaderSize + kGetSharedResourceResCounted + ccPtyNumDataSize(m.dn) + ssTextLength(m.partition);
}

void SsGetSharedResourceRes::trace(CtiSig::BufferSink& sink, const SsGetSharedResourceResMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("SsType=", m.ssType), t.u(" SsKey=", m.ssKey), t.u(" SsNode=", m.ssNode), t.n(" dn:", m.dn);
    t.b(" bibAllocated=", m.bibAllocated), t.u(" resourceCapability=", m.resourceCapability), t.s(" partition=", m.partition);
}

// The number is the one variable part, so the size is the header, 24 and what dn takes.
uint32_t SsReleaseSharedResourceReq::statedDataSize() const
{
    return kHeaderSize + kReleaseSharedResourceCounted + ccPtyNumDataSize(varSsReleaseSharedResourceReqMsg.dn);
}

void SsReleaseSharedResourceReq::trace(CtiSig::BufferSink& sink, const SsReleaseSharedResourceReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    // The text carries no ssType, so typeKeyNode() would not fit here.
    t.u(" CI=", m.ci), t.u(" SsKey=", m.ssKey), t.u(" SsNode=", m.ssNode);
    t.i(" ResourceType=", static_cast<int32_t>(m.sharedResourceType)), t.n(" dn=", m.dn);
}
