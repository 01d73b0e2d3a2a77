// The call requests as their one description gives them to the session:
// each client request has its row, which builds its signal; named on
// another session's line it is refused, on the session's own it is passed
// to the manager (or, for a request the session checks, passed or refused
// by the check, never left unanswered); the manager's answer reaches the
// client as the response, or as a generic failure where the form says so.

#include <functional>
#include <memory>
#include <vector>

#include "CtiInterface/CtiInterface_Line.h"
#include "server/objects/CallRequests.h"
#include "server/session/CTIHandlerRequests.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationLine.h"
#include "tests/server/session/CallSessionFixture.h"

using namespace session_test;

namespace {

constexpr uint32_t kFailure = 0x8CCC0076;
constexpr uint32_t kLineNotOpen = 0x8CCC0071;
const CCtiApiCallHandle kCall(3, 0x03000021);

template <class Req>
std::unique_ptr<CCtiApiObject> clientRequest(const CCtiApiLineHandle& line, uint32_t id)
{
    auto r = std::make_unique<Req>();
    r->mApiRequestID = id;
    r->mApiLineHandle = line;
    if constexpr (requires { r->mApiCallHandle; }) r->mApiCallHandle = kCall;
    return r;
}

template <class Answer>
std::unique_ptr<SdlSignal> answerOf(uint32_t id, uint32_t result)
{
    auto a = std::make_unique<Answer>();
    a->mAsyncResp = id;
    a->mResult = result;
    if constexpr (requires { a->mCallHandle; }) a->mCallHandle = kCall;
    return a;
}

struct Case {
    const char* name;
    uint32_t object;
    uint32_t signal;
    std::unique_ptr<CCtiApiObject> (*request)(const CCtiApiLineHandle&, uint32_t);
    std::unique_ptr<SdlSignal> (*answer)(uint32_t, uint32_t);
    bool checked;
    CallAnswerForm form;
};

// Made on first use: the signal types are registered by then.
const std::vector<Case>& cases()
{
    static const std::vector<Case> all = [] {
        std::vector<Case> out;
        forEachCall(CallRequestList{}, [&out]<class Call>(std::type_identity<Call>) {
            using Req = typename Call::ClientRequest;
            constexpr const CallRequest& row = callRow<Call>();
            out.push_back({Call::Request::myType.name(), Req::kApiObjectID, Call::Request::myType.id,
                           &clientRequest<Req>, &answerOf<typename Call::Answer>,
                           row.session.check == SessionCheck::Checked, row.session.answer});
        });
        return out;
    }();
    return all;
}

// Hands what a row builds to the session as the session does itself.
class ToSession : public CtiRequestSink {
public:
    explicit ToSession(std::function<void(const SdlSignal&, SignalPriority)> to) : mTo(std::move(to)) {}
    void send(const SdlSignal& signal, SignalPriority priority) override
    {
        ++sent;
        mTo(signal, priority);
    }
    void refuse(uint32_t, uint32_t, const char*) override { ++refused; }
    int sent = 0;
    int refused = 0;

private:
    std::function<void(const SdlSignal&, SignalPriority)> mTo;
};

class DescribedCalls : public CallSession {
protected:
    // The request through its row; what reached the manager.
    std::vector<const SdlSignal*> request(const Case& c, const CCtiApiLineHandle& line, uint32_t id)
    {
        clearAll();
        const CtiRequestRow* row = CTIHandlerRequests::forObject(c.object);
        if (!row) return {};
        CtiRequestContext context;
        context.self = sessionPid;
        ToSession sink([this](const SdlSignal& s, SignalPriority p) { sendSignal(s, p); });
        row->build(*c.request(line, id), context, sink, row->priority);
        EXPECT_EQ(sink.sent, 1);
        EXPECT_EQ(sink.refused, 0);
        return atManager(c.name);
    }
    // The manager's answer; the frames the client got.
    std::vector<Written> answer(const Case& c, uint32_t id, uint32_t result)
    {
        clearAll();
        probe("CTIDeviceLineMgr").output(*c.answer(id, result), sessionPid, kNormalPriority);
        rt.drain();
        return written();
    }
};

TEST_F(DescribedCalls, EachDescribedRequestReachesTheManagerOnlyOnItsOwnLineAndItsAnswerTheClient)
{
    uint32_t id = 700;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const CtiRequestRow* row = CTIHandlerRequests::forObject(c.object);
        ASSERT_NE(row, nullptr) << "no request row";
        EXPECT_EQ(row->signalId, c.signal);
        EXPECT_STREQ(row->destination, "CTIDeviceLineMgr");

        const auto passed = request(c, ownLine, ++id);
        if (c.checked && passed.empty()) {
            const auto refusals = written();
            ASSERT_EQ(refusals.size(), 1u) << "neither passed on nor refused";
            EXPECT_EQ(refusals[0].requestId(), id);
            EXPECT_NE(refusals[0].result(), 0u);
        } else {
            ASSERT_EQ(passed.size(), 1u);
            EXPECT_EQ(row->sequenceOf(*passed[0]), id);
            EXPECT_TRUE(written().empty());
        }

        const auto refused = request(c, CCtiApiLineHandle(ownLine.mCtiHandlerId, kOtherLine), ++id);
        EXPECT_TRUE(refused.empty());
        const auto failures = writtenWithPdu(kPduFailure);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].requestId(), id);
        EXPECT_EQ(failures[0].result(), kLineNotOpen);

        const auto success = answer(c, ++id, 0);
        ASSERT_EQ(success.size(), 1u);
        EXPECT_NE(success[0].pdu(), kPduFailure);
        EXPECT_EQ(success[0].requestId(), id);
        EXPECT_EQ(success[0].result(), 0u);

        const auto failed = answer(c, ++id, kFailure);
        ASSERT_EQ(failed.size(), 1u);
        const bool typed = c.form == CallAnswerForm::Always || c.form == CallAnswerForm::AlwaysHandles;
        EXPECT_EQ(failed[0].pdu(), typed ? success[0].pdu() : kPduFailure);
        EXPECT_EQ(failed[0].requestId(), id);
        EXPECT_EQ(failed[0].result(), kFailure);
    }
}

}  // namespace
