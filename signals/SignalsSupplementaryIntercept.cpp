#include "signals/SignalsSupplementaryIntercept.h"

namespace {

void typeKeyNode(CtiSig::SsTrace& t, const SsTypeKeyNode& m, const char* keyLabel = " Key=")
{
    t.u("Type=", m.ssType), t.u(keyLabel, m.ssKey), t.u(" NodeId=", m.ssNode);
}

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
    partyHead(t, m, " ssKey=");
    t.i(" Trans=", static_cast<int32_t>(m.ssTrans));
}

void SsGetSharedResourceErr::trace(CtiSig::BufferSink& sink, const SsGetSharedResourceErrMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("SsType=", m.ssType), t.u(" SsKey=", m.ssKey), t.u(" SsNode=", m.ssNode), t.u(" GetSharedResourceErr=", m.code);
}
