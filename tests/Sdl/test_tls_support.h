#pragma once
// An owner of sockets for the TLS, UDP and TFTP tests: it records every
// answer of the socket services, and the tests read them back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sdl/net/SdlConnectionRateGuard.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "tests/Sdl/NetTestOwner.h"
#include "support/certs/TestCerts.h"
#include "support/net/SocketBytes.h"
#include "support/InstalledRuntime.h"

class SockOwner
    : public SignalKeeper<SockOwner, "SockOwner", SdlListenRsp, SdlListenErrRsp, SdlConnectRsp, SdlConnectErrRsp,
                          SdlConnectionInd, SdlConnectionErrInd, SdlCloseInd, SdlCloseRsp, SdlReadRsp, SdlDataInd,
                          SdlSendfileRsp, SdlSendfileErrRsp, SdlTFTPWriteRsp, SdlProcessNE, SdlDoSInd> {};

template <class S>
S* awaitFrom(TestRuntime& rt, SockOwner& owner, int ms = testwait::kWaitMs)
{
    return awaitTaken<S>(rt, owner, ms);
}

inline bool processGone(TestRuntime& rt, const SdlProcessId& id, int ms = testwait::kWaitMs)
{
    return eventually([&] {
        rt.drain();
        return SdlProcessControl::getProcessInstance(id) == nullptr;
    }, ms);
}

// A test on the shared network service with a started owner. The end closes
// each socket process the test kept that is still there, waiting until it
// is gone, stops the owner and leaves no network service installed.
class SockOwnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        svc = &netTestService();
        owner = new SockOwner();
        owner->startProcess();
        rt.drain();
    }
    void TearDown() override
    {
        for (const SdlProcessId& p : processes) {
            if (!SdlProcessControl::getProcessInstance(p)) continue;
            SdlCloseReq c;
            owner->output(c, p);
            processGone(rt, p);
        }
        owner->stopProcess();
        rt.drain();
        plexor::test::useService(&SdlRuntimeServices::networkService, nullptr);
    }
    // A UDP listener on a loopback port of the system's choosing whose
    // datagrams the named protocol reads, closed at the end; null if refused.
    SdlListenRsp* listenUdp(const char* protocol, unsigned corr = 0)
    {
        SdlListenReq req;
        req.listenAddress = "127.0.0.1";
        req.portTag = "IGNORE";
        req.protocolName = protocol;
        req.mProtocol = 17;
        req.appCorr = corr;
        owner->output(req, SdlService::getSdlUDPService());
        SdlListenRsp* rsp = awaitFrom<SdlListenRsp>(rt, *owner);
        if (rsp) processes.push_back(rsp->mSenderPid);
        return rsp;
    }

    TestRuntime& rt = netTestRuntime();
    NetLogMark mark{rt};
    SdlNetworkService* svc = nullptr;
    SockOwner* owner = nullptr;
    std::vector<SdlProcessId> processes;
};

// The same with the test certificates, which every TLS test needs.
class TlsTest : public SockOwnerTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(certs().ok) << testcerts::readFile(certs().log);
        SockOwnerTest::SetUp();
    }
    static const testcerts::Certs& certs() { return testcerts::get(); }
    // Drains until the service holds as many sockets as before (bounded).
    bool socketsBackTo(size_t count, int ms = testwait::kWaitMs)
    {
        return eventually([&] {
            rt.drain();
            return svc->registeredCount() == count;
        }, ms);
    }
    // Closes the listener and waits for its answer and its end.
    bool closeListener(const SdlProcessId& listener)
    {
        SdlCloseReq close;
        owner->output(close, listener);
        return awaitFrom<SdlCloseRsp>(rt, *owner) && processGone(rt, listener);
    }
    // A listen request on a loopback port of the system's choosing, with the
    // server's certificate, its pass phrase and the authority.
    static SdlListenReq serverListenRequest(unsigned corr)
    {
        SdlListenReq req;
        req.listenAddress = "127.0.0.1";
        req.portTag = "IGNORE";
        req.appCorr = corr;
        SdlNetworkServiceSigs::pushCertKey(req.mCerts, req.mKeys, certs().serverDer.c_str(), certs().serverKey.c_str());
        req.privateKeyPhrase = certs().phrase;
        req.rootCACertPath = certs().caPem;
        return req;
    }
};
