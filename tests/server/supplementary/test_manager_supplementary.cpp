// The manager's registration with call control's supplementary services,
// its feature broker, its change notices and its link status, on a runtime
// the test drives: probes stand for call control's services process of
// each node and for the sessions the manager creates; a probe socket per
// connection brings the connections in.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AlarmInterface/AlarmCatalogs.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetSignals.h"
#include "Sdl/net/SdlNetNumbers.h"
#include "Sdl/net/SdlTCP.h"
#include "support/Eventually.h"
#include "db/DbSettings.h"
#include "db/MmmanService.h"
#include "server/manager/CtiHandlerFactory.h"
#include "server/manager/Plexor.h"
#include "signals/SignalsChangeNotifyPools.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsPlxrProvider.h"
#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsZQStation.h"
#include "support/net/SignalKeeper.h"
#include "support/qbe/QbeTestClient.h"

namespace {

constexpr uint32_t kCallControlApp = 100;
constexpr uint32_t kPeerCtiApp = 200;
constexpr long kRetryMs = 60000;
constexpr unsigned kCcLinksCounter = 8;
constexpr unsigned kMaxConnections = 10;

class ServicesProbe : public SignalKeeper<ServicesProbe, "SupTestCc", SsRegisterManagerReq, SsUnregisterManagerReq,
                                          SsRegisterFeatActReq, SsUnregisterFeatActReq> {};
class SessionProbe
    : public SignalKeeper<SessionProbe, "CTIHandler", SSAPIRegistrationNotificationReq, SsRegisterFeatActRes,
                          SsRegisterFeatActErr, SsCallInfoRes, DbCtiUserChangeNotify, DirDeviceChangeNotify,
                          CtiQLMXChangeNotify> {};
class SocketProbe : public SignalKeeper<SocketProbe, "SupTestSocket", SdlConnectionAck> {};

std::vector<SessionProbe*>& madeSessions()
{
    static std::vector<SessionProbe*> made;
    return made;
}
// The reconnect count each session was created with.
std::vector<unsigned>& madeWithRetries()
{
    static std::vector<unsigned> made;
    return made;
}
SdlProcessId createSession(const CtiHandlerCreateArgs& args)
{
    auto* p = new SessionProbe();
    madeSessions().push_back(p);
    madeWithRetries().push_back(args.reconnectRetryCount);
    return p->startProcess();
}

// Keeps the call-control links counter; the other counters are not looked at.
class CcLinksCounter : public DbCounters {
public:
    int statsInit(ITrace*, const char*, bool) override { return 0; }
    int statsUpdate(int, int variable, StatAction action, const char*, long value) override
    {
        if (variable == static_cast<int>(kCcLinksCounter))
            this->value += action == INCREMENT ? value : action == DECREMENT ? -value : 0;
        return 0;
    }
    long value = 0;
};

CCtiApiLoginUserId login(const wchar_t* name)
{
    CCtiApiLoginUserId id;
    id = name;
    return id;
}

class ManagerSupplementary : public testing::Test {
protected:
    void SetUp() override
    {
        MmmanService::restoreInitialValues();
        // Connections are admitted, so provider inits create sessions.
        MmmanService::setMaxCTIConnections(kMaxConnections);
        DbCounters::install(&counters);
        registerProcessCreator(kCtiHandlerTypeName, &createSession);
        for (uint32_t node : {1u, 2u, 3u}) {
            services[node] = new ServicesProbe();
            services[node]->startProcess();
        }
        PlexorSetup setup;
        setup.tcpPort = 0;
        setup.tlsPort = 0;
        setup.bindAddress = "127.0.0.1";
        setup.bindFamily = kSdlFamilyIPv4;
        setup.alarm = [this](const char* name, std::vector<AlarmValue>& values) {
            for (const std::string& fault : shippedCatalogFaults("PlexorAlarmCatalog", name, values))
                ADD_FAILURE() << "raised as the catalog does not declare it: " << fault;
            alarms.push_back(name);
        };
        setup.servicesProcess = [this](uint32_t node) {
            return services.count(node) ? services[node]->processId() : SdlProcessId();
        };
        managerId = Plexor::create(SdlProcessId(), setup);
        ASSERT_FALSE(managerId.isNull());
        rt.drain();
        anySocket().output(CtiDbAccessInitComplete(), managerId);
        rt.drain();
    }
    void TearDown() override
    {
        // Listeners the manager's listen requests made, if a network service
        // runs, close before the manager goes.
        if (auto* m = dynamic_cast<Plexor*>(SdlProcessControl::getProcessInstance(managerId)))
            for (const SdlProcessId& l : m->listeners()) m->output(SdlCloseReq(), l);
        rt.drain();
        EXPECT_TRUE(eventually([] { return SdlTCPListener::myType()->numOfCurrentInstances == 0; }));
        if (SdlProcessBase* m = SdlProcessControl::getProcessInstance(managerId)) m->stopProcess();
        for (SessionProbe* p : madeSessions()) p->stopProcess();
        madeSessions().clear();
        madeWithRetries().clear();
        for (auto& [node, p] : services) p->stopProcess();
        for (SocketProbe* s : sockets) s->stopProcess();
        registerProcessCreator(kCtiHandlerTypeName, nullptr);
        rt.drain();
        DbCounters::install(nullptr);
        MmmanService::restoreInitialValues();
    }

    SocketProbe& anySocket()
    {
        if (sockets.empty()) newSocket();
        return *sockets.front();
    }
    SocketProbe& newSocket()
    {
        sockets.push_back(new SocketProbe());
        sockets.back()->startProcess();
        rt.drain();
        return *sockets.back();
    }
    // A connection whose provider init created a session; its socket.
    SocketProbe& connectWithSession()
    {
        SocketProbe& s = newSocket();
        SdlConnectionInd ind;
        ind.peerIPAddress = "10.1.2.3";
        ind.peerPort = 40000;
        ind.mFamily = kSdlFamilyIPv4;
        ind.listenAppCorr = Plexor::kTcpListenerCorr;
        s.output(ind, managerId);
        const std::string init = qbetest::frame(310, 0x100000, qbetest::fixedPart(40, 1));
        SdlDataInd d;
        d.sdlDataBuffer.setBuffer(init.data(), static_cast<int32_t>(init.size()));
        s.output(d, managerId);
        rt.drain();
        return s;
    }
    static CCtiConnectionHandle handleOf(const SocketProbe& s)
    {
        CCtiConnectionHandle h;
        h.mConnectionPid = s.processId();
        h.mConnectionType = 1;
        return h;
    }
    void toManager(const SdlSignal& s, const SdlProcessId& from)
    {
        if (SdlProcessBase* p = SdlProcessControl::getProcessInstance(from)) p->output(s, managerId);
        rt.drain();
    }
    void link(bool inService, uint32_t node, uint32_t app = kCallControlApp)
    {
        if (inService) {
            SdlLinkISV s;
            s.sdlLinkId = SdlLinkId{node, app};
            toManager(s, anySocket().processId());
        } else {
            SdlLinkOOS s;
            s.sdlLinkId = SdlLinkId{node, app};
            toManager(s, anySocket().processId());
        }
    }
    void answerRegistration(uint32_t node, uint32_t ssType = 7)
    {
        SsRegisterManagerRes res;
        res.varSsRegisterManagerResMsg.ssType = ssType;
        toManager(res, services[node]->processId());
    }
    void advanceMs(int64_t ms)
    {
        rt.clock.advanceMs(ms);
        rt.timers.poll();
        rt.drain();
    }
    void advanceThrough(int64_t ms) { advanceMs(ms + rt.timers.periodMicros() / 1000); }
    int registrations(uint32_t node) { return services[node]->count<SsRegisterManagerReq>(); }
    int unregistrations(uint32_t node) { return services[node]->count<SsUnregisterManagerReq>(); }
    long ccCounter() const { return counters.value; }
    void registerFeature(SessionProbe& session, uint32_t feature)
    {
        SsRegisterFeatActReq req;
        req.varSsRegisterFeatActReqMsg.ssKey = feature;
        req.varSsRegisterFeatActReqMsg.fact.fid = feature;
        toManager(req, session.processId());
    }
    void unregisterFeature(SessionProbe& session, uint32_t feature)
    {
        SsUnregisterFeatActReq req;
        req.varSsUnregisterFeatActReqMsg.ssKey = feature;
        req.varSsUnregisterFeatActReqMsg.fact.fid = feature;
        toManager(req, session.processId());
    }

    TestRuntime rt;
    CcLinksCounter counters;
    std::map<uint32_t, ServicesProbe*> services;
    std::vector<SocketProbe*> sockets;
    std::vector<std::string> alarms;
    SdlProcessId managerId;
};

}  // namespace

TEST_F(ManagerSupplementary, OneRegistrationGoesToTheCurrentNodeAndItsAnswerReachesEverySession)
{
    connectWithSession();
    connectWithSession();
    ASSERT_EQ(madeSessions().size(), 2u);
    link(true, 1);
    link(true, 2);
    EXPECT_EQ(registrations(1), 1);
    EXPECT_EQ(registrations(2), 0);
    const SsRegisterManagerReq* req = services[1]->all<SsRegisterManagerReq>()[0];
    EXPECT_EQ(req->varSsRegisterManagerReqMsg.ssManager, managerId);
    EXPECT_EQ(req->varSsRegisterManagerReqMsg.ssManagerType, SsManagerType_Persistent);
    EXPECT_EQ(req->varSsRegisterManagerReqMsg.ssName, DVNString("CCtiLine"));
    // A peer CTI server's link never registers.
    link(true, 3, kPeerCtiApp);
    EXPECT_EQ(registrations(3), 0);

    answerRegistration(1, 7);
    for (SessionProbe* s : madeSessions()) {
        ASSERT_EQ(s->count<SSAPIRegistrationNotificationReq>(), 1);
        EXPECT_EQ(s->all<SSAPIRegistrationNotificationReq>()[0]->mSsType, 7u);
    }
    // The first session acknowledges; only the other is told again.
    SSAPIRegistrationNotificationRes ack;
    ack.mResult = 1;
    toManager(ack, madeSessions()[0]->processId());
    advanceThrough(kRetryMs);
    EXPECT_EQ(madeSessions()[0]->count<SSAPIRegistrationNotificationReq>(), 1);
    EXPECT_EQ(madeSessions()[1]->count<SSAPIRegistrationNotificationReq>(), 2);
    advanceThrough(kRetryMs);
    EXPECT_EQ(madeSessions()[1]->count<SSAPIRegistrationNotificationReq>(), 3);
    // With no node in service the retries end at their next expiry.
    link(false, 1);
    link(false, 2);
    advanceThrough(kRetryMs);
    advanceThrough(kRetryMs);
    EXPECT_EQ(madeSessions()[1]->count<SSAPIRegistrationNotificationReq>(), 3);
}

TEST_F(ManagerSupplementary, ARefusedRegistrationRaisesItsAlarmAndTheNextLinkTriesAgain)
{
    link(true, 1);
    SsRegisterManagerErr err;
    toManager(err, services[1]->processId());
    EXPECT_EQ(alarms, std::vector<std::string>{"UnableToRegisterwithDorvaneService"});
    EXPECT_EQ(registrations(1), 1);
    link(true, 2);
    EXPECT_EQ(registrations(1), 2);
}

TEST_F(ManagerSupplementary, LosingTheRegistrationNodeUnregistersEverywhereAndRegistersAgainAtOnce)
{
    SessionProbe* first = nullptr;
    connectWithSession();
    first = madeSessions()[0];
    link(true, 1);
    link(true, 2);
    answerRegistration(1);
    registerFeature(*first, 40);
    // A node that holds nothing changes nothing here.
    link(false, 3);
    EXPECT_EQ(unregistrations(2), 0);

    link(false, 1);
    EXPECT_EQ(unregistrations(1), 0);
    EXPECT_EQ(unregistrations(2), 1);
    EXPECT_EQ(registrations(2), 1);
    // The feature lists were emptied: the feature is free again.
    connectWithSession();
    registerFeature(*madeSessions()[1], 40);
    EXPECT_EQ(madeSessions()[1]->count<SsRegisterFeatActRes>(), 1);

    // The last node gone: nothing is sent; it coming back registers.
    link(false, 2);
    EXPECT_EQ(registrations(2), 1);
    link(true, 2);
    EXPECT_EQ(registrations(2), 2);
}

TEST_F(ManagerSupplementary, TheInServiceCounterFollowsOnlyChangesOfState)
{
    const long before = ccCounter();
    link(true, 1);
    link(true, 1);
    EXPECT_EQ(ccCounter(), before + 1);
    link(false, 1);
    link(false, 1);
    link(false, 9);
    EXPECT_EQ(ccCounter(), before);
    link(true, 1, kPeerCtiApp);
    EXPECT_EQ(ccCounter(), before);
}

TEST_F(ManagerSupplementary, AFeatureIdBelongsToOneSessionAndItsAnswersGoThere)
{
    connectWithSession();
    connectWithSession();
    SessionProbe& a = *madeSessions()[0];
    SessionProbe& b = *madeSessions()[1];
    link(true, 1);
    answerRegistration(1);
    registerFeature(a, 5);
    EXPECT_EQ(a.count<SsRegisterFeatActRes>(), 1);
    EXPECT_EQ(services[1]->count<SsRegisterFeatActReq>(), 1);
    // Another session, and the same one asking again: error 3, call control not asked.
    registerFeature(b, 5);
    registerFeature(a, 5);
    ASSERT_EQ(b.count<SsRegisterFeatActErr>(), 1);
    EXPECT_EQ(b.all<SsRegisterFeatActErr>()[0]->varSsRegisterFeatActErrMsg.registerFeatActErr, 3u);
    EXPECT_EQ(a.count<SsRegisterFeatActErr>(), 1);
    EXPECT_EQ(services[1]->count<SsRegisterFeatActReq>(), 1);

    SsCallInfoRes info;
    info.varSsCallInfoResMsg.ssKey = 5;
    toManager(info, services[1]->processId());
    info.varSsCallInfoResMsg.ssKey = 6;
    toManager(info, services[1]->processId());
    EXPECT_EQ(a.count<SsCallInfoRes>(), 1);
    EXPECT_EQ(b.count<SsCallInfoRes>(), 0);

    // Only the holder's unregister reaches call control; one for a feature
    // nobody holds is passed on.
    unregisterFeature(b, 5);
    EXPECT_EQ(services[1]->count<SsUnregisterFeatActReq>(), 0);
    unregisterFeature(a, 5);
    EXPECT_EQ(services[1]->count<SsUnregisterFeatActReq>(), 1);
    unregisterFeature(b, 77);
    EXPECT_EQ(services[1]->count<SsUnregisterFeatActReq>(), 2);

    // Call control's refusal goes to the holder, and the id is free again.
    registerFeature(b, 8);
    SsRegisterFeatActErr refused;
    refused.varSsRegisterFeatActErrMsg.ssKey = 8;
    refused.varSsRegisterFeatActErrMsg.registerFeatActErr = 11;
    toManager(refused, services[1]->processId());
    ASSERT_EQ(b.count<SsRegisterFeatActErr>(), 2);
    EXPECT_EQ(b.all<SsRegisterFeatActErr>()[1]->varSsRegisterFeatActErrMsg.registerFeatActErr, 11u);
    registerFeature(a, 8);
    EXPECT_EQ(a.count<SsRegisterFeatActRes>(), 2);
}

TEST_F(ManagerSupplementary, AUserChangeNoticeReachesEachSessionOfEachUserAsSingleNotices)
{
    SocketProbe& s1 = connectWithSession();
    SocketProbe& s2 = connectWithSession();
    SocketProbe& s3 = connectWithSession();
    const struct {
        SocketProbe* socket;
        const wchar_t* name;
    } users[] = {{&s1, L"alice"}, {&s2, L"ALICE"}, {&s3, L"bob"}};
    for (const auto& u : users) {
        CtiUpdateUserNameForSSONotify named;
        named.mConnHandle = handleOf(*u.socket);
        named.mLoginUserID = login(u.name);
        toManager(named, madeSessions()[0]->processId());
    }
    DbCtiUserChangeNotifyMsg msg;
    msg.mCount = 3;
    msg.mbEndUser = true;
    msg.mUserSettings[0].mUserId = login(L"Alice");
    msg.mUserSettings[0].mbSuperProvider = true;
    msg.mUserSettings[1].mUserId = login(L"carol");
    msg.mUserSettings[2].mUserId = login(L"bob");
    toManager(DbCtiUserChangeNotify(msg), anySocket().processId());
    const int expected[] = {1, 1, 1};
    for (size_t i = 0; i < 3; ++i) {
        SessionProbe& s = *madeSessions()[i];
        ASSERT_EQ(s.count<DbCtiUserChangeNotify>(), expected[i]) << i;
        const DbCtiUserChangeNotify& n = *s.all<DbCtiUserChangeNotify>()[0];
        EXPECT_EQ(n.mCount, 1u);
        EXPECT_FALSE(n.mbEndUser);
        EXPECT_EQ(n.mUserSettings[0].mbSuperProvider, i < 2);
        EXPECT_EQ(n.mUserSettings[1].mUserId.length(), 0u);
    }
    // A device-list change goes to that user's sessions only.
    DirDeviceChangeNotify devices;
    devices.mDbChange.mLoginUserId = login(L"BOB");
    toManager(devices, anySocket().processId());
    EXPECT_EQ(madeSessions()[2]->count<DirDeviceChangeNotify>(), 1);
    EXPECT_EQ(madeSessions()[0]->count<DirDeviceChangeNotify>(), 0);
}

// A certificate profile in use elsewhere counts a reconnect of its instance
// id, which the next session of that id is created with; a compromised one
// forgets the count. Each notice reaches the sessions of that instance id.
TEST_F(ManagerSupplementary, ProfileNoticesCountReconnectsPerInstanceId)
{
    connectWithSession();
    auto notice = [&](uint32_t state) {
        CtiQLMXChangeNotify n;
        n.mDbModificationType = CtiDbModification_Update;
        n.mUserState = static_cast<CtiUserState>(state);
        toManager(n, anySocket().processId());
    };
    notice(2);
    notice(2);
    EXPECT_EQ(madeSessions()[0]->count<CtiQLMXChangeNotify>(), 2);
    connectWithSession();
    notice(3);
    connectWithSession();
    EXPECT_EQ(madeWithRetries(), (std::vector<unsigned>{0, 2, 0}));
    EXPECT_EQ(madeSessions()[1]->count<CtiQLMXChangeNotify>(), 1);
}
