/*
 * Defines the messages and signals of the exchange and describes their wire layout through lists
 * of member pointers. The request and the refusal are plain 20-byte images, while the answer is a
 * 748-byte image followed by fields of varying length. One list, variable(), drives both the
 * encoding and the size count of that second part, so the two cover the same fields. Each signal
 * wraps one message and offers wire() for the layout and bufferDump() for the trace text; the
 * answer adds statedDataSize(). The 748 here and the fixed count in countedSize() are separate
 * written numbers that have to be kept in step by hand.
 */
#pragma once
// Call information: a request for everything call control knows about one
// call, and its answer, seen from both sides of the call, or its refusal.

#include <algorithm>
#include <cstring>
#include <tuple>

#include "signals/LocationCACInfo.h"
#include "signals/SignalsSupplementary.h"
#include "signals/ccvalues/CcContact.h"
#include "signals/ccvalues/CcFeatureData.h"
#include "signals/SignalsSupplementaryTrace.h"
#include "signals/ccvalues/RawCdrRecord.h"
#include "signals/SignalsZQStation.h"

// The station family owns the far end's kind; call information names it so.
using CtiFarEndDeviceType = FarEndDeviceType;
// The values travel inside the fixed image, so neither the numbers nor the four-byte base type can
// change without changing the layout. The values are not contiguous: 2 to 9 have no name, so this
// cannot index a table directly.
enum DvnTextEncoding : uint32_t { Ascii = 0, Utf8 = 1, NotApplicable = 10 };
// Odd values are events received and even ones, from 2 on, events sent. The trace prints the bare
// number, so AQsigStatus 3 means a connect was received.
enum QsigCallStatus : uint32_t {
    CallStatusUnknown = 0,
    CallAlertingRcvd = 1,
    CallAlertingSent = 2,
    CallConnectRcvd = 3,
    CallConnectSent = 4,
};
// Tells where the feature sits: 1 and 2 are the gateway, local or remote, and 3 is the user
// device. Printed as a number under sideABib and sideBBib.
enum BibEnabled : uint32_t {
    NoBibEnabled = 0,
    GatewayLocalBibEnabled = 1,
    GatewayRemoteBibEnabled = 2,
    UserDeviceLocalBibEnabled = 3,
};

// The 28 bytes come from four words (16), the two-byte capability (18), the flag (19), one byte of
// padding (20) and two more words (28). Moving provideOOB or the capability between words would
// add padding and break that total. The message holds one profile for each side, so a change here
// moves its 748 bytes twice over.
struct DTMFProfile {
    uint32_t dtmfConfig = 1;   // BestEffort
    uint32_t supportedDTMFMethod = 0;
    uint32_t rfc2833RecvPayloadNum = 0;
    uint32_t wantDTMFReception = 1;
    uint16_t oobUserInputCapability = 0;
    bool provideOOB = false;
    uint32_t requireMediaForDTMF = 1;   // REQUIRE_MEDIA
    uint32_t dtmfReception = 0;
    // As a template this is instantiated only when it is used, by which time the class is complete
    // and its member pointers can be formed. The other wire() functions here follow the same
    // shape.
    template <class S = DTMFProfile> static constexpr auto wire()
    {
        typedef S D;
        return CtiSig::raw<28>(&D::dtmfConfig, &D::supportedDTMFMethod, &D::rfc2833RecvPayloadNum, &D::wantDTMFReception,
                               &D::oobUserInputCapability, &D::provideOOB, &D::requireMediaForDTMF, &D::dtmfReception);
    }
};

// A QSIG PSS1 buffer; a copy keeps at most the buffer's size of it.
struct CcQsigPss1Info {
    // Bounds the copy below and sets the wire size: 128 bytes of buffer after the 4-byte dataSize
    // make the 132 given to raw.
    static constexpr uint32_t kCapacity = 128;
    CcQsigPss1Info() = default;
    // The member defaults run before the body, so the buffer is zeroed first and the bytes past
    // dataSize are zero in a newly constructed copy.
    CcQsigPss1Info(const CcQsigPss1Info& o) { *this = o; }
    // The length is cut before the bytes are copied, and memcpy uses the cut value: a source that
    // claims 200 leaves dataSize at 128 and copies 128. Without the cut, memcpy would run past
    // both arrays. Bytes past the new dataSize keep what the target held before, so readers must
    // stop at dataSize.
    CcQsigPss1Info& operator=(const CcQsigPss1Info& o)
    {
        dataSize = std::min(o.dataSize, kCapacity);
        std::memcpy(Pss1Buffer, o.Pss1Buffer, dataSize);
        return *this;
    }
    uint32_t dataSize = 0;
    unsigned char Pss1Buffer[kCapacity] = {};
    // The whole buffer belongs to the image, so the size on the wire is the same however small
    // dataSize is.
    template <class S = CcQsigPss1Info> static constexpr auto wire() { return CtiSig::raw<132>(&S::dataSize, &S::Pss1Buffer); }
};


// Starting value of the three pattern usage fields below, so a message nobody has filled in
// carries 2 there, not 0.
constexpr uint32_t kDevicePatternUsage = 2;

// The fixed image of the call information, 748 bytes.
struct SsCallInfoResFixed {
    // Runs after the members' own defaults and replaces the level in both precedence values, so a
    // side whose precedence nobody sets carries the default level. Only precedenceLv is touched;
    // precedenceDm keeps what Precedence gives it.
    SsCallInfoResFixed()
    {
        sideAPrecLvl.precedenceLv = kDefaultPrecedenceLevel;
        sideBPrecLvl.precedenceLv = kDefaultPrecedenceLevel;
    }
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    uint32_t sideASsNode = 0;
    uint32_t sideASs = 0;
    // Travels but is not in the trace text, as is true of sideADeviceType, the time zone index and
    // the DTMF profile on either side.
    DslAddr sideADsla;
    CtiFarEndDeviceType sideADeviceType = CTI_UNKNOWN;
    bool sideAIsHolding = false;
    DorvaneDeviceType sideAZQDeviceType = NoDeviceType;
    DvnTextEncoding sideAEnc = Ascii;
    DvnTextEncoding sideAQsigEnc = Ascii;
    bool sideAIsPreferAltScript = false;
    bool sideAisOffnetDevice = false;
    int32_t sideAtimeZoneIndex = 0;
    DTMFProfile sideAdtmfProfile;
    uint32_t sideBSsNode = 0;
    uint32_t sideBSs = 0;
    DslAddr sideBDsla;
    CtiFarEndDeviceType sideBDeviceType = CTI_UNKNOWN;
    bool sideBIsHolding = false;
    DorvaneDeviceType sideBZQDeviceType = NoDeviceType;
    DvnTextEncoding sideBEnc = Ascii;
    DvnTextEncoding sideBQsigEnc = Ascii;
    bool sideBIsPreferAltScript = false;
    bool sideBIsOffnetDevice = false;
    int32_t sideBtimeZoneIndex = 0;
    DTMFProfile sideBdtmfProfile;
    CcBearerCapability sideABearerCap;
    CcBearerCapability sideBBearerCap;
    CcQsigPss1Info pss1;
    uint32_t callingCause = 0;
    // Starts at US English rather than 0, as calledDeviceLocale does, so an unset locale cannot be
    // told from one deliberately set to US English.
    uint32_t callingDeviceLocale = USER_LOCALE_ENGLISH_UNITED_STATES;
    uint32_t calledCause = 0;
    uint32_t calledDeviceLocale = USER_LOCALE_ENGLISH_UNITED_STATES;
    uint32_t originalCdpnRedirectReason = 0;
    uint32_t originalCause = 0;
    uint32_t lastRedirectingRedirectReason = 0;
    uint32_t lastRedirectingCause = 0;
    bool clientCodeRequired = false;
    bool authorizationCodeRequired = false;
    int32_t authorizationLevelRequired = 0;
    CallState callState = TCC_CALL_IDLE;
    GlobalCallIdentifier globalCallId;
    uint32_t callType = 0;
    QsigCallStatus sideAQsigCallStatus = CallStatusUnknown;
    QsigCallStatus sideBQsigCallStatus = CallStatusUnknown;
    uint32_t callingPatternUsage = kDevicePatternUsage;
    uint32_t calledPatternUsage = kDevicePatternUsage;
    uint32_t origCalledPatternUsage = kDevicePatternUsage;
    UserState sideAUserState = USER_STATE_IDLE;
    UserState sideBUserState = USER_STATE_IDLE;
    bool sideAUnattendedPort = false;
    bool sideBUnattendedPort = false;
    bool videoCall = false;
    // The path and early media flags, four in all, start true, while the other flags in this
    // struct start false. Whoever fills the message has to clear them for a side without the
    // support.
    bool sideAPathRepSupport = true;
    bool sideBPathRepSupport = true;
    Precedence sideAPrecLvl;
    Precedence sideBPrecLvl;
    PartySecureStatus sideAPartySecureStatus;
    PartySecureStatus sideBPartySecureStatus;
    SdlProcessId ssControllingCcPid;
    // A fixed array, so all 32 bytes travel whatever the text. A region name can have 31
    // characters if it is to keep its ending zero.
    char sideARegion[32] = {};
    char sideBRegion[32] = {};
    bool sideAVideoCapable = false;
    bool sideBVideoCapable = false;
    bool isSideAPSTN = false;
    bool isSideBPSTN = false;
    // Only side B has this flag; there is no side A field to match it.
    bool isSideBKTE = false;
    bool sideAEarlyMediaCapable = true;
    bool sideBEarlyMediaCapable = true;
    uint32_t callingDeviceNodeId = 0;
    uint32_t calledDeviceNodeId = 0;
    BibEnabled sideABibEnabled = NoBibEnabled;
    BibEnabled sideBBibEnabled = NoBibEnabled;
    bool sideARecordingQSIGAPDUSupported = false;
    bool sideBRecordingQSIGAPDUSupported = false;
    bool isSideANonPreemptable = false;
    bool isSideBNonPreemptable = false;
    // A plain number in the fixed image, separate from sideAlocationCACInfo, which travels in the
    // variable part. Only the latter is traced.
    int32_t sideALocation = 0;
    int32_t sideBLocation = 0;
    bool connBeforeANN = false;
    ConfidentialAccessLevelInfo sideAConfidentialAccessLevelInfo;
    ConfidentialAccessLevelInfo sideBConfidentialAccessLevelInfo;
    // The pointers follow the declaration order, padding included in the 748 bytes. A field added,
    // moved or resized has to change in both places, and a new total also affects the fixed count
    // that countedSize() starts from, which is not derived from this number.
    template <class S = SsCallInfoResFixed> static constexpr auto wire()
    {
        typedef S F;
        return CtiSig::raw<748>(
            &F::ssType, &F::ssKey, &F::sideASsNode, &F::sideASs, &F::sideADsla, &F::sideADeviceType, &F::sideAIsHolding,
            &F::sideAZQDeviceType, &F::sideAEnc, &F::sideAQsigEnc, &F::sideAIsPreferAltScript, &F::sideAisOffnetDevice,
            &F::sideAtimeZoneIndex, &F::sideAdtmfProfile, &F::sideBSsNode, &F::sideBSs, &F::sideBDsla, &F::sideBDeviceType,
            &F::sideBIsHolding, &F::sideBZQDeviceType, &F::sideBEnc, &F::sideBQsigEnc, &F::sideBIsPreferAltScript,
            &F::sideBIsOffnetDevice, &F::sideBtimeZoneIndex, &F::sideBdtmfProfile, &F::sideABearerCap, &F::sideBBearerCap,
            &F::pss1, &F::callingCause, &F::callingDeviceLocale, &F::calledCause, &F::calledDeviceLocale,
            &F::originalCdpnRedirectReason, &F::originalCause, &F::lastRedirectingRedirectReason, &F::lastRedirectingCause,
            &F::clientCodeRequired, &F::authorizationCodeRequired, &F::authorizationLevelRequired, &F::callState,
            &F::globalCallId, &F::callType, &F::sideAQsigCallStatus, &F::sideBQsigCallStatus, &F::callingPatternUsage,
            &F::calledPatternUsage, &F::origCalledPatternUsage, &F::sideAUserState, &F::sideBUserState,
            &F::sideAUnattendedPort, &F::sideBUnattendedPort, &F::videoCall, &F::sideAPathRepSupport,
            &F::sideBPathRepSupport, &F::sideAPrecLvl, &F::sideBPrecLvl, &F::sideAPartySecureStatus,
            &F::sideBPartySecureStatus, &F::ssControllingCcPid, &F::sideARegion, &F::sideBRegion, &F::sideAVideoCapable,
            &F::sideBVideoCapable, &F::isSideAPSTN, &F::isSideBPSTN, &F::isSideBKTE, &F::sideAEarlyMediaCapable,
            &F::sideBEarlyMediaCapable, &F::callingDeviceNodeId, &F::calledDeviceNodeId, &F::sideABibEnabled,
            &F::sideBBibEnabled, &F::sideARecordingQSIGAPDUSupported, &F::sideBRecordingQSIGAPDUSupported,
            &F::isSideANonPreemptable, &F::isSideBNonPreemptable, &F::sideALocation, &F::sideBLocation, &F::connBeforeANN,
            &F::sideAConfidentialAccessLevelInfo, &F::sideBConfidentialAccessLevelInfo);
    }
};

// The call information: the fixed image, then the parties' numbers, texts,
// names, the call detail record and the rest field by field.
struct SsCallInfoResMsg : SsCallInfoResFixed {
    // From here on the length of the fields can vary, so they stay out of the fixed image and are
    // encoded one after another. The declarations keep the same order as variable(), which makes a
    // missing entry easier to spot.
    DVNString callingMobileDeviceName;
    DVNString calledMobileDeviceName;
    CcPtyNum pretransformCallingPartyNumber;
    CcPtyNum cgpn;
    CiDVNString cgpnLineCepn;
    CcPtyNum untransformedCgpn;
    CcPtyNum originalCgpn;
    CcPtyNum fullyQualifiedCgpn;   // never travels
    CcPtyNum pretransformCalledPartyNumber;
    CcPtyNum cdpn;
    CiDVNString cdpnLineCepn;
    CcPtyNum originalCdpn;
    CcPtyNum fullyQualifiedCdpn;   // never travels
    CiDVNString oCdpnLineCepn;
    CcPtyNum lastRedirectingNumber;
    CiDVNString lrnLineCepn;
    CcPtyNum dialedDigits;
    CcPtyNum originalDialedDigits;
    CcPtyNum sideADialedDigits;
    CcPtyNum sideBDialedDigits;
    DVNString sideAPartitionSearchSpace;
    // Sent and counted but not traced. The same goes for side B's list, the AAR fields and the two
    // sides' own dialed digits.
    DVNString sideAMediaResourceGroupListPkid;
    DVNString sideBPartitionSearchSpace;
    DVNString sideBMediaResourceGroupListPkid;
    DVNString callingPartition;
    DVNString callingPatt;
    DVNString callingAARNeighborhood;
    DVNString sideAAARCallingSearchSpace;
    DVNString callingWithTags;
    DVNString callingWithValues;
    DVNString cgpnVMPCss;
    DVNString callingDeviceName;
    CiDVNString callingDeviceCepn;
    DVNString calledPartition;
    DVNString calledPatt;
    DVNString calledAARNeighborhood;
    DVNString sideBAARCallingSearchSpace;
    DVNString calledWithTags;
    DVNString calledWithValues;
    DVNString cdpnVMPCss;
    DVNString calledDeviceName;
    CiDVNString calledDeviceCepn;
    DVNString originalPartition;
    DVNString originalPath;
    DVNString originalAARNeighborhood;
    DVNString originalWithTags;
    DVNString originalWithValues;
    DVNString originalCdpnVMPCss;
    DVNString lastRedirectingPartition;
    DVNString lastRedirectingPath;
    DVNString lastRedirectingAARNeighborhood;
    DVNString lastRedirectingWithTags;
    DVNString lastRedirectingWithValues;
    DVNString lastRedirectNumberVMPCss;
    DVNString lastRedirPartitionSearchSpace;
    // The trace shows the calling and called names, both plain and local, and the last redirecting
    // one. originalCalledDisplayNameInfo travels without being printed.
    PartyDisplayNameInfo callingDisplayNameInfo;
    PartyDisplayNameInfo callingLocalDisplayNameInfo;
    PartyDisplayNameInfo calledDisplayNameInfo;
    PartyDisplayNameInfo calledLocalDisplayNameInfo;
    PartyDisplayNameInfo originalCalledDisplayNameInfo;
    PartyDisplayNameInfo lastRedirectingDisplayNameInfo;
    // Counted by its own dataSize() and left out of the trace text, so an empty or wrong record
    // has to be looked for in the signal itself.
    RawCdrRecord cdrInfo;
    GeoLocationInfo sideAgeoLocation;
    GeoLocationInfo sideBgeoLocation;
    LocationCACInfo sideAlocationCACInfo;
    LocationCACInfo sideBlocationCACInfo;
    CdPNumDigitsVar ssOverlapDigits;
    DvnVoiceMailboxNumVar cgpnVoiceMailbox;
    DvnVoiceMailPilotNumVar cgpnVMPN;
    DvnVoiceMailboxNumVar cdpnVoiceMailbox;
    DvnVoiceMailPilotNumVar cdpnVMPN;
    DvnVoiceMailboxNumVar originalCdpnVoiceMailbox;
    DvnVoiceMailPilotNumVar originalCdpnVMPN;
    DvnVoiceMailboxNumVar lastRedirectingNumberVoiceMailbox;
    DvnVoiceMailPilotNumVar lastRedirectNumberVMPN;
    CiDVNString cgpnHuntMemberCEPN;
    CiDVNString cdpnHuntMemberCEPN;
    CcContactHeader sideACcContactHeaderInfo;
    CcContactHeader sideBCcContactHeaderInfo;
    CcPtyNum sideAMobilePartyNumber;
    CcPtyNum sideBMobilePartyNumber;
    E2E_Data sideAGuid;
    E2E_Data sideBGuid;

    // The fields that travel, in wire order.
    template <class S = SsCallInfoResMsg> static constexpr auto variable()
    {
        typedef S M;
        // Both wire() and countedSize() read this list. A new field needs its declaration, an
        // entry here and a counted() that accepts its type; without the entry it stays local, as
        // fullyQualifiedCgpn does. The sum does not depend on the order but the encoding does, so
        // moving an entry changes the format for whoever reads the message.
        return std::make_tuple(
            &M::callingMobileDeviceName, &M::calledMobileDeviceName, &M::pretransformCallingPartyNumber, &M::cgpn,
            &M::cgpnLineCepn, &M::untransformedCgpn, &M::originalCgpn, &M::pretransformCalledPartyNumber, &M::cdpn,
            &M::cdpnLineCepn, &M::originalCdpn, &M::oCdpnLineCepn, &M::lastRedirectingNumber, &M::lrnLineCepn,
            &M::dialedDigits, &M::originalDialedDigits, &M::sideADialedDigits, &M::sideBDialedDigits,
            &M::sideAPartitionSearchSpace, &M::sideAMediaResourceGroupListPkid, &M::sideBPartitionSearchSpace,
            &M::sideBMediaResourceGroupListPkid, &M::callingPartition, &M::callingPatt, &M::callingAARNeighborhood,
            &M::sideAAARCallingSearchSpace, &M::callingWithTags, &M::callingWithValues, &M::cgpnVMPCss,
            &M::callingDeviceName, &M::callingDeviceCepn, &M::calledPartition, &M::calledPatt,
            &M::calledAARNeighborhood, &M::sideBAARCallingSearchSpace, &M::calledWithTags, &M::calledWithValues,
            &M::cdpnVMPCss, &M::calledDeviceName, &M::calledDeviceCepn, &M::originalPartition, &M::originalPath,
            &M::originalAARNeighborhood, &M::originalWithTags, &M::originalWithValues, &M::originalCdpnVMPCss,
            &M::lastRedirectingPartition, &M::lastRedirectingPath, &M::lastRedirectingAARNeighborhood,
            &M::lastRedirectingWithTags, &M::lastRedirectingWithValues, &M::lastRedirectNumberVMPCss,
            &M::lastRedirPartitionSearchSpace, &M::callingDisplayNameInfo, &M::callingLocalDisplayNameInfo,
            &M::calledDisplayNameInfo, &M::calledLocalDisplayNameInfo, &M::originalCalledDisplayNameInfo,
            &M::lastRedirectingDisplayNameInfo, &M::cdrInfo, &M::sideAgeoLocation, &M::sideBgeoLocation,
            &M::sideAlocationCACInfo, &M::sideBlocationCACInfo, &M::ssOverlapDigits, &M::cgpnVoiceMailbox,
            &M::cgpnVMPN, &M::cdpnVoiceMailbox, &M::cdpnVMPN, &M::originalCdpnVoiceMailbox, &M::originalCdpnVMPN,
            &M::lastRedirectingNumberVoiceMailbox, &M::lastRedirectNumberVMPN, &M::cgpnHuntMemberCEPN,
            &M::cdpnHuntMemberCEPN, &M::sideACcContactHeaderInfo, &M::sideBCcContactHeaderInfo,
            &M::sideAMobilePartyNumber, &M::sideBMobilePartyNumber, &M::sideAGuid, &M::sideBGuid);
    }
    template <class S = SsCallInfoResMsg> static constexpr auto wire()
    {
        // std::apply spreads the tuple into separate member pointers for fields(), and form() puts
        // the fixed image in front of them. The fixed image comes from the base's own wire(), so a
        // change there reaches this message without an edit here.
        return std::apply([](auto... m) { return CtiSig::form(SsCallInfoResFixed::wire(), CtiSig::fields(m...)); }, S::variable());
    }
    // The count the answer's data size gives the record.
    uint32_t countedSize() const;
};

namespace CtiSig {
// The call information's trace text.
void traceCallInfo(BufferSink& sink, const SsCallInfoResMsg& m);
}  // namespace CtiSig

// Adds nothing to its base and reuses the base's image. A field declared here would not travel
// until wire() lists it.
struct SsCallInfoReqMsg : SsTypeKeyNodeParty {
    template <class S = SsCallInfoReqMsg> static constexpr auto wire() { return SsTypeKeyNodeParty::raw(); }
};

constexpr uint32_t kSsCallDoesNotExist = 1;
// Names the four inherited words itself, so that they and the error form a single image: 4 words
// of 4 bytes plus 4 make 20.
struct SsCallInfoErrMsg : SsTypeKeyNodeParty {
    // Starts at 0, which differs from kSsCallDoesNotExist, so a refusal for that reason has to set
    // the field explicitly.
    uint32_t callInfoErr = 0;
    template <class S = SsCallInfoErrMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<20>(&M::ssType, &M::ssKey, &M::ssNode, &M::ss, &M::callInfoErr);
    }
};

class SsCallInfoReq : public SdlSignal {
    CTI_SS(SsCallInfoReq)
    SsCallInfoReqMsg varSsCallInfoReqMsg;
    // Follows the 16-byte message and brings the signal to 20 bytes. The dump below leaves it out,
    // so its value has to be read from the signal.
    uint32_t userData = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<20>(&S::varSsCallInfoReqMsg, &S::userData); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        // The literal and the lambda work as a pair: the party number has no label of its own, so
        // " Party=" must stay directly before it.
        return CtiSig::dump(CtiSig::typeKeyNode(&S::varSsCallInfoReqMsg), " Party=",
                            [](auto& sink, const Self& s) { sink.u(s.varSsCallInfoReqMsg.ss); });
    }
};

class SsCallInfoRes : public SdlSignal {
    CTI_SS(SsCallInfoRes)
    SsCallInfoResMsg varSsCallInfoResMsg;
    // Uses fields() where the other two signals use raw(), because this message has no single size
    // to name.
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::varSsCallInfoResMsg); }
    // Worked out from the current contents at each call, so a value taken before the last field is
    // filled in will be too small. An answer with its texts empty still states the header plus the
    // whole fixed count.
    uint32_t statedDataSize() const { return kHeaderSize + varSsCallInfoResMsg.countedSize(); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        // Passes a plain function pointer, so traceCallInfo() has to keep taking the sink and the
        // message in that order.
        return CtiSig::dump(CtiSig::traced(&S::varSsCallInfoResMsg, &CtiSig::traceCallInfo));
    }
};

class SsCallInfoErr : public SdlSignal {
    CTI_SS(SsCallInfoErr)
    SsCallInfoErrMsg varSsCallInfoErrMsg;
    // The message is the whole signal, so its 20 bytes and the 20 in SsCallInfoErrMsg::wire() have
    // to change together.
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<20>(&S::varSsCallInfoErrMsg); }
    template <class S = SsCallInfoErr> static constexpr auto bufferDump()
    {
        // Writes its labels by hand. They match those of the new call refusal in part, but this
        // text also names the party.
        return CtiSig::dump([](auto& sink, const S& s) {
            const SsCallInfoErrMsg& m = s.varSsCallInfoErrMsg;
            sink.text("Type="), sink.u(m.ssType), sink.text(" ssKey="), sink.u(m.ssKey), sink.text(" NodeId="), sink.u(m.ssNode);
            sink.text(" Party="), sink.u(m.ss), sink.text(" CallInfoErr="), sink.u(m.callInfoErr);
        });
    }
};
