// links: server
// Registered CTI ports on a runtime the bench thread drives: set-RTP-for-
// call requests relayed per second over 500 registered ports (request to
// the station, its answer back to the application), beside the third
// party's lamp relay over 500 opened phones in the same run; and the
// heap memory held by 5,000 registered ports (a router, a first party and
// one application each), per port, beside as many opened phones (router,
// third party, one application). Each figure is the minimum, median and
// maximum over five rounds.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchDeviceOwner.h"
#include "bench/BenchRounds.h"
#include "bench/BenchRouter.h"
#include "bench/BenchSupport.h"
#include "server/objects/DeviceObjectRef.h"
#include "server/ServerObjectFactory.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "server/devices/DeviceFirstPartyImpl.h"
#include "server/devices/DeviceThirdPartyImpl.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsZQStationLineDevice.h"

namespace {

// Runs device routers and parties in-process, with the bench itself playing the station. A relay
// iteration hands a request to a party, drains the runtime, builds the answer from the request the
// node kept, hands that back and drains again, which should bring the applications one signal. The
// memory benchmarks make the same devices in bulk and compare heap readings around the work. One
// runtime serves all the benchmarks, so devices are cleared and the queue drained at the end of a
// run, before the next one counts anything.
constexpr int kRelayDevices = 500;
constexpr int kHeldDevices = 5000;
// Devices are dealt to applications by index modulo this: devices 0, 100 and 200 share application
// 0, so 500 devices make five per application.
constexpr int kApps = 100;
constexpr uint32_t kNode = 2;

using plexor::bench::BenchSink;

// The last part is k + 1, so ids run from 1: device 0 gets 1 and device 499 gets 500. A port and a
// phone of the same index get the same station id.
SdlProcessId station(int k) { return SdlProcessId(kNode, 100, 4242, static_cast<uint32_t>(k + 1)); }

// The station-bound requests the bench answers are kept; the rest of what
// goes to call control is dropped.
struct Runtime : plexor::bench::DrivenRuntime {
    plexor::bench::BenchNodes nodes;
    plexor::bench::BenchDeviceOwner* owner = nullptr;
    std::vector<BenchSink*> apps;

    // Bases are initialised before members, so DrivenRuntime receives the address of nodes before
    // nodes is constructed; its constructor may store the pointer but must not use the object.
    Runtime() : DrivenRuntime(&nodes)
    {
        // Matching is by signal name. A relay benchmark for another request needs its name added
        // here, or kept stays empty and the run stops with an error.
        nodes.keep = [](const SdlSignal& s) {
            return std::strcmp(s.mSignalName, CtiDeviceSetRTPForCallReq::myType.name()) == 0 ||
                   std::strcmp(s.mSignalName, CtiSetLampReq::myType.name()) == 0;
        };
        BenchSink::named("CTIDeviceRegManager");
        owner = new plexor::bench::BenchDeviceOwner(
            SdlProcessControl::createProcessType("BenchFirstPartyOwner", sizeof(plexor::bench::BenchDeviceOwner)));
        owner->zq.NodeInSvc(kNode);
        owner->startProcess();
        const SdlProcessType app = SdlProcessControl::createProcessType("BenchFirstPartyApp", sizeof(BenchSink));
        for (int k = 0; k < kApps; ++k) apps.push_back(BenchSink::started(app));
        drain();
    }
    // A running total over every application that is not reset here, so callers take a reading
    // before their loop and compare the difference.
    long received()
    {
        long total = 0;
        for (BenchSink* a : apps) total += a->received;
        return total;
    }
};

Runtime& runtime()
{
    // Built on first use and deliberately not deleted by any code here, so it outlives every
    // benchmark and repeat.
    static Runtime* r = new Runtime();
    return *r;
}

// A read router of a device of that type whose pool is the bench's node.
std::unique_ptr<DeviceEventRouterImpl> readRouter(Runtime& rt, const std::string& name, uint32_t type, int k)
{
    auto r = std::make_unique<DeviceEventRouterImpl>(*rt.owner, CCtiApiDeviceName(name.c_str()));
    // The fields are written directly, which puts the router in its ready, in-service state
    // without any signals being exchanged for it.
    r->mState = DERState_ready;
    r->mCurrentDeviceInServiceState = deviceISVState_InService;
    r->mDbDevInfoStatic.mDeviceType = type;
    r->mDbDevInfoDynamic.mServerNodeIds[0] = kNode;
    // The same k % kApps choice as the application that opens the device in registeredPort and
    // openedPhone; keep them in step.
    r->mAcquiredAppsInfo.insert(rt.apps[k % kApps]->processId());
    return r;
}

// The party is built with a raw pointer to the router. Members are destroyed in reverse order, so
// declaring the router first keeps it alive until the party is gone.
struct Port {
    std::unique_ptr<DeviceEventRouterImpl> router;
    std::unique_ptr<DeviceFirstPartyImpl> party;
    CCtiApiDeviceHandle app;
};

// A CTI port registered with dynamic media through the first party's own
// road: the register open, the registration manager's "unregistered", the
// registrar's success.
Port registeredPort(Runtime& rt, int k)
{
    Port p;
    const std::string name = "BENCHPORT" + std::to_string(k);
    p.router = readRouter(rt, name, MODEL_CTI_PORT, k);
    p.party = std::make_unique<DeviceFirstPartyImpl>(*rt.owner, p.router.get(), CCtiApiDeviceName(name.c_str()));
    p.party->createLocalDeviceHandle();
    CtiDeviceOpenDeviceReq open;
    open.mAsyncResp = 1;
    open.mCtiInterface = rt.apps[k % kApps]->processId();
    open.mSenderPid = open.mCtiInterface;
    open.mDeviceName = name.c_str();
    open.mRequestType = DEVICE_REGISTER_REQUEST;
    open.mTerminateMedia = 2;
    open.mAppIPAddress.ipv4 = 0x7F000001;
    open.mAppIPAddress.addrType = IpAddrType_V4;
    p.app = p.party->openDevice(open);
    CtiDeviceRegistrationStatusRes status;
    status.mRegistrationStatus = DeviceRegistration_Unregistered;
    // Names are cut to 15 characters, which changes nothing here: the longest, BENCHPORT4999, has
    // 13.
    status.mDeviceName = std::string(name).substr(0, 15);
    p.party->deviceRegStatusRes(status);
    CtiDeviceOpenDeviceRes registered;
    registered.mStationPid = station(k);
    // This is the party's own local handle, made before the open, and not the application's handle
    // that openDevice returned.
    registered.mDeviceHandle = p.party->getLocalDeviceHandle();
    registered.mRequestType = DEVICE_REGISTER_REQUEST;
    registered.mOpenResult = 0;
    registered.mSenderPid = SdlProcessId(kNode, 100, "CTIRegistrar", 0, 1);
    p.party->deviceOpenDeviceRes(registered);
    return p;
}

// Member order matters as in Port: the party must go before the router it points to.
struct Phone {
    std::unique_ptr<DeviceEventRouterImpl> router;
    std::unique_ptr<DeviceThirdPartyImpl> party;
    CCtiApiDeviceHandle app;
};

// An opened phone in service at its station.
Phone openedPhone(Runtime& rt, int k)
{
    Phone p;
    const std::string name = "BENCHPHONE" + std::to_string(k);
    p.router = readRouter(rt, name, 7, k);
    p.party = std::make_unique<DeviceThirdPartyImpl>(*rt.owner, p.router.get(), CCtiApiDeviceName(name.c_str()));
    DevicePartyCore& core = p.party->core();
    core.createLocalDeviceHandle();
    CtiDeviceOpenDeviceReq open;
    open.mCtiInterface = rt.apps[k % kApps]->processId();
    p.app = core.createOpenedDeviceInfo(open);
    p.router->addApplication(p.app, DeviceEventFilterBitmap(), open.mCtiInterface);
    // The station is filled in by hand, where a port learns it from the registrar's answer, and it
    // is set before the party is made ready.
    core.mOpenedDeviceStationPid = station(k);
    p.party->setReady();
    return p;
}

// The station's answer to the last request it was sent.
template <class Answer>
Answer stationAnswer(Runtime& rt)
{
    Answer a;
    // Needs a non-empty kept list, which both callers check first. The reference ends with the
    // clear below, so the fields are copied before it.
    const SdlSignal& sent = *rt.nodes.kept.back();
    if (const auto* q = dynamic_cast<const CtiDeviceSetRTPForCallReq*>(&sent)) {
        // The answer echoes the values in the request the party sent on, which need not be those
        // the application put in its own request.
        a.mAsyncResp = q->mAsyncResp;
        a.mDeviceHandle = q->mDeviceHandle;
    } else if (const auto* l = dynamic_cast<const CtiSetLampReq*>(&sent)) {
        a.mAsyncResp = l->mAsyncResp;
        a.mDeviceHandle = l->mDeviceHandle;
    }
    a.mResult = 0;
    // Emptying the list lets the next iteration's empty check speak for its own request alone.
    rt.nodes.kept.clear();
    return a;
}

void BM_SetRtpRelay(benchmark::State& state)
{
    Runtime& rt = runtime();
    std::vector<Port> ports;
    for (int k = 0; k < kRelayDevices; ++k) ports.push_back(registeredPort(rt, k));
    rt.drain();
    for (const Port& p : ports)
        if (p.party->state() != deviceFPState_ready) {
            state.SkipWithError("a port did not register");
            return;
        }
    // Read after the drain, so signals caused by registering the ports are not counted as answers.
    const long before = rt.received();
    int k = 0;
    for (auto _ : state) {
        // Takes the ports in turn: iteration 499 uses the last one and iteration 500 starts again
        // at port 0.
        Port& p = ports[k++ % kRelayDevices];
        CtiDeviceSetRTPForCallReq q;
        q.mAsyncResp = 5;
        q.mDeviceHandle = p.app;
        // Application 0 is named as sender for every port, whichever application opened it. The
        // check after the loop sums all applications, so it does not depend on which one gets the
        // answer.
        q.mSenderPid = rt.apps[0]->processId();
        q.mRtpDestination.mIpAddr = 0x7F000001;
        q.mRtpDestination.mRtpPortNumber = 20000;
        p.party->setRTPForCallReq(q);
        rt.drain();
        if (rt.nodes.kept.empty()) {
            state.SkipWithError("a set-RTP request did not reach the station");
            break;
        }
        auto answer = stationAnswer<CtiDeviceSetRTPForCallRes>(rt);
        p.party->setRTPForCallRes(answer);
        rt.drain();
    }
    // Must match exactly: 1,000 iterations need 1,000 signals, and an extra one fails the run just
    // as a lost one does.
    if (rt.received() - before != static_cast<long>(state.iterations())) state.SkipWithError("answers missing");
    state.SetItemsProcessed(state.iterations());
    ports.clear();
    rt.drain();
}

// The same cycle as BM_SetRtpRelay, through the third party. There is no state check after the
// setup because openedPhone sets the ready state itself.
void BM_LampRelay(benchmark::State& state)
{
    Runtime& rt = runtime();
    std::vector<Phone> phones;
    for (int k = 0; k < kRelayDevices; ++k) phones.push_back(openedPhone(rt, k));
    rt.drain();
    const long before = rt.received();
    int k = 0;
    for (auto _ : state) {
        Phone& p = phones[k++ % kRelayDevices];
        CtiSetLampReq q;
        q.mAsyncResp = 5;
        q.mDeviceHandle = p.app;
        q.mSenderPid = rt.apps[0]->processId();
        q.mLampMode = 2;
        p.party->setLampReq(q);
        rt.drain();
        if (rt.nodes.kept.empty()) {
            state.SkipWithError("a lamp request did not reach the station");
            break;
        }
        auto answer = stationAnswer<CtiSetLampRes>(rt);
        p.party->setLampRes(answer);
        rt.drain();
    }
    if (rt.received() - before != static_cast<long>(state.iterations())) state.SkipWithError("answers missing");
    state.SetItemsProcessed(state.iterations());
    // Cleared before the drain, so that anything the teardown queues is handled now and not in the
    // next benchmark.
    phones.clear();
    rt.drain();
}

// Heap bytes held by kHeldDevices devices made by `make`, per device.
template <class Device>
void heldMemory(benchmark::State& state, Device (*make)(Runtime&, int), const char* counter)
{
    Runtime& rt = runtime();
    double bytesPerDevice = 0;
    for (auto _ : state) {
        // The runtime already exists at this point, so its applications and owner stay out of the
        // figure.
        const size_t before = plexor::bench::heapInUseBytes();
        std::vector<Device> held;
        // One allocation up front avoids regrowth. It comes after the first reading, so the
        // vector's own slot for each device is part of the figure.
        held.reserve(kHeldDevices);
        for (int k = 0; k < kHeldDevices; ++k) held.push_back(make(rt, k));
        // Signals still queued from the setup would otherwise count as memory held by the devices.
        rt.drain();
        // The cast applies to the whole difference: growth of 40,000,000 bytes over 5,000 devices
        // gives 8,000 each.
        bytesPerDevice = static_cast<double>(plexor::bench::heapInUseBytes() - before) / kHeldDevices;
        benchmark::DoNotOptimize(held.data());
        // Teardown is kept out of the measured time.
        state.PauseTiming();
        held.clear();
        rt.nodes.kept.clear();
        rt.drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kHeldDevices);
    state.counters[counter] = bytesPerDevice;
}

void BM_RegisteredPortMemory(benchmark::State& state) { heldMemory(state, registeredPort, "B/registered port"); }
void BM_OpenedPhoneMemory(benchmark::State& state) { heldMemory(state, openedPhone, "B/opened phone"); }

}  // namespace

int main(int argc, char** argv)
{
    using plexor::bench::inRounds;
    inRounds(benchmark::RegisterBenchmark("set-RTP relay over 500 registered ports", BM_SetRtpRelay));
    inRounds(benchmark::RegisterBenchmark("lamp relay over 500 opened phones", BM_LampRelay));
    // One iteration already builds all 5,000 devices, so the count is fixed instead of being left
    // for the library to choose.
    inRounds(benchmark::RegisterBenchmark("5000 registered ports", BM_RegisteredPortMemory)->Iterations(1));
    inRounds(benchmark::RegisterBenchmark("5000 opened phones", BM_OpenedPhoneMemory)->Iterations(1));
    return plexor::bench::runWithRatios(
        argc, argv,
        {{"set-RTP relay over 500 registered ports/repeats:5_median",
          "lamp relay over 500 opened phones/repeats:5_median"}});
}
