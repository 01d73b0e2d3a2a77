// Device requests of the sessions to the party objects, their answers and
// events back by local handle, and the device events fanned out through each
// application's device event filter.

#include "tests/server/devicelinemgr/DlmFixture.h"

#include <functional>

#include "server/objects/DeviceNoticeHandles.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsSupplementaryBridge.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationLineDevice.h"

using namespace dlmtest;

namespace {

constexpr uint32_t kUnknown = 0x8CCC0004;
constexpr uint32_t kNotForDevice = 0x8CCC009D;

template <class S>
CCtiApiDeviceHandle& handleOf(S& s)
{
    if constexpr (requires { s.mDeviceHandle; })
        return s.mDeviceHandle;
    else
        return noticeHandle(s);
}

// A request sent by application k under an application device handle.
template <class Req>
std::function<void(Dlm&, int, const CCtiApiDeviceHandle&, uint32_t)> request()
{
    return [](Dlm& t, int k, const CCtiApiDeviceHandle& h, uint32_t asyncId) {
        Req r;
        r.mAsyncResp = asyncId;
        r.mDeviceHandle = h;
        t.from(t.app(k), r);
    };
}

// The manager's own answer application k got: result, async id, handle.
struct Answered {
    bool got = false;
    uint32_t result = 0, asyncId = 0;
    CCtiApiDeviceHandle handle;
};
template <class Answer>
std::function<Answered(Dlm&, int)> answer()
{
    return [](Dlm& t, int k) {
        Answered out;
        auto got = t.answers<Answer>(k);
        if (got.empty()) return out;
        out = {true, got.back()->mResult, static_cast<uint32_t>(got.back()->mAsyncResp), got.back()->mDeviceHandle};
        return out;
    };
}
std::function<Answered(Dlm&, int)> none()
{
    return [](Dlm&, int) { return Answered{}; };
}

struct RequestRow {
    const char* name;
    std::function<void(Dlm&, int, const CCtiApiDeviceHandle&, uint32_t)> send;
    std::function<Answered(Dlm&, int)> answer;   // none(): the manager never answers it
    const char* unknownTrace;                    // null: nothing traced
    const char* operation;                       // the call the receiver gets
    const char* receiver;                        // "tp", "fp" or "party"
};

const std::vector<RequestRow>& requestRows()
{
    static const std::vector<RequestRow> rows = {
        {"lamp", request<CtiSetLampReq>(), answer<CtiSetLampRes>(), "device not found OpenedDevice with AppDeviceHandle",
         "setLampReq", "tp"},
        {"display", request<CtiDeviceDisplayStringReq>(), answer<CtiDeviceDisplayStringRes>(),
         "device not found OpenedDevice with AppDeviceHandle", "displayStringReq", "tp"},
        {"pass-through", request<CtiDeviceDataPassThroughReq>(), answer<CtiDeviceDataPassThroughResp>(),
         "device not found OpenedDevice with AppDeviceHandle", "dataPassThroughReq", "tp"},
        {"rtp", request<CtiDeviceSetRTPForCallReq>(), answer<CtiDeviceSetRTPForCallRes>(),
         "device not found OpenedDevice with AppDeviceHandle", "setRTPForCallReq", "fp"},
        {"port support", request<CtiDeviceSetGetPortSupportReq>(), answer<CtiDeviceSetGetPortSupportRes>(), nullptr,
         "setGetPortSupportReq", "fp"},
        {"device state", request<DeviceGetDeviceStateReq>(), answer<DeviceGetDeviceStateRes>(),
         "ready_DeviceGetDeviceStateReq: device not found OpenedDevice with AppDeviceHandle", "deviceGetDeviceStateReq",
         "party"},
        {"dnd option", request<CtiDeviceGetDNDOptionReq>(), none(), "device not found for LocalDeviceHandle",
         "deviceGetDNDOptionReq", "party"},
        {"dnd set", request<CtiDeviceDNDSetReq>(), answer<CtiDeviceDNDSetRes>(),
         "Could not find local device handle", "setDeviceDNDStatusReq", "party"},
        {"hunt log", request<CtiDeviceHuntLogStatusUpdateRequest>(), answer<CtiDeviceHuntLogStatusUpdateResponse>(),
         "Could not find local device handle", "updateDeviceHuntLogStatusRequest", "party"},
        {"snapshot", request<CtiDeviceGetSnapshotReq>(), none(), "LocalDeviceHandle was not found for AppDeviceHandle",
         "getSnapshotReq", "party"},
        {"filter", request<CtiUpdateDeviceFilterBitmapReq>(), answer<CtiUpdateDeviceFilterBitmapRes>(),
         "device not found OpenedDevice with AppDeviceHandle", "updateDeviceFilterReq", "party"},
    };
    return rows;
}

bool answersItself(const RequestRow& row) { return std::string(row.receiver) != "party"; }

class DlmDeviceRelay : public Dlm {
protected:
    // SEPTP is open by application 0 as a third party, SEPFP registered by
    // application 0 as a first party.
    void SetUp() override
    {
        Dlm::SetUp();
        acquire(0, "SEPTP");
        openDevice(0, "SEPTP");
        acquire(0, "SEPFP");
        openDevice(0, "SEPFP", DEVICE_REGISTER_REQUEST);
        ASSERT_NE(entry("SEPTP"), nullptr);
        ASSERT_NE(entry("SEPFP"), nullptr);
    }
    size_t receivedBy(int k) const { return apps[k]->received.size(); }
};

}  // namespace

// A handle the manager never issued: the row's own answer with the request's
// id and handle and the unknown-handle result, or none at all, and its trace.
TEST_F(DlmDeviceRelay, AnUnknownApplicationHandleIsAnsweredAsTheRowSays)
{
    const CCtiApiDeviceHandle stranger(9, 99);
    for (const RequestRow& row : requestRows()) {
        SCOPED_TRACE(row.name);
        apps[1]->received.clear();
        const int before = row.unknownTrace ? traced(row.unknownTrace) : 0;
        row.send(*this, 1, stranger, 41);
        const Answered a = row.answer(*this, 1);
        if (std::string(row.name) == "dnd option" || std::string(row.name) == "snapshot") {
            EXPECT_EQ(receivedBy(1), 0u);
        } else {
            ASSERT_TRUE(a.got);
            EXPECT_EQ(a.result, kUnknown);
            EXPECT_EQ(a.asyncId, 41u);
            EXPECT_EQ(a.handle, stranger);
        }
        if (row.unknownTrace) {
            EXPECT_EQ(traced(row.unknownTrace), before + 1);
        }
        EXPECT_TRUE(script.with(row.operation).empty());
        // The device state is unknown; the pass-through data is empty.
        for (const DeviceGetDeviceStateRes* s : answers<DeviceGetDeviceStateRes>(1)) EXPECT_EQ(s->mDeviceState, 4u);
        for (const CtiDeviceDataPassThroughResp* p : answers<CtiDeviceDataPassThroughResp>(1))
            EXPECT_EQ(p->mDeviceDataSize, 0u);
    }
}

// A known handle reaches the row's receiver unchanged; a receiver of the
// wrong kind answers the five station requests 0x8CCC009D and the others
// not at all.
TEST_F(DlmDeviceRelay, EachRequestReachesItsReceiverOrIsRefusedForTheWrongKind)
{
    const CCtiApiDeviceHandle tp = appHandle(0, "SEPTP"), fp = appHandle(0, "SEPFP");
    for (const RequestRow& row : requestRows()) {
        SCOPED_TRACE(row.name);
        const std::string kind = row.receiver;
        for (const auto& [device, handle] : {std::pair{"SEPTP", tp}, std::pair{"SEPFP", fp}}) {
            apps[0]->received.clear();
            const std::string holder = std::string(device) == "SEPTP" ? "tp" : "fp";
            const size_t calls = script.with(holder + " " + device + " " + row.operation).size();
            row.send(*this, 0, handle, 52);
            const bool served = kind == "party" || kind == holder;
            EXPECT_EQ(script.with(holder + " " + device + " " + row.operation).size(), calls + (served ? 1 : 0));
            const Answered a = row.answer(*this, 0);
            if (served || !answersItself(row)) {
                EXPECT_FALSE(a.got);
            } else {
                ASSERT_TRUE(a.got);
                EXPECT_EQ(a.result, kNotForDevice);
                EXPECT_EQ(a.asyncId, 52u);
                EXPECT_EQ(a.handle, handle);
            }
        }
    }
}

// With both objects held, the party requests go to the first party.
TEST_F(DlmDeviceRelay, PartyRequestsGoToTheFirstPartyWhenBothAreHeld)
{
    // The third party a first party makes as its station shuts down.
    script.shutdownMakesThirdParty = true;
    CtiStationShutdownNotify shutdown;
    shutdown.mDeviceHandle = localHandle("SEPFP");
    from(plexor->processId(), shutdown);
    ASSERT_TRUE(entry("SEPFP")->mpFirstPartyDev && entry("SEPFP")->mpThirdPartyDev);
    for (const RequestRow& row : requestRows()) {
        if (std::string(row.receiver) != "party") continue;
        SCOPED_TRACE(row.name);
        row.send(*this, 0, appHandle(0, "SEPFP"), 60);
        EXPECT_EQ(script.with(std::string("fp SEPFP ") + row.operation).size(), 1u);
        EXPECT_TRUE(script.with(std::string("tp SEPFP ") + row.operation).empty());
    }
    // The lamp still goes to the third party.
    request<CtiSetLampReq>()(*this, 0, appHandle(0, "SEPFP"), 61);
    EXPECT_EQ(script.with("tp SEPFP setLampReq").size(), 1u);
}

// An application handle whose local handle has no object entry: dropped
// without answer; only the snapshot request traces.
TEST_F(DlmDeviceRelay, AKnownHandleWithoutEntryIsDroppedSilently)
{
    const CCtiApiDeviceHandle orphan = openedThenLostEntry(0, "SEPORPHAN");
    ASSERT_NE(orphan, CCtiApiDeviceHandle());
    const int before = managerLines();
    for (const RequestRow& row : requestRows()) {
        SCOPED_TRACE(row.name);
        apps[0]->received.clear();
        row.send(*this, 0, orphan, 70);
        EXPECT_EQ(receivedBy(0), 0u);
    }
    EXPECT_EQ(traced("device object not found for LocalDeviceHandle"), 1);
    EXPECT_EQ(managerLines(), before + 1);
}

namespace {

// An answer or event by local handle: its sender, the receiver's call and
// the trace when the handle has no entry.
struct LocalRow {
    const char* name;
    std::function<void(Dlm&, const CCtiApiDeviceHandle&)> send;
    const char* receiver;   // "tp", "fp" or "party"
    const char* operation;
    const char* missingTrace;
};

template <class S>
std::function<void(Dlm&, const CCtiApiDeviceHandle&)> byLocal()
{
    return [](Dlm& t, const CCtiApiDeviceHandle& h) {
        S s;
        handleOf(s) = h;
        t.from(t.plexor->processId(), s);
    };
}

const std::vector<LocalRow>& localRows()
{
    static const char* m3 = "device not found for LocalDeviceHandle";
    static const char* m4 = "Could not find local device handle";
    static const std::vector<LocalRow> rows = {
        {"lamp", byLocal<CtiSetLampRes>(), "tp", "setLampRes", m3},
        {"display", byLocal<CtiDeviceDisplayStringRes>(), "tp", "displayStringRes", m3},
        {"pass-through answer", byLocal<CtiDeviceDataPassThroughResp>(), "tp", "dataPassThroughRes", m3},
        {"pass-through notice", byLocal<CtiDeviceDataPassThroughNotify>(), "tp", "dataPassThroughNotify", m3},
        {"enable soft key", byLocal<CtiDeviceEnableSoftKeyRes>(), "tp", "enableSoftKeyResp", m4},
        {"disable soft key", byLocal<CtiDeviceDisableSoftKeyRes>(), "tp", "disableSoftKeyResp", m4},
        {"rtp", byLocal<CtiDeviceSetRTPForCallRes>(), "fp", "setRTPForCallRes",
         "device not found OpenedDevice with AppDeviceHandle"},
        {"port support", byLocal<CtiDeviceSetGetPortSupportRes>(), "fp", "setGetPortSupportRes",
         "device not found with LocalDeviceHandle"},
        {"state changed", byLocal<CtiDeviceStateChangedNotify>(), "party", "deviceStateChangedNotify",
         "ready_CtiDeviceStateChangedNotify: device not found for LocalDeviceHandle"},
        {"dnd set", byLocal<CtiDeviceDNDSetRes>(), "party", "setDeviceDNDStatusRes", m3},
        {"hunt log", byLocal<CtiDeviceHuntLogStatusUpdateResponse>(), "party", "updateDeviceHuntLogStatusResp", m3},
        {"snapshot", byLocal<CtiDeviceGetSnapshotRes>(), "party", "getSnapshotRes",
         "device object not found for LocalDeviceHandle"},
        {"filter", byLocal<CtiUpdateDeviceFilterBitmapRes>(), "party", "updateDeviceFilterRes", m3},
        {"station state", byLocal<CtiDeviceStateNotify>(), "party", "notifyState", m3},
        {"update device", byLocal<CtiDeviceUpdateDeviceRes>(), "party", "deviceUpdateDeviceRes", m4},
    };
    return rows;
}

}  // namespace

// Each answer or event reaches its object by local handle; the wrong kind
// traces M2 only; an unknown local handle traces the row's line.
TEST_F(DlmDeviceRelay, AnswersAndEventsByLocalHandleReachTheirObject)
{
    for (const LocalRow& row : localRows()) {
        SCOPED_TRACE(row.name);
        const std::string kind = row.receiver;
        for (const char* device : {"SEPTP", "SEPFP"}) {
            const std::string holder = std::string(device) == "SEPTP" ? "tp" : "fp";
            const std::string call = holder + " " + device + " " + row.operation;
            const size_t calls = script.with(call).size();
            const int noParty = traced("Party object does not exist return");
            row.send(*this, localHandle(device));
            const bool served = kind == "party" || kind == holder;
            EXPECT_EQ(script.with(call).size(), calls + (served ? 1 : 0));
            EXPECT_EQ(traced("Party object does not exist return"), noParty + (served ? 0 : 1));
        }
        const int before = traced(row.missingTrace);
        row.send(*this, CCtiApiDeviceHandle(manager.nodeId(), 888888));
        EXPECT_EQ(traced(row.missingTrace), before + 1);
    }
    // The soft-key and update answers trace the table counts first.
    EXPECT_EQ(traced("(seq#=0 DH="), 3 * 3);
}

namespace {

struct EventRow {
    const char* name;
    std::function<void(Dlm&, const CCtiApiDeviceHandle&)> send;
    std::function<CCtiApiDeviceHandle(const SdlSignal&)> carried;
    const char* signal;
    uint32_t bit;
    const char* only;   // null, or the one kind of object that serves it
};

template <class S>
EventRow event(const char* name, uint32_t bit, const char* only = nullptr)
{
    return {name, byLocal<S>(),
            [](const SdlSignal& s) { return handleOf(const_cast<S&>(static_cast<const S&>(s))); },
            S::myType.name(), bit, only};
}

const std::vector<EventRow>& eventRows()
{
    static const std::vector<EventRow> rows = {
        event<CtiStartTransmissionNotify>("start transmission", 6),
        event<CtiStopTransmissionNotify>("stop transmission", 7),
        event<CtiStartReceptionNotify>("start reception", 8),
        event<CtiStopReceptionNotify>("stop reception", 9),
        event<CtiDeviceSoftkeyPressedNotify>("soft key", 10, "tp"),
        event<CtiOpenLogicalChannelNotify>("logical channel", 12),
        event<CtiDeviceSnapshotNotify>("snapshot", 25),
        event<CtiDeviceSnapshotCompletedNotify>("snapshot completed", 25),
        event<CtiTransmissionKeyNotify>("transmission key", 26),
        event<CtiReceptionKeyNotify>("reception key", 27),
        event<CtiOpenMediaPortForCallNotify>("media port", 31, "fp"),
        event<CtiMultiMediaStreamsInfoNotify>("streams", 32),
    };
    return rows;
}

class DlmDeviceFanOut : public DlmDeviceRelay {
protected:
    // Applications 1 and 2 have the device open through its router; only
    // application 1's filter has the bit. The router is in service.
    void openTwice(const char* device, uint32_t bit)
    {
        DeviceEventRouter* r = entry(device)->mpDeviceEventRouter;
        ASSERT_NE(r, nullptr);
        r->mOpenedDeviceInfo.clear();
        DeviceEventRouter::AppDeviceInfo one, two;
        one.mClientPid = app(1);
        one.mDeviceFilterBitmap.set(bit);
        two.mClientPid = app(2);
        for (uint32_t b = 0; b < 34; ++b)
            if (b != bit) two.mDeviceFilterBitmap.set(b);
        r->mOpenedDeviceInfo[kOne] = one;
        r->mOpenedDeviceInfo[kTwo] = two;
        r->mCurrentDeviceInServiceState = deviceISVState_InService;
        r->mState = DERState_ready;
    }
    std::vector<const SdlSignal*> got(int k, const char* name) const { return apps[k]->named(name); }
    const CCtiApiDeviceHandle kOne{1, 501}, kTwo{2, 502};
};

}  // namespace

TEST_F(DlmDeviceFanOut, EachEventReachesOnlyTheApplicationsWhoseFilterHasItsBit)
{
    for (const EventRow& row : eventRows()) {
        SCOPED_TRACE(row.name);
        const char* device = row.only && std::string(row.only) == "fp" ? "SEPFP" : "SEPTP";
        openTwice(device, row.bit);
        apps[1]->received.clear();
        apps[2]->received.clear();
        row.send(*this, localHandle(device));
        ASSERT_EQ(got(1, row.signal).size(), 1u);
        EXPECT_TRUE(got(2, row.signal).empty());
        // The copy carries application 1's own handle.
        EXPECT_EQ(row.carried(*got(1, row.signal)[0]), kOne);
    }
}

TEST_F(DlmDeviceFanOut, NothingIsDeliveredOutOfServiceOrBeforeTheRouterIsReady)
{
    const EventRow& row = eventRows()[3];   // stop reception
    struct Case {
        const char* name;
        std::function<void(DeviceEventRouter&)> set;
    };
    const Case cases[] = {
        {"out of service", [](DeviceEventRouter& r) { r.mCurrentDeviceInServiceState = deviceISVState_OutOfService; }},
        {"router starting", [](DeviceEventRouter& r) { r.mState = DERState_start; }},
        {"router getting its configuration", [](DeviceEventRouter& r) { r.mState = DERState_gettingConfig; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openTwice("SEPTP", row.bit);
        c.set(*entry("SEPTP")->mpDeviceEventRouter);
        apps[1]->received.clear();
        const int noParty = traced("Party object does not exist return");
        row.send(*this, localHandle("SEPTP"));
        EXPECT_TRUE(got(1, row.signal).empty());
        EXPECT_EQ(traced("Party object does not exist return"), noParty);
        EXPECT_EQ(traced("Invalid State"), 0);
    }
    // While the registration status is asked for, events still go out.
    openTwice("SEPTP", row.bit);
    entry("SEPTP")->mpDeviceEventRouter->mState = DERState_gettingRegistrationStatus;
    row.send(*this, localHandle("SEPTP"));
    EXPECT_EQ(got(1, row.signal).size(), 1u);

    // A party object that is not ready: only the invalid-state line.
    openTwice("SEPTP", row.bit);
    apps[1]->received.clear();
    script.partyNotReady = true;
    row.send(*this, localHandle("SEPTP"));
    EXPECT_TRUE(got(1, row.signal).empty());
    EXPECT_EQ(traced("CtiStopReceptionNotify : Invalid State: deviceName=SEPTP"), 1);
}

TEST_F(DlmDeviceFanOut, KindOnlyEventsAndUnknownHandles)
{
    // A media-port event needs a first party, a soft-key event a third party.
    openTwice("SEPTP", 31);
    openTwice("SEPFP", 10);
    const int noParty = traced("Party object does not exist return");
    byLocal<CtiOpenMediaPortForCallNotify>()(*this, localHandle("SEPTP"));
    byLocal<CtiDeviceSoftkeyPressedNotify>()(*this, localHandle("SEPFP"));
    EXPECT_EQ(traced("Party object does not exist return"), noParty + 2);
    EXPECT_TRUE(got(1, "CtiOpenMediaPortForCallNotify").empty());
    EXPECT_TRUE(got(1, "CtiDeviceSoftkeyPressedNotify").empty());

    // Without an entry: M3, or M6 for the snapshot events.
    const CCtiApiDeviceHandle gone(manager.nodeId(), 777777);
    byLocal<CtiStartReceptionNotify>()(*this, gone);
    byLocal<CtiDeviceSnapshotCompletedNotify>()(*this, gone);
    EXPECT_EQ(traced("device not found for LocalDeviceHandle: " + std::to_string(gone.mCtiHandlerId) + "|777777"), 1);
    EXPECT_EQ(traced("device object not found for LocalDeviceHandle: " + std::to_string(gone.mCtiHandlerId) +
                     "|777777"),
              1);
}

namespace {

class DlmMediaResources : public DlmDeviceRelay {
protected:
    template <class Req, auto ReqMsg, class Res, auto ResMsg>
    void expectRefusal(const CCtiApiDeviceHandle& handle)
    {
        apps[1]->received.clear();
        Req r;
        (r.*ReqMsg).requestID = 73;
        (r.*ReqMsg).deviceHandle = handle;
        post(app(1), r);
        rt.drain();
        const auto got = answers<Res>(1);
        ASSERT_EQ(got.size(), 1u) << Req::myType.name();
        EXPECT_EQ((got[0]->*ResMsg).requestID, 73u);
        EXPECT_EQ((got[0]->*ResMsg).deviceHandle, handle);
        EXPECT_EQ((got[0]->*ResMsg).mResult, 0x8CCC009Du);
    }
};

}  // namespace

// Until a route to a conference bridge exists, every media-resource request
// is answered at once, to its sender, with its id and handle and 0x8CCC009D.
TEST_F(DlmMediaResources, EveryRequestIsAnsweredAsNotFittingTheDevice)
{
    const CCtiApiDeviceHandle h(3, 44);
    expectRefusal<AllocateMediaResourceReq, &AllocateMediaResourceReq::varAllocateMediaResourceReqMsg,
                  AllocateMediaResourceRes, &AllocateMediaResourceRes::varAllocateMediaResourceResMsg>(h);
    expectRefusal<DeallocateMediaResourceReq, &DeallocateMediaResourceReq::varDeallocateMediaResourceReqMsg,
                  DeallocateMediaResourceRes, &DeallocateMediaResourceRes::varDeallocateMediaResourceResMsg>(h);
    expectRefusal<ModifyMediaResourceReq, &ModifyMediaResourceReq::varModifyMediaResourceReqMsg,
                  ModifyMediaResourceRes, &ModifyMediaResourceRes::varModifyMediaResourceResMsg>(h);
    expectRefusal<DropParticipantReq, &DropParticipantReq::varDropParticipantReqMsg, DropParticipantRes,
                  &DropParticipantRes::varDropParticipantResMsg>(h);
    expectRefusal<ExistingMediaResourceReq, &ExistingMediaResourceReq::varExistingMediaResourceReqMsg,
                  ExistingMediaResourceRes, &ExistingMediaResourceRes::varExistingMediaResourceResMsg>(h);
}
