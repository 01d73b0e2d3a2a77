#pragma once
// Call operations: create a new call, extend a party, overlap digits, clear
// a party. Registered only: a peer's signal is read, traced and let go.

#include "signals/SignalsSupplementaryHold.h"
#include "signals/SignalsSupplementaryRedirect.h"

enum QsigSelectFacility : uint32_t { SELECT_FACILITY_EMPTY = 0, QSIG_NOT_REQUIRED = 1, QSIG_REQUIRED = 2 };
enum NewCallReqAuthReqd : uint32_t { Bypass = 0, Enforce = 1, ImmediateRelease = 2 };
enum SelectFacility : uint32_t { NoNeedToSelectFacility = 0, SelectQsigFacility = 1, SelectSIPFacility = 2 };
enum ExtendCallDestination : uint32_t { UseExisting = 0, UseProvidedDestination = 1 };
enum SsClearCallRequestor : uint32_t { RequestedByFeature = 0, RequestedByDevice = 1 };
enum ECCLoggingInstruction : uint32_t { DoNotUseProvided = 0, UseProvided = 1 };
enum DtmCallInfoClearInstructionType : uint32_t {
    DtmCallInfoClearInstruction_None = 0,
    DtmCallInfoClearInstructionPartyA_Active = 1,
    DtmCallInfoClearInstructionPartyB_Active = 2,
};
enum ClearCallInstruction : uint32_t { UseSpecified = 0, UsePrevious = 1 };

struct SsBearerCapability {
    uint32_t callType = 0, ssInfoXferRate = 0, mxcsm = 0, mncsm = 0, ssCodingStd = 0, ssInfoXferCap = 0, ssXferMode = 0,
             ssUserInfoLayer1Proto = 0;
    template <class S = SsBearerCapability> static constexpr auto wire()
    {
        typedef S B;
        return CtiSig::raw<32>(&B::callType, &B::ssInfoXferRate, &B::mxcsm, &B::mncsm, &B::ssCodingStd, &B::ssInfoXferCap,
                               &B::ssXferMode, &B::ssUserInfoLayer1Proto);
    }
};

constexpr size_t kPortToPortProtocol = 32;
struct PortToPortInfo {
    char protocol[kPortToPortProtocol] = {};
    int32_t location = 0;
    template <class S = PortToPortInfo> static constexpr auto wire() { return CtiSig::raw<36>(&S::protocol, &S::location); }
};

struct SsNewCallReqMsg : SsTypeKeyNode {
    SsNewCallReqMsg() { callingDisplayNameInfo.nameInfo.userLocale = USER_LOCALE_ENGLISH_UNITED_STATES; }
    uint32_t callType = 0;
    QsigSelectFacility qsigSelectFacility = SELECT_FACILITY_EMPTY;
    bool overlapCapability = false;
    SsBearerCapability ssbc;
    NewCallReqAuthReqd newCallReqAuthReqd = Enforce;
    CcBearerCapability callingPartyCcbc;
    SelectFacility selectFacility = NoNeedToSelectFacility;
    uint32_t featCallType = 0;
    bool muteEnabled = false;
    uint32_t associatedCallCI = 0;
    bool overwriteCallingDisplayName = true;
    bool hasKTERoute = false;
    StreamMixInstruction destStreamMixInstruction;
    FeaturePriority featurePriority = NormalFeaturePriority;
    NonTargetPolicy nonTargetPolicy = Extend;
    uint32_t ignoreInt = 0;
    GlobalCallIdentifier globalCallId;
    PortToPortInfo portToPortInfo;
    int32_t newCallTimeDataInformation = 0;
    CcPtyNum cgpn, untransformedCgpn, cdpn, pretransformCallingPartyNumber, fullyQualifiedCallingPartyDN,
        fullyQualifiedCalledPartyDN;
    DVNFeatureData dvnFeatureData;
    CiDVNString cgpnDeviceCepn;
    PkidList pkidList;
    DVNString partitionSearchSpace;
    PartyDisplayNameInfo callingDisplayNameInfo;
    DvnVoiceMailboxNumVar cdpnVoiceMailbox;
    DvnVoiceMailboxNumVar cgpnVoiceMailbox;
    GeoLocationInfo geoLocation;
    template <class S = SsNewCallReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(
            CtiSig::raw<204>(&M::ssType, &M::ssKey, &M::ssNode, &M::callType, &M::qsigSelectFacility, &M::overlapCapability,
                             &M::ssbc, &M::newCallReqAuthReqd, &M::callingPartyCcbc, &M::selectFacility, &M::featCallType,
                             &M::muteEnabled, &M::associatedCallCI, &M::overwriteCallingDisplayName, &M::hasKTERoute,
                             &M::destStreamMixInstruction, &M::featurePriority, &M::nonTargetPolicy, &M::ignoreInt,
                             &M::globalCallId, &M::portToPortInfo, &M::newCallTimeDataInformation),
            CtiSig::fields(&M::cgpn, &M::untransformedCgpn, &M::cdpn, &M::pretransformCallingPartyNumber,
                           &M::fullyQualifiedCallingPartyDN, &M::fullyQualifiedCalledPartyDN, &M::dvnFeatureData,
                           &M::cgpnDeviceCepn, &M::pkidList, &M::partitionSearchSpace, &M::callingDisplayNameInfo,
                           &M::cdpnVoiceMailbox, &M::cgpnVoiceMailbox, &M::geoLocation));
    }
};

class SsNewCallReq : public SdlSignal {
    CTI_SS(SsNewCallReq)
    SsNewCallReqMsg varSsNewCallReqMsg;
    uint32_t userData = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::varSsNewCallReqMsg, &S::userData); }
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsNewCallReqMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsNewCallReqMsg& m);
};

// Type, key, both sides and one result: the new-call and extend-call answers.
struct SsSidesResultMsg {
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    uint32_t sideASsNode = 0;
    uint32_t sideASs = 0;
    uint32_t sideBSsNode = 0;
    uint32_t sideBSs = 0;
    uint32_t result = 0;
    template <class S = SsSidesResultMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<28>(&M::ssType, &M::ssKey, &M::sideASsNode, &M::sideASs, &M::sideBSsNode, &M::sideBSs, &M::result);
    }
};
struct SsNewCallResMsg : SsSidesResultMsg {};
struct SsExtendCallResMsg : SsSidesResultMsg {};

struct SsNewCallErrMsg : SsTypeKeyNode {
    uint32_t newCallErr = 0;
    template <class S = SsNewCallErrMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<16>(&M::ssType, &M::ssKey, &M::ssNode, &M::newCallErr);
    }
};
struct SsExtendCallErrMsg : SsPartyCodeMsg<4> {};
struct SsOverlapErrMsg : SsPartyCodeMsg<5> {};

struct SsExtendCallReqMsg : SsTypeKeyNodeParty {
    uint32_t ecc = 0;
    ExtendCallDestination destination = UseExisting;
    DorvaneDeviceType destinationDeviceType = NoDeviceType;
    bool stampOnBehalf = false;
    SdlProcessId destinationPid;
    DVNFeatureData dvnFeatureData;
    template <class S = SsExtendCallReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(CtiSig::raw<52>(&M::ssType, &M::ssKey, &M::ssNode, &M::ss, &M::ecc, &M::destination,
                                            &M::destinationDeviceType, &M::stampOnBehalf, &M::destinationPid),
                            CtiSig::fields(&M::dvnFeatureData));
    }
};

class SsExtendCallReq : public SdlSignal {
    CTI_SS(SsExtendCallReq)
    uint32_t userData = 0;
    SsExtendCallReqMsg varSsExtendCallReqMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::varSsExtendCallReqMsg, &S::userData); }
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsExtendCallReqMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsExtendCallReqMsg& m);
};

struct SsOverlapReqMsg : SsTypeKeyNode {
    SearchSpaceDisposition overlapCallingSearchSpaceDisposition = UseSpecifiedPartysSearchSpace;
    uint32_t ss = 0;
    DVNString overlapCallingSearchSpace;
    template <class S = SsOverlapReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(CtiSig::raw<20>(&M::ssType, &M::ssKey, &M::ssNode, &M::overlapCallingSearchSpaceDisposition, &M::ss),
                            CtiSig::fields(&M::overlapCallingSearchSpace));
    }
};

class SsOverlapReq : public SdlSignal {
    CTI_SS(SsOverlapReq)
    uint32_t userData = 0;
    SsOverlapReqMsg varSsOverlapReqMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::varSsOverlapReqMsg, &S::userData); }
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsOverlapReqMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsOverlapReqMsg& m);
};

struct SsOverlapResMsg : SsTypeKeyNodeParty {
    DVNString matchingPartition;
    DVNString matchingPattern;
    CiDVNString matchingInterceptCepn;
    DVNString matchingInterceptPartition;
    DVNString matchingInterceptPattern;
    CcPtyNum dn;
    template <class S = SsOverlapResMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(SsTypeKeyNodeParty::raw(),
                            CtiSig::fields(&M::matchingPartition, &M::matchingPattern, &M::matchingInterceptCepn,
                                           &M::matchingInterceptPartition, &M::matchingInterceptPattern, &M::dn));
    }
};

struct SsClearCallReqMsg : SsTypeKeyNodeParty {
    uint32_t ssCause = 0;
    SsClearCallRequestor clearCallRequestor = RequestedByFeature;
    uint32_t ecc = 0;
    uint32_t annId = 0;
    ECCLoggingInstruction eccLoggingInstruction = DoNotUseProvided;
    DtmCallInfoClearInstructionType dtmClearInstruction = DtmCallInfoClearInstruction_None;
    ClearCallInstruction clearCallInstruction = UseSpecified;
    DVNFeatureData dvnFeatureData;
    template <class S = SsClearCallReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(CtiSig::raw<44>(&M::ssType, &M::ssKey, &M::ssNode, &M::ss, &M::ssCause, &M::clearCallRequestor,
                                            &M::ecc, &M::annId, &M::eccLoggingInstruction, &M::dtmClearInstruction,
                                            &M::clearCallInstruction),
                            CtiSig::fields(&M::dvnFeatureData));
    }
};

// Keeps the runtime's default trace flag.
class SsClearCallReq : public SdlSignal {
    CTI_SS_FLAG(SsClearCallReq, 0x80000000u)
    uint32_t userData = 0;
    SsClearCallReqMsg varSsClearCallReqMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::userData, &S::varSsClearCallReqMsg); }
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsClearCallReqMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsClearCallReqMsg& m);
};

CTI_SS_RAW_SIGNAL(SsNewCallRes, 28);
CTI_SS_RAW_SIGNAL(SsNewCallErr, 16);
CTI_SS_RAW_SIGNAL(SsExtendCallRes, 28);
CTI_SS_RAW_SIGNAL(SsExtendCallErr, 20);
CTI_SS_RAW_SIGNAL(SsOverlapErr, 20);
CTI_SS_FIELD_SIGNAL(SsOverlapRes);
