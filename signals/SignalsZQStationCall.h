/*
 * Defines the call-control signals as sets of fields with two descriptions: wire() lists the
 * fields in the order they travel, with the byte total of the fixed part, and bufferDump() lists
 * what goes into a log line. Bodies shared by several signals sit in plain structs, which the
 * signal classes take as a second base next to SdlSignal. Request and answer both carry a request
 * id, mAsyncResp; the digit-playing pair has a sequence number instead. Where a text makes the
 * length vary, statedDataSize() adds its characters to the fixed size. The order in wire() is the
 * format, whatever the order of declaration.
 */
#pragma once
// Station family: the call requests an application's line sends to the
// station that serves it, and their answers; the media, tone and
// announcement requests ride the same road. Fixed images, except the set-up
// requests (their call parameters end in texts) and the two requests that
// carry an identifier text.

#include "signals/SignalsZQStationCallRecords.h"

// All signals here have the same base and third argument, so these are given once. The classes
// open with this macro because the default template arguments further down name Self, which must
// be known by then.
#define CTI_STATION(Cls) CTI_SIGNAL(Cls, SdlSignal, 0x8000)
// The three label helpers name Self, so they work inside a signal class; the shared structs have
// no Self and spell their labels out.
#define ST_LH(m) " LH=", &Self::m
#define ST_CH(m) " CH=", &Self::m
#define ST_GCH(m) " GCH=", &Self::m
// Switches back after the result, so that a field added behind it is not printed in hexadecimal
// too. The 0x belongs to the label before it.
#define ST_RESULT(m) CtiSig::hexOn, &Self::m, CtiSig::hexOff

// ---------------------------------------------------------------- shared heads

// The process that asks, the call, the line and the request id.
struct StationCallHead {
    // The totals in this header add up with 20 bytes for a process id, 8 for a handle and 4 for a
    // number, so these four fields make 20 + 8 + 8 + 4 = 40.
    SdlProcessId mCtiInterface;
    CCtiApiCallHandle mCallHandle;
    CCtiApiLineHandle mLineHandle;
    CtiAsyncResp mAsyncResp = 0;
};
// Expands to a comma-separated list, for use where the four fields travel side by side. Requests
// that put something before the request id list the fields by hand.
#define ST_CALL_HEAD(R) &R::mCtiInterface, &R::mCallHandle, &R::mLineHandle, &R::mAsyncResp

// The process that asks, the line, the call and the request id (line first).
struct StationLineCallHead {
    // The same 40 bytes as StationCallHead with the two handles exchanged. The total does not tell
    // the two layouts apart, so a request moved from one head to the other changes its format
    // without changing its length.
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    CCtiApiCallHandle mCallHandle;
    CtiAsyncResp mAsyncResp = 0;
};

// Request id, the process the answer is for, and the result.
struct StationCallResult {
    // Declared because the constructor below would otherwise suppress it, and the struct could
    // then be made only with all three values at hand.
    StationCallResult() = default;
    StationCallResult(CtiAsyncResp async, const SdlProcessId& cti, uint32_t result)
        : mAsyncResp(async), mCtiInterface(cti), mResult(result)
    {
    }
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    uint32_t mResult = 0;
    // The body is 4 + 20 + 4 = 28 bytes. The template parameter defaults to this struct; when a
    // derived class is given, the fields are looked up through that class. The other shared
    // structs work the same way.
    template <class S = StationCallResult> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<28>(&R::mAsyncResp, &R::mCtiInterface, &R::mResult);
    }
    template <class S = StationCallResult> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump("AsyncResponse=", &R::mAsyncResp, " mResult=0x", CtiSig::hexOn, &R::mResult, CtiSig::hexOff);
    }
};
// Makes a complete answer class that adds nothing to StationCallResult but a type of its own. Its
// constructor takes the request id, the asker and the result together and passes the class's own
// myType to SdlSignal.
#define ST_RESULT_CLASS(Cls)                                                  \
    class Cls : public SdlSignal, public StationCallResult {                  \
        CTI_STATION(Cls)                                                      \
        Cls(CtiAsyncResp async, const SdlProcessId& cti, uint32_t result)     \
            : SdlSignal(myType), StationCallResult(async, cti, result)        \
        {                                                                     \
        }                                                                     \
    };

// Request id, the process, the call, the line and the result.
struct StationCallLineResult {
    // This is StationCallResult with the two handles set in before the result: 4 + 20 + 8 + 8 + 4
    // = 44 bytes.
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    CCtiApiCallHandle mCallHandle;
    CCtiApiLineHandle mLineHandle;
    uint32_t mResult = 0;
    template <class S = StationCallLineResult> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<44>(&R::mAsyncResp, &R::mCtiInterface, &R::mCallHandle, &R::mLineHandle, &R::mResult);
    }
    template <class S = StationCallLineResult> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump("AsyncResponse=", &R::mAsyncResp, " CH=", &R::mCallHandle, " LH=", &R::mLineHandle, " Result=0x",
                            CtiSig::hexOn, &R::mResult, CtiSig::hexOff);
    }
};

// Request id, the call, a second handle and the result.
template <class Second>
struct StationCallPairResult {
    // Unlike the other result structs, this one has no process id. The total is fixed at 24 (4 + 8
    // + 8 + 4), so the second type has to take 8 bytes; the four answers built on it use the
    // global call handle.
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiCallHandle mCallHandle;
    Second mSecond;
    uint32_t mResult = 0;
    template <class S = StationCallPairResult> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<24>(&R::mAsyncResp, &R::mCallHandle, &R::mSecond, &R::mResult);
    }
    // The second handle travels but is not logged; trace these answers by request id or call
    // handle.
    template <class S = StationCallPairResult> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump("AsyncResponse=", &R::mAsyncResp, " CH=", &R::mCallHandle, " Result=0x", CtiSig::hexOn, &R::mResult,
                            CtiSig::hexOff);
    }
};

// The media termination of a new or answered call.
struct StationMediaTarget {
    // In both bodies that use them, these three travel as one block of 160 bytes: 204 - 44 in
    // CtiLineCallInitiateReq and 200 - 40 in StationAnswerData. mMediaDevicePid is a field apart
    // from mCtiInterface, the asking process, though both have the same type.
    CCtiApiDeviceName mMediaDeviceName;
    SdlProcessId mMediaDevicePid;
    CCtiApiMediaResourceID mMediaResourceID;
};

// ---------------------------------------------------------------- making and answering calls

class CtiLineCallInitiateReq : public SdlSignal, public StationMediaTarget {
    CTI_STATION(CtiLineCallInitiateReq)
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    // The request can name a global call, but it has no call handle to give;
    // CtiLineCallInitiateRes has a field for one.
    CCtiApiGlobalCallHandle mGCH;
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mFeaturePriority = 0;
    CtiCallParmsSigs mCallParms;
    // 1756 is the 204 raw bytes plus 1552 for the fixed part of the call parameters. The same 1552
    // is in the transfer set-up (1604 - 52) and the conference set-up (1600 - 48). A field added
    // to the raw list has to be added here as well. With 14 bytes of text the result is
    // kHeaderSize + 1770.
    uint32_t statedDataSize() const { return kHeaderSize + 1756 + textBytes(mCallParms); }
    template <class S = Self> static constexpr auto wire()
    {
        // The call parameters come after the raw block because their length varies. A new field of
        // fixed size belongs inside the raw list, where its place does not depend on the texts.
        return CtiSig::form(CtiSig::raw<204>(&S::mCtiInterface, &S::mLineHandle, &S::mGCH, &S::mAsyncResp,
                                             CtiSig::cut(&S::mMediaDeviceName), &S::mMediaDevicePid,
                                             &S::mMediaResourceID, &S::mFeaturePriority),
                            CtiSig::fields(&S::mCallParms));
    }
    // Of the call parameters only the called party is logged; at() takes the member and then the
    // member inside it.
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle), ST_GCH(mGCH), " CalledParty=",
                            CtiSig::at(&S::mCallParms, &CtiCallParmsSigs::calledParty), " FeaturePriority=",
                            &S::mFeaturePriority);
    }
};

// Joins the ids and the media target from two bases, and wire() fixes their order: 40 bytes of
// ids, then 160 of media target, 200 in all.
struct StationAnswerData : StationCallHead, StationMediaTarget {
    template <class S = StationAnswerData> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<200>(ST_CALL_HEAD(R), CtiSig::cut(&R::mMediaDeviceName), &R::mMediaDevicePid, &R::mMediaResourceID);
    }
    template <class S = StationAnswerData> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump(" mAsyncResponse=", &R::mAsyncResp, " CH=", &R::mCallHandle, " LH=", &R::mLineHandle);
    }
};
// Body and log text are the same as for the accept request, so the signal type is what tells the
// two apart.
class CtiLineCallAnswerReq : public SdlSignal, public StationAnswerData {
    CTI_STATION(CtiLineCallAnswerReq)
};
class CtiLineCallAcceptReq : public SdlSignal, public StationAnswerData {
    CTI_STATION(CtiLineCallAcceptReq)
};

// StationCallHead has no wire() of its own, since its users place the fields differently. This
// struct supplies one for requests that send the bare 40-byte head.
struct StationCallOnly : StationCallHead {
    template <class S = StationCallOnly> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<40>(ST_CALL_HEAD(R));
    }
    template <class S = StationCallOnly> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump(" mAsyncResponse=", &R::mAsyncResp, " CH=", &R::mCallHandle, " LH=", &R::mLineHandle);
    }
};
// A field meant for this request alone needs a wire() and bufferDump() in this class; adding it to
// StationCallOnly would alter the talkback request too.
class CtiLineCallDisconnectReq : public SdlSignal, public StationCallOnly {
    CTI_STATION(CtiLineCallDisconnectReq)
};
class CtiLineCallTalkbackReq : public SdlSignal, public StationCallOnly {
    CTI_STATION(CtiLineCallTalkbackReq)
};

// These three answers name neither call nor line, so the asker has to know from the request id
// which call is meant.
ST_RESULT_CLASS(CtiLineCallAnswerRes)
ST_RESULT_CLASS(CtiLineCallAcceptRes)
ST_RESULT_CLASS(CtiLineCallDisconnectRes)

class CtiLineCallInitiateRes : public SdlSignal, public StationCallLineResult {
    // The handle in mCallHandle matters most here: the request had none, so this is where the
    // asker can learn the handle of the new call.
    CTI_STATION(CtiLineCallInitiateRes)
};
class CtiLineCallTalkbackRes : public SdlSignal, public StationCallLineResult {
    CTI_STATION(CtiLineCallTalkbackRes)
};
class CtiLineCallConferenceDropPartyRes : public SdlSignal, public StationCallLineResult {
    CTI_STATION(CtiLineCallConferenceDropPartyRes)
};
// The request names its call by global handle and has no call handle; this answer has one, next to
// the line.
class CtiLineCallStartMonitoringRes : public SdlSignal, public StationCallLineResult {
    CTI_STATION(CtiLineCallStartMonitoringRes)
};

// ---------------------------------------------------------------- hold, dial

// Its content id travels as a count and the bytes; the count is not in the stated size.
class CtiLineCallHoldReq : public SdlSignal, public StationCallHead {
    CTI_STATION(CtiLineCallHoldReq)
    CTIString<CTITypes::CaseSensitive, 128> mContentId;
    // A content id of 6 characters gives kHeaderSize + 46. Whoever compares this figure with the
    // bytes sent has to allow for the count.
    uint32_t statedDataSize() const { return kHeaderSize + 40 + mContentId.length(); }
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<40>(ST_CALL_HEAD(Self)), CtiSig::fields(CtiSig::peerText(&S::mContentId)));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" AsyncResponse=", &S::mAsyncResp, ST_CH(mCallHandle), ST_LH(mLineHandle), " ContentId=",
                            &S::mContentId);
    }
};

// The bytes are those of StationCallPairResult with a line handle in second place, 4 + 8 + 8 + 4 =
// 24, but here the log line shows that second handle as well.
class CtiLineCallHoldRes : public SdlSignal {
    CTI_STATION(CtiLineCallHoldRes)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiCallHandle mCallHandle;
    CCtiApiLineHandle mLineHandle;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<24>(&S::mAsyncResp, &S::mCallHandle, &S::mLineHandle, &S::mResult); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_CH(mCallHandle), ST_LH(mLineHandle), " Result=0x",
                            ST_RESULT(mResult));
    }
};

class CtiLineCallHoldRetrieveReq : public SdlSignal, public StationCallHead {
    CTI_STATION(CtiLineCallHoldRetrieveReq)
    uint32_t mScbId = 0;
    // The extra number goes behind the request id, so the head stays in one piece: 40 + 4 = 44.
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<44>(ST_CALL_HEAD(Self), &S::mScbId); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_CH(mCallHandle), ST_LH(mLineHandle), " ScbId=", &S::mScbId);
    }
};
class CtiLineCallHoldRetrieveRes : public SdlSignal, public StationCallPairResult<CCtiApiGlobalCallHandle> {
    CTI_STATION(CtiLineCallHoldRetrieveRes)
};

// mLineDir is what the log line calls the digits. It has the wide address type, 300 - 40 = 260
// bytes, where the transfer requests use a line number type of 56.
class CtiLineCallDialReq : public SdlSignal {
    CTI_STATION(CtiLineCallDialReq)
    SdlProcessId mCtiInterface;
    CCtiApiCallHandle mCallHandle;
    CCtiApiLineHandle mLineHandle;
    CCtiApiAddress mLineDir;
    CtiAsyncResp mAsyncResp = 0;
    template <class S = Self> static constexpr auto wire()
    {
        // The address stands before the request id, so this body is not a StationCallHead with a
        // field added, and the head macro does not fit.
        return CtiSig::raw<300>(&S::mCtiInterface, &S::mCallHandle, &S::mLineHandle, CtiSig::cut(&S::mLineDir),
                                &S::mAsyncResp);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_CH(mCallHandle), ST_LH(mLineHandle), " Digits=", &S::mLineDir);
    }
};
class CtiLineCallDialRes : public SdlSignal, public StationCallPairResult<CCtiApiGlobalCallHandle> {
    CTI_STATION(CtiLineCallDialRes)
};
class CtiLineCallConferenceCompleteRes : public SdlSignal, public StationCallPairResult<CCtiApiGlobalCallHandle> {
    CTI_STATION(CtiLineCallConferenceCompleteRes)
};
class CtiLineCallTransferBlindRes : public SdlSignal, public StationCallPairResult<CCtiApiGlobalCallHandle> {
    CTI_STATION(CtiLineCallTransferBlindRes)
};

// ---------------------------------------------------------------- transfer and conference

class CtiLineCallTransferSetupReq : public SdlSignal, public StationCallHead {
    CTI_STATION(CtiLineCallTransferSetupReq)
    CCtiApiGlobalCallHandle mGCH;
    // A flag is one byte, but the request id after it starts on a four-byte boundary, so it takes
    // up four in the total: 20 + 8 + 8 + 8 + 4 + 4 = 52.
    bool mConsultWithoutMedia = false;
    CtiCallParmsSigs mCallParms;
    // 1604 is 52 + 1552, four bytes more than in the conference set-up, and those four are the
    // flag with its padding.
    uint32_t statedDataSize() const { return kHeaderSize + 1604 + textBytes(mCallParms); }
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<52>(&S::mCtiInterface, &S::mCallHandle, &S::mLineHandle, &S::mGCH,
                                            &S::mConsultWithoutMedia, &S::mAsyncResp),
                            CtiSig::fields(&S::mCallParms));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_CH(mCallHandle), ST_LH(mLineHandle), ST_GCH(mGCH),
                            " ConsultWithoutMedia=", &S::mConsultWithoutMedia);
    }
};

// Differs from the transfer set-up by the missing media flag. Both are answered with a
// StationSetupResult.
class CtiLineCallConferenceSetupReq : public SdlSignal, public StationCallHead {
    CTI_STATION(CtiLineCallConferenceSetupReq)
    CCtiApiGlobalCallHandle mGCH;
    CtiCallParmsSigs mCallParms;
    // 1600 is the 48 raw bytes plus 1552 for the fixed part of the call parameters.
    uint32_t statedDataSize() const { return kHeaderSize + 1600 + textBytes(mCallParms); }
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<48>(&S::mCtiInterface, &S::mCallHandle, &S::mLineHandle, &S::mGCH,
                                            &S::mAsyncResp),
                            CtiSig::fields(&S::mCallParms));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_CH(mCallHandle), ST_LH(mLineHandle), ST_GCH(mGCH));
    }
};

// The consultation call's handle, number and partition.
struct StationSetupResult {
    // The two call handles have the same type, so exchanging them compiles. The completing
    // requests below have a field for the consultation handle that is returned here.
    CCtiApiCallHandle mCallHandle;
    CCtiApiCallHandle mConsultCallHandle;
    CCtiApiGlobalCallHandle mGCH;
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    CCtiApiCtiLineDir mConsultLineDir;
    CCtiApiPartition mConsultPartition;
    uint32_t mResult = 0;
    template <class S = StationSetupResult> static constexpr auto wire()
    {
        typedef S R;
        // 8 + 8 + 8 + 4 + 20 = 48 bytes come before the texts, which take 56 and 72, and the
        // result closes the 180.
        return CtiSig::raw<180>(&R::mCallHandle, &R::mConsultCallHandle, &R::mGCH, &R::mAsyncResp, &R::mCtiInterface,
                                CtiSig::cut(&R::mConsultLineDir), CtiSig::cut(&R::mConsultPartition), &R::mResult);
    }
    template <class S = StationSetupResult> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump("AsyncResponse=", &R::mAsyncResp, " CH=", &R::mCallHandle, " ConsultCH=", &R::mConsultCallHandle,
                            " ConsultDN=", &R::mConsultLineDir, " Result=0x", CtiSig::hexOn, &R::mResult, CtiSig::hexOff);
    }
};
// The conference set-up is answered with the same body, so only the signal type says which of the
// two was prepared.
class CtiLineCallTransferSetupRes : public SdlSignal, public StationSetupResult {
    CTI_STATION(CtiLineCallTransferSetupRes)
};
class CtiLineCallConferenceSetupRes : public SdlSignal, public StationSetupResult {
    CTI_STATION(CtiLineCallConferenceSetupRes)
};

// Completing with the consultation call: the line comes before it.
struct StationCompleteData : StationCallHead {
    // Declared after the inherited fields but sent ahead of the inherited request id: 20 + 8 + 8 +
    // 8 + 4 = 48.
    CCtiApiCallHandle mConsultCallHandle;
    template <class S = StationCompleteData> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<48>(&R::mCtiInterface, &R::mCallHandle, &R::mLineHandle, &R::mConsultCallHandle, &R::mAsyncResp);
    }
    template <class S = StationCompleteData> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump("AsyncResponse=", &R::mAsyncResp, " CH=", &R::mCallHandle, " LH=", &R::mLineHandle, " ConsultCH=",
                            &R::mConsultCallHandle);
    }
};
class CtiLineCallTransferCompleteReq : public SdlSignal, public StationCompleteData {
    CTI_STATION(CtiLineCallTransferCompleteReq)
};
class CtiLineCallConferenceCompleteReq : public SdlSignal, public StationCompleteData {
    CTI_STATION(CtiLineCallConferenceCompleteReq)
};

// The direct transfer has the consultation call before the line.
class CtiLineCallDirectTransferReq : public SdlSignal, public StationCompleteData {
    // The wire() below hides the one in StationCompleteData. Without it the class would still
    // compile and would send the line first, and as both orders total 48 bytes the length would
    // not show it. The log line is the inherited one and keeps the line before the consultation
    // call.
    CTI_STATION(CtiLineCallDirectTransferReq)
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<48>(&S::mCtiInterface, &S::mCallHandle, &S::mConsultCallHandle, &S::mLineHandle,
                               &S::mAsyncResp);
    }
};

// Has the 44 bytes of StationCallLineResult in another order (4 + 8 + 8 + 20 + 4) and a global
// call handle where that one has a line, so the two structs cannot stand in for each other.
class CtiLineCallTransferCompleteRes : public SdlSignal {
    CTI_STATION(CtiLineCallTransferCompleteRes)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiCallHandle mCallHandle;
    CCtiApiGlobalCallHandle mGCH;
    SdlProcessId mCtiInterface;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<44>(&S::mAsyncResp, &S::mCallHandle, &S::mGCH, &S::mCtiInterface, &S::mResult);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_CH(mCallHandle), " Result=0x", ST_RESULT(mResult));
    }
};

// The call handle comes first, so the request id is at byte 8 and not at byte 0 as in
// StationCallResult. The total is 8 + 4 + 20 + 4 = 36.
struct StationCallProcessResult {
    CCtiApiCallHandle mCallHandle;
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    uint32_t mResult = 0;
    template <class S = StationCallProcessResult> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<36>(&R::mCallHandle, &R::mAsyncResp, &R::mCtiInterface, &R::mResult);
    }
    template <class S = StationCallProcessResult> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump("AsyncResponse=", &R::mAsyncResp, " CH=", &R::mCallHandle, " Result=0x", CtiSig::hexOn, &R::mResult,
                            CtiSig::hexOff);
    }
};
// One call handle comes back although the request names two.
class CtiLineCallDirectTransferRes : public SdlSignal, public StationCallProcessResult {
    CTI_STATION(CtiLineCallDirectTransferRes)
};
class CtiLineCallJoinRes : public SdlSignal, public StationCallProcessResult {
    CTI_STATION(CtiLineCallJoinRes)
};

// No consultation call is named, so the destination number is part of the request itself, as a
// text of 56 bytes: 20 + 8 + 8 + 56 + 4 = 96. The line is not named either.
class CtiLineCallTransferBlindReq : public SdlSignal {
    CTI_STATION(CtiLineCallTransferBlindReq)
    SdlProcessId mCtiInterface;
    CCtiApiCallHandle mCallHandle;
    CCtiApiGlobalCallHandle mGCH;
    CCtiApiCtiLineDir mLineDir;
    CtiAsyncResp mAsyncResp = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<96>(&S::mCtiInterface, &S::mCallHandle, &S::mGCH, CtiSig::cut(&S::mLineDir), &S::mAsyncResp);
    }
    // The label here is AsyncResponseId=, so a log search for AsyncResponse= does not find this
    // request.
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponseId=", &S::mAsyncResp, ST_CH(mCallHandle), ST_GCH(mGCH), " Dest=", &S::mLineDir);
    }
};

class CtiLineCallConferenceDropPartyReq : public SdlSignal {
    CTI_STATION(CtiLineCallConferenceDropPartyReq)
    SdlProcessId mCtiInterface;
    CCtiApiCallHandle mCallHandle;
    // Follows mCallHandle on the wire and has the same type, so code that fills in both has to
    // keep them apart by name.
    CCtiApiCallHandle mDropPartyCallHandle;
    CCtiApiLineHandle mLineHandle;
    uint32_t mSsKey = 0;
    uint32_t mSsType = 0;
    uint32_t mTransactionId = 0;
    CtiAsyncResp mAsyncResp = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<60>(&S::mCtiInterface, &S::mCallHandle, &S::mDropPartyCallHandle, &S::mLineHandle,
                               &S::mSsKey, &S::mSsType, &S::mTransactionId, &S::mAsyncResp);
    }
    // mSsType travels with the request but is not logged.
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_CH(mCallHandle), " DropCH=", &S::mDropPartyCallHandle,
                            ST_LH(mLineHandle), " SsKey=", &S::mSsKey, " TransId=", &S::mTransactionId);
    }
};

// Up to kMaxConsultCalls calls joined into one; the count read is kept at
// most the array, and entries past it are zero.
class CtiLineCallJoinReq : public SdlSignal {
    CTI_STATION(CtiLineCallJoinReq)
    static constexpr uint32_t kMaxConsultCalls = 16;
    SdlProcessId mCtiInterface;
    CCtiApiCallHandle mCallHandle;
    // Best set through setConsultCalls(), which keeps it in step with the array. Setting it by
    // hand can give a count that covers slots nobody filled.
    uint32_t mNumConsultCalls = 0;
    CCtiApiCallHandle mConsultCallHandles[kMaxConsultCalls];
    CCtiApiLineHandle mLineHandle;
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mScbId = 0;
    // Takes at most kMaxConsultCalls of the calls given.
    void setConsultCalls(const CCtiApiCallHandle* calls, size_t count);
    template <class S = Self> static constexpr auto wire()
    {
        // The clamp covers a count that arrives from a sender and so did not pass through
        // setConsultCalls(). The length is 176 bytes for one call as well as for 16.
        return CtiSig::raw<176>(&S::mCtiInterface, &S::mCallHandle, CtiSig::clamped<kMaxConsultCalls>(&S::mNumConsultCalls),
                                &S::mConsultCallHandles, &S::mLineHandle, &S::mAsyncResp, &S::mScbId);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_CH(mCallHandle), ST_LH(mLineHandle), " NumConsultCalls=",
                            &S::mNumConsultCalls, CtiSig::firstHandles(&S::mNumConsultCalls, &S::mConsultCallHandles, " CH="));
    }
};

// Each text travels at full width, so the body is 10632 bytes even when they are all empty. The
// wire order follows the order of declaration, and a new field should be put at the same place in
// both.
class CtiLineCallRedirectReq : public SdlSignal {
    CTI_STATION(CtiLineCallRedirectReq)
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    CCtiApiCallHandle mCallHandle;
    uint32_t mRedirectReason = 0;
    uint32_t mOriginalCalled = 0;
    uint32_t mUnconditionalRedirect = 0;
    uint32_t mCallingSearchSpace = 0;
    // The request id sits in the middle: 20 + 8 + 8 + 4 * 4 puts 52 bytes before it, and the
    // destination starts at 56.
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiAddress mDestAddr;
    // This and mModifiedCallingNum have the 56-byte line number type, not the wide address type of
    // mDestAddr, so a value that fits the destination may not fit here.
    CCtiApiCtiLineDir mPreferredOriginalCalled;
    uint32_t mSsType = 0;
    CCtiApiCtiLineDir mModifiedCallingNum;
    uint32_t mModifiedCallingType = 0;
    uint32_t mSsKey = 0;
    CCtiApiApplicationXMLData mApplicationXMLData;
    CCtiApiDeviceName mRedirectDeviceName;
    CCtiApiFacCmc mFac;
    CCtiApiFacCmc mCmc;
    uint32_t mFeaturePriority = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<10632>(&S::mCtiInterface, &S::mLineHandle, &S::mCallHandle, &S::mRedirectReason,
                                  &S::mOriginalCalled, &S::mUnconditionalRedirect, &S::mCallingSearchSpace,
                                  &S::mAsyncResp, CtiSig::cut(&S::mDestAddr), CtiSig::cut(&S::mPreferredOriginalCalled),
                                  &S::mSsType, CtiSig::cut(&S::mModifiedCallingNum), &S::mModifiedCallingType,
                                  &S::mSsKey, CtiSig::cut(&S::mApplicationXMLData), CtiSig::cut(&S::mRedirectDeviceName),
                                  CtiSig::cut(&S::mFac), CtiSig::cut(&S::mCmc), &S::mFeaturePriority);
    }
    // Logs six of the nineteen fields. The application data is among those left out, so the log
    // line is not enough to rebuild a request.
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle), ST_CH(mCallHandle), " Dest=", &S::mDestAddr,
                            " Reason=", &S::mRedirectReason, " SsKey=", &S::mSsKey);
    }
};

// The sizes are those of StationCallLineResult, 4 + 20 + 8 + 8 + 4 = 44, but the second handle is
// the global call handle and not the line.
class CtiLineCallRedirectRes : public SdlSignal {
    CTI_STATION(CtiLineCallRedirectRes)
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    CCtiApiCallHandle mCallHandle;
    CCtiApiGlobalCallHandle mGCH;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<44>(&S::mAsyncResp, &S::mCtiInterface, &S::mCallHandle, &S::mGCH, &S::mResult);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_CH(mCallHandle), ST_GCH(mGCH), " Result=0x", ST_RESULT(mResult));
    }
};

// ---------------------------------------------------------------- closing, information, existing calls, monitoring

struct StationCloseCallData {
    // The four fields of StationLineCallHead with the request id moved to the front, so the
    // process id starts at byte 4. The total is 40 bytes in both.
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    CCtiApiCallHandle mCallHandle;
    template <class S = StationCloseCallData> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<40>(&R::mAsyncResp, &R::mCtiInterface, &R::mLineHandle, &R::mCallHandle);
    }
    template <class S = StationCloseCallData> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump("AsyncResponse=", &R::mAsyncResp, " LH=", &R::mLineHandle, " CH=", &R::mCallHandle);
    }
};
class CtiLineCloseCallReq : public SdlSignal, public StationCloseCallData {
    CTI_STATION(CtiLineCloseCallReq)
};
// Sends the same 40 bytes as the close request; the large body is on the way back, in
// CtiLineCallInfoRes.
class CtiLineCallInfoReq : public SdlSignal, public StationCloseCallData {
    CTI_STATION(CtiLineCallInfoReq)
};

// Names the call by both its handles, and the line too: 4 + 8 + 8 + 20 + 8 + 4 = 52. The global
// handle does not show in the log line.
class CtiLineCloseCallRes : public SdlSignal {
    CTI_STATION(CtiLineCloseCallRes)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiCallHandle mCallHandle;
    CCtiApiGlobalCallHandle mGCH;
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<52>(&S::mAsyncResp, &S::mCallHandle, &S::mGCH, &S::mCtiInterface, &S::mLineHandle,
                               &S::mResult);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_CH(mCallHandle), ST_LH(mLineHandle), " Result=0x",
                            ST_RESULT(mResult));
    }
};

class CtiLineCallInfoRes : public SdlSignal {
    CTI_STATION(CtiLineCallInfoRes)
    CtiLineCallInfoRes(CtiAsyncResp async, const CCtiApiLineHandle& line, const CCtiApiCallHandle& call,
                       const CtiCallInfoSigs& info, uint32_t result)
        : SdlSignal(myType), mAsyncResp(async), mLineHandle(line), mCallHandle(call), mCallInfo(info), mResult(result)
    {
    }
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiLineHandle mLineHandle;
    CCtiApiCallHandle mCallHandle;
    // Held by value and sent inside the fixed body. The ids and the result take 24 of the 29232
    // bytes, which leaves 29208 for this record, and constructing or copying the signal copies all
    // of it.
    CtiCallInfoSigs mCallInfo;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<29232>(&S::mAsyncResp, &S::mLineHandle, &S::mCallHandle, &S::mCallInfo, &S::mResult);
    }
    // Takes two values out of the call information, the state and nConf.
    template <class S = Self> static constexpr auto bufferDump()
    {
        typedef CtiCallInfoSigs I;
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle), ST_CH(mCallHandle), " State=",
                            CtiSig::at(&S::mCallInfo, &I::currentState), " nConf=", CtiSig::at(&S::mCallInfo, &I::nConf),
                            " Result=0x", ST_RESULT(mResult));
    }
};

class CtiExistingCallEventReq : public SdlSignal {
    CTI_STATION(CtiExistingCallEventReq)
    static constexpr uint32_t kExistingCalls = 0x1;
    static constexpr uint32_t kParkedCalls = 0x2;
    // The parameters local and app have the same type, so a swap compiles; local goes to
    // mLineHandle, app to mAppLineHandle. The four flags without a parameter start as false, and a
    // caller who needs one sets it afterwards.
    CtiExistingCallEventReq(const SdlProcessId& cti, const CCtiApiLineHandle& local, CtiAsyncResp async,
                            const CCtiApiLineHandle& app, bool requestFlag, uint32_t typeMask)
        : SdlSignal(myType), mCtiInterface(cti), mAsyncResp(async), mAppLineHandle(app), mbRequestFlag(requestFlag),
          mExistingCallEventReqTypeBmask(typeMask), mLineHandle(local)
    {
    }
    SdlProcessId mCtiInterface;
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiLineHandle mAppLineHandle;
    bool mbRequestFlag = false;
    bool mIsConsultSetupByRollOver = false;
    uint32_t mExistingCallEventReqTypeBmask = 0;
    bool mbOrphaned = false;
    bool mbEarlyAnn = false;
    bool mAGStatus = false;
    CCtiApiLineHandle mLineHandle;
    template <class S = Self> static constexpr auto wire()
    {
        // Flags are single bytes, and the fields behind them start on four-byte boundaries. The
        // first three fields make 32, two flags and 2 bytes of padding 36, the mask 40, three
        // flags and 1 byte of padding 44, the line handle 52. A fourth flag next to the last three
        // would take the padding byte and leave the total at 52, so the size would not reveal the
        // change.
        return CtiSig::raw<52>(&S::mCtiInterface, &S::mAsyncResp, &S::mAppLineHandle, &S::mbRequestFlag,
                               &S::mIsConsultSetupByRollOver, &S::mExistingCallEventReqTypeBmask, &S::mbOrphaned,
                               &S::mbEarlyAnn, &S::mAGStatus, &S::mLineHandle);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle), " AppLH=", &S::mAppLineHandle, " Mask=",
                            &S::mExistingCallEventReqTypeBmask);
    }
};

struct ExistingCallEventResMsg {
    // Both handles have the same type, and so have the same look on the wire; their order is what
    // separates them. The result goes ahead of the request id here, the reverse of most answers in
    // this header.
    CCtiApiLineHandle lineHandle;
    CCtiApiLineHandle routingHandle;
    uint32_t mResult = 0;
    CtiAsyncResp mAsyncResp = 0;
    template <class S = ExistingCallEventResMsg> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<24>(&R::lineHandle, &R::routingHandle, &R::mResult, &R::mAsyncResp);
    }
};
class CtiExistingCallEventRes : public SdlSignal, public ExistingCallEventResMsg {
    // The message struct describes only its wire form, so the log line is added here. It labels
    // the request id requestID and not AsyncResponse.
    CTI_STATION(CtiExistingCallEventRes)
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(lineHandle), " RH=", &S::routingHandle, " requestID = ", &S::mAsyncResp, " Result=0x",
                            ST_RESULT(mResult));
    }
};

class CtiLineCallStartMonitoringReq : public SdlSignal {
    CTI_STATION(CtiLineCallStartMonitoringReq)
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    CCtiApiGlobalCallHandle mGCH;
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceName mDeviceName;
    CCtiApiCtiLineDir mCallingAddr;
    CCtiApiCtiLineDir mDestinationAddr;
    uint32_t mCallID = 0;
    // Mode and tone are also the two fields of CtiCallMonitorUpdateReq, in the same order.
    uint32_t mMonitorMode = 0;
    uint32_t mTone = 0;
    template <class S = Self> static constexpr auto wire()
    {
        // 40 bytes of ids, 248 for the three texts (136 + 56 + 56) and 12 for the three numbers
        // make 300.
        return CtiSig::raw<300>(&S::mCtiInterface, &S::mLineHandle, &S::mGCH, &S::mAsyncResp,
                                CtiSig::cut(&S::mDeviceName), CtiSig::cut(&S::mCallingAddr),
                                CtiSig::cut(&S::mDestinationAddr), &S::mCallID, &S::mMonitorMode, &S::mTone);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle), ST_GCH(mGCH), " Device=", &S::mDeviceName,
                            " Mode=", &S::mMonitorMode, " Tone=", &S::mTone);
    }
};

// ---------------------------------------------------------------- tones, digits, announcements

class CtiLinePlayTone : public SdlSignal, public StationCallHead {
    CTI_STATION(CtiLinePlayTone)
    uint32_t mTone = 0;
    uint32_t mToneDirection = 0;
    uint32_t mResult = 0;   // no meaning in the request
    // The tone and its direction go before the inherited request id. The result is sent even in
    // this request, so the body is 40 + 12 = 52 bytes; leaving it out would change the format.
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<52>(&S::mCtiInterface, &S::mCallHandle, &S::mLineHandle, &S::mTone, &S::mToneDirection,
                               &S::mAsyncResp, &S::mResult);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_CH(mCallHandle), ST_LH(mLineHandle), " Tone=", &S::mTone,
                            " toneDir=", &S::mToneDirection);
    }
};

// The handles come first and the request id after them, while CtiLineCallHoldRes starts with the
// request id. Both are 24 bytes long.
class CtiLinePlayToneRes : public SdlSignal {
    CTI_STATION(CtiLinePlayToneRes)
    CCtiApiCallHandle mCallHandle;
    CCtiApiLineHandle mLineHandle;
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<24>(&S::mCallHandle, &S::mLineHandle, &S::mAsyncResp, &S::mResult); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_CH(mCallHandle), ST_LH(mLineHandle), " Result=0x",
                            ST_RESULT(mResult));
    }
};

// Digits to play: the count, then one code per entry and 255 after the last.
struct CtiDTMFList {
    // Counts digits without the end mark, hence the one extra entry in dtmfList.
    static constexpr uint32_t kMaxDigits = 1024;
    static constexpr int32_t kEnd = 255;
    int32_t dtmfListSize = 0;
    int32_t dtmfList[kMaxDigits + 1] = {};
    // False, and nothing set, for more than kMaxDigits digits.
    bool set(const int32_t* digits, size_t count);
    // The whole array is sent however few digits are set: 4 + 1025 * 4 = 4104 bytes.
    template <class S = CtiDTMFList> static constexpr auto wire() { return CtiSig::raw<4104>(&S::dtmfListSize, &S::dtmfList); }
};

// There is no mAsyncResp here; the answer refers back by mSequenceNumber. The body is 44 bytes of
// ids and numbers, the list of 4104 and the play rate of 4, together 4152.
class CtiLinePlayDTMF : public SdlSignal {
    CTI_STATION(CtiLinePlayDTMF)
    SdlProcessId mCtiInterface;
    CCtiApiCallHandle mCallHandle;
    CCtiApiLineHandle mLineHandle;
    uint32_t mRoutingSeqNo = 0;
    uint32_t mSequenceNumber = 0;
    // Fill this with set() and check what it returns: a refused list leaves the earlier digits in
    // place, and those would then be sent.
    CtiDTMFList mDtmfList;
    int32_t mPlayRate = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<4152>(&S::mCtiInterface, &S::mCallHandle, &S::mLineHandle, &S::mRoutingSeqNo,
                                 &S::mSequenceNumber, &S::mDtmfList, &S::mPlayRate);
    }
    // What stands after Digits= is the number of digits, not their codes.
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("SeqNo=", &S::mSequenceNumber, " RoutingSeqNo=", &S::mRoutingSeqNo, ST_CH(mCallHandle),
                            ST_LH(mLineHandle), " Digits=", CtiSig::at(&S::mDtmfList, &CtiDTMFList::dtmfListSize),
                            " PlayRate=", &S::mPlayRate);
    }
};

// Two numbers and no handles, 8 bytes, so the asker has to remember which call a sequence number
// belonged to.
class CtiLinePlayDTMFRes : public SdlSignal {
    CTI_STATION(CtiLinePlayDTMFRes)
    CtiLinePlayDTMFRes(uint32_t sequence, uint32_t result) : SdlSignal(myType), mSequenceNumber(sequence), mResult(result) {}
    uint32_t mSequenceNumber = 0;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<8>(&S::mSequenceNumber, &S::mResult); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("SeqNo=", &S::mSequenceNumber, " Result=0x", ST_RESULT(mResult)); }
};

// The announcement classes start from a local id without a name.
struct StationAnnouncementHead : StationCallHead {
    // Assigned in the body because an inherited member cannot be named in the initialiser list.
    // The id is a starting value, and code that wants another process there has to overwrite it
    // after construction.
    StationAnnouncementHead() { mCtiInterface = localUnnamedPid(); }
    static SdlProcessId localUnnamedPid();
};

// Holds data without describing it; the signal class below adds wire(), bufferDump() and the
// stated size.
struct CtiLinePlayAnnouncementReqMsg : StationAnnouncementHead {
    CCtiApiGlobalCallHandle mGCH;
    CTIString<CTITypes::CaseSensitive, 128> mAnnId;
};
class CtiLinePlayAnnouncementReq : public SdlSignal, public CtiLinePlayAnnouncementReqMsg {
    CTI_STATION(CtiLinePlayAnnouncementReq)
    uint32_t statedDataSize() const { return kHeaderSize + 48 + mAnnId.length(); }
    template <class S = Self> static constexpr auto wire()
    {
        // The text goes last and outside the raw block because its length varies; the 48 fixed
        // bytes are the head and the global handle. An id of 10 characters makes statedDataSize()
        // return kHeaderSize + 58, which, as with the hold request, leaves out the count.
        return CtiSig::form(CtiSig::raw<48>(ST_CALL_HEAD(Self), &S::mGCH), CtiSig::fields(CtiSig::peerText(&S::mAnnId)));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_CH(mCallHandle), ST_LH(mLineHandle), ST_GCH(mGCH), " AnnId=",
                            &S::mAnnId);
    }
};

// Carries no announcement id, so the call and the line are all that says what to stop.
struct CtiCallStopAnnouncementReqMsg : StationAnnouncementHead {
    template <class S = CtiCallStopAnnouncementReqMsg> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<40>(ST_CALL_HEAD(R));
    }
    template <class S = CtiCallStopAnnouncementReqMsg> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump("AsyncResponse=", &R::mAsyncResp, " CH=", &R::mCallHandle, " LH=", &R::mLineHandle);
    }
};
class CtiCallStopAnnouncementReq : public SdlSignal, public CtiCallStopAnnouncementReqMsg {
    CTI_STATION(CtiCallStopAnnouncementReq)
};

// Serves both announcement answers: the 40-byte head with the result behind it, 44 bytes.
struct StationAnnouncementResult : StationAnnouncementHead {
    uint32_t mResult = 0;
    template <class S = StationAnnouncementResult> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<44>(ST_CALL_HEAD(R), &R::mResult);
    }
    template <class S = StationAnnouncementResult> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump("AsyncResponse=", &R::mAsyncResp, " CH=", &R::mCallHandle, " LH=", &R::mLineHandle, " Result=0x",
                            CtiSig::hexOn, &R::mResult, CtiSig::hexOff);
    }
};
// Both names stand for one type, so a result made for either answer is accepted by the other, and
// a function cannot be overloaded on the two.
typedef StationAnnouncementResult CtiLinePlayAnnouncementResMsg;
typedef StationAnnouncementResult CtiCallStopAnnouncementResMsg;
// Takes over a finished result with the process id in it. Copying does not run the default
// constructor of StationAnnouncementHead, so an id the caller has set is kept.
class CtiLinePlayAnnouncementRes : public SdlSignal, public CtiLinePlayAnnouncementResMsg {
    CTI_STATION(CtiLinePlayAnnouncementRes)
    explicit CtiLinePlayAnnouncementRes(const CtiLinePlayAnnouncementResMsg& m) : SdlSignal(myType), StationAnnouncementResult(m) {}
};
class CtiCallStopAnnouncementRes : public SdlSignal, public CtiCallStopAnnouncementResMsg {
    CTI_STATION(CtiCallStopAnnouncementRes)
    explicit CtiCallStopAnnouncementRes(const CtiCallStopAnnouncementResMsg& m) : SdlSignal(myType), StationAnnouncementResult(m) {}
};

// ---------------------------------------------------------------- recording, bridge media, monitoring

class CtiCallStartRecordingReq : public SdlSignal, public StationLineCallHead {
    CTI_STATION(CtiCallStartRecordingReq)
    uint32_t mInvocationType = 0;
    uint32_t mTone = 0;
    // The line precedes the call here, and the two numbers follow the request id: 40 + 8 = 48.
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<48>(&S::mCtiInterface, &S::mLineHandle, &S::mCallHandle, &S::mAsyncResp,
                               &S::mInvocationType, &S::mTone);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle), ST_CH(mCallHandle), " Type=",
                            &S::mInvocationType, " Tone=", &S::mTone);
    }
};

// The invocation type comes before the request id.
class CtiCallStopRecordingReq : public SdlSignal, public StationLineCallHead {
    CTI_STATION(CtiCallStopRecordingReq)
    uint32_t mInvocationType = 0;
    // The type and the request id are both four-byte numbers, so exchanging them would keep the
    // total of 44 and go unnoticed by length. The start request has them the other way round.
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<44>(&S::mCtiInterface, &S::mLineHandle, &S::mCallHandle, &S::mInvocationType,
                               &S::mAsyncResp);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle), ST_CH(mCallHandle), " Type=",
                            &S::mInvocationType);
    }
};

// The ids, two line number texts of 56 bytes and the timeout make 40 + 112 + 4 = 156. The texts
// have the same type and go out in the order of declaration.
class CtiCallStartSendMediaToBIBReq : public SdlSignal, public StationLineCallHead {
    CTI_STATION(CtiCallStartSendMediaToBIBReq)
    CCtiApiCtiLineDir mCgpnToIVR;
    CCtiApiCtiLineDir mIvrDN;
    int32_t mTimeout = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<156>(&S::mCtiInterface, &S::mLineHandle, &S::mCallHandle, &S::mAsyncResp,
                                CtiSig::cut(&S::mCgpnToIVR), CtiSig::cut(&S::mIvrDN), &S::mTimeout);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle), ST_CH(mCallHandle), " IvrDN=", &S::mIvrDN,
                            " Timeout=", &S::mTimeout);
    }
};

// The counterpart of StationCallOnly with the line before the call. Both are 40 bytes, so using
// the wrong one would exchange the handles without changing the length.
struct StationLineCallOnly : StationLineCallHead {
    template <class S = StationLineCallOnly> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<40>(&R::mCtiInterface, &R::mLineHandle, &R::mCallHandle, &R::mAsyncResp);
    }
    template <class S = StationLineCallOnly> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump("AsyncResponse=", &R::mAsyncResp, " LH=", &R::mLineHandle, " CH=", &R::mCallHandle);
    }
};
class CtiCallStopSendMediaToBIBReq : public SdlSignal, public StationLineCallOnly {
    CTI_STATION(CtiCallStopSendMediaToBIBReq)
};

// Finds the call by its handle, where CtiLineCallStartMonitoringReq uses the global handle. The
// mode and tone come after the head: 40 + 8 = 48 bytes.
class CtiCallMonitorUpdateReq : public SdlSignal, public StationLineCallHead {
    CTI_STATION(CtiCallMonitorUpdateReq)
    uint32_t mMonitorMode = 0;
    uint32_t mTone = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<48>(&S::mCtiInterface, &S::mLineHandle, &S::mCallHandle, &S::mAsyncResp,
                               &S::mMonitorMode, &S::mTone);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle), ST_CH(mCallHandle), " Mode=",
                            &S::mMonitorMode, " Tone=", &S::mTone);
    }
};

// The requests for these five name a line and a call, but the answers bring back just the request
// id, the asker and the result, so the asker has to keep the handles itself.
ST_RESULT_CLASS(CtiCallStartRecordingRes)
ST_RESULT_CLASS(CtiCallStopRecordingRes)
ST_RESULT_CLASS(CtiCallStartSendMediaToBIBRes)
ST_RESULT_CLASS(CtiCallStopSendMediaToBIBRes)
ST_RESULT_CLASS(CtiCallMonitorUpdateRes)

#undef ST_RESULT_CLASS
#undef ST_CALL_HEAD
#undef ST_LH
#undef ST_CH
#undef ST_GCH
#undef ST_RESULT
#undef CTI_STATION
