#pragma once
// The manager process over real loopback sockets: a manager started on
// ports of the system's choosing, a peer that stands for the cache
// completion and for socket processes, and a probe registered as
// "CTIHandler" that keeps what the manager hands the session.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AlarmInterface/AlarmCatalogs.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetNumbers.h"
#include "Sdl/net/SdlNetSignals.h"
#include "Sdl/net/SdlTCP.h"
#include "Sdl/net/tls/SdlSSLTCP.h"
#include "Sdl/net/tls/SdlSSLTCPConnection.h"
#include "Sdl/runtime/SdlService.h"
#include "db/MmmanService.h"
#include "qbe/QbeFrame.h"
#include "server/manager/CtiHandlerFactory.h"
#include "server/manager/Plexor.h"
#include "signals/SignalsChangeNotifyPools.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsPlxrProvider.h"
#include "support/net/NetTestService.h"
#include "support/net/SignalKeeper.h"
#include "support/qbe/QbeTestClient.h"

namespace manager_test {
using qbetest::fixedPart;
using qbetest::frame;
using qbetest::get32;
using qbetest::put32;
using qbetest::QbeTestClient;

inline constexpr uint32_t kV16 = 0x100000;
inline constexpr uint32_t kV9 = 0x90000;
inline constexpr uint32_t kPduInit = 310;
inline constexpr uint32_t kPduOpen = 3;
inline constexpr uint32_t kPduHeartbeat = 50;
inline constexpr unsigned kLoginTimeoutSeconds = 10;

// Stands for the session process: keeps what the manager hands it.
class SessionProbe : public SignalKeeper<SessionProbe, "CTIHandler", CtiQbeGenericMessage, CtiProceedWithAppLogin,
                                         CtiQbeProviderUnexpectedShutdown, CtiHandleExpiryCheckReq> {};

// Stands for the sender of the cache completion and for a socket process
// that the test drives by hand.
class Peer : public SignalKeeper<Peer, "ManagerTestPeer", SdlConnectionAck, SdlConnectionRej, SdlWriteReq,
                                 SdlCloseReq, SdlCloseAck> {};

struct Sessions {
    std::mutex lock;
    std::vector<SessionProbe*> made;
    std::vector<CtiHandlerCreateArgs> args;
    bool refuse = false;
};
inline Sessions& sessions()
{
    static Sessions s;
    return s;
}

inline SdlProcessId createProbe(const CtiHandlerCreateArgs& args)
{
    Sessions& s = sessions();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.refuse) return SdlProcessId();
    auto* p = new SessionProbe();
    s.made.push_back(p);
    s.args.push_back(args);
    return p->startProcess();
}

// A provider init request: request id and provider name reference.
inline std::string initFrame(uint32_t version, uint32_t requestId)
{
    return frame(kPduInit, version, fixedPart(40, requestId));
}

// A provider open request of the version, with the login name as 16-bit
// units in the variable part and the priority at its place.
inline std::string openFrame(uint32_t version, uint32_t requestId, const std::u16string& login, uint32_t priority = 2)
{
    std::string fixed = fixedPart(112, requestId);
    std::string variable;
    for (char16_t c : login) {
        variable.push_back(static_cast<char>(c & 0xFF));
        variable.push_back(static_cast<char>(c >> 8));
    }
    variable.append(2, '\0');
    const uint32_t start = 32 + static_cast<uint32_t>(fixed.size());
    put32(fixed, 52 - 32, start);
    put32(fixed, 56 - 32, static_cast<uint32_t>(variable.size()));
    put32(fixed, 60 - 32, static_cast<uint32_t>(login.size() + 1));
    put32(fixed, 116 - 32, priority);
    return frame(kPduOpen, version, fixed, variable);
}

// The failure response packed from its layout, word by word.
inline std::string expectedFailure(uint32_t requestId, uint32_t result, const std::string& text)
{
    std::string f(48, '\0');
    const uint32_t textSize = static_cast<uint32_t>(text.size() + 1);
    const uint32_t words[] = {48 + textSize - 8, 0, 0xFFFFDDDD, 0x100000, 0, 32, 16, textSize,
                              requestId,         result, 48,    textSize};
    for (size_t i = 0; i < 12; ++i) put32(f, 4 * i, words[i]);
    return f + text + std::string(1, '\0');
}

class Manager : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        netTestService();
        static const bool scheduled = netTestRuntime().router.startScheduler();
        ASSERT_TRUE(scheduled);
    }

    void SetUp() override
    {
        rt = &netTestRuntime();
        netTestService();
        MmmanService::restoreInitialValues();
        MmmanService::setMaxCTIConnections(4);
        MmmanService::setCTILoginRequestTimeout(kLoginTimeoutSeconds);
        MmmanService::setCTIMaxSimultaneousLogins(10);
        registerProcessCreator(kCtiHandlerTypeName, &createProbe);
        {
            std::lock_guard<std::mutex> g(sessions().lock);
            sessions().refuse = false;
        }
        peer = new Peer();
        peerId = peer->startProcess();
    }

    void TearDown() override
    {
        // Each connection ends with the manager's acknowledgement of its close.
        for (auto& c : clients) c->close();
        EXPECT_TRUE(eventually([] { return SdlTCPConnection::myType()->numOfCurrentInstances == 0; }));
        EXPECT_TRUE(eventually([] { return SdlSSLTCPConnection::myType()->numOfCurrentInstances == 0; }));
        if (manager)
            for (const SdlProcessId& l : manager->listeners()) manager->output(SdlCloseReq(), l);
        EXPECT_TRUE(eventually([] { return SdlTCPListener::myType()->numOfCurrentInstances == 0 &&
                                           SdlSSLTCPListener::myType()->numOfCurrentInstances == 0; }));
        if (auto* m = SdlProcessControl::getProcessInstance(managerId)) m->stopProcess();
        registerProcessCreator(kCtiHandlerTypeName, nullptr);
        {
            std::lock_guard<std::mutex> g(sessions().lock);
            for (SessionProbe* p : sessions().made) p->stopProcess();
            sessions().made.clear();
            sessions().args.clear();
        }
        peer->stopProcess();
        EXPECT_TRUE(eventually([&] { return !SdlProcessControl::getProcessInstance(managerId); }));
    }

    // A manager on loopback ports of the system's choosing, listening once
    // it heard the caches are loaded.
    Plexor* startManager(const std::string& address = "127.0.0.1", int family = kSdlFamilyIPv4, bool tls = false)
    {
        PlexorSetup setup;
        setup.tcpPort = 0;
        setup.tlsPort = 0;
        setup.bindAddress = address;
        setup.bindFamily = family;
        setup.alarm = [this](const char* name, std::vector<AlarmValue>& values) {
            for (const std::string& fault : shippedCatalogFaults("PlexorAlarmCatalog", name, values))
                ADD_FAILURE() << "raised as the catalog does not declare it: " << fault;
            std::lock_guard<std::mutex> g(alarmLock);
            alarms.push_back(name);
        };
        managerId = Plexor::create(SdlProcessId(), setup);
        auto* m = dynamic_cast<Plexor*>(SdlProcessControl::getProcessInstance(managerId));
        if (!m) return nullptr;
        peer->output(CtiDbAccessInitComplete(), managerId);
        if (!eventually([&] { return (tls ? m->tlsPort() : m->tcpPort()) != 0; })) return nullptr;
        manager = m;
        return m;
    }

    QbeTestClient& connect(const std::string& host = "127.0.0.1")
    {
        clients.push_back(std::make_unique<QbeTestClient>());
        QbeTestClient& c = *clients.back();
        EXPECT_TRUE(c.connect(host, manager->tcpPort()));
        return c;
    }

    // Advances the driven clock and turns the timer wheel.
    void advanceMs(long ms)
    {
        rt->clock.advanceMs(ms);
        rt->timers.poll();
    }

    // Moves the driven clock on a little at a time until the condition holds
    // (the timer wheel rounds expiries up to its slots).
    template <class F>
    bool advanceUntil(F f, long stepMs = 25)
    {
        return eventually([&] {
            advanceMs(stepMs);
            return f();
        }, testwait::kWaitMs, std::chrono::milliseconds(2));
    }

    int alarmCount(const std::string& name)
    {
        std::lock_guard<std::mutex> g(alarmLock);
        int n = 0;
        for (const std::string& a : alarms) n += a == name;
        return n;
    }

    size_t sessionCount()
    {
        std::lock_guard<std::mutex> g(sessions().lock);
        return sessions().made.size();
    }
    SessionProbe* session(size_t i)
    {
        std::lock_guard<std::mutex> g(sessions().lock);
        return i < sessions().made.size() ? sessions().made[i] : nullptr;
    }
    // The frames a session was handed, as bytes.
    static std::vector<std::string> framesOf(SessionProbe& s)
    {
        std::vector<std::string> out;
        for (const CtiQbeGenericMessage* m : s.all<CtiQbeGenericMessage>())
            out.emplace_back(reinterpret_cast<const char*>(m->frame()), m->frameLength());
        return out;
    }

    TestRuntime* rt = nullptr;
    Peer* peer = nullptr;
    SdlProcessId peerId;
    SdlProcessId managerId;
    Plexor* manager = nullptr;
    std::vector<std::unique_ptr<QbeTestClient>> clients;
    std::mutex alarmLock;
    std::vector<std::string> alarms;
};

}  // namespace manager_test
