#pragma once
// Hold, retrieve, join and split: call operations on parties already in
// calls. The server only registers them, so a peer's signal is read, traced,
// copied and let go.

#include "signals/SignalsSupplementaryTrace.h"

enum SuppressOptionOnHold : uint32_t { SuppressNone = 0, SuppressMoh = 1, SuppressBoth = 2 };
enum MohActionAfterSplit : uint32_t {
    NoOneGetsMusicOnHold = 0,
    PrimaryPartyGetsMusicOnHold = 1,
    SecondaryPartyGetsMusicOnHold = 2,
    BothPartiesGetMusicOnHold = 3,
};
enum LRNInstruction : uint32_t { usePrimary = 0, useSecondary = 1 };
enum GCIToPreserve : uint32_t { PreservePrimary = 0, PreserveSecondary = 1 };
enum JoinInstruction : uint32_t { ContinueAfterJoin = 0, PauseAfterJoin = 1 };
enum SuppressParty : uint32_t { SUPPRESS_BOTH = 0, SUPPRESS_PRIMARY = 1, SUPPRESS_SECONDARY = 2 };
enum SuppressInstruction : uint32_t { SUPPRESS_NONE = 0, SUPPRESS_NOTIFY_CONNECT_INFO_AFTER_JOIN = 1 };
enum WhenToSendDvnFeatureData : uint32_t { ALERTING_TIME = 0, CONNECT_TIME = 1 };
enum MobileCallType : uint32_t {
    NON_MOBILITY_CALL = 0,
    CDR_MOBILITY_DVOR = 1,
    CDR_MOBILITY_DVOF = 2,
    CDR_MOBILITY_NURD = 4,
    CDR_MOBILITY_SNR = 8,
    CDR_MOBILITY_IVR = 16,
    CDR_MOBILITY_EFA = 32,
    CDR_MOBILITY_HAND_IN = 64,
    CDR_MOBILITY_HAND_OUT = 128,
    CDR_MOBILITY_REDIAL_DVOF = 256,
    CDR_MOBILITY_LCR_HANDOFF_DVOR = 512,
    CDR_MOBILITY_LCR_HANDOFF_DVOF = 130,
    CDR_MOBILITY_CELL_PICKUP = 2048,
    CDR_MOBILITY_SESSION_HANDOFF = 4096,
    CDR_MOBILITY_CALL_MOVE = 8192,
};

// A text's length as the stated sizes count it: its bytes, not its length word.
inline uint32_t ssTextLength(const DVNString& s)
{
    return static_cast<uint32_t>(s.length());
}

// Type, key and two parties: the head of the join and split records.
struct SsTwoParties {
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    uint32_t ssNode1 = 0;
    uint32_t ss1 = 0;
    uint32_t ssNode2 = 0;
    uint32_t ss2 = 0;
};

// A one-party record with one code behind the head.
template <int Tag>
struct SsPartyCodeMsg : SsTypeKeyNodeParty {
    uint32_t code = 0;
    template <class S = SsPartyCodeMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<20>(&M::ssType, &M::ssKey, &M::ssNode, &M::ss, &M::code);
    }
};

struct SsHoldReqMsg : SsTypeKeyNodeParty {
    SuppressOptionOnHold suppressOptionOnHold = SuppressNone;
    uint32_t networkHoldMOHAudioSourceID = 0;
    bool overrideWithMOHProvidedByFeature = false;
    template <class S = SsHoldReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<28>(&M::ssType, &M::ssKey, &M::ssNode, &M::ss, &M::suppressOptionOnHold,
                               &M::networkHoldMOHAudioSourceID, &M::overrideWithMOHProvidedByFeature);
    }
};

class SsHoldReq : public SdlSignal {
    CTI_SS(SsHoldReq)
    SsHoldReqMsg varSsHoldReqMsg;
    uint32_t userData = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<32>(&S::varSsHoldReqMsg, &S::userData); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsHoldReqMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsHoldReqMsg& m);
};

// One class whose record travels raw and is traced by the class.
#define CTI_SS_RAW_SIGNAL(Cls, Size)                                                                              \
    class Cls : public SdlSignal {                                                                                \
        CTI_SS(Cls)                                                                                               \
        Cls##Msg var##Cls##Msg;                                                                                   \
        template <class S = Self> static constexpr auto wire() { return CtiSig::raw<Size>(&S::var##Cls##Msg); }                         \
        template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::var##Cls##Msg, &S::trace)); } \
        static void trace(CtiSig::BufferSink& sink, const Cls##Msg& m);                                           \
    }
// One class whose record travels field by field, with its stated size.
#define CTI_SS_FIELD_SIGNAL(Cls)                                                                                  \
    class Cls : public SdlSignal {                                                                                \
        CTI_SS(Cls)                                                                                               \
        Cls##Msg var##Cls##Msg;                                                                                   \
        template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::var##Cls##Msg); }                            \
        uint32_t statedDataSize() const;                                                                          \
        template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::var##Cls##Msg, &S::trace)); } \
        static void trace(CtiSig::BufferSink& sink, const Cls##Msg& m);                                           \
    }

struct SsHoldResMsg : SsTypeKeyNodeParty {
    template <class S = SsHoldResMsg> static constexpr auto wire() { return raw(); }
};
struct SsRetrieveResMsg : SsHoldResMsg {};
struct SsHoldErrMsg : SsPartyCodeMsg<1> {};
struct SsRetrieveErrMsg : SsPartyCodeMsg<2> {};
struct SsSplitErrMsg : SsPartyCodeMsg<3> {};

struct SsHoldIndMsg : SsTypeKeyNodeParty {
    DVNString onBehalfOf;
    template <class S = SsHoldIndMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(SsTypeKeyNodeParty::raw(), CtiSig::fields(&M::onBehalfOf));
    }
};

struct SsRetrieveReqMsg : SsTypeKeyNodeParty {
    DVNString deviceName;
    DVNString onBehalfOf;
    template <class S = SsRetrieveReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(SsTypeKeyNodeParty::raw(), CtiSig::fields(&M::deviceName, &M::onBehalfOf));
    }
};

struct SsRetrieveIndMsg {
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    uint32_t ssNode = 0;
    ConfidentialAccessLevelInfo confidentialAccessLevelInfo;
    uint32_t ss = 0;
    DVNString onBehalfOf;
    GeoLocationInfo geoLocation;
    template <class S = SsRetrieveIndMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(CtiSig::raw<32>(&M::ssType, &M::ssKey, &M::ssNode, &M::confidentialAccessLevelInfo, &M::ss),
                            CtiSig::fields(&M::onBehalfOf, &M::geoLocation));
    }
};

struct SuppressNotifyInfo {
    SuppressParty suppressNotifyParty = SUPPRESS_BOTH;
    SuppressInstruction primarySuppressInstruction = SUPPRESS_NONE;
    SuppressInstruction secondarySuppressInstruction = SUPPRESS_NONE;
    template <class S = SuppressNotifyInfo> static constexpr auto wire()
    {
        return CtiSig::raw<12>(&S::suppressNotifyParty, &S::primarySuppressInstruction, &S::secondarySuppressInstruction);
    }
};

struct DVNFeatureDataAndWhenToSend {
    WhenToSendDvnFeatureData whenToSend = CONNECT_TIME;
    DVNFeatureData dvnFeatureData;
    template <class S = DVNFeatureDataAndWhenToSend> static constexpr auto wire()
    {
        return CtiSig::fields(&S::whenToSend, &S::dvnFeatureData);
    }
};

struct SsJoinReqMsg : SsTwoParties {
    LRNInstruction lrnInstruction = usePrimary;
    uint32_t joinReason = 0;
    MobileCallType mobileCallType = NON_MOBILITY_CALL;
    GCIToPreserve gciToPreserve = PreservePrimary;
    JoinInstruction joinInstruction = ContinueAfterJoin;
    bool preserveOriginalCallInfo = false;
    SuppressNotifyInfo suppressNotifyInfo;
    bool changeDisplay = true;
    DVNFeatureDataAndWhenToSend ss1DVNFeatureDataAndWhenToSend;
    DVNFeatureDataAndWhenToSend ss2DVNFeatureDataAndWhenToSend;
    template <class S = SsJoinReqMsg> static constexpr auto wire()
    {
        typedef S M;
        // 61 bytes: the block ends with the display flag, its padding stays home.
        return CtiSig::form(CtiSig::raw<60>(&M::ssType, &M::ssKey, &M::ssNode1, &M::ss1, &M::ssNode2, &M::ss2,
                                            &M::lrnInstruction, &M::joinReason, &M::mobileCallType, &M::gciToPreserve,
                                            &M::joinInstruction, &M::preserveOriginalCallInfo, &M::suppressNotifyInfo),
                            CtiSig::raw<1>(&M::changeDisplay),
                            CtiSig::fields(&M::ss1DVNFeatureDataAndWhenToSend, &M::ss2DVNFeatureDataAndWhenToSend));
    }
};

class SsJoinReq : public SdlSignal {
    CTI_SS(SsJoinReq)
    SsJoinReqMsg varSsJoinReqMsg;
    uint32_t userData = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::userData, &S::varSsJoinReqMsg); }
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsJoinReqMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsJoinReqMsg& m);
};

// Two parties, the call's state and both users' states.
struct SsTwoPartyStatesMsg : SsTwoParties {
    CallState callState = TCC_CALL_IDLE;
    UserState ss1UserState = USER_STATE_IDLE;
    UserState ss2UserState = USER_STATE_IDLE;
    template <class S = SsTwoPartyStatesMsg> static constexpr auto raw()
    {
        typedef S M;
        return CtiSig::raw<36>(&M::ssType, &M::ssKey, &M::ssNode1, &M::ss1, &M::ssNode2, &M::ss2, &M::callState,
                               &M::ss1UserState, &M::ss2UserState);
    }
    template <class S = SsTwoPartyStatesMsg> static constexpr auto wire() { return S::raw(); }
};
struct SsJoinResMsg : SsTwoPartyStatesMsg {};
struct SsSplitResMsg : SsTwoPartyStatesMsg {};

struct SsJoinErrMsg : SsTwoParties {
    uint32_t joinErr = 0;
    template <class S = SsJoinErrMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<28>(&M::ssType, &M::ssKey, &M::ssNode1, &M::ss1, &M::ssNode2, &M::ss2, &M::joinErr);
    }
};

struct SsJoinIndMsg : SsTwoPartyStatesMsg {
    DVNString onBehalfOf;
    GeoLocationInfo sideAGeoLocation;
    GeoLocationInfo sideBGeoLocation;
    template <class S = SsJoinIndMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(SsTwoPartyStatesMsg::raw(),
                            CtiSig::fields(&M::onBehalfOf, &M::sideAGeoLocation, &M::sideBGeoLocation));
    }
};

struct SsSplitReqMsg : SsTypeKeyNodeParty {
    MohActionAfterSplit mohActionAfterSplit = NoOneGetsMusicOnHold;
    uint32_t splitReason = 0;
    bool preserveCallHistory = false;
    bool suppressCDR = false;
    bool lockCall = false;
    uint32_t forceStopCI = 0;
    template <class S = SsSplitReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<32>(&M::ssType, &M::ssKey, &M::ssNode, &M::ss, &M::mohActionAfterSplit, &M::splitReason,
                               &M::preserveCallHistory, &M::suppressCDR, &M::lockCall, &M::forceStopCI);
    }
};

class SsSplitReq : public SdlSignal {
    CTI_SS(SsSplitReq)
    SsSplitReqMsg varSsSplitReqMsg;
    uint32_t userData = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<36>(&S::varSsSplitReqMsg, &S::userData); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsSplitReqMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsSplitReqMsg& m);
};

struct SsSplitIndMsg : SsTwoParties {
    DVNString onBehalfOf;
    template <class S = SsSplitIndMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(CtiSig::raw<24>(&M::ssType, &M::ssKey, &M::ssNode1, &M::ss1, &M::ssNode2, &M::ss2),
                            CtiSig::fields(&M::onBehalfOf));
    }
};

CTI_SS_RAW_SIGNAL(SsHoldRes, 16);
CTI_SS_RAW_SIGNAL(SsHoldErr, 20);
CTI_SS_FIELD_SIGNAL(SsHoldInd);
CTI_SS_FIELD_SIGNAL(SsRetrieveReq);
CTI_SS_RAW_SIGNAL(SsRetrieveRes, 16);
CTI_SS_RAW_SIGNAL(SsRetrieveErr, 20);
CTI_SS_FIELD_SIGNAL(SsRetrieveInd);
CTI_SS_RAW_SIGNAL(SsJoinRes, 36);
CTI_SS_RAW_SIGNAL(SsJoinErr, 28);
CTI_SS_FIELD_SIGNAL(SsJoinInd);
CTI_SS_RAW_SIGNAL(SsSplitRes, 36);
CTI_SS_RAW_SIGNAL(SsSplitErr, 20);
CTI_SS_FIELD_SIGNAL(SsSplitInd);
