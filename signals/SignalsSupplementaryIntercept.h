#pragma once
// Intercept, rejection-intercept, transaction and shared-resource signals
// whose payload is a few fixed words: registered only, read, traced and let go.

#include "signals/SignalsSupplementaryHold.h"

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
        static constexpr auto wire() { return CtiSig::raw<Size>(&Self::var##Cls##Msg __VA_OPT__(, ) __VA_ARGS__); } \
        static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&Self::var##Cls##Msg, &Self::trace)); } \
        static void trace(CtiSig::BufferSink& sink, const Cls##Msg& m);                                           \
    }

struct SsTypeKeyNodeMsg : SsTypeKeyNode {
    static constexpr auto wire()
    {
        return CtiSig::raw<12>(&SsTypeKeyNode::ssType, &SsTypeKeyNode::ssKey, &SsTypeKeyNode::ssNode);
    }
};
struct SsTypeKeyNodeCodeMsg : SsTypeKeyNode {
    uint32_t code = 0;
    static constexpr auto wire()
    {
        typedef SsTypeKeyNodeCodeMsg M;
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
    static constexpr auto wire()
    {
        typedef SsRegisterTransactionReqMsg M;
        return CtiSig::raw<24>(&M::ssType, &M::ssKey, &M::ssNode, &M::ss, &M::ssTransType, &M::ssTrans);
    }
};
struct SsRegisterTransactionResMsg : SsHoldResMsg {};
struct SsRegisterTransactionErrMsg : SsPartyCodeMsg<8> {};
struct SsCancelTransactionReqMsg : SsTypeKeyNodeParty {
    SsTransaction ssTrans = SS_NO_TRANSACTION;
    static constexpr auto wire()
    {
        typedef SsCancelTransactionReqMsg M;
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
