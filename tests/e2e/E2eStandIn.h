#pragma once
// A cluster whose call-control stand-in the test scripts: this test program
// is a node of its own, linked to dorvane-sim, from where it changes a
// phone's registration, drops and restores the stand-in's link to the
// server, scripts a stand-in process's answers and reads back what each
// process received.

#include "E2eCluster.h"

#include "Sdl/link/SdlLinkSignals.h"
#include "sim/SimSignals.h"
#include "tests/support/net/LinkedTestNode.h"
#include "tests/support/net/SignalKeeper.h"

namespace e2e {


class StandInProbe
    : public SignalKeeper<StandInProbe, "E2eStandInProbe", SdlLinkISV, SdlLinkOOS, SimReceivedRes, SimLinkStateRes> {};

class ScriptedCluster : public Cluster {
protected:
    void SetUp() override
    {
        simAllowTestFamily();
        Cluster::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(mNode);
        ASSERT_EQ(mNode->links->add(kNode, kCallControlApp, mHostAddress.c_str(), static_cast<int>(mDvnPort)), 0);
        mNode->links->registerLinkStatus(mProbeId, SdlLinkId{kNode, kCallControlApp});
        ASSERT_TRUE(mNode->links->startAllLinks());
        ASSERT_TRUE(until([&] { return mProbe->count<SdlLinkISV>() >= 1; }, 4 * testwait::kWaitMs))
            << "no link to the stand-in";
    }
    void TearDown() override
    {
        Cluster::TearDown();
        if (mProbe) mProbe->stopProcess();
        if (mNode) mNode->stop();
    }
    // The stand-in links to this program too; the node starts here, where
    // the protocol version is known.
    std::vector<std::string> simArguments() override
    {
        mNode.emplace(mProtocol);
        if (!mNode->start()) {
            ADD_FAILURE() << "the test node does not listen";
            return {};
        }
        mProbe = new StandInProbe();
        mProbeId = mProbe->startProcess();
        return {"--cti", std::to_string(plexor::test::kTestNode) + ",127.0.0.1," + std::to_string(mNode->port)};
    }

    template <class F>
    bool until(F f, int ms = testwait::kWaitMs)
    {
        return mNode->until(f, ms);
    }
    static SdlProcessId standIn(const char* name, uint32_t instance = 1)
    {
        return SdlProcessId(kNode, kCallControlApp, name, 0, instance);
    }
    // The router of this program turns only while it waits: a signal sent
    // is handed to its link at once.
    void send(const SdlSignal& s, const SdlProcessId& to)
    {
        mProbe->output(s, to);
        until([] { return true; });
    }
    // How a stand-in process answers a request from now on; in force once
    // this returns, as a later question to the same process shows.
    void script(const SdlProcessId& process, const SimScriptReq& how)
    {
        send(how, process);
        EXPECT_TRUE(receivedFromServer(process).has_value()) << "the stand-in did not take the script";
    }

    // Changes a device's registration at the stand-in.
    void device(const char* name, SimDeviceReq::Action action, uint32_t reason = 0)
    {
        send(SimDeviceReq(name, action, reason), standIn("CTIRegistrar"));
    }
    // Drops the stand-in's link to the server until restoreServerLink().
    void dropServerLink()
    {
        SimLinkReq drop;
        drop.node() = kNode;
        drop.app() = kCtiApp;
        drop.downMs() = 10 * 60 * 1000;
        send(drop, standIn("SimEcho"));
    }
    void restoreServerLink()
    {
        SimLinkReq up;
        up.node() = kNode;
        up.app() = kCtiApp;
        send(up, standIn("SimEcho"));
    }

    // What a stand-in process received from the server, or none when it
    // did not answer.
    std::optional<std::vector<SimReceived>> receivedFromServer(const SdlProcessId& process, int ms = testwait::kWaitMs)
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
            if (r.node == kNode && r.app == kCtiApp) out.push_back(r);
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
    std::optional<SdlProcessId> stationThatHeard(const std::string& signal, uint32_t upTo = 24)
    {
        std::optional<SdlProcessId> found;
        size_t seen = 0;
        const auto heard = [&] {
            const auto all = mProbe->all<SimReceivedRes>();
            for (; seen < all.size() && !found; ++seen)
                for (const SimReceived& r : SimReceived::parse(all[seen]->lines))
                    if (r.node == kNode && r.app == kCtiApp && r.signal == signal) found = all[seen]->mSenderPid;
            return found.has_value();
        };
        for (int round = 0; round < 20 && !found; ++round) {
            for (uint32_t i = 1; i <= upTo; ++i) send(SimReceivedReq(), standIn("StationD", i));
            until(heard, 2000);
        }
        return found;
    }

    std::optional<LinkedTestNode> mNode;
    StandInProbe* mProbe = nullptr;
    SdlProcessId mProbeId;
};

}  // namespace e2e
