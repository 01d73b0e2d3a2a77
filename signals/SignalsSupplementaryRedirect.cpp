#include "signals/SignalsSupplementaryRedirect.h"

#include <string>

namespace {

// The raw part and the fixed words of the request as its data size counts them.
constexpr uint32_t kRedirectReqCounted = 149;
constexpr uint32_t kRedirectIndRaw = 32;

uint32_t nameCount(const DisplayNameInfo& n)
{
    return static_cast<uint32_t>(n.displayName.length() + n.unicodeDisplayName.length());
}

// A code's digits never reach a trace: one '*' for each.
void masked(CtiSig::SsTrace& t, const char* label, const CdPNumDigitsVar& code)
{
    t.k.text(label);
    t.k.text(std::string(code.length(), '*'));
}

void traceReasons(CtiSig::SsTrace& t, const SsRedirectCallReqMsg& m, const char* const (&labels)[6])
{
    t.u(labels[0], m.ssOriginalRedirectReason), t.u(labels[1], m.ssLastRedirectReason);
    t.b(labels[2], m.redirectIfSuccess), t.i(labels[3], m.resetCallHistorySpecification);
    t.i(labels[4], m.primaryCallingSearchSpaceDisposition), t.i(labels[5], m.secondaryCallingSearchSpaceDisposition);
}

}  // namespace

SsRedirectCallReq::~SsRedirectCallReq()
{
    varSsRedirectCallReqMsg.authorizationCode.wipe();
    varSsRedirectCallReqMsg.clientMatterCode.wipe();
}

uint32_t SsRedirectCallReq::statedDataSize() const
{
    const SsRedirectCallReqMsg& m = varSsRedirectCallReqMsg;
    uint32_t n = kHeaderSize + kRedirectReqCounted + m.dvnFeatureData.countedSize();
    for (const CcPtyNum* p : {&m.primaryDn, &m.secondaryDn, &m.modifiedCallingPartyNum, &m.modifiedFQCallingPartyNum,
                              &m.ccContactHeaderInfo.uri})
        n += ccPtyNumDataSize(*p);
    for (const DVNString* s : {&m.primaryPartitionSearchSpace, &m.secondaryPartitionSearchSpace, &m.networkDomain,
                               static_cast<const DVNString*>(&m.ccContactHeaderInfo.param), &m.mReferredByUri})
        n += static_cast<uint32_t>(s->length());
    for (const DVNString& p : m.pkidList.mPkidList) n += static_cast<uint32_t>(p.length());
    n += nameCount(m.maskedDisplayNameInfo) + nameCount(m.modifiedCallingPartyDisplayNameInfo.nameInfo);
    return n + m.authorizationCode.length() + m.clientMatterCode.length();
}

void SsRedirectCallReq::trace(CtiSig::BufferSink& sink, const SsRedirectCallReqMsg& m)
{
    static const char* const kLong[6] = {" SsOriginalRFR=", " SsLastRFR=", " IfSuccess=", " resetHistory=", " priCSSDisp=",
                                         " secCSSDisp="};
    static const char* const kShort[6] = {" SsORFR=", " SsRFR=", " IfSuc=", " resetCHS=", " pCSSD=", " sCSSD="};
    CtiSig::SsTrace t{sink};
    t.u("SsType=", m.ssType), t.u(" SsKey=", m.ssKey), t.u(" SsNode=", m.ssNode), t.u(" SsParty=", m.ss);
    t.s(" priCSS=", m.primaryPartitionSearchSpace), t.n(" priDn:", m.primaryDn);
    t.s(" secCSS =", m.secondaryPartitionSearchSpace), t.n(" secDn =", m.secondaryDn);
    t.k.text(" maskedName="), t.value(m.maskedDisplayNameInfo);
    traceReasons(t, m, kLong);
    t.n(" modifiedCgpn=", m.modifiedCallingPartyNum);
    traceReasons(t, m, kShort);
    t.k.text(" mCgNum="), t.k.text(m.modifiedCallingPartyNum.digits());
    t.k.text(" mFQCgNum="), t.k.text(m.modifiedFQCallingPartyNum.digits());
    t.d(" modifiedCgName=", m.modifiedCallingPartyDisplayNameInfo);
    t.i(" modifiedCgNumAndName=", m.modifiedPartyNumAndNameSpecification), t.value(m.dvnFeatureData);
    t.u(" ignoreIntercept=", m.ignoreInt);
    masked(t, " authCode =", m.authorizationCode);
    masked(t, " clientMatterCode =", m.clientMatterCode);
    t.i(" collectCodeIfNeeded =", m.collectCodeIfNeeded), t.b(" resetAuthorizationLevel =", m.resetAuthorizationLevel);
    t.i(" featurePriority =", m.featurePriority), t.i(" nonTargetPolicy =", m.nonTargetPolicy);
    t.i(" featCallType =", m.featCallType), t.i(" mobileCallType =", m.mobileCallType);
    t.u(" precLvl.precedenceLv =", m.precLvl.precedenceLv), t.u(" precLvl.precedenceDm =", m.precLvl.precedenceDm);
    t.s(" networkDomain=", m.networkDomain), t.i(" precLvlUpdateFieldFlag=", m.precLvlUpdateFieldFlag);
    for (const DVNString& p : m.pkidList.mPkidList) t.k.text(p.c_str());
    t.u(" bitmask=", m.bitmask), t.i(" ECCRR=", m.ecc), t.b(" pIMS=", m.passThroughIMS);
    t.contact(" ccContactHeaderInfo='", m.ccContactHeaderInfo);
    t.s(" ReferredByUri=", m.mReferredByUri);
}

void SsRedirectCallRes::trace(CtiSig::BufferSink& sink, const SsRedirectCallResMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("Type=", m.ssType), t.u(" Key=", m.ssKey), t.u(" ANode=", m.sideASsNode), t.u(" ASs=", m.sideASs);
    t.u(" BNode=", m.sideBSsNode), t.u(" BSs=", m.sideBSs), t.u(" RedirectCallResult=", m.redirectCallResult);
    t.s(" sideABridgeParticipantID=", m.sideABridgeParticipantID), t.s(" sideBBridgeParticipantID=", m.sideBBridgeParticipantID);
    t.b(" CFBCtrlSecIcon=", m.allowCFBControlSecurityIcon);
}

void SsRedirectCallErr::trace(CtiSig::BufferSink& sink, const SsRedirectCallErrMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("Type=", m.ssType), t.u(" Key=", m.ssKey), t.u(" Node=", m.ssNode), t.u(" Party=", m.ss);
    t.u(" RedirectCallErr=", m.redirectCallErr);
}

uint32_t SsRedirectCallInd::statedDataSize() const
{
    const SsRedirectCallIndMsg& m = varSsRedirectCallIndMsg;
    return kHeaderSize + kRedirectIndRaw +
           static_cast<uint32_t>(m.onBehalfOf.length() + m.calledPartition.length() + m.calledPattern.length()) +
           m.sideAGeoLocation.countedSize() + m.sideBGeoLocation.countedSize();
}

void SsRedirectCallInd::trace(CtiSig::BufferSink& sink, const SsRedirectCallIndMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("Type=", m.ssType), t.u(" Key=", m.ssKey), t.u(" ANode=", m.sideASsNode), t.u(" ASs=", m.sideASs);
    t.u(" BNode=", m.sideBSsNode), t.u(" BSs=", m.sideBSs), t.s(" cdPart=", m.calledPartition);
    t.s(" cdPat=", m.calledPattern), t.s(" Behalf=", m.onBehalfOf), t.i(" sideAUserState=", m.sideAUserState);
    t.i(" sideBUserState=", m.sideBUserState), t.value(m.sideAGeoLocation), t.value(m.sideBGeoLocation);
}
