/*
 * Works out the stated data size of three supplementary-service signals and writes the trace text
 * of six. A size adds the header, a fixed byte count and the lengths of the variable parts, read
 * from the message the signal holds. A trace function is static: it gets just the sink and the
 * message, and prints labelled values through a local SsTrace in the order written. The fixed
 * counts have to agree with the wire layouts in the header, so a fixed field added there changes
 * the constant here as well.
 */
#include "signals/SignalsSupplementaryInfo.h"

namespace {

// Raw parts and fixed words the data sizes count.
constexpr uint32_t kInfoReqCounted = 106;
// Has to equal the raw<284> block of SsInfoIndMsg::wire(); the variable fields are added one by
// one in statedDataSize().
constexpr uint32_t kInfoIndCounted = 284;
constexpr uint32_t kDataIndCounted = 112;

// Adds up lengths alone, with nothing extra per string for a prefix or terminator. An empty string
// adds 0, so texts of 4, 2 and 0 characters give 6.
uint32_t lengths(std::initializer_list<const DVNString*> texts)
{
    size_t n = 0;
    for (const DVNString* t : texts) n += t->length();
    return static_cast<uint32_t>(n);
}

// Prints a pair of counts only when its flag is set. That keeps a reported zero, which shows as a
// count, apart from a count that was not given, which leaves no label at all.
void traceCounts(CtiSig::SsTrace& t, bool given, const char* newLabel, uint32_t fresh, const char* oldLabel, uint32_t old)
{
    if (!given) return;
    t.u(newLabel, fresh), t.u(oldLabel, old);
}

// Shared by both update signals, so they print the levels in the same order; the second value is
// the one SsAccessLevelPair presets to kUnresolvedCalValue.
void traceAccessLevels(CtiSig::SsTrace& t, const ConfidentialAccessLevelInfoRes& r)
{
    t.value(r.mConfidentialAccessLevelInfo);
    t.value(r.resConfidentialAccessLevelInfo);
}

}  // namespace

// The 106 is the 100-byte raw block, one byte for each of the two flags and four for userData.
// With texts of 4, 2 and 0 characters the fixed and text parts come to 112, before the header, dn
// and feature data.
uint32_t SsInfoReq::statedDataSize() const
{
    const SsInfoReqMsg& m = varSsInfoReqMsg;
    return kHeaderSize + kInfoReqCounted + ccPtyNumDataSize(m.dn) + lengths({&m.mwiOnOffDn, &m.partitionSearchSpace, &m.deviceCepn}) +
           m.dvnFeatureData.countedSize();
}

void SsInfoReq::trace(CtiSig::BufferSink& sink, const SsInfoReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("Type=", m.ssType), t.u(" Key=", m.ssKey), t.u(" Node=", m.ssNode), t.u(" Party=", m.ss);
    t.pid(" DevId=", m.deviceId), t.s(" CSS=", m.partitionSearchSpace), t.n(" dn=", m.dn);
    t.u(" FeatId=", m.find.fid), t.u(" FeatVal=", m.find.sv), t.i(" WhichLamps=", m.whichLamps);
    t.i(" LampPersis=", m.lampPersist), t.u(" Signal=", m.ssSignal), t.u(" Cause=", m.ssCause);
    t.b(" clientCodeReq=", m.clientCodeRequired), t.b(" authCodeReq=", m.authorizationCodeRequired);
    // Left out when empty, unlike the CSS value above, which is passed on either way.
    if (!m.deviceCepn.isEmpty()) t.s(" CEPN=", m.deviceCepn);
    if (!m.mwiOnOffDn.isEmpty()) t.s(" mwiOnOffDn=", m.mwiOnOffDn);
    const EmwiStruct& e = m.emwiData;
    traceCounts(t, e.voiceMsgC, " numVoiceMsgNew=", e.numberOfVoiceMsgNew, " numVoiceMsgOld=", e.numberOfVoiceMsgOld);
    traceCounts(t, e.voicePriC, " numVoicePriNew=", e.numberOfVoicePriNew, " numVoicePriOld=", e.numberOfVoicePriOld);
    traceCounts(t, e.faxMsgC, " numFaxMsgNew=", e.numberOfFaxMsgNew, " numFaxMsgOld=", e.numberOfFaxMsgOld);
    traceCounts(t, e.faxPriC, " numFaxPriNew=", e.numberOfFaxPriNew, " numFaxPriOld=", e.numberOfFaxPriOld);
    t.value(m.dvnFeatureData);
}

// Both party numbers, six texts and every pkid vary in length and are added to the fixed part. A
// new variable field in SsInfoIndMsg::wire() needs its term here too.
uint32_t SsInfoInd::statedDataSize() const
{
    const SsInfoIndMsg& m = varSsInfoIndMsg;
    uint32_t n = kHeaderSize + kInfoIndCounted + ccPtyNumDataSize(m.dn1) + ccPtyNumDataSize(m.dn2) +
                 lengths({&m.linePath, &m.linePartition, &m.deviceName1, &m.deviceName2, &m.mBlfDn, &m.mobileDeviceName1});
    // The list has no fixed length, so each entry counts on its own: two entries of 36 characters
    // add 72, an empty list adds 0.
    for (const DVNString& p : m.pkidList.mPkidList) n += static_cast<uint32_t>(p.length());
    return n;
}

// Prints a selection: dn1, dn2, globalCallId and callState, for instance, travel in the signal
// without showing here, so their absence from a trace says nothing about their values.
void SsInfoInd::trace(CtiSig::BufferSink& sink, const SsInfoIndMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("Type=", m.ssType), t.u(" Key=", m.ssKey), t.u(" NodeId1=", m.ssNode1), t.u(" Party1=", m.ss1);
    t.pid(" DevId1=", m.deviceId1), t.s("DevName1=", m.deviceName1), t.s(" linePattern=", m.linePath);
    t.s(" linePartition=", m.linePartition), t.u(" FeatAct=", m.fact.fid), t.u(" NodeId2=", m.ssNode2);
    t.u(" Party2=", m.ss2), t.pid(" DevId2=", m.deviceId2), t.s("DevName2=", m.deviceName2);
    t.u(" transID=", m.transactionId), t.u(" priParty=", m.primaryParty), t.u(" totalMsg=", m.totalNumMsg);
    t.u(" featCallTypes=", m.featureCallTypes), t.i(" ss1DevType=", m.ss1DevType), t.i(" ss2DevType=", m.ss2DevType);
    t.u(" LineInstance=", m.lineInstance), t.i(" encodingType=", m.encodingType), t.i(" qsig-encodingType=", m.qsigEnc);
    t.b(" altScript=", m.preferAltScript), t.i(" deviceLocale=", m.deviceLocale), t.u(" PL=", m.precLvl.precedenceLv);
    t.u(" PLDmn=", m.precLvl.precedenceDm), t.b(" secureStatusInfo.isSet=", m.secureStatusInfo.isSet);
    t.i(" secureStatusInfo.Stat=", m.secureStatusInfo.secureStatus);
    t.b(" deviceXSIIconSupported=", m.deviceXSIIconSupported), t.pid(" lineControlPID=", m.lineControlPID);
    t.s("blfDn= ", m.mBlfDn), t.b(" videoCall=", m.videoCall);
    for (const DVNString& p : m.pkidList.mPkidList) t.k.text(p.c_str());
    t.i("DevModel= ", m.deviceModel), t.s(" mobileDeviceName1= ", m.mobileDeviceName1);
}

// cdpn and cgpn are of type CdPNumDigitsVar and not CcPtyNum, so they give their own length() in
// place of ccPtyNumDataSize().
uint32_t SsDataInd::statedDataSize() const
{
    const SsDataIndMsg& m = varSsDataIndMsg;
    return kHeaderSize + kDataIndCounted + m.dvnFeatureData.countedSize() +
           lengths({&m.partitionSearchSpace, &m.networkDomain, &m.matchingInterceptPartition, &m.matchingInterceptPattern}) +
           m.cdpn.length() + m.cgpn.length() + m.geoLocation.countedSize();
}

void SsDataInd::trace(CtiSig::BufferSink& sink, const SsDataIndMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("SsType=", m.ssType), t.u(" SsKey=", m.ssKey), t.u(" SsNode=", m.ssNode), t.u(" SsParty=", m.ss);
    t.pid(" DevId=", m.deviceId), t.i(" BCC=", m.basicCallCorrelation), t.u(" OtherParty=", m.ssOtherParty);
    t.u(" NodeOtherParty=", m.ssNodeOtherParty), t.i(" clearType = ", m.clearType), t.s(" CSS=", m.partitionSearchSpace);
    t.i(" CNumInfo = ", m.connectedNumberInfo), t.i(" CNameInfo = ", m.connectedNameInfo), t.i(" ssDevType=", m.ssDevType);
    t.i(" ssOtherDevType=", m.ssOtherDevType), t.value(m.dvnFeatureData);
    t.u(" ssCause = ", m.ssCause), t.i(" ssUserState = ", m.ssUserState), t.i(" ssOtherUserState = ", m.ssOtherUserState);
    t.u(" PL=", m.precLvl.precedenceLv), t.u(" PLDmn=", m.precLvl.precedenceDm), t.s(" networkDomain=", m.networkDomain);
    t.b(" delayAPTimer=", m.delayAlternatePartyTimer), t.value(m.geoLocation);
    t.i(" cfwdTimerAction=", m.cfwdTimerAction), t.s(" matchInterceptPartition=", m.matchingInterceptPartition);
    t.s(" matchInterceptPattern=", m.matchingInterceptPattern);
}

void SsUpdateInfoReq::trace(CtiSig::BufferSink& sink, const SsUpdateInfoReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("SsType=", m.ssType), t.u(" SsKey=", m.ssKey), t.u(" SsNodeId=", m.ssNode), t.u(" Ss=", m.ss);
    t.b(" featureSecurity.isSet=", m.featureSecurity.isSet), t.i(" featureSecurity.secureStatus=", m.featureSecurity.secureStatus);
    t.i(" action=", m.action);
    traceAccessLevels(t, m.confidentialAccessLevelInfoRes);
}

void SsUpdateInfoInd::trace(CtiSig::BufferSink& sink, const SsUpdateInfoIndMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("SsType=", m.ssType), t.u(" SsKey=", m.ssKey), t.u(" SsNodeId=", m.ssNode), t.u(" Ss=", m.ss);
    t.secure(" partySecureStatus.capability=", m.partySecureStatus.capability);
    t.secure(" partySecureStatus.media=", m.partySecureStatus.media);
    t.secure(" partySecureStatus.feature=", m.partySecureStatus.feature);
    t.u(" bitmask=", m.bitmask), t.value(m.geoLocation);
    traceAccessLevels(t, m.confidentialAccessLevelInfoRes);
}

// Takes both parties through the same order, capability, media and feature, so the two halves of
// the trace can be compared field by field.
void SsConnectInfoInd::trace(CtiSig::BufferSink& sink, const SsConnectInfoIndMsg& m)
{
    CtiSig::SsTrace t{sink};
    t.u("SsType=", m.ssType), t.u(" SsKey=", m.ssKey), t.u(" SsNodeId=", m.ssNode), t.u(" Ss1=", m.ss1), t.u(" Ss2=", m.ss2);
    t.secure(" ss1PartySecureStatus.capability=", m.ss1PartySecureStatus.capability);
    t.secure(" ss1PartySecureStatus.media=", m.ss1PartySecureStatus.media);
    t.secure(" ss1PartySecureStatus.feature=", m.ss1PartySecureStatus.feature);
    t.secure(" ss2PartySecureStatus.capability=", m.ss2PartySecureStatus.capability);
    t.secure(" ss2PartySecureStatus.media=", m.ss2PartySecureStatus.media);
    t.secure(" ss2PartySecureStatus.feature=", m.ss2PartySecureStatus.feature);
}
