#pragma once
// The few fields every line request and answer has in some form, read and
// written alike whatever the class calls them: the request id (a sequence
// number for digits), the application's line handle, and the answer a line
// object builds itself from a request's fields.

#include <cstdint>
#include <type_traits>

#include "CtiInterface/CtiInterface_Handles.h"
#include "server/lines/LineCallFamily.h"

namespace linefields {

template <class S>
uint32_t requestId(const S& s)
{
    if constexpr (requires { s.mSequenceNumber; })
        return s.mSequenceNumber;
    else
        return s.mAsyncResp;
}

template <class S>
void setRequestId(S& s, uint32_t id)
{
    if constexpr (requires { s.mSequenceNumber; })
        s.mSequenceNumber = id;
    else
        s.mAsyncResp = id;
}

// The application's line handle a request names (the intercom speed-dial
// change keeps it beside the local one).
template <class S>
CCtiApiLineHandle lineHandle(const S& s)
{
    if constexpr (requires { s.mAppLineHandle; })
        return s.mAppLineHandle;
    else if constexpr (requires { s.mLineHandle; })
        return s.mLineHandle;
    else
        return CCtiApiLineHandle();
}

// An answer with the request's id, the result and the request's fields the
// mask names; every other field as the class starts it.
template <class Res, class Req>
Res answerFrom(const Req& request, uint32_t fields, uint32_t result)
{
    Res r;
    setRequestId(r, requestId(request));
    r.mResult = result;
    if constexpr (requires { r.mCallHandle = request.mCallHandle; })
        if (fields & linefamily::CH) r.mCallHandle = request.mCallHandle;
    if constexpr (requires { r.mLineHandle; })
        if (fields & linefamily::LH) r.mLineHandle = lineHandle(request);
    if constexpr (requires { r.mCtiInterface = request.mCtiInterface; })
        if (fields & linefamily::SH) r.mCtiInterface = request.mCtiInterface;
    if constexpr (requires { r.mGCH = request.mGCH; })
        if (fields & linefamily::GCH) r.mGCH = request.mGCH;
    if constexpr (requires { r.mLineInfo.messageWaitingLampMode; }) r.mLineInfo.messageWaitingLampMode = 1;
    return r;
}

}  // namespace linefields
