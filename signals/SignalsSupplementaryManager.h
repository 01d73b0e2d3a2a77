#pragma once
// Manager registration and feature activation with call control, the
// global call handle pair, the call-forward indication and the
// feature-open triple of the supplementary-services family.

#include "signals/SignalsSupplementary.h"

enum SsManagerType : uint32_t { SsManagerType_Persistent = 1, SsManagerType_Transient = 2 };

struct SsRegisterManagerReqMsg {
    uint32_t ssType = 0;
    bool updateSsType = false;
    uint32_t ssKey = 0;
    SdlProcessId ssManager;
    SsManagerType ssManagerType = SsManagerType_Persistent;
    DVNString ssName;
};

struct SsRegisterManagerResMsg : SsTypeKeyNode {
    template <class S = SsRegisterManagerResMsg> static constexpr auto wire()
    {
        return CtiSig::raw<12>(&S::ssType, &S::ssKey,
                               &S::ssNode);
    }
};
struct SsRegisterManagerErrMsg : SsTypeKeyNode {
    uint32_t registerManagerErr = 0;
    template <class S = SsRegisterManagerErrMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<16>(&M::ssType, &M::ssKey, &M::ssNode, &M::registerManagerErr);
    }
};

enum DaUnregisterDnAction : uint32_t { RequireDaUnregisterDn = 0, NotRequireDaUnregisterDn = 1 };
struct SsUnregisterManagerReqMsg : SsTypeKeyNode {
    DaUnregisterDnAction daUnregisterDnAction = RequireDaUnregisterDn;
    template <class S = SsUnregisterManagerReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<16>(&M::ssType, &M::ssKey, &M::ssNode, &M::daUnregisterDnAction);
    }
};

enum FactBroadcastInd : uint32_t { DoNotBroadcastToSsMgr = 0, BroadcastToSsMgr = 1 };
struct FeatureActivator {
    uint32_t fid = 0;
    FactBroadcastInd factBroadcastInd = DoNotBroadcastToSsMgr;
    template <class S = FeatureActivator> static constexpr auto wire() { return CtiSig::raw<8>(&S::fid, &S::factBroadcastInd); }
};

struct SsRegisterFeatActReqMsg : SsTypeKeyNode {
    bool propagateFeatAct = true;
    FeatureActivator fact;
    template <class S = SsRegisterFeatActReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<24>(&M::ssType, &M::ssKey, &M::ssNode, &M::propagateFeatAct, &M::fact);
    }
};
struct SsUnregisterFeatActReqMsg : SsTypeKeyNode {
    FeatureActivator fact;
    template <class S = SsUnregisterFeatActReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<20>(&M::ssType, &M::ssKey, &M::ssNode, &M::fact);
    }
};
struct SsRegisterFeatActResMsg : SsTypeKeyNode {
    template <class S = SsRegisterFeatActResMsg> static constexpr auto wire()
    {
        return CtiSig::raw<12>(&S::ssType, &S::ssKey,
                               &S::ssNode);
    }
};
// The error Plexor answers a second registration of a feature with.
constexpr uint32_t kSsFeatureAlreadyRegistered = 3;
struct SsRegisterFeatActErrMsg : SsTypeKeyNode {
    uint32_t registerFeatActErr = 0;
    template <class S = SsRegisterFeatActErrMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<16>(&M::ssType, &M::ssKey, &M::ssNode, &M::registerFeatActErr);
    }
};

#define SS_TKN(var, Msg) CtiSig::typeKeyNode(&Self::var)

class SsRegisterManagerReq : public SdlSignal {
    CTI_SS(SsRegisterManagerReq)
    explicit SsRegisterManagerReq(const SsRegisterManagerReqMsg& msg) : SdlSignal(myType), varSsRegisterManagerReqMsg(msg) {}
    SsRegisterManagerReqMsg varSsRegisterManagerReqMsg;
    uint32_t userData = 0;
    // The user word travels first, the record's name last.
    template <class S = Self> static constexpr auto wire()
    {
        typedef SsRegisterManagerReqMsg M;
        constexpr auto m = &S::varSsRegisterManagerReqMsg;
        return CtiSig::form(CtiSig::fields(&S::userData),
                            CtiSig::raw<36>(CtiSig::at(m, &M::ssType), CtiSig::at(m, &M::updateSsType), CtiSig::at(m, &M::ssKey),
                                            CtiSig::at(m, &M::ssManager), CtiSig::at(m, &M::ssManagerType)),
                            CtiSig::fields(CtiSig::at(m, &M::ssName)));
    }
    uint32_t statedDataSize() const
    {
        return kHeaderSize + kCountedFixed + static_cast<uint32_t>(varSsRegisterManagerReqMsg.ssName.length());
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        typedef SsRegisterManagerReqMsg M;
        return CtiSig::dump("Type=", CtiSig::at(&S::varSsRegisterManagerReqMsg, &M::ssType), " UpdateSsType=",
                            CtiSig::at(&S::varSsRegisterManagerReqMsg, &M::updateSsType), " Key=",
                            CtiSig::at(&S::varSsRegisterManagerReqMsg, &M::ssKey), " Manager=",
                            CtiSig::pidTriple(&S::varSsRegisterManagerReqMsg, &M::ssManager), " Name=",
                            CtiSig::at(&S::varSsRegisterManagerReqMsg, &M::ssName));
    }
    // The user word and the record's fixed members, without the name's length.
    static constexpr uint32_t kCountedFixed = 40;
};

class SsRegisterManagerRes : public SdlSignal {
    CTI_SS(SsRegisterManagerRes)
    SsRegisterManagerResMsg varSsRegisterManagerResMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<12>(&S::varSsRegisterManagerResMsg); }
    template <class S = SsRegisterManagerRes> static constexpr auto bufferDump() { return CtiSig::dump(SS_TKN(varSsRegisterManagerResMsg, SsRegisterManagerResMsg)); }
};

class SsRegisterManagerErr : public SdlSignal {
    CTI_SS(SsRegisterManagerErr)
    SsRegisterManagerErrMsg varSsRegisterManagerErrMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<16>(&S::varSsRegisterManagerErrMsg); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(SS_TKN(varSsRegisterManagerErrMsg, SsRegisterManagerErrMsg), " RegiManagerErr=",
                            CtiSig::at(&S::varSsRegisterManagerErrMsg, &SsRegisterManagerErrMsg::registerManagerErr));
    }
};

class SsUnregisterManagerReq : public SdlSignal {
    CTI_SS(SsUnregisterManagerReq)
    SsUnregisterManagerReqMsg varSsUnregisterManagerReqMsg;
    uint32_t userData = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<20>(&S::varSsUnregisterManagerReqMsg, &S::userData); }
    template <class S = SsUnregisterManagerReq> static constexpr auto bufferDump()
    {
        return CtiSig::dump(SS_TKN(varSsUnregisterManagerReqMsg, SsUnregisterManagerReqMsg), " UnregisterDaAct=",
                            [](auto& sink, const S& s) {
                                sink.i(static_cast<int32_t>(s.varSsUnregisterManagerReqMsg.daUnregisterDnAction));
                            });
    }
};

class SsRegisterFeatActReq : public SdlSignal {
    CTI_SS(SsRegisterFeatActReq)
    SsRegisterFeatActReqMsg varSsRegisterFeatActReqMsg;
    uint32_t userData = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<28>(&S::varSsRegisterFeatActReqMsg, &S::userData); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(SS_TKN(varSsRegisterFeatActReqMsg, SsRegisterFeatActReqMsg), " FeatAct=",
                            [](auto& sink, const Self& s) { sink.u(s.varSsRegisterFeatActReqMsg.fact.fid); },
                            " PropagateFeatAct=",
                            CtiSig::at(&S::varSsRegisterFeatActReqMsg, &SsRegisterFeatActReqMsg::propagateFeatAct));
    }
};

class SsUnregisterFeatActReq : public SdlSignal {
    CTI_SS(SsUnregisterFeatActReq)
    SsUnregisterFeatActReqMsg varSsUnregisterFeatActReqMsg;
    uint32_t userData = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<24>(&S::varSsUnregisterFeatActReqMsg, &S::userData); }
    template <class S = SsUnregisterFeatActReq> static constexpr auto bufferDump()
    {
        return CtiSig::dump(SS_TKN(varSsUnregisterFeatActReqMsg, SsUnregisterFeatActReqMsg), " FeatAct=",
                            [](auto& sink, const S& s) { sink.u(s.varSsUnregisterFeatActReqMsg.fact.fid); });
    }
};

class SsRegisterFeatActRes : public SdlSignal {
    CTI_SS(SsRegisterFeatActRes)
    SsRegisterFeatActResMsg varSsRegisterFeatActResMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<12>(&S::varSsRegisterFeatActResMsg); }
    template <class S = SsRegisterFeatActRes> static constexpr auto bufferDump() { return CtiSig::dump(SS_TKN(varSsRegisterFeatActResMsg, SsRegisterFeatActResMsg)); }
};

class SsRegisterFeatActErr : public SdlSignal {
    CTI_SS(SsRegisterFeatActErr)
    SsRegisterFeatActErrMsg varSsRegisterFeatActErrMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<16>(&S::varSsRegisterFeatActErrMsg); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(SS_TKN(varSsRegisterFeatActErrMsg, SsRegisterFeatActErrMsg), " RegiFeatActErr=",
                            CtiSig::at(&S::varSsRegisterFeatActErrMsg, &SsRegisterFeatActErrMsg::registerFeatActErr));
    }
};

// The client's request id and call type; the answer adds the handle.
class GlobalCallHandleReq : public SdlSignal {
    CTI_SS(GlobalCallHandleReq)
    uint32_t varSequenceNumber = 0;
    uint32_t ctiData = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<8>(&S::varSequenceNumber, &S::ctiData); }
    template <class S = GlobalCallHandleReq> static constexpr auto bufferDump() { return CtiSig::dump(); }
};

class GlobalCallHandleRes : public SdlSignal {
    CTI_SS(GlobalCallHandleRes)
    uint32_t varSequenceNumber = 0;
    uint32_t ctiData = 0;
    uint32_t varDorvaneId = 0;
    uint32_t varCallId = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<16>(&S::varSequenceNumber, &S::ctiData, &S::varDorvaneId, &S::varCallId);
    }
    template <class S = GlobalCallHandleRes> static constexpr auto bufferDump() { return CtiSig::dump(); }
};

enum EventIndType : uint32_t { EventType_Forward = 0 };

struct CFwdIndDataSigsVar {
    EventIndType eventType = EventType_Forward;
    CCtiApiString<128> mCFwdSrc;   // 129 characters with the terminator
    CCtiApiLineHandle mLineHandle;
    bool mCFAVoiceMailEnable = false;
    CCtiApiAddress mCFwdAllDestn;
    CCtiApiAddress mCFwdBusyDestn;
    CCtiApiAddress mCFwdNoAnsDestn;
};

// Registered under "CFwdIndType"; no type has the bare class name.
class CFwdInd : public SdlSignal {
    CTI_SS_FLAG(CFwdInd, 0x8000)
    CFwdIndDataSigsVar mData;
    template <class S = Self> static constexpr auto wire()
    {
        typedef CFwdIndDataSigsVar D;
        // A peer's text longer than its area is read whole and cut to fit.
        return CtiSig::form(CtiSig::fields(CtiSig::at(&S::mData, &D::eventType)),
                            CtiSig::raw<144>(CtiSig::cut(CtiSig::at(&S::mData, &D::mCFwdSrc)),
                                             CtiSig::at(&S::mData, &D::mLineHandle)),
                            CtiSig::fields(CtiSig::at(&S::mData, &D::mCFAVoiceMailEnable),
                                           CtiSig::cut(CtiSig::at(&S::mData, &D::mCFwdAllDestn)),
                                           CtiSig::cut(CtiSig::at(&S::mData, &D::mCFwdBusyDestn)),
                                           CtiSig::cut(CtiSig::at(&S::mData, &D::mCFwdNoAnsDestn))));
    }
    uint32_t statedDataSize() const
    {
        return kHeaderSize + kCountedFixed + static_cast<uint32_t>(mData.mCFwdAllDestn.length() + mData.mCFwdBusyDestn.length() +
                                                                   mData.mCFwdNoAnsDestn.length());
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        typedef CFwdIndDataSigsVar D;
        return CtiSig::dump("cfwdAll=", CtiSig::at(&S::mData, &D::mCFwdAllDestn), "cfwdBusy=",
                            CtiSig::at(&S::mData, &D::mCFwdBusyDestn), "NoAns=", CtiSig::at(&S::mData, &D::mCFwdNoAnsDestn));
    }
    // The event type, the raw block and the voice-mail flag, without the destinations' length words.
    static constexpr uint32_t kCountedFixed = 149;
};

// A session handler's process id; the error carries the header alone.
struct CbCtiFeatureOpenData {
    SdlProcessId ctiHandlerPid;
};
class CbCtiFeatureOpenReq : public SdlSignal, public CbCtiFeatureOpenData {
    CTI_SS_FLAG(CbCtiFeatureOpenReq, 0x8000)
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<20>(&S::ctiHandlerPid); }
};
class CbCtiFeatureOpenRes : public SdlSignal, public CbCtiFeatureOpenData {
    CTI_SS_FLAG(CbCtiFeatureOpenRes, 0x8000)
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<20>(&S::ctiHandlerPid); }
};
class CbCtiFeatureOpenErr : public SdlSignal, public CbCtiFeatureOpenData {
    CTI_SS_FLAG(CbCtiFeatureOpenErr, 0x8000)
};
