/*
 * Adds up the size of the call information answer and writes its trace text. For the size,
 * countedSize() starts from a fixed count and walks the member list that variable() returns, with
 * overload resolution picking the counted() that fits each field's type. For the trace,
 * traceCallInfo() makes one SsTrace over the caller's sink and passes it through five helpers in
 * turn, so their order is the order of the text. The two halves share no state and leave the
 * message unchanged. The trace is a selection: cdrInfo, pss1 and the DTMF profiles, for example,
 * travel without being printed.
 */
#include "signals/SignalsSupplementaryCallInfo.h"

namespace {

// The fixed image and the fixed words of the variable part, as call control counts them.
constexpr uint32_t kCallInfoCountedFixed = 818;

// The counted() overloads give only what a field adds beyond the fixed count, so a text adds its
// length and nothing for its fixed words: a partition of 5 characters and a pattern of 4 add 9.
// They have to stand above countedSize(), whose generic lambda finds them by ordinary lookup.
uint32_t counted(const DVNString& v) { return static_cast<uint32_t>(v.length()); }
uint32_t counted(const CcPtyNum& v) { return ccPtyNumDataSize(v); }
// Both spellings of the name count, even when they hold the same text: a displayName of 5 and a
// unicodeDisplayName of 7 add 12.
uint32_t counted(const PartyDisplayNameInfo& v)
{
    return static_cast<uint32_t>(v.nameInfo.displayName.length() + v.nameInfo.unicodeDisplayName.length());
}
uint32_t counted(const RawCdrRecord& v) { return v.dataSize(); }
uint32_t counted(const GeoLocationInfo& v) { return v.countedSize(); }
// Only the three texts vary in length. The bandwidth flag and the traffic class that
// traceLocation() prints add nothing here.
uint32_t counted(const LocationCACInfo& v) { return counted(v.locName) + counted(v.locPkid) + counted(v.fateShareId); }
uint32_t counted(const CdPNumStringVar& v) { return v.length(); }
uint32_t counted(const CcContactHeader& v) { return counted(v.uri) + counted(v.param); }
// Only the call reference inside the value is counted, so this depends on there being a counted()
// for that member's type.
uint32_t counted(const E2E_Data& v) { return counted(v.mProtocolCallRef); }

const char* trafficClassName(VideoCallTrafficClass c)
{
    // The position in the table is the value of c, so the names must stay in value order: 3 gives
    // "Immersive". The bound comes from the table's own size, so 5 falls to the unknown text
    // instead of reading past the end, and a name appended here is picked up by itself.
    static const char* const names[] = {"Unspecified", "Desktop", "Desktop_TCL", "Immersive", "Mixed"};
    return c < std::size(names) ? names[c] : "Unknown videoCallTrafficClass";
}

// The caller's label is what tells side A's location from side B's, because the labels inside are
// the same for both.
void traceLocation(CtiSig::SsTrace& t, const char* label, const LocationCACInfo& l)
{
    t.k.text(label);
    t.s(" locPkid=", l.locPkid);
    t.s(" locName=", l.locName);
    t.b(" deductBW=", l.deductBW);
    t.s(" fateShareId=", l.fateShareId);
    t.k.text(" videoTrafficClass="), t.k.text(trafficClassName(l.videoTrafficClass));
}

// Has to run first, since its "Type=" opens the text and so has no leading space. The calls joined
// by commas run strictly left to right, which keeps the printed order equal to the written order.
void traceSides(CtiSig::SsTrace& t, const SsCallInfoResMsg& m)
{
    t.u("Type=", m.ssType), t.u(" ssKey=", m.ssKey), t.u(" sideASsNode=", m.sideASsNode), t.u(" sideASs=", m.sideASs);
    t.b(" AHold=", m.sideAIsHolding), t.s(" sideAPSS=", m.sideAPartitionSearchSpace);
    t.i(" sideAZQDevType=", m.sideAZQDeviceType), t.i(" sideAEncodingType=", m.sideAEnc);
    t.i(" sideAQsigEncodingType=", m.sideAQsigEnc), t.b(" sideAIsPreferAltScript=", m.sideAIsPreferAltScript);
    t.b(" sideAVideoCapable=", m.sideAVideoCapable), t.b(" isSideAPSTN=", m.isSideAPSTN), t.b(" isSideBPSTN=", m.isSideBPSTN);
    t.b(" isSideBKTE=", m.isSideBKTE), t.u(" sideBNode=", m.sideBSsNode), t.u(" sideBSs=", m.sideBSs);
    t.b(" BHold=", m.sideBIsHolding), t.s(" sideBPSS=", m.sideBPartitionSearchSpace);
    t.i(" sideBZQDevType=", m.sideBZQDeviceType), t.i(" sideBEncodingType=", m.sideBEnc);
    t.i(" sideBQsigEncodingType=", m.sideBQsigEnc), t.b(" sideBIsPreferAltScript=", m.sideBIsPreferAltScript);
    t.b(" sideBVideoCapable=", m.sideBVideoCapable);
}

void traceCallingAndCalled(CtiSig::SsTrace& t, const SsCallInfoResMsg& m)
{
    t.s(" cgPart=", m.callingPartition), t.s(" cgPat=", m.callingPatt), t.s(" cgTags=", m.callingWithTags);
    t.s(" cgValues=", m.callingWithValues), t.n(" pretransCgp:", m.pretransformCallingPartyNumber), t.n(" cgpn:", m.cgpn);
    t.s(" cgpnLineCepn=", m.cgpnLineCepn), t.n(" untransformedCgpn:", m.untransformedCgpn), t.n(" origCgpn:", m.originalCgpn);
    // fullyQualifiedCgpn is not in variable(), so what is printed here was not carried by the
    // signal. The same holds for fullyQualifiedCdpn, printed as FQCDPN.
    t.n(" FQCGPN: ", m.fullyQualifiedCgpn), t.d(" cgNameInfo=", m.callingDisplayNameInfo);
    t.d(" cgLocName=", m.callingLocalDisplayNameInfo), t.v(" cgpnMailbox=", m.cgpnVoiceMailbox), t.v(" cgpnVMPN=", m.cgpnVMPN);
    t.s(" cgpnVMPCss=", m.cgpnVMPCss), t.u(" cgCause=", m.callingCause), t.s(" cgDevName=", m.callingDeviceName);
    t.s(" cgDevCepn=", m.callingDeviceCepn), t.i(" cgDevLocale=", m.callingDeviceLocale), t.n(" dialedNum:", m.dialedDigits);

    t.s(" cdPart=", m.calledPartition), t.s(" cdPat=", m.calledPatt), t.s(" cdTags=", m.calledWithTags);
    t.s(" cdValues=", m.calledWithValues), t.n(" pretransCdpn:", m.pretransformCalledPartyNumber), t.n(" cdpn:", m.cdpn);
    t.s(" cdpnLineCepn=", m.cdpnLineCepn), t.d(" cdNameInfo=", m.calledDisplayNameInfo);
    t.d(" cdLocName=", m.calledLocalDisplayNameInfo), t.v(" cdpnVM=", m.cdpnVoiceMailbox), t.v(" cdpnVMPN=", m.cdpnVMPN);
    t.s(" cdpnVMPCss=", m.cdpnVMPCss), t.u(" cdCause=", m.calledCause), t.s(" cdDevName=", m.calledDeviceName);
    t.s(" cdDevCepn=", m.calledDeviceCepn), t.i(" cdDevLocale=", m.calledDeviceLocale);
}

// Two groups in the same pattern: labels that begin with "o" belong to the original called party,
// those with "LR" to the last redirecting one. The exception is rnName, which is the last
// redirecting party's name.
void traceRedirections(CtiSig::SsTrace& t, const SsCallInfoResMsg& m)
{
    t.s(" oPart=", m.originalPartition), t.s(" oPat=", m.originalPath), t.s(" oTags=", m.originalWithTags);
    t.s(" oValues=", m.originalWithValues), t.n(" oDialedNum:", m.originalDialedDigits), t.n(" oCdpn=", m.originalCdpn);
    t.n(" FQCDPN=", m.fullyQualifiedCdpn), t.v(" oCdpnVM=", m.originalCdpnVoiceMailbox), t.v(" oCdpnVMPN=", m.originalCdpnVMPN);
    t.s(" oCdpnVMPCss=", m.originalCdpnVMPCss), t.u(" oCdpnRFR=", m.originalCdpnRedirectReason);
    t.u(" oCdpnCause=", m.originalCause);

    t.s(" LRPartition=", m.lastRedirectingPartition), t.s(" LRPattern=", m.lastRedirectingPath);
    t.s(" LRWithTags=", m.lastRedirectingWithTags), t.s(" LRWithValues=", m.lastRedirectingWithValues);
    t.n(" LRNum=", m.lastRedirectingNumber), t.d(" rnName=", m.lastRedirectingDisplayNameInfo);
    t.v(" LRNumVMbox=", m.lastRedirectingNumberVoiceMailbox), t.v(" LRNumberVMPN=", m.lastRedirectNumberVMPN);
    t.s(" LRVMPCss=", m.lastRedirectNumberVMPCss), t.u(" LRRFR=", m.lastRedirectingRedirectReason);
    t.u(" LRCause=", m.lastRedirectingCause);
}

void traceCall(CtiSig::SsTrace& t, const SsCallInfoResMsg& m)
{
    t.i(" callState=", m.callState), t.b(" clientCodeRequired=", m.clientCodeRequired);
    t.b(" authorizationCodeRequired=", m.authorizationCodeRequired);
    t.i(" authorizationLevelRequired=", m.authorizationLevelRequired);
    // The call identifier is put together from three calls: the opening bracket and dorvaneId, the
    // comma and callId, then the closing bracket.
    t.u(" GCI=(", m.globalCallId.dorvaneId), t.u(",", m.globalCallId.callId), t.k.text(")");
    t.i(" AQsigStatus=", m.sideAQsigCallStatus), t.i(" BQsigStatus=", m.sideBQsigCallStatus);
    t.i(" sideAUserState=", m.sideAUserState), t.i(" sideBUserState=", m.sideBUserState);
    t.b(" sideAUnattendedPort=", m.sideAUnattendedPort), t.b(" sideBUnattendedPort=", m.sideBUnattendedPort);
    t.b("sideAisOffnetDev=", m.sideAisOffnetDevice), t.b("sideBisOffnetDev=", m.sideBIsOffnetDevice);
    t.v(" ssOverlapDigits=", m.ssOverlapDigits), t.u(" callType=", m.callType);
    t.b(" sideAPathRepSupport=", m.sideAPathRepSupport), t.b(" sideBPathRepSupport=", m.sideBPathRepSupport);
    t.k.text(" ssControllingCcPid=");
    CtiSig::putPidTriple(t.k, m.ssControllingCcPid);
    t.s(" lastRedirPartitionSearchSpace=", m.lastRedirPartitionSearchSpace);
    t.u(" sideAPL=", m.sideAPrecLvl.precedenceLv), t.u(" sideAPLDmn=", m.sideAPrecLvl.precedenceDm);
    t.u(" sideBPL=", m.sideBPrecLvl.precedenceLv), t.u(" sideBPLDmn=", m.sideBPrecLvl.precedenceDm);
    t.secure(" sideAPartySecureStatus.capability=", m.sideAPartySecureStatus.capability);
    t.secure(" sideAPartySecureStatus.media=", m.sideAPartySecureStatus.media);
    t.secure(" sideAPartySecureStatus.feature=", m.sideAPartySecureStatus.feature);
    t.secure(" sideBPartySecureStatus.capability=", m.sideBPartySecureStatus.capability);
    t.secure(" sideBPartySecureStatus.media=", m.sideBPartySecureStatus.media);
    t.secure(" sideBPartySecureStatus.feature=", m.sideBPartySecureStatus.feature);
    t.i("callingPatternUsage=", m.callingPatternUsage), t.i("calledPatternUsage=", m.calledPatternUsage);
    t.i("origCalledPatternUsage=", m.origCalledPatternUsage);
}

void traceParties(CtiSig::SsTrace& t, const SsCallInfoResMsg& m)
{
    t.g(" sideAgeoLoc", m.sideAgeoLocation), t.g(" sideBgeoLoc", m.sideBgeoLocation);
    traceLocation(t, " sideALocInfo", m.sideAlocationCACInfo), traceLocation(t, " sideBLocInfo", m.sideBlocationCACInfo);
    t.s(" cgpnHMCEPN=", m.cgpnHuntMemberCEPN), t.s(" cdpnHMCEPN=", m.cdpnHuntMemberCEPN);
    t.b(" sideAmc=", m.sideAEarlyMediaCapable), t.b(" sideBmc=", m.sideBEarlyMediaCapable);
    t.contact(" sideACcContactHeaderInfo='", m.sideACcContactHeaderInfo);
    t.contact(" sideBCcContactHeaderInfo='", m.sideBCcContactHeaderInfo);
    t.u(" callingDeviceNodeId=", m.callingDeviceNodeId), t.u(" calledDeviceNodeId=", m.calledDeviceNodeId);
    t.i(" sideABib=", m.sideABibEnabled), t.i(" sideBBib=", m.sideBBibEnabled);
    t.b(" sideARecQsigApduSupport=", m.sideARecordingQSIGAPDUSupported);
    t.b(" sideBRecQsigApduSupport=", m.sideBRecordingQSIGAPDUSupported);
    t.n(" sideAMobilePartyNumber:", m.sideAMobilePartyNumber), t.s(" callingMobileDeviceName:", m.callingMobileDeviceName);
    t.s(" calledMobileDeviceName:", m.calledMobileDeviceName), t.n(" sideBMobilePartyNumber:", m.sideBMobilePartyNumber);
    t.guid(" sideAGuid:", m.sideAGuid), t.guid(" sideBGuid:", m.sideBGuid);
    // Neither call passes a label naming the side, so the order, A and then B, is what tells the
    // two values apart in the text.
    CtiSig::putValue(t.k, m.sideAConfidentialAccessLevelInfo);
    CtiSig::putValue(t.k, m.sideBConfidentialAccessLevelInfo);
    t.b("sideAnp=", m.isSideANonPreemptable), t.b("sideBnp=", m.isSideBNonPreemptable);
    t.b(" connBeforeANN=", m.connBeforeANN);
}

}  // namespace

uint32_t SsCallInfoResMsg::countedSize() const
{
    uint32_t n = kCallInfoCountedFixed;
    // The tuple holds member pointers, and the fold adds counted() of each one applied to this
    // message. A field added to variable() is therefore counted without a change here, and one
    // whose type no counted() accepts fails to compile. Fields left out of the list add nothing.
    std::apply([&](auto... m) { ((n += counted(this->*m)), ...); }, variable());
    return n;
}

namespace CtiSig {

// The helpers share one SsTrace, so they write one continuous text into the sink. Moving a call
// moves its whole block of labels, which matters to whoever reads the text by position.
void traceCallInfo(BufferSink& sink, const SsCallInfoResMsg& m)
{
    CtiSig::SsTrace t{sink};
    traceSides(t, m);
    traceCallingAndCalled(t, m);
    traceRedirections(t, m);
    traceCall(t, m);
    traceParties(t, m);
}

}  // namespace CtiSig
