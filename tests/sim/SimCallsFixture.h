#pragma once
// The call tests' node: lines 1001, 1002 and 1003 opened by one manager, the
// requests a test sends to their stations, and each line's call events as
// one line of text.

#include <functional>
#include <sstream>

#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLinePark.h"
#include "signals/SignalsZQStationNotify.h"
#include "sim/SimResults.h"
#include "tests/sim/SimNodeFixture.h"

namespace simtest {
inline constexpr const char* kPhone3 = "SEPTHIRD";

// Lines 1001, 1002 and 1003, opened under handles 1, 2 and 3.
class Calls : public SimNode {
public:
    using SimNode::managerId;
    using SimNode::model;
    using SimNode::send;
    using SimNode::advance;

protected:
    void SetUp() override
    {
        SimDevice& third = model.addDevice(kPhone3);
        SimLine& l = model.addLine(third, "1003", "Demo_PT");
        l.pickupGroupDn = "3000";
        SimNode::SetUp();
        const char* devices[] = {kPhone1, kPhone2, kPhone3};
        const char* dns[] = {"1001", "1002", "1003"};
        for (uint32_t k = 0; k < 3; ++k) {
            CtiLineOpenLineReq open;
            open.mAsyncResp = 100 + k;
            open.mDeviceName = devices[k];
            open.mLinePatt = dns[k];
            open.mLineHandle = CCtiApiLineHandle(1, k + 1);
            send(open, registrar);
            ASSERT_EQ(last<CtiLineOpenLineRes>()->mResult, 0u) << dns[k];
        }
        manager->clear();
    }
    std::vector<std::string> atStart() override { return {kPhone1, kPhone2, kPhone3}; }

public:
    static CCtiApiLineHandle lineHandle(int line) { return CCtiApiLineHandle(1, static_cast<uint32_t>(line)); }
    virtual SdlProcessId stationOf(int line)
    {
        const char* devices[] = {"", kPhone1, kPhone2, kPhone3};
        return line > 0 && line < 4 ? station(devices[line]) : SdlProcessId();
    }
    // The call handle of the latest call that appeared on a line.
    CCtiApiCallHandle callOn(int line)
    {
        CCtiApiCallHandle h;
        for (const auto* n : manager->all<CtiNewCallNotify>())
            if (n->mNewCallEvent.lineHandle() == lineHandle(line)) h = n->mNewCallEvent->callHandle;
        return h;
    }
    template <class Req>
    void toStation(int line, Req& req)
    {
        req.mAsyncResp = ++mAsync;
        send(req, stationOf(line));
    }
    template <class Req>
    void callRequest(int line, const CCtiApiCallHandle& call)
    {
        Req req;
        req.mCtiInterface = managerId;
        req.mLineHandle = lineHandle(line);
        req.mCallHandle = call;
        toStation(line, req);
    }

    void dial(int line, const char* digits)
    {
        CtiLineCallInitiateReq req;
        req.mCtiInterface = managerId;
        req.mLineHandle = lineHandle(line);
        req.mCallParms.calledParty = digits;
        toStation(line, req);
    }
    // A completion naming the first call and its consult call.
    template <class Req>
    void callRequest(int line, const CCtiApiCallHandle& call, const CCtiApiCallHandle& consult)
    {
        Req req;
        req.mCtiInterface = managerId;
        req.mLineHandle = lineHandle(line);
        req.mCallHandle = call;
        req.mConsultCallHandle = consult;
        toStation(line, req);
    }
    void answerOn(int line) { callRequest<CtiLineCallAnswerReq>(line, callOn(line)); }
    void hangUp(int line) { callRequest<CtiLineCallDisconnectReq>(line, callOn(line)); }
    void hold(int line) { callRequest<CtiLineCallHoldReq>(line, callOn(line)); }
    void retrieve(int line, const CCtiApiCallHandle& call) { callRequest<CtiLineCallHoldRetrieveReq>(line, call); }
    template <class Req>
    void setup(int line, const char* digits)
    {
        Req req;
        req.mCtiInterface = managerId;
        req.mLineHandle = lineHandle(line);
        req.mCallHandle = callOn(line);
        req.mCallParms.calledParty = digits;
        toStation(line, req);
    }
    template <class Req>
    void complete(int line, const CCtiApiCallHandle& first)
    {
        Req req;
        req.mCtiInterface = managerId;
        req.mLineHandle = lineHandle(line);
        req.mCallHandle = first;
        req.mConsultCallHandle = callOn(line);
        toStation(line, req);
    }

    // Every call event of a line in order: "Name" or "Name(state)".
    std::string eventsOf(int line)
    {
        std::ostringstream out;
        const CCtiApiLineHandle h = lineHandle(line);
        for (const SdlSignal* s : manager->signals()) {
            const std::string name = s->mSignalName;
            if (name == "CtiNewCallNotify") {
                const auto& m = static_cast<const CtiNewCallNotify*>(s)->mNewCallEvent;
                if (m.lineHandle() == h) out << "New(" << m->callState << ") ";
            } else if (name == "CtiCallStateNotify") {
                const auto& m = static_cast<const CtiCallStateNotify*>(s)->mCallStateEvent;
                if (m.lineHandle() == h) out << "State(" << m->callState << ") ";
            } else if (name == "CtiRingingNotify") {
                if (static_cast<const CtiRingingNotify*>(s)->mRingingEvent.lineHandle == h) out << "Ringing ";
            } else if (name == "CtiCallInfoChangeNotify") {
                if (static_cast<const CtiCallInfoChangeNotify*>(s)->mCallInfoChangeEvent.lineHandle == h) out << "Info ";
            } else if (name == "CtiGlobalCallHandleChangeNotify") {
                if (static_cast<const CtiGlobalCallHandleChangeNotify*>(s)->lineHandle == h) out << "Gch ";
            } else if (name == "CtiCallCloseNotify") {
                if (static_cast<const CtiCallCloseNotify*>(s)->lineHandle == h) out << "Close ";
            } else if (name == "CtiDTMFNotify") {
                if (static_cast<const CtiDTMFNotify*>(s)->lineHandle == h) out << "Dtmf ";
            } else if (name == "CtiLineCallHoldReversionNotify") {
                if (static_cast<const CtiLineCallHoldReversionNotify*>(s)->mLineHandle == h) out << "Reversion ";
            } else if (name == "CtiCallConferenceStateChangedNotify") {
                const auto* n = static_cast<const CtiCallConferenceStateChangedNotify*>(s);
                if (n->mLineHandle == h) out << "Conf(" << n->mConfActionFlag << "," << n->mNumberOfParticipants << ") ";
            } else if (name == "CtiLineCallConferenceEndedNotify") {
                if (static_cast<const CtiLineCallConferenceEndedNotify*>(s)->mLineHandle == h) out << "ConfEnded ";
            } else if (name == "CtiLineParkStatusEventNotify") {
                const auto* n = static_cast<const CtiLineParkStatusEventNotify*>(s);
                if (n->mLineHandle == h) out << "Park(" << n->mLineParkStatus << ") ";
            }
        }
        std::string text = out.str();
        if (!text.empty()) text.pop_back();
        return text;
    }
    // The answers the stations gave, by name, with their result when not 0.
    std::string answers()
    {
        std::string out;
        for (const SdlSignal* s : manager->signals()) {
            const std::string name = s->mSignalName;
            if (name.size() > 3 && (name.compare(name.size() - 3, 3, "Res") == 0 || name.find("Response") != std::string::npos))
                out += name + " ";
        }
        if (!out.empty()) out.pop_back();
        return out;
    }

    CtiAsyncResp mAsync = 0;
};

// State numbers as the events carry them.
#define DIALTONE "4"
#define OFFERING "2"
#define ACCEPTED "3"
#define DIALING "5"
#define RINGBACK "6"
#define BUSY "7"
#define CONNECTED "8"
#define ONHOLD "10"
#define ONHOLD_PENDING "11"
#define TRANSFER_ONHOLD "12"
#define TRANSFER_ONHOLD_PENDING "13"
#define DISCONNECTED "14"
#define REMOTE_IN_USE "16"
#define IDLE "1"

inline const std::string kOutgoing = "New(" DIALTONE ") State(" DIALING ") State(" RINGBACK ")";
inline const std::string kIncoming = "New(" OFFERING ") State(" ACCEPTED ") Ringing";
inline const std::string kEnd = "State(" IDLE ") Close";
}  // namespace simtest
