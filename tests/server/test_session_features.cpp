// A ready session's feature activators: refused before the manager announced
// its registration and registered at the announcement, refused twice while
// registered or being registered, dropped on unregister and on call
// control's refusal.

#include "signals/SignalsPlxrProvider.h"
#include "signals/SignalsSupplementaryManager.h"
#include "tests/server/SessionFixture.h"

using namespace session_test;

namespace {
constexpr uint32_t kNotRegisteredAsManager = 0x8CCC00BC;
constexpr uint32_t kAlreadyRegistered = 0x8CCC00BD;

class SessionFeatures : public SessionTest {
protected:
    void request(bool registering, uint32_t sequence, uint32_t feature)
    {
        if (registering) {
            CtiProviderRegisterFeatureActivationReq r;
            r.mAsyncResp = sequence;
            r.mFeatureId = feature;
            sendSignal(r);
        } else {
            CtiProviderUnRegisterFeatureActivationReq r;
            r.mAsyncResp = sequence;
            r.mFeatureId = feature;
            sendSignal(r);
        }
    }
    void announce()
    {
        SSAPIRegistrationNotificationReq n;
        n.mSsType = 9;
        n.mSsNodeId = 1;
        sendSignal(n);
    }
    // The feature ids of the registrations sent to the manager, in order.
    std::vector<uint32_t> sentRegistrations()
    {
        std::vector<uint32_t> out;
        for (const SdlSignal* s : probe("Plexor").named("SsRegisterFeatActReq"))
            out.push_back(static_cast<const SsRegisterFeatActReq&>(*s).varSsRegisterFeatActReqMsg.ssKey);
        return out;
    }
    std::vector<uint32_t> failures()
    {
        std::vector<uint32_t> out;
        for (const Written& w : writtenWithPdu(kPduFailure)) out.push_back(w.result());
        return out;
    }
};
}  // namespace

TEST_F(SessionFeatures, ARequestBeforeTheAnnouncementFailsAndIsRegisteredAtIt)
{
    openProvider();
    request(true, 1, 40);
    EXPECT_EQ(failures(), std::vector<uint32_t>{kNotRegisteredAsManager});
    EXPECT_TRUE(sentRegistrations().empty());
    announce();
    EXPECT_EQ(probe("Plexor").named("SSAPIRegistrationNotificationRes").size(), 1u);
    ASSERT_EQ(sentRegistrations(), std::vector<uint32_t>{40});
    const auto& sent = static_cast<const SsRegisterFeatActReq&>(*probe("Plexor").named("SsRegisterFeatActReq")[0]);
    EXPECT_EQ(sent.varSsRegisterFeatActReqMsg.ssType, 9u);
    EXPECT_EQ(sent.varSsRegisterFeatActReqMsg.fact.fid, 40u);
}

TEST_F(SessionFeatures, ASecondRequestIsRefusedAndLeavesTheFeatureAsItWas)
{
    openProvider();
    announce();
    request(true, 1, 7);
    request(true, 2, 7);
    EXPECT_EQ(failures(), std::vector<uint32_t>{kAlreadyRegistered});
    SsRegisterFeatActRes confirmed;
    confirmed.varSsRegisterFeatActResMsg.ssKey = 7;
    sendSignal(confirmed);
    // Still registered: a third request is refused too and nothing more is sent.
    request(true, 3, 7);
    EXPECT_EQ(failures(), (std::vector<uint32_t>{kAlreadyRegistered, kAlreadyRegistered}));
    EXPECT_EQ(sentRegistrations(), std::vector<uint32_t>{7});
}

TEST_F(SessionFeatures, UnregisterAndRefusalDropTheFeatureFromLaterAnnouncements)
{
    openProvider();
    announce();
    request(true, 1, 7);
    request(true, 2, 8);
    request(false, 3, 7);
    EXPECT_EQ(probe("Plexor").named("SsUnregisterFeatActReq").size(), 1u);
    SsRegisterFeatActErr refused;
    refused.varSsRegisterFeatActErrMsg.ssKey = 8;
    refused.varSsRegisterFeatActErrMsg.registerFeatActErr = 3;
    const size_t before = written().size();
    sendSignal(refused);
    EXPECT_EQ(written().size(), before + 1);
    announce();
    EXPECT_EQ(sentRegistrations(), (std::vector<uint32_t>{7, 8}));
    // Both may be asked for again.
    request(true, 4, 7);
    request(true, 5, 8);
    EXPECT_TRUE(failures().empty());
    EXPECT_EQ(sentRegistrations(), (std::vector<uint32_t>{7, 8, 7, 8}));
}
