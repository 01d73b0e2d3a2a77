#pragma once
// The one relay of an application's request to its line and of the
// station's answer back by sequence number, shared by the line and call
// handlers of the device/line manager. Included only by its .cpp files.

#include <type_traits>

#include "server/devicelinemgr/ProcessCTIDeviceLineMgr.h"

namespace dlmrelay {

inline int word0(const CCtiApiLineHandle& h) { return static_cast<int>(h.mCtiHandlerId); }
inline int word1(const CCtiApiLineHandle& h) { return static_cast<int>(h.mApiLineId); }

// The manager's own failure answer: the row's fields from the request,
// every other one as the answer starts.
template <uint32_t Fields, class Request, class Answer>
void fillFailure(const Request& r, Answer& a)
{
    static_assert(!(Fields & kFailAsync) || requires { a.mAsyncResp; });
    static_assert(!(Fields & kFailCti) || requires { a.mCtiInterface; });
    static_assert(!(Fields & kFailCall) || requires { a.mCallHandle; });
    static_assert(!(Fields & kFailLine) || requires { a.mLineHandle; });
    static_assert(!(Fields & kFailParkDN) || requires { a.mCallParkDN; });
    if constexpr ((Fields & kFailAsync) != 0) a.mAsyncResp = r.mAsyncResp;
    if constexpr ((Fields & kFailCti) != 0) a.mCtiInterface = r.mCtiInterface;
    if constexpr ((Fields & kFailCall) != 0) a.mCallHandle = r.mCallHandle;
    if constexpr ((Fields & kFailLine) != 0) a.mLineHandle = r.mLineHandle;
    if constexpr ((Fields & kFailParkDN) != 0) a.mCallParkDN = r.mCallParkDN;
}

}  // namespace dlmrelay

template <class Request, class Answer, uint32_t Fields, bool KeepZero, class Operation>
void ProcessCTIDeviceLineMgr::relayToLine(Request& r, Operation operation, uint32_t result, const char* trace,
                                          const char* handler)
{
    using dlmrelay::word0;
    using dlmrelay::word1;
    CCtiApiLineHandle local;
    Line* line = nullptr;
    if (mAppLineHandleToLocalLineHandle.findValue(r.mLineHandle, local)) line = openLineOf(local);
    if (!line) {
        Answer failure;
        dlmrelay::fillFailure<Fields>(r, failure);
        failure.mResult = result;
        output(failure, r.mSenderPid, kNormalPriority);
        if (trace)
            printSDLTraceError(handler,
                               "Could not find OpenedLine AppLineHandle=%d|%d in mAppLineHandleToLocalLineHandle",
                               word0(r.mLineHandle), word1(r.mLineHandle));
        return;
    }
    if constexpr (std::is_same_v<Request, CtiLineCallDialReq>) markDialledCodes(r, *line, local);
    const uint32_t id = operation(*line, r);
    if (KeepZero || id != 0) mSequenceNumberToLocalLineHandle[id] = local;
    if (trace) printSDLTraceInfo(kLevelArbitrary, handler, trace, word0(local), word1(local), static_cast<int>(id));
}

template <class Answer, class Operation>
void ProcessCTIDeviceLineMgr::relayCallAnswer(Answer& a, Operation operation, const char* trace, const char* handler)
{
    const uint32_t number = a.mAsyncResp;
    CCtiApiLineHandle local;
    Line* line = answerLine(number, local, handler);
    if (!line) return;
    operation(*line, a);
    if (trace)
        printSDLTraceInfo(kLevelArbitrary, handler, trace, dlmrelay::word0(local), dlmrelay::word1(local),
                          static_cast<int>(number));
}
