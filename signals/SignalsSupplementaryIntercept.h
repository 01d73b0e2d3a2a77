#pragma once
// Intercept, rejection-intercept, transaction and shared-resource signals:
// registered only, read, traced and let go. Most carry a few fixed words;
// the intercept registrations and indication and the shared-resource
// requests carry strings, party numbers and records field by field.

#include "signals/SignalsSupplementaryCallOps.h"
#include "signals/SignalsSupplementaryHold.h"
#include "signals/SignalsSupplementaryInfo.h"
#include "signals/ccvalues/CcRouting.h"

enum SsTransactionType : uint32_t { DynamicTransaction = 0, StaticTransaction = 1 };
// The transactions call control names; carried as numbers.
enum SsTransaction : uint32_t { SS_NO_TRANSACTION = 0 };

// One raw signal with its trace flag: the record, then the user word when
// the request carries one (an answer's stays 0 and does not travel).
#define CTI_SS_RAW_WORDS_SIGNAL(Cls, Size, flag, ...)                                                             \
    class Cls : public SdlSignal {                                                                                \
        CTI_SS_FLAG(Cls, flag)                                                                                    \
        Cls##Msg var##Cls##Msg;                                                                                   \
        uint32_t userData = 0;                                                                                    \
        template <class S = Self> static constexpr auto wire() { return CtiSig::raw<Size>(&S::var##Cls##Msg __VA_OPT__(, ) __VA_ARGS__); } \
        template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::var##Cls##Msg, &S::trace)); } \
        static void trace(CtiSig::BufferSink& sink, const Cls##Msg& m);                                           \
    }

struct SsTypeKeyNodeMsg : SsTypeKeyNode {
    template <class S = SsTypeKeyNodeMsg> static constexpr auto wire()
    {
        return CtiSig::raw<12>(&S::ssType, &S::ssKey, &S::ssNode);
    }
};
struct SsTypeKeyNodeCodeMsg : SsTypeKeyNode {
    uint32_t code = 0;
    template <class S = SsTypeKeyNodeCodeMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<16>(&M::ssType, &M::ssKey, &M::ssNode, &M::code);
    }
};

struct SsRegisterInterceptResMsg : SsTypeKeyNodeMsg {};
struct SsRegisterInterceptErrMsg : SsTypeKeyNodeCodeMsg {};
struct SsRegisterRejectionInterceptReqMsg : SsHoldResMsg {};
struct SsRegisterRejectionInterceptResMsg : SsHoldResMsg {};
struct SsRegisterRejectionInterceptErrMsg : SsPartyCodeMsg<6> {};
struct SsUnregisterRejectionInterceptReqMsg : SsHoldResMsg {};
struct SsRejectionInterceptIndMsg : SsPartyCodeMsg<7> {};
struct SsRegisterTransactionReqMsg : SsTypeKeyNodeParty {
    SsTransactionType ssTransType = DynamicTransaction;
    SsTransaction ssTrans = SS_NO_TRANSACTION;
    template <class S = SsRegisterTransactionReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<24>(&M::ssType, &M::ssKey, &M::ssNode, &M::ss, &M::ssTransType, &M::ssTrans);
    }
};
struct SsRegisterTransactionResMsg : SsHoldResMsg {};
struct SsRegisterTransactionErrMsg : SsPartyCodeMsg<8> {};
struct SsCancelTransactionReqMsg : SsTypeKeyNodeParty {
    SsTransaction ssTrans = SS_NO_TRANSACTION;
    template <class S = SsCancelTransactionReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<20>(&M::ssType, &M::ssKey, &M::ssNode, &M::ss, &M::ssTrans);
    }
};
struct SsGetSharedResourceErrMsg : SsTypeKeyNodeCodeMsg {};

constexpr uint32_t kSsBaseTraceFlag = 0x80000000u;
CTI_SS_RAW_WORDS_SIGNAL(SsRegisterInterceptRes, 12, 0x200);
CTI_SS_RAW_WORDS_SIGNAL(SsRegisterInterceptErr, 16, 0x200);
CTI_SS_RAW_WORDS_SIGNAL(SsRegisterRejectionInterceptReq, 20, 0x200, &Self::userData);
CTI_SS_RAW_WORDS_SIGNAL(SsRegisterRejectionInterceptRes, 16, 0x200);
CTI_SS_RAW_WORDS_SIGNAL(SsRegisterRejectionInterceptErr, 20, 0x200);
CTI_SS_RAW_WORDS_SIGNAL(SsUnregisterRejectionInterceptReq, 20, 0x200, &Self::userData);
CTI_SS_RAW_WORDS_SIGNAL(SsRejectionInterceptInd, 20, 0x200);
CTI_SS_RAW_WORDS_SIGNAL(SsRegisterTransactionReq, 28, kSsBaseTraceFlag, &Self::userData);
CTI_SS_RAW_WORDS_SIGNAL(SsRegisterTransactionRes, 16, kSsBaseTraceFlag);
CTI_SS_RAW_WORDS_SIGNAL(SsRegisterTransactionErr, 20, kSsBaseTraceFlag);
CTI_SS_RAW_WORDS_SIGNAL(SsCancelTransactionReq, 24, kSsBaseTraceFlag, &Self::userData);
CTI_SS_RAW_WORDS_SIGNAL(SsGetSharedResourceErr, 16, kSsBaseTraceFlag);

// ---------------------------------------------------------------- field-wise

enum PropagateFlag : uint32_t { PropagatePattern = 0, NoPropagatePattern = 1, PropagatePatternInLPQ = 2 };
enum SharedResourceType : uint32_t { NoSharedResource = 0, MulticastPoint = 1, UnicastBridge = 2, OtherSharedResource = 3 };
enum RequestDeviceType : uint32_t { RequestDeviceType_None = 0, RemoteDestination = 1, CTIRemoteDestination = 2 };
enum ForkingDevicePosition : uint32_t { Unknown_Side = 0, Own_Side = 1, Peer_Side = 2 };
// The database layer's countries; carried as numbers.
enum DBLTypeCountry : uint32_t { COUNTRY_UNITED_STATES = 64 };

struct SsRegisterInterceptReqMsg {
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    uint32_t ssInterceptPriority = 0;
    uint32_t ssNode = 0;
    PropagateFlag propagateFlag = PropagatePattern;
    SsNotifyType ssNotifyType = SS_INTERCEPT;
    DVNString fullyQualifiedDirectoryNumberMask;
    DVNString dialingPlan;
    DVNString partition;
    DVNString path;
    DVNString wh;
    DVNString voiceMailPilotCss;
    CiDVNString patternCepn = "ssManager";
    PartyDisplayNameInfo displayNameInfo;
    DvnVoiceMailboxNumVar voiceMailboxMask;
    DvnVoiceMailPilotNumVar voiceMailPilotNum;
    // The pattern travels before its partition.
    template <class S = SsRegisterInterceptReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(CtiSig::raw<24>(&M::ssType, &M::ssKey, &M::ssInterceptPriority, &M::ssNode, &M::propagateFlag,
                                            &M::ssNotifyType),
                            CtiSig::fields(&M::fullyQualifiedDirectoryNumberMask, &M::dialingPlan, &M::path, &M::partition,
                                           &M::wh, &M::voiceMailPilotCss, &M::patternCepn, &M::displayNameInfo,
                                           &M::voiceMailboxMask, &M::voiceMailPilotNum));
    }
};

class SsRegisterInterceptReq : public SdlSignal {
    CTI_SS(SsRegisterInterceptReq)
    SsRegisterInterceptReqMsg varSsRegisterInterceptReqMsg;
    uint32_t userData = 0;
    static constexpr uint32_t kDataSize = 220;   // whatever the texts hold
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::userData, &S::varSsRegisterInterceptReqMsg); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsRegisterInterceptReqMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsRegisterInterceptReqMsg& m);
};

struct SsUnregisterInterceptReqMsg : SsTypeKeyNode {
    DVNString dialingPlan;
    DVNString partition;
    DVNString path;
    template <class S = SsUnregisterInterceptReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(SsTypeKeyNodeMsg::wire(), CtiSig::fields(&M::dialingPlan, &M::partition, &M::path));
    }
};

class SsUnregisterInterceptReq : public SdlSignal {
    CTI_SS_FLAG(SsUnregisterInterceptReq, kSsBaseTraceFlag)
    SsUnregisterInterceptReqMsg varSsUnregisterInterceptReqMsg;
    uint32_t userData = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::userData, &S::varSsUnregisterInterceptReqMsg); }
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsUnregisterInterceptReqMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsUnregisterInterceptReqMsg& m);
};

struct SsInterceptIndMsg {
    SsInterceptIndMsg() { precLvl.precedenceLv = kDefaultPrecedenceLevel; }
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    uint32_t ssInterceptPriority = 0;
    uint32_t ssNode = 0;
    uint32_t ss = 0;
    SdlProcessId deviceId;
    bool MLPPEnable = false;
    uint32_t ignoreInt = 0;
    Precedence precLvl;
    SelectFacility selectFacility = NoNeedToSelectFacility;
    ConfidentialAccessLevelInfo mConfidentialAccessLevelInfo;
    bool isCallerExternal = false;
    DVNString matchingInterceptPartition;
    DVNString matchingInterceptPattern;
    DVNString matchingDialingPartition;
    DVNString matchingDialingPattern;
    CcPtyNum dn;
    CcPtyNum preTransformedCdpn;
    CcPtyNum cgpn;
    DVNString matchingInterceptPatternPkid;
    GeoLocationInfo geoLocation;
    DVNString callingUser;
    ExtRecord extRecord;
    RoutingDataInfo routingDataInfo;
    template <class S = SsInterceptIndMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(
            CtiSig::raw<76>(&M::ssType, &M::ssKey, &M::ssInterceptPriority, &M::ssNode, &M::ss, &M::deviceId, &M::MLPPEnable,
                            &M::ignoreInt, &M::precLvl, &M::selectFacility, &M::mConfidentialAccessLevelInfo),
            CtiSig::raw<1>(&M::isCallerExternal),
            CtiSig::fields(&M::matchingInterceptPartition, &M::matchingInterceptPattern, &M::matchingDialingPartition,
                           &M::matchingDialingPattern, &M::dn, &M::preTransformedCdpn, &M::cgpn,
                           &M::matchingInterceptPatternPkid, &M::geoLocation, &M::callingUser, &M::extRecord,
                           &M::routingDataInfo));
    }
};

class SsInterceptInd : public SdlSignal {
    CTI_SS(SsInterceptInd)
    SsInterceptIndMsg varSsInterceptIndMsg;
    static constexpr uint32_t kDataSize = 328;   // whatever the record holds
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::varSsInterceptIndMsg); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsInterceptIndMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsInterceptIndMsg& m);
};

struct SsGetSharedResourceReqMsg {
    SsGetSharedResourceReqMsg() { precLvl.precedenceLv = kDefaultPrecedenceLevel; }
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    uint32_t ssNode = 0;
    SharedResourceType sharedResourceType = NoSharedResource;
    uint32_t numberStreamsRequest = 0;
    uint32_t bibTargetParty = 0;
    uint32_t featureId = 0;
    Precedence precLvl;
    uint32_t numVideoCapable = 0;
    uint32_t requestedBibDeviceNodeId = 0;
    RequestDeviceType requestDeviceType = RequestDeviceType_None;
    ForkingDevicePosition forkingDevicePosition = Unknown_Side;
    DBLTypeCountry requestDeviceLocale = COUNTRY_UNITED_STATES;
    PlayToneDirection playToneDirection = PlayToneDirection_LocalOnly;
    uint32_t resourceCapability = 0;
    DVNString mediaGroupListPkid;
    CiDVNString bibDeviceCepn;
    DVNString cnfInitiatorDevName;
    DVNString cnfInitiatorMobileDevName;
    template <class S = SsGetSharedResourceReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(
            CtiSig::raw<64>(&M::ssType, &M::ssKey, &M::ssNode, &M::sharedResourceType, &M::numberStreamsRequest,
                            &M::bibTargetParty, &M::featureId, &M::precLvl, &M::numVideoCapable, &M::requestedBibDeviceNodeId,
                            &M::requestDeviceType, &M::forkingDevicePosition, &M::requestDeviceLocale, &M::playToneDirection,
                            &M::resourceCapability),
            CtiSig::fields(&M::mediaGroupListPkid, &M::bibDeviceCepn, &M::cnfInitiatorDevName, &M::cnfInitiatorMobileDevName));
    }
};

class SsGetSharedResourceReq : public SdlSignal {
    CTI_SS_FLAG(SsGetSharedResourceReq, kSsBaseTraceFlag)
    SsGetSharedResourceReqMsg varSsGetSharedResourceReqMsg;
    uint32_t userData = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::userData, &S::varSsGetSharedResourceReqMsg); }
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsGetSharedResourceReqMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsGetSharedResourceReqMsg& m);
};

struct SsGetSharedResourceResMsg : SsTypeKeyNode {
    uint32_t resourceCapability = 0;
    bool bibAllocated = false;
    CcPtyNum dn;
    DVNString partition;
    template <class S = SsGetSharedResourceResMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(CtiSig::raw<16>(&M::ssType, &M::ssKey, &M::ssNode, &M::resourceCapability), CtiSig::raw<1>(&M::bibAllocated),
                            CtiSig::fields(&M::dn, &M::partition));
    }
};

class SsGetSharedResourceRes : public SdlSignal {
    CTI_SS_FLAG(SsGetSharedResourceRes, kSsBaseTraceFlag)
    SsGetSharedResourceResMsg varSsGetSharedResourceResMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::varSsGetSharedResourceResMsg); }
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsGetSharedResourceResMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsGetSharedResourceResMsg& m);
};

struct SsReleaseSharedResourceReqMsg : SsTypeKeyNode {
    uint32_t ci = 0;
    SharedResourceType sharedResourceType = NoSharedResource;
    CcPtyNum dn;
    template <class S = SsReleaseSharedResourceReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(CtiSig::raw<20>(&M::ssType, &M::ssKey, &M::ssNode, &M::ci, &M::sharedResourceType),
                            CtiSig::fields(&M::dn));
    }
};

// The user word travels after the record, unlike the other requests here.
class SsReleaseSharedResourceReq : public SdlSignal {
    CTI_SS_FLAG(SsReleaseSharedResourceReq, kSsBaseTraceFlag)
    SsReleaseSharedResourceReqMsg varSsReleaseSharedResourceReqMsg;
    uint32_t userData = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::varSsReleaseSharedResourceReqMsg, &S::userData); }
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(CtiSig::traced(&S::varSsReleaseSharedResourceReqMsg, &S::trace));
    }
    static void trace(CtiSig::BufferSink& sink, const SsReleaseSharedResourceReqMsg& m);
};
