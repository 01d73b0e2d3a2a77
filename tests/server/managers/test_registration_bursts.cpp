// The registration manager's bursts of one signal per device, each larger
// than the router's queue holds at one priority: every signal of the burst
// reaches its end, the router refuses none, and an answer a session waits
// for meanwhile is delivered.

#include <algorithm>
#include <string>

#include "tests/server/managers/RegManagerFixture.h"

namespace regtest {
namespace {

constexpr int kDevices = static_cast<int>(SdlMsgQueueCirc::kSlots) + 500;
constexpr uint32_t kNode = 2;

struct BurstCase;

class RegBursts : public RegManager, public testing::WithParamInterface<BurstCase> {
public:
    // The signals whose handling sends one signal per device.
    void askReportsOfTheUser()
    {
        CtiRegistrationInfoReq req;
        req.mCtiHandlerPid = app(0);
        req.mLoginUserId = L"demo";
        post(app(0), req);
    }
    void loseTheNode()
    {
        SdlLinkOOS s;
        s.sdlLinkId = SdlLinkId{kNode, kCc};
        post(lineMgr->processId(), s);
    }
    // What reached the end of each.
    size_t reportsSent() const { return links.to<CtiReportDeviceRegisterInd>(kNode).size(); }
    size_t noticesHeard() const { return lineMgr->named("CtiDeviceRegistrationStatusNotify").size(); }

protected:
    void SetUp() override
    {
        RegManager::SetUp();
        // A trace line per signal would keep the whole burst in the log.
        sdlRuntime().trace().on = false;
        link(kNode, true);
        subscribeUser(0);
        for (int from = 0; from < kDevices; from += static_cast<int>(kCtiMaxDevicesPerPage)) {
            const int count = std::min<int>(kCtiMaxDevicesPerPage, kDevices - from);
            listAnswer(names("SEP", count, from), {kNode}, from + count < kDevices);
            registrarAnswersLatest(kNode, station(kNode, 1));
        }
        ASSERT_EQ(results(0), std::vector<uint32_t>{0});
        // The one device application 2 holds too, so that its next
        // subscription is answered at once.
        subscribeDevice(2, "SEP0");
        ASSERT_EQ(rt.router.queue().refused(), 0u);
    }

    // Room for the whole burst, its turns and what follows it.
    void drainAll()
    {
        for (int i = 0; i < 4 * kDevices && rt.queued() > 0; ++i) rt.router.deliverOne();
    }
};

struct BurstCase {
    const char* name;
    void (RegBursts::*start)();
    size_t (RegBursts::*delivered)() const;
};

const BurstCase kBursts[] = {
    {"ReportsOfEveryDeviceOfAUser", &RegBursts::askReportsOfTheUser, &RegBursts::reportsSent},
    {"ALostNodesNoticesToTheDeviceLineManager", &RegBursts::loseTheNode, &RegBursts::noticesHeard},
};

TEST_P(RegBursts, EverySignalArrivesNoneIsRefusedAndTheAnswerBetweenIsDelivered)
{
    const BurstCase& c = GetParam();
    const size_t before = (this->*c.delivered)();
    const size_t answered = answers(2).size();
    (this->*c.start)();
    // A session's subscription queued behind the burst's cause is answered
    // while the burst goes out.
    CtiSubscribeRegUnRegNotificationReq r;
    r.mSubscriptionType = RegUnRegSubscription_Device;
    r.mCtiHandlerPid = app(2);
    r.mDeviceName = "SEP0";
    post(app(2), r);
    drainAll();
    EXPECT_EQ(rt.router.queue().refused(), 0u);
    EXPECT_EQ((this->*c.delivered)() - before, static_cast<size_t>(kDevices));
    EXPECT_EQ(answers(2).size(), answered + 1);
    EXPECT_EQ(mgr().pacedOutput().waiting(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ANodesWorth, RegBursts, testing::ValuesIn(kBursts),
                         [](const testing::TestParamInfo<BurstCase>& info) { return std::string(info.param.name); });

// Once the sessions that held a node's worth of devices are gone, the
// tables those devices had entries in give back what the burst grew.
TEST_F(RegBursts, TablesComeBackOnceTheDevicesAreLetGo)
{
    auto buckets = [&] { return mgr().subscriptions().deviceTableBuckets() + mgr().registrations().deviceTableBuckets(); };
    const size_t peak = buckets();
    // The burst grew the devices' table and the registrations' past a
    // bucket a device each.
    ASSERT_GT(peak, static_cast<size_t>(2 * kDevices));
    appGone(0);
    appGone(2);
    drainAll();
    // The unsubscriptions went out in batches, each sent after the answer
    // to the one before.
    for (int i = 0; i < kDevices && mgr().subscriptions().queuedAt(kNode) > 0; ++i) {
        registrarAnswersLatest(kNode);
        drainAll();
    }
    EXPECT_EQ(mgr().subscriptions().queuedAt(kNode), 0u);
    EXPECT_FALSE(mgr().registrations().IsDeviceSubscribed(CTIDeviceName("SEP0")));
    EXPECT_LT(buckets(), peak / 4);
}

}  // namespace
}  // namespace regtest
