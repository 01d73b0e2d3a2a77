// Device, line and call requests through a ready session: each row of the
// request table becomes its signal, the session passes it on to the device
// and line manager (a probe here) when the handle it names is one the session
// opened, and answers it as unknown otherwise.

#include "CtiInterface/CtiInterface_Device.h"
#include "CtiInterface/CtiInterface_Line.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "qbe/QbeRequestArea.h"
#include "server/session/CTIHandlerRequests.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationLine.h"
#include "tests/server/SessionFixture.h"

using namespace session_test;

namespace {

constexpr uint32_t kOwnDevice = 7;
constexpr uint32_t kOwnLine = 9;
constexpr uint32_t kOtherSession = 0x02000001;
constexpr CTI_ULONG kCallControl = 1;
constexpr CTI_ULONG kCallLeg = 55;
constexpr uint32_t kUnknownDevice = 0x8CCC0004;
constexpr uint32_t kLineNotOpen = 0x8CCC0071;

template <class S>
const S& as(const SdlSignal& s)
{
    return static_cast<const S&>(s);
}

// Hands a request to the session as its own dispatch does: the signal the
// row builds, sent to the session at the row's priority.
class ToSession : public CtiRequestSink {
public:
    ToSession(SdlProcessBase& from, SdlProcessId to) : mFrom(from), mTo(to) {}
    void send(const SdlSignal& signal, SignalPriority priority) override { mFrom.output(signal, mTo, priority); }

private:
    SdlProcessBase& mFrom;
    SdlProcessId mTo;
};

class SessionRequests : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        openProvider();
        provider = session()->providerId();
        ownDevice = CCtiApiDeviceHandle(provider, kOwnDevice);
        ownLine = CCtiApiLineHandle(provider, kOwnLine);
        // The manager's answers to two opens make these handles the session's.
        CtiDeviceOpenDeviceRes device;
        device.mDeviceHandle = ownDevice;
        probe("CTIDeviceLineMgr").output(device, sessionPid, kNormalPriority);
        CtiLineOpenLineResMsg lineMsg;
        lineMsg.mLineHandle = ownLine;
        probe("CTIDeviceLineMgr").output(CtiLineOpenLineRes(lineMsg), sessionPid, kNormalPriority);
        rt.drain();
    }

    // Dispatches the request as the session would and returns what reached
    // the manager.
    const SdlSignal* passOn(const CCtiApiObject& request)
    {
        Probe& manager = probe("CTIDeviceLineMgr");
        manager.received.clear();
        ToSession sink(probe("Plexor"), sessionPid);
        EXPECT_TRUE(CTIHandlerRequests::dispatch(request, {sessionPid, kRequestTimeout, 0}, sink));
        rt.drain();
        return manager.received.size() == 1 ? manager.received[0].get() : nullptr;
    }

    uint32_t provider = 0;
    CCtiApiDeviceHandle ownDevice;
    CCtiApiLineHandle ownLine;
};

// The request's own handles as a test fills them.
struct Handles {
    CCtiApiDeviceHandle device;
    CCtiApiLineHandle line;
    CCtiApiCallHandle call;
};

template <class T>
T& device(QbeRequestArea& area, const Handles& h)
{
    T& r = area.emplace<T>();
    r.mApiDeviceHandle = h.device;
    return r;
}
template <class T>
T& line(QbeRequestArea& area, const Handles& h)
{
    T& r = area.emplace<T>();
    r.mApiLineHandle = h.line;
    if constexpr (requires { r.mApiCallHandle; }) r.mApiCallHandle = h.call;
    return r;
}

bool sameDevice(const CCtiApiDeviceHandle& a, const Handles& h) { return a == h.device; }
bool sameCall(const SdlSignal& s, const Handles& h, const SdlProcessId& pid)
{
    const auto& c = static_cast<const CtiLineCallDisconnectReq&>(s);   // every call head is laid out alike
    return c.mLineHandle == h.line && c.mCallHandle == h.call && c.mCtiInterface == pid;
}

struct RowCase {
    const char* name;
    const char* signal;
    CCtiApiObject& (*make)(QbeRequestArea&, const Handles&);
    bool (*fields)(const SdlSignal&, const Handles&, const SdlProcessId& session);
};

const RowCase kRows[] = {
    {"device close", "CtiDeviceCloseDeviceReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& { return device<CCtiApiDeviceCloseRequest>(a, h); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         const auto& c = as<CtiDeviceCloseDeviceReq>(s);
         return sameDevice(c.mDeviceHandle, h) && c.mCtiInterface == pid && c.mbCloseImmediate;
     }},
    {"display", "CtiDeviceDisplayStringReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& {
         auto& r = device<CCtiApiDeviceDisplayStringRequest>(a, h);
         r.mDisplayTimeout = 12;
         r.mDisplayString = "hello";
         return r;
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         const auto& d = as<CtiDeviceDisplayStringReq>(s);
         return sameDevice(d.mDeviceHandle, h) && d.mDisplayTimeout == 12 && std::string(d.mDisplayString.c_str()) == "hello";
     }},
    {"lamp", "CtiSetLampReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& {
         auto& r = device<CCtiApiDeviceSetLampModeRequest>(a, h);
         r.mLamp = 3;
         r.mInstance = 4;
         r.mLampMode = 5;
         return r;
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         const auto& l = as<CtiSetLampReq>(s);
         return sameDevice(l.mDeviceHandle, h) && l.mDeviceStimulus == 3 && l.mStimulusInstance == 4 && l.mLampMode == 5;
     }},
    {"device state", "DeviceGetDeviceStateReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& { return device<CCtiApiDeviceGetDeviceStateRequest>(a, h); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         return sameDevice(as<DeviceGetDeviceStateReq>(s).mDeviceHandle, h);
     }},
    {"snapshot", "CtiDeviceGetSnapshotReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& {
         auto& r = a.emplace<CCtiApiDeviceGetSnapshotRequest>();
         r.mDeviceHandle = h.device;
         return r;
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         const auto& g = as<CtiDeviceGetSnapshotReq>(s);
         return sameDevice(g.mDeviceHandle, h) && g.mCtiInterface == pid;
     }},
    {"do not disturb", "CtiDeviceDNDSetReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& {
         auto& r = device<CCtiApiDeviceDNDSetRequest>(a, h);
         r.mbDNDStatus = true;
         return r;
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         const auto& d = as<CtiDeviceDNDSetReq>(s);
         return sameDevice(d.mDeviceHandle, h) && d.mDNDStatus && d.mCtiInterface == pid;
     }},
    {"do not disturb option", "CtiDeviceGetDNDOptionReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& { return device<CCtiApiDeviceGetDNDOptionRequest>(a, h); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         return sameDevice(as<CtiDeviceGetDNDOptionReq>(s).mDeviceHandle, h) && as<CtiDeviceGetDNDOptionReq>(s).mCtiInterface == pid;
     }},
    {"get port", "CtiDeviceSetGetPortSupportReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& {
         auto& r = device<CCtiApiDeviceSetGetPortSupportRequest>(a, h);
         r.mbGetPortEnabled = true;
         return r;
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         return sameDevice(as<CtiDeviceSetGetPortSupportReq>(s).mDeviceHandle, h) && as<CtiDeviceSetGetPortSupportReq>(s).mbGetPortEnabled;
     }},
    {"hunt log", "CtiDeviceHuntLogStatusUpdateRequest",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& {
         auto& r = device<CCtiApiDeviceHuntLogStatusUpdateRequest>(a, h);
         r.mHuntLogStatus = 2;
         return r;
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         const auto& u = as<CtiDeviceHuntLogStatusUpdateRequest>(s);
         return sameDevice(u.mDeviceHandle, h) && u.mHuntLogStatus == 2;
     }},
    {"line close", "CtiLineCloseLineReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& { return line<CCtiApiLineCloseRequest>(a, h); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) { return as<CtiLineCloseLineReq>(s).mLineHandle == h.line; }},
    {"line info", "CtiLineInfoReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& { return line<CCtiApiLineGetInfoRequest>(a, h); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) { return as<CtiLineInfoReq>(s).mLineHandle == h.line; }},
    {"ringer", "CtiLineRingerReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& {
         auto& r = line<CCtiApiLineRingerRequest>(a, h);
         r.mRingerState = 1;
         return r;
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         return as<CtiLineRingerReq>(s).mLineHandle == h.line && as<CtiLineRingerReq>(s).mRingOverride == 1;
     }},
    {"initiate call", "CtiLineCallInitiateReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& {
         auto& r = line<CCtiApiLineInitiateCallRequest>(a, h);
         r.mCallingAddr = "1000";
         r.mDestinationAddr = "2000";
         r.mFeaturePriority = 2;
         return r;
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         const auto& i = as<CtiLineCallInitiateReq>(s);
         return i.mLineHandle == h.line && i.mCtiInterface == pid && i.mFeaturePriority == 2 &&
                std::string(i.mCallParms.calledParty.c_str()) == "2000" && i.mCallParms.calledPartySpecified;
     }},
    {"accept", "CtiLineCallAcceptReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& { return line<CCtiApiLineCallAcceptRequest>(a, h); }, &sameCall},
    {"answer", "CtiLineCallAnswerReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& {
         auto& r = line<CCtiApiLineCallAnswerRequest>(a, h);
         r.mMediaResourceId.mResourceID = 8;
         return r;
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         return sameCall(s, h, pid) && as<CtiLineCallAnswerReq>(s).mMediaResourceID.mResourceID == 8;
     }},
    {"call close", "CtiLineCloseCallReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& { return line<CCtiApiLineCallCloseRequest>(a, h); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         const auto& c = as<CtiLineCloseCallReq>(s);
         return c.mLineHandle == h.line && c.mCallHandle == h.call && c.mCtiInterface == pid;
     }},
    {"complete conference", "CtiLineCallConferenceCompleteReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& {
         auto& r = line<CCtiApiLineCallCompleteConferenceRequest>(a, h);
         r.mConsultCallHandle = CCtiApiCallHandle(kCallControl, 56);
         return r;
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         return sameCall(s, h, pid) && as<CtiLineCallConferenceCompleteReq>(s).mConsultCallHandle.mCallLegId == 56;
     }},
    {"complete transfer", "CtiLineCallTransferCompleteReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& {
         auto& r = line<CCtiApiLineCallCompleteTransferRequest>(a, h);
         r.mConsultCallHandle = CCtiApiCallHandle(kCallControl, 57);
         return r;
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         return sameCall(s, h, pid) && as<CtiLineCallTransferCompleteReq>(s).mConsultCallHandle.mCallLegId == 57;
     }},
    {"dial", "CtiLineCallDialReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& {
         auto& r = line<CCtiApiLineCallDialRequest>(a, h);
         r.mDestinationAddr = "3003";
         return r;
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         const auto& d = as<CtiLineCallDialReq>(s);
         return d.mLineHandle == h.line && d.mCallHandle == h.call && d.mCtiInterface == pid &&
                std::string(d.mLineDir.c_str()) == "3003";
     }},
    {"disconnect", "CtiLineCallDisconnectReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& { return line<CCtiApiLineCallDisconnectRequest>(a, h); },
     &sameCall},
    {"tone", "CtiLinePlayTone",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& {
         auto& r = line<CCtiApiLineCallPlayToneRequest>(a, h);
         r.mTone = 6;
         r.mToneDirection = 1;
         return r;
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         return sameCall(s, h, pid) && as<CtiLinePlayTone>(s).mTone == 6 && as<CtiLinePlayTone>(s).mToneDirection == 1;
     }},
    {"call info", "CtiLineCallInfoReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& { return line<CCtiApiLineCallGetInfoRequest>(a, h); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         const auto& c = as<CtiLineCallInfoReq>(s);
         return c.mLineHandle == h.line && c.mCallHandle == h.call && c.mCtiInterface == pid;
     }},
    {"hold", "CtiLineCallHoldReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& {
         auto& r = line<CCtiApiLineCallHoldRequest>(a, h);
         r.mContentId = "music";
         return r;
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         return sameCall(s, h, pid) && std::string(as<CtiLineCallHoldReq>(s).mContentId.c_str()) == "music";
     }},
    {"setup transfer", "CtiLineCallTransferSetupReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& {
         auto& r = line<CCtiApiLineCallSetupTransferRequest>(a, h);
         r.mbConsultWithoutMedia = true;
         return r;
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         const auto& t = as<CtiLineCallTransferSetupReq>(s);
         // No destination: the called party is not specified.
         return sameCall(s, h, pid) && t.mConsultWithoutMedia && !t.mCallParms.calledPartySpecified;
     }},
    {"unhold", "CtiLineCallHoldRetrieveReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& { return line<CCtiApiLineCallUnHoldRequest>(a, h); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         return sameCall(s, h, pid) && as<CtiLineCallHoldRetrieveReq>(s).mScbId == 0;
     }},
    {"direct transfer", "CtiLineCallDirectTransferReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& {
         auto& r = line<CCtiApiLineCallDirectTransferRequest>(a, h);
         r.mConsultCallHandle = CCtiApiCallHandle(kCallControl, 58);
         return r;
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         return sameCall(s, h, pid) && as<CtiLineCallDirectTransferReq>(s).mConsultCallHandle.mCallLegId == 58;
     }},
    {"talkback", "CtiLineCallTalkbackReq",
     [](QbeRequestArea& a, const Handles& h) -> CCtiApiObject& { return line<CCtiApiLineCallTalkbackRequest>(a, h); }, &sameCall},
};

}  // namespace

// Every device, line and call row: on the session's own handles the signal
// reaches the manager at normal priority with the client's number, the
// session's id and the request's fields.
TEST_F(SessionRequests, EachRequestOnOwnHandlesReachesTheManagerAsItsSignal)
{
    const Handles own{ownDevice, ownLine, CCtiApiCallHandle(kCallControl, kCallLeg)};
    uint32_t sequence = 100;
    for (const RowCase& c : kRows) {
        SCOPED_TRACE(c.name);
        QbeRequestArea area;
        CCtiApiObject& request = c.make(area, own);
        static_cast<CCtiApiObject_Request&>(request).mApiRequestID = ++sequence;
        const SdlSignal* s = passOn(request);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->mSignalName, c.signal);
        EXPECT_EQ(s->priority(), kNormalPriority);
        const CtiRequestRow* row = CTIHandlerRequests::forSignal(s->mSignalId);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->sequenceOf(*s), sequence);
        EXPECT_TRUE(c.fields(*s, own, sessionPid));
        EXPECT_TRUE(writtenWithPdu(kPduFailure).empty());
        // Closes give the handle up; open it again for the rows after.
        probe("CTIDeviceLineMgr").received.clear();
        CtiDeviceOpenDeviceRes device;
        device.mDeviceHandle = ownDevice;
        sendSignal(device);
        CtiLineOpenLineResMsg lineMsg;
        lineMsg.mLineHandle = ownLine;
        sendSignal(CtiLineOpenLineRes(lineMsg));
    }
}

// A handle this session did not open, another session's or a guessed one,
// is answered as unknown under the request's number and goes no further:
// devices with 0x8CCC0004, lines and the calls on them with 0x8CCC0071.
TEST_F(SessionRequests, ARequestOnAHandleNotOpenedHereIsAnsweredUnknownAndNotPassedOn)
{
    const CCtiApiCallHandle call(kCallControl, kCallLeg);
    const struct {
        const char* name;
        Handles handles;
        uint32_t code;
    } cases[] = {
        {"another session's device", {CCtiApiDeviceHandle(kOtherSession, kOwnDevice), ownLine, call}, kUnknownDevice},
        {"a device never opened", {CCtiApiDeviceHandle(provider, kOwnDevice + 1), ownLine, call}, kUnknownDevice},
        {"another session's line", {ownDevice, CCtiApiLineHandle(kOtherSession, kOwnLine), call}, kLineNotOpen},
        {"a line never opened", {ownDevice, CCtiApiLineHandle(provider, kOwnLine + 1), call}, kLineNotOpen},
    };
    uint32_t sequence = 200;
    for (const auto& c : cases) {
        for (const RowCase& row : kRows) {
            QbeRequestArea area;
            CCtiApiObject& request = row.make(area, c.handles);
            const CtiRequestRow* r = CTIHandlerRequests::forObject(request.mApiObjectID);
            ASSERT_NE(r, nullptr);
            // Only the rows whose handle this case spoils.
            const bool deviceRow = request.mApiObjectGroup == CtiApiObjectGroup_Device;
            if (deviceRow != (c.code == kUnknownDevice)) continue;
            SCOPED_TRACE(std::string(c.name) + ": " + row.name);
            static_cast<CCtiApiObject_Request&>(request).mApiRequestID = ++sequence;
            socket().received.clear();
            EXPECT_EQ(passOn(request), nullptr);
            EXPECT_TRUE(probe("CTIDeviceLineMgr").received.empty());
            const auto failures = writtenWithPdu(kPduFailure);
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0].requestId(), sequence);
            EXPECT_EQ(failures[0].result(), c.code);
        }
    }
    EXPECT_EQ(state(), CTIHandler::ready());
}

TEST_F(SessionRequests, AClosedDeviceOrLineIsNoLongerTheSessions)
{
    const Handles own{ownDevice, ownLine, CCtiApiCallHandle(kCallControl, kCallLeg)};
    for (const char* close : {"device close", "line close"}) {
        SCOPED_TRACE(close);
        const RowCase* closing = nullptr;
        for (const RowCase& c : kRows)
            if (std::string(c.name) == close) closing = &c;
        ASSERT_NE(closing, nullptr);
        QbeRequestArea area;
        EXPECT_NE(passOn(closing->make(area, own)), nullptr);
        socket().received.clear();
        QbeRequestArea again;
        EXPECT_EQ(passOn(closing->make(again, own)), nullptr);
        EXPECT_EQ(writtenWithPdu(kPduFailure).size(), 1u);
    }
}

// A failed open gives the session nothing to name.
TEST_F(SessionRequests, AFailedOpenAddsNoHandle)
{
    CtiDeviceOpenDeviceRes failed;
    failed.mDeviceHandle = CCtiApiDeviceHandle(provider, kOwnDevice + 5);
    failed.mOpenResult = kUnknownDevice;
    sendSignal(failed);
    QbeRequestArea area;
    auto& r = area.emplace<CCtiApiDeviceGetDeviceStateRequest>();
    r.mApiDeviceHandle = failed.mDeviceHandle;
    EXPECT_EQ(passOn(r), nullptr);
    ASSERT_EQ(writtenWithPdu(kPduFailure).size(), 1u);
    EXPECT_EQ(writtenWithPdu(kPduFailure)[0].result(), kUnknownDevice);
}

// User-to-user data is bytes: every byte travels, zero bytes too, with the
// count the client gave, cut at 1,024.
TEST_F(SessionRequests, UserToUserDataTravelsAsBytesWithItsLength)
{
    const struct {
        const char* name;
        std::vector<unsigned char> data;
        uint32_t count;
    } cases[] = {
        {"a zero byte inside", {'a', 'b', 0, 'd', 'e'}, 5},
        {"above the capacity", std::vector<unsigned char>(2000, 0x5A), 1024},
        {"none", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool transfer : {false, true}) {
            QbeRequestArea area;
            CCtiApiObject* request = nullptr;
            if (transfer) {
                auto& r = area.emplace<CCtiApiLineCallSetupTransferRequest>();
                r.mApiLineHandle = ownLine;
                r.mUserData.set(c.data.data(), static_cast<unsigned>(c.data.size()));
                request = &r;
            } else {
                auto& r = area.emplace<CCtiApiLineInitiateCallRequest>();
                r.mApiLineHandle = ownLine;
                r.mUserData.set(c.data.data(), static_cast<unsigned>(c.data.size()));
                request = &r;
            }
            const SdlSignal* s = passOn(*request);
            ASSERT_NE(s, nullptr);
            const CtiUserToUserData& u = transfer ? as<CtiLineCallTransferSetupReq>(*s).mCallParms.userData
                                                  : as<CtiLineCallInitiateReq>(*s).mCallParms.userData;
            EXPECT_EQ(u.mCount, c.count);
            for (uint32_t i = 0; i < c.count; ++i) ASSERT_EQ(u.mData[i], c.data[i]) << i;
        }
    }
}

// Outside ready the requests are not passed on.
TEST_F(SessionTest, DeviceRequestsBeforeReadyAreNotPassedOn)
{
    createSession();
    session()->setHeartbeatIntervals(10);
    QbeRequestArea area;
    auto& r = area.emplace<CCtiApiDeviceGetDeviceStateRequest>();
    r.mApiRequestID = 5;
    ToSession sink(probe("Plexor"), sessionPid);
    ASSERT_TRUE(CTIHandlerRequests::dispatch(r, {sessionPid, kRequestTimeout, 0}, sink));
    rt.drain();
    EXPECT_TRUE(probe("CTIDeviceLineMgr").received.empty());
}

// A link to a node going out of service closes the provider of a client
// that came over a link from that node, and only that one.
TEST_F(SessionTest, ALinkOutOfServiceClosesOnlyAClientFromThatNode)
{
    const uint32_t ownNode = socket().processId().nodeId();
    const struct {
        const char* name;
        uint32_t connectionType;
        uint32_t node;
        bool closes;
    } cases[] = {
        {"an SDL client's node", session::kConnectionSdl, ownNode, true},
        {"another node", session::kConnectionSdl, ownNode + 1, false},
        {"a socket client", session::kConnectionTcp, ownNode, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTIHandlerArgs args;
        args.parent = probe("Plexor").processId();
        args.connection.mConnectionPid = socket().processId();
        args.connection.mConnectionType = c.connectionType;
        args.alarms = alarms;
        sessionPid = CTIHandler::create(args);
        ASSERT_FALSE(sessionPid.isNull());
        rt.drain();
        session()->setHeartbeatIntervals(10);
        session()->enterReady();
        rt.drain();
        SdlLinkOOS down;
        down.sdlLinkId = SdlLinkId{c.node, 100};
        sendSignal(down);
        EXPECT_EQ(state() == CTIHandler::shutting_down(), c.closes);
        SdlLinkISV up;
        up.sdlLinkId = SdlLinkId{c.node, 100};
        sendSignal(up);
        session()->stopProcess();
        rt.drain();
    }
}
