#pragma once
// The test program as a node of its own, linked to dorvane-sim, from where
// a test scripts call control: it changes a phone's registration, drops and
// restores the stand-in's link to the server, scripts a stand-in process's
// answers and reads back what each process received.

#include "E2eCluster.h"

#include "Sdl/link/SdlLinkSignals.h"
#include "signals/SignalsSupplementaryBulk.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationDevice.h"
#include "sim/SimSignals.h"
#include "support/net/LinkedTestNode.h"
#include "support/net/SignalKeeper.h"

namespace e2e {


class StandInProbe : public SignalKeeper<StandInProbe, "E2eStandInProbe", SdlLinkISV, SdlLinkOOS, SimReceivedRes,
                                         SimLinkStateRes, CtiBulkDeviceRegistrationSubUnsubRes> {};

// The stand-in takes this program as a second CTI peer.
class StandInScript {
public:
    explicit StandInScript(const std::string& protocol) : mNode(protocol) {}
    StandInScript(const StandInScript&) = delete;
    ~StandInScript() { stop(); }

    // Listens for the stand-in; false when it cannot.
    bool start()
    {
        simAllowTestFamily();
        SignalsZQStationInit();
        if (!bulkRegistrationFamilyCrossesLinks() || !mNode.start()) return false;
        mProbe = new StandInProbe();
        mProbeId = mProbe->startProcess();
        return true;
    }
    // The stand-in's arguments that make this program its peer.
    std::vector<std::string> simArguments() const
    {
        return {"--cti", std::to_string(plexor::test::kTestNode) + ",127.0.0.1," + std::to_string(mNode.port) + "," +
                             std::to_string(kCtiApp)};
    }
    // The link to the stand-in node at the address and port, in service;
    // the node is the one the script talks to.
    bool link(unsigned node, const std::string& address, unsigned port, int ms = 4 * testwait::kWaitMs)
    {
        mSimNode = node;
        return linkAlso(node, address, port, ms);
    }
    // A link to one more stand-in node, in service.
    bool linkAlso(unsigned node, const std::string& address, unsigned port, int ms = 4 * testwait::kWaitMs)
    {
        const int before = mProbe->count<SdlLinkISV>();
        mNode.links->registerLinkStatus(mProbeId, SdlLinkId{node, kCallControlApp});
        if (mNode.links->add(node, kCallControlApp, address.c_str(), static_cast<int>(port)) != 0) return false;
        if (mNode.links->startLink(node, kCallControlApp) != SdlLinkControl::Ok) return false;
        return until([&] { return mProbe->count<SdlLinkISV>() > before; }, ms);
    }
    // The link to the stand-in node made again, as after its restart.
    bool relink(const std::string& address, unsigned port, int ms = 4 * testwait::kWaitMs)
    {
        mNode.links->remove(mSimNode, kCallControlApp);
        return link(mSimNode, address, port, ms);
    }
    void stop()
    {
        if (mProbe) mProbe->stopProcess();
        mProbe = nullptr;
        mNode.stop();
    }

    template <class F>
    bool until(F f, int ms = testwait::kWaitMs)
    {
        return mNode.until(f, ms);
    }
    // A stand-in process by name.
    SdlProcessId at(const char* name, uint32_t instance = 1) const
    {
        return SdlProcessId(mSimNode, kCallControlApp, name, 0, instance);
    }
    // The router of this program turns only while it waits: a signal sent
    // is handed to its link at once.
    void send(const SdlSignal& s, const SdlProcessId& to)
    {
        mProbe->output(s, to);
        until([] { return true; }, 1000);
    }
    // How a stand-in process answers a request from now on; in force once
    // this returns true, as a later question to the same process shows.
    bool script(const SdlProcessId& process, const SimScriptReq& how)
    {
        send(how, process);
        return receivedFromServer(process).has_value();
    }
    // Changes a device's registration at the stand-in.
    void device(const char* name, SimDeviceReq::Action action, uint32_t reason = 0)
    {
        send(SimDeviceReq(name, action, reason), at("CTIRegistrar"));
    }

    // The station process of a registered device, as the registrar tells a
    // subscriber; null when it did not.
    SdlProcessId stationOf(const char* device)
    {
        const int before = mProbe->count<CtiBulkDeviceRegistrationSubUnsubRes>();
        CtiBulkDeviceRegistrationSubUnsubReq req;
        req.mSubUnsubReqMsg.mCtiPid = mProbeId;
        SubUnsubToDVNReqInfo e;
        e.mSubscriptionType = SubscriptionToDVNType_Subscribe;
        e.mDeviceName = device;
        req.mSubUnsubReqMsg.mSubUnsubDeviceList.push_back(e);
        req.mSubUnsubReqMsg.mnNumDevices = 1;
        mProbe->output(req, at("CTIRegistrar"));
        if (!until([&] { return mProbe->count<CtiBulkDeviceRegistrationSubUnsubRes>() > before; })) return {};
        const auto* res = mProbe->all<CtiBulkDeviceRegistrationSubUnsubRes>().back();
        if (res->mSubUnsubResMsg.mSubUnsubDeviceList.empty()) return {};
        return res->mSubUnsubResMsg.mSubUnsubDeviceList.front().mStationPid;
    }
    // The stand-in drops its link to the server (node, application 200) for
    // downMs of its clock, or with 0 brings it back now.
    void serverLink(unsigned serverNode, uint32_t downMs)
    {
        SimLinkReq req;
        req.node() = serverNode;
        req.app() = kCtiApp;
        req.downMs() = downMs;
        send(req, at("SimEcho"));
    }
    // Whether the stand-in has its link to the server in service.
    bool serverLinkUp(unsigned serverNode) { return serverLinkState(serverNode, mSimNode) == std::optional<bool>(true); }
    // How a stand-in node's link to the server stands, as that node
    // answers; none when it did not.
    std::optional<bool> serverLinkState(unsigned serverNode, unsigned simNode)
    {
        const size_t before = static_cast<size_t>(mProbe->count<SimLinkStateRes>());
        SimLinkStateReq req;
        req.node() = serverNode;
        req.app() = kCtiApp;
        mProbe->output(req, SdlProcessId(simNode, kCallControlApp, "SimEcho", 0, 1));
        std::optional<bool> state;
        until([&] {
            const auto all = mProbe->all<SimLinkStateRes>();
            for (size_t k = before; k < all.size() && !state; ++k)
                if (all[k]->mSenderPid.nodeId() == simNode) state = all[k]->inService() == 1;
            return state.has_value();
        });
        return state;
    }

    // What a stand-in process received from the server (node serverNode),
    // or none when it did not answer.
    std::optional<std::vector<SimReceived>> receivedFromServer(const SdlProcessId& process,
                                                               int ms = testwait::kWaitMs,
                                                               unsigned serverNode = kNode)
    {
        const size_t before = static_cast<size_t>(mProbe->count<SimReceivedRes>());
        send(SimReceivedReq(), process);
        // The answer of that process: a late one of another may come between.
        const auto from = [&](const SimReceivedRes* r) {
            return r->mSenderPid.mSdlProcessInstance == process.mSdlProcessInstance &&
                   (process.mSdlProcessNumber == 0 || r->mSenderPid.mSdlProcessNumber == process.mSdlProcessNumber);
        };
        const SimReceivedRes* answer = nullptr;
        if (!until([&] {
                const auto all = mProbe->all<SimReceivedRes>();
                for (size_t k = before; k < all.size() && !answer; ++k)
                    if (from(all[k])) answer = all[k];
                return answer != nullptr;
            }, ms))
            return std::nullopt;
        std::vector<SimReceived> out;
        for (const SimReceived& r : SimReceived::parse(answer->lines))
            if (r.node == serverNode && r.app == kCtiApp) out.push_back(r);
        return out;
    }
    // How many signals of a name a stand-in process received from the server.
    int receivedCount(const SdlProcessId& process, const std::string& signal)
    {
        const auto got = receivedFromServer(process);
        if (!got) return -1;
        return static_cast<int>(std::count_if(got->begin(), got->end(), [&](const SimReceived& r) {
            return r.signal == signal;
        }));
    }
    // The station that heard the server send a signal: stations
    // ("StationD") are numbered in the order the stand-in made them, so
    // the first `upTo` are asked, again until one has heard it; those that
    // are gone do not answer.
    std::optional<SdlProcessId> stationThatHeard(const std::string& signal, uint32_t upTo = 24,
                                                 unsigned serverNode = kNode)
    {
        std::optional<SdlProcessId> found;
        size_t seen = 0;
        const auto heard = [&] {
            const auto all = mProbe->all<SimReceivedRes>();
            for (; seen < all.size() && !found; ++seen)
                for (const SimReceived& r : SimReceived::parse(all[seen]->lines))
                    if (r.node == serverNode && r.app == kCtiApp && r.signal == signal) found = all[seen]->mSenderPid;
            return found.has_value();
        };
        for (int round = 0; round < 20 && !found; ++round) {
            for (uint32_t i = 1; i <= upTo; ++i) send(SimReceivedReq(), at("StationD", i));
            until(heard, 2000);
        }
        return found;
    }

private:
    LinkedTestNode mNode;
    StandInProbe* mProbe = nullptr;
    SdlProcessId mProbeId;
    unsigned mSimNode = 0;
};

// A cluster whose call-control stand-in the test scripts through a
// StandInScript of its own.
class ScriptedCluster : public Cluster {
protected:
    void SetUp() override
    {
        Cluster::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(mScript);
        ASSERT_TRUE(mScript->link(kNode, mHostAddress, mDvnPort)) << "no link to the stand-in";
    }
    void TearDown() override
    {
        Cluster::TearDown();
        mScript.reset();
    }
    // The stand-in links to this program too; the node starts here, where
    // the protocol version is known.
    std::vector<std::string> simArguments() override
    {
        mScript.emplace(mProtocol);
        if (!mScript->start()) {
            ADD_FAILURE() << "the test node does not listen";
            return {};
        }
        return mScript->simArguments();
    }

    template <class F>
    bool until(F f, int ms = testwait::kWaitMs)
    {
        return mScript->until(f, ms);
    }
    static SdlProcessId standIn(const char* name, uint32_t instance = 1)
    {
        return SdlProcessId(kNode, kCallControlApp, name, 0, instance);
    }
    void send(const SdlSignal& s, const SdlProcessId& to) { mScript->send(s, to); }
    void script(const SdlProcessId& process, const SimScriptReq& how)
    {
        EXPECT_TRUE(mScript->script(process, how)) << "the stand-in did not take the script";
    }
    void device(const char* name, SimDeviceReq::Action action, uint32_t reason = 0)
    {
        mScript->device(name, action, reason);
    }
    // Drops the stand-in's link to the server until restoreServerLink().
    void dropServerLink() { mScript->serverLink(kNode, 10 * 60 * 1000); }
    void restoreServerLink() { mScript->serverLink(kNode, 0); }
    std::optional<std::vector<SimReceived>> receivedFromServer(const SdlProcessId& process, int ms = testwait::kWaitMs)
    {
        return mScript->receivedFromServer(process, ms);
    }
    int receivedCount(const SdlProcessId& process, const std::string& signal)
    {
        return mScript->receivedCount(process, signal);
    }
    std::optional<SdlProcessId> stationThatHeard(const std::string& signal, uint32_t upTo = 24)
    {
        return mScript->stationThatHeard(signal, upTo);
    }

    std::optional<StandInScript> mScript;
};

}  // namespace e2e
