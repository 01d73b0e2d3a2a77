// Device requests of the sessions, carried to the device's party object by
// the application device handle they name; the answers and events that come
// back by local device handle, to one object; and the device events fanned
// out to every application that has the device open and asks for them.

#include <type_traits>

#include "server/devicelinemgr/ProcessCTIDeviceLineMgr.h"
#include "server/objects/DeviceNoticeHandles.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsSupplementaryBridge.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationLineDevice.h"

// The relay's helpers below reach the manager's device tables through this.
struct DeviceLineMgrDeviceRelay {
    static DeviceObjectRefMgr& objects(ProcessCTIDeviceLineMgr& m) { return m.mDeviceHandleToDeviceObjectRef; }
    static const auto& appDevices(const ProcessCTIDeviceLineMgr& m) { return m.mAppDeviceHandleToLocalDeviceHandle; }
};

namespace {

constexpr uint32_t kUnknownHandle = 0x8CCC0004;
constexpr uint32_t kNotForDevice = 0x8CCC009D;
constexpr uint32_t kDeviceUnknownState = 4;
constexpr uint32_t kLevel = ProcessCTIDeviceLineMgr::kLevelArbitrary;

constexpr const char* kNoOpenedDevice = "device not found OpenedDevice with AppDeviceHandle: %d|%d";
constexpr const char* kNoDeviceForLocal = "device not found for LocalDeviceHandle: %d|%d";
constexpr const char* kNoObjectRef = "Could not find local device handle %d|%d in mDeviceHandleToDeviceObjectRef";
constexpr const char* kNoLocalHandle = "LocalDeviceHandle was not found for AppDeviceHandle %d|%d";
constexpr const char* kNoObjectForLocal = "device object not found for LocalDeviceHandle: %d|%d";
constexpr const char* kNoDeviceWithLocal = "device not found with LocalDeviceHandle: %d|%d";
constexpr const char* kStateNoOpenedDevice =
    "ProcessCTIDeviceLineMgr::ready_DeviceGetDeviceStateReq: device not found OpenedDevice with AppDeviceHandle: %d|%d";
constexpr const char* kStateNoDevice =
    "ProcessCTIDeviceLineMgr::ready_CtiDeviceStateChangedNotify: device not found for LocalDeviceHandle: %d|%d";
constexpr const char* kNoParty = "Party object does not exist return";

// The requests the manager does not answer itself.
struct NoDeviceAnswer {};

// Which of a device's objects a row hands its signal to.
enum class Receiver { Third, First, Party };
constexpr Receiver Third = Receiver::Third;
constexpr Receiver First = Receiver::First;
constexpr Receiver Party = Receiver::Party;

template <Receiver R>
auto receiverOf(ProcessCTIDeviceLineMgr& mgr, const CCtiApiDeviceHandle& local)
{
    DeviceObjectRef* e = DeviceLineMgrDeviceRelay::objects(mgr).find(local);
    if constexpr (R == Receiver::Third)
        return e ? e->mpThirdPartyDev.get() : static_cast<DeviceThirdParty*>(nullptr);
    else if constexpr (R == Receiver::First)
        return e ? e->mpFirstPartyDev.get() : static_cast<DeviceFirstParty*>(nullptr);
    else
        return e ? DeviceLineMgrDeviceRelay::objects(mgr).getPartyObject(local) : static_cast<DevicePartyObject*>(nullptr);
}

// The device handle a signal carries.
template <class S>
CCtiApiDeviceHandle& handleOf(S& s)
{
    if constexpr (requires { s.mDeviceHandle; })
        return s.mDeviceHandle;
    else
        return noticeHandle(s);
}

template <class S>
int asyncOf(const S& s)
{
    if constexpr (requires { s.mAsyncResp; })
        return static_cast<int>(s.mAsyncResp);
    else
        return 0;
}

int w0(const CCtiApiDeviceHandle& h) { return static_cast<int>(h.mCtiHandlerId); }
int w1(const CCtiApiDeviceHandle& h) { return static_cast<int>(h.mApiDeviceId); }

// The manager's own answer to a request it cannot hand on.
template <class Answer, class Request>
void answerRequest(ProcessCTIDeviceLineMgr& mgr, const Request& r, uint32_t result)
{
    if constexpr (!std::is_same_v<Answer, NoDeviceAnswer>) {
        Answer a;
        a.mAsyncResp = r.mAsyncResp;
        a.mDeviceHandle = r.mDeviceHandle;
        a.mResult = result;
        if constexpr (std::is_same_v<Answer, DeviceGetDeviceStateRes>) a.mDeviceState = kDeviceUnknownState;
        mgr.output(a, r.mSenderPid, kNormalPriority);
    }
}

struct RequestRow {
    const char* unknownTrace;
    bool unknownIsError;
    bool answeredWithoutReceiver;
};

template <class Answer, Receiver R, class Request, class Operation>
void relayDeviceRequest(ProcessCTIDeviceLineMgr& mgr, Request& r, Operation operation, const RequestRow& row,
                        const char* handler)
{
    CCtiApiDeviceHandle local;
    if (!DeviceLineMgrDeviceRelay::appDevices(mgr).findValue(r.mDeviceHandle, local)) {
        answerRequest<Answer>(mgr, r, kUnknownHandle);
        if (row.unknownTrace && row.unknownIsError)
            mgr.printSDLTraceError(handler, row.unknownTrace, w0(r.mDeviceHandle), w1(r.mDeviceHandle));
        else if (row.unknownTrace)
            mgr.printSDLTraceInfo(kLevel, handler, row.unknownTrace, w0(r.mDeviceHandle), w1(r.mDeviceHandle));
        return;
    }
    if (!DeviceLineMgrDeviceRelay::objects(mgr).contains(local)) {
        // Only the snapshot request says so.
        if constexpr (std::is_same_v<Request, CtiDeviceGetSnapshotReq>)
            mgr.printSDLTraceError(handler, kNoObjectForLocal, w0(local), w1(local));
        return;
    }
    auto* receiver = receiverOf<R>(mgr, local);
    if (!receiver) {
        if (row.answeredWithoutReceiver) answerRequest<Answer>(mgr, r, kNotForDevice);
        mgr.printSDLTraceInfo(kLevel, handler, kNoParty);
        return;
    }
    (receiver->*operation)(r);
}

template <Receiver R, class Signal, class Operation>
void relayByLocalHandle(ProcessCTIDeviceLineMgr& mgr, Signal& s, Operation operation, const char* missing,
                        bool missingIsError, bool countsFirst, const char* handler)
{
    const CCtiApiDeviceHandle local = handleOf(s);
    if (countsFirst)
        mgr.printSDLTraceInfo(kLevel, handler, "(seq#=%d DH=%d|%d devices=%d opened=%d)",
                              asyncOf(s), w0(local), w1(local),
                              static_cast<int>(DeviceLineMgrDeviceRelay::objects(mgr).size()),
                              static_cast<int>(DeviceLineMgrDeviceRelay::appDevices(mgr).size()));
    if (!DeviceLineMgrDeviceRelay::objects(mgr).contains(local)) {
        if (missingIsError)
            mgr.printSDLTraceError(handler, missing, w0(local), w1(local));
        else
            mgr.printSDLTraceInfo(kLevel, handler, missing, w0(local), w1(local));
        return;
    }
    auto* receiver = receiverOf<R>(mgr, local);
    if (!receiver) {
        mgr.printSDLTraceInfo(kLevel, handler, kNoParty);
        return;
    }
    (receiver->*operation)(s);
}

// Each application that has the device open gets its own copy, under its
// own device handle, when the device is in service and its filter has the
// event's bit.
template <Receiver R, class Event>
void forwardNotifyToApps(ProcessCTIDeviceLineMgr& mgr, Event& e, uint32_t bit, const char* missing,
                         const char* handler)
{
    const CCtiApiDeviceHandle local = handleOf(e);
    DeviceObjectRef* entry = DeviceLineMgrDeviceRelay::objects(mgr).find(local);
    if (!entry) {
        mgr.printSDLTraceError(handler, missing, w0(local), w1(local));
        return;
    }
    DevicePartyObject* party = receiverOf<R>(mgr, local);
    if (!party) {
        mgr.printSDLTraceInfo(kLevel, handler, kNoParty);
        return;
    }
    if (!party->isDeviceStateReady()) {
        mgr.printSDLTraceError("ForwardNotifyToApps", " %s : Invalid State: deviceName=%s)", e.mSignalName,
                               entry->mDeviceName.c_str());
        return;
    }
    DeviceEventRouter* router = party->mpDeviceEventRouter ? party->mpDeviceEventRouter : entry->mpDeviceEventRouter;
    if (!router || (router->mState != DERState_ready && router->mState != DERState_gettingRegistrationStatus)) return;
    for (auto& [appHandle, app] : router->mOpenedDeviceInfo) {
        handleOf(e) = appHandle;
        if (router->mCurrentDeviceInServiceState == deviceISVState_InService && app.mDeviceFilterBitmap.isOn(bit))
            mgr.output(e, app.mClientPid, kNormalPriority);
    }
}

}  // namespace

#define DLM_DEVICE_REQUEST_HANDLER(Handler, Sig, Answer, R, op, trace, traceIsError, answeredWithout) \
    void ProcessCTIDeviceLineMgr::ready_##Handler(SdlSignal& s)                                        \
    {                                                                                                  \
        using Target = std::remove_pointer_t<decltype(receiverOf<R>(*this, CCtiApiDeviceHandle()))>;   \
        relayDeviceRequest<Answer, R>(*this, static_cast<Sig&>(s), &Target::op,                         \
                                      RequestRow{trace, traceIsError, answeredWithout}, "ready_" #Handler); \
    }
DLM_DEVICE_REQUEST_ROWS(DLM_DEVICE_REQUEST_HANDLER)
#undef DLM_DEVICE_REQUEST_HANDLER

#define DLM_DEVICE_ANSWER_HANDLER(Handler, Sig, R, op, missing, missingIsError, countsFirst)          \
    void ProcessCTIDeviceLineMgr::ready_##Handler(SdlSignal& s)                                        \
    {                                                                                                  \
        using Target = std::remove_pointer_t<decltype(receiverOf<R>(*this, CCtiApiDeviceHandle()))>;   \
        relayByLocalHandle<R>(*this, static_cast<Sig&>(s), &Target::op, missing, missingIsError, countsFirst, \
                              "ready_" #Handler);                                                      \
    }
DLM_DEVICE_ANSWER_ROWS(DLM_DEVICE_ANSWER_HANDLER)
#undef DLM_DEVICE_ANSWER_HANDLER

#define DLM_DEVICE_EVENT_HANDLER(Handler, Sig, R, bit, missing)                                      \
    void ProcessCTIDeviceLineMgr::ready_##Handler(SdlSignal& s)                                       \
    {                                                                                                 \
        forwardNotifyToApps<R>(*this, static_cast<Sig&>(s), bit, missing, "ready_" #Handler);         \
    }
DLM_DEVICE_EVENT_ROWS(DLM_DEVICE_EVENT_HANDLER)
#undef DLM_DEVICE_EVENT_HANDLER

// The request's id and device handle come back with the refusal.
#define DLM_MEDIA_RESOURCE_HANDLER(Req, Res, reqMsg, resMsg)                                          \
    void ProcessCTIDeviceLineMgr::ready_##Req(SdlSignal& s)                                           \
    {                                                                                                 \
        const auto& r = static_cast<Req&>(s).reqMsg;                                                  \
        Res answer;                                                                                   \
        answer.resMsg.requestID = r.requestID;                                                        \
        answer.resMsg.deviceHandle = r.deviceHandle;                                                  \
        answer.resMsg.mResult = kNotForDevice;                                                        \
        output(answer, s.mSenderPid, kNormalPriority);                                                \
    }
DLM_MEDIA_RESOURCE_ROWS(DLM_MEDIA_RESOURCE_HANDLER)
#undef DLM_MEDIA_RESOURCE_HANDLER
