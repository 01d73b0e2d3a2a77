#pragma once
// The client responses the session's answer handlers build: a request's id
// with its result, and a line request's with the line it names.

#include "CtiInterface/CtiInterface_CommonTypes.h"

namespace session {

template <class Response>
Response answerFor(CtiApiRequestID requestId, CtiApiResult result)
{
    Response r;
    r.mApiRequestID = requestId;
    r.mApiResult = result;
    return r;
}

// A line request's success: the answer's id and line.
template <class Response, class Answer>
Response lineAnswer(const Answer& a)
{
    Response r = answerFor<Response>(a.mAsyncResp, 0);
    r.mApiLineHandle = a.mLineHandle;
    return r;
}

}  // namespace session
