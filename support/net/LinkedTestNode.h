#pragma once
// This test program as a node of its own with real links: the shared
// network service, a runtime of the test's (router and timers it turns on
// its own thread while it waits) and a link control listening on a loopback
// port. Stopping it waits for the link's sockets and gives the network
// service the shared runtime back. It writes to the shared runtime's log,
// which outlives the service's threads: one of them may still hold the log
// it found when the node stops.

#include <ace/INET_Addr.h>

#include <optional>
#include <string>

#include "Sdl/link/SdlLinkCompletor.h"
#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/net/SdlTCP.h"
#include "support/Eventually.h"
#include "support/InstalledRuntime.h"
#include "support/net/HeldPort.h"
#include "support/net/NetTestService.h"

class LinkedTestNode {
public:
    explicit LinkedTestNode(const std::string& protocol) : mCompletor(protocol.c_str()), mProtocol(protocol) {}
    LinkedTestNode(const LinkedTestNode&) = delete;
    ~LinkedTestNode() { stop(); }

    // As application 200 of the shared network service's node (the test
    // node); false when the link control did not listen.
    bool start()
    {
        netTestService();
        SdlIdentity id = plexor::test::testIdentity("", "9.1");
        id.protocolVersion = mProtocol;
        mInstalled.emplace(id);
        mInstalled->use(&SdlRuntimeServices::router, &mRouter);
        mInstalled->use(&SdlRuntimeServices::timers, &mTimers);
        mInstalled->use(&SdlRuntimeServices::linkCompletor, &mCompletor);
        SdlLinkControl::setListenPortTag("IGNORE");
        port = static_cast<int>(mHeldPort.number());
        if (port == 0) return false;
        ACE_INET_Addr a;
        a.set(static_cast<u_short>(port), "127.0.0.1", 1, AF_INET);
        SdlProcessId pid;
        links = SdlLinkControl::create(SdlProcessId(), pid, a);
        if (!links) return false;
        mInstalled->use(&SdlRuntimeServices::linkControl, links);
        return mTimers.startWheel() && links->startAcceptor() && until([&] { return links->listening(); }, 15000);
    }
    void stop()
    {
        if (!mInstalled) return;
        if (links) links->shutdown();
        until([] {
            return SdlLinkControl::myType()->numOfCurrentInstances == 0 &&
                   SdlTCPConnection::myType()->numOfCurrentInstances == 0 &&
                   SdlTCPConnector::myType()->numOfCurrentInstances == 0 &&
                   SdlTCPListener::myType()->numOfCurrentInstances == 0;
        }, 10000);
        mTimers.stop();
        for (int i = 0; i < 100000 && queuedSignals(mRouter) > 0; ++i) mRouter.deliverOne();
        mInstalled.reset();
        links = nullptr;
        netTestRuntime();
    }
    // The router and the timer wheel turn on this thread while the test waits.
    template <class F>
    bool until(F f, int ms = testwait::kWaitMs)
    {
        return eventually([&] {
            for (int n = 0; n < 10000 && queuedSignals(mRouter) > 0; ++n) mRouter.deliverOne();
            mTimers.poll();
            return f();
        }, ms);
    }

    SdlLinkControl* links = nullptr;
    int port = 0;

private:
    SdlLinkCompletorImpl mCompletor;
    std::string mProtocol;
    std::optional<plexor::test::InstalledRuntime> mInstalled;
    SdlRouter mRouter{kMsgQueueCirc, nullptr};
    ManualClock mClock;
    SdlTimers mTimers{&mClock};
    HeldPort mHeldPort;
};
