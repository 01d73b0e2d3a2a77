// The provider's initial device discovery: a session led through the login
// by probes in the places of the directory and the database processes, then
// the registration subscription, the two device lists and the acquires
// answered as the test scripts them, on the driven clock.

#include "tests/server/session/DiscoveryFixture.h"

using namespace session_test;

TEST_F(Discovery, TheSubscriptionAndTheTwoListsGoOutWithConsecutiveHandles)
{
    loginToDiscovery();
    const auto subscriptions = probe("CTIDeviceRegManager").named("CtiSubscribeRegUnRegNotificationReq");
    ASSERT_EQ(subscriptions.size(), 1u);
    const auto& subscription = as<CtiSubscribeRegUnRegNotificationReq>(*subscriptions[0]);
    EXPECT_EQ(subscription.mSubscriptionType, RegUnRegSubscription_User);
    EXPECT_EQ(subscription.mCtiHandlerPid, sessionPid);
    EXPECT_TRUE(subscription.mDeviceName.isEmpty());
    EXPECT_EQ(subscription.mLoginUserId.str(), L"ctiapp");
    EXPECT_TRUE(probe("CTIDbAccess").named("CtiDbDeviceListFetchReq").empty());

    answerSubscription();   // a refusal: the discovery goes on all the same
    const auto fetches = probe("CTIDbAccess").named("CtiDbDeviceListFetchReq");
    const auto logged = probe("CTIDbAccess").named("DbLoggedInDeviceListReq");
    ASSERT_EQ(fetches.size(), 1u);
    ASSERT_EQ(logged.size(), 1u);
    const auto& fetch = as<CtiDbDeviceListFetchReq>(*fetches[0]);
    EXPECT_TRUE(fetch.mUserId == L"ctiapp");
    EXPECT_TRUE(fetch.mbEndUser);
    EXPECT_STREQ(fetch.mPkid.c_str(), "user-pkid");
    EXPECT_EQ(fetch.mNumDevices, 0u);
    const auto& loggedIn = as<DbLoggedInDeviceListReq>(*logged[0]);
    EXPECT_STREQ(loggedIn.mUserPkid.c_str(), "user-pkid");
    EXPECT_EQ(loggedIn.mEnumHandle, fetch.mEnumerationHandle + 1);
    // The control list was sent first.
    const auto names = probe("CTIDbAccess").names();
    EXPECT_LT(std::find(names.begin(), names.end(), "CtiDbDeviceListFetchReq") - names.begin(),
              std::find(names.begin(), names.end(), "DbLoggedInDeviceListReq") - names.begin());
}

// Two empty lists complete at the second final answer, in either order, and
// a list-fetch time-out on the way changes nothing.
TEST_F(Discovery, TwoEmptyListsCompleteAtTheSecondFinalAnswer)
{
    for (bool controlFirst : {true, false}) {
        SCOPED_TRACE(controlFirst ? "control list first" : "logged-in list first");
        loginToDiscovery();
        answerSubscription();
        CtiDeviceListFetchTimeout stray;
        stray.mEnumerationHandle = controlHandle();
        sendSignal(stray);
        if (controlFirst) controlPacket(0, 0, false); else noMoreLoggedIn();
        EXPECT_TRUE(outcomes().empty());
        EXPECT_EQ(state(), CTIHandler::initializing());
        if (controlFirst) noMoreLoggedIn(); else controlPacket(0, 0, false);
        ASSERT_EQ(outcomes().size(), 1u);
        EXPECT_EQ(outcomes()[0].word(32), 0u);
        EXPECT_EQ(outcomes()[0].word(100), 0u);   // no controllable device
        EXPECT_EQ(state(), CTIHandler::ready());
        EXPECT_TRUE(acquires().empty());
        EXPECT_EQ(probe("Plexor").named("CtiProviderOpenCompleted").size(), 1u);
        TearDown();
        SetUp();
    }
}

TEST_F(Discovery, EveryListedDeviceIsAcquiredAndTheOpenWaitsForTheLastAnswer)
{
    loginToDiscovery();
    answerSubscription();
    controlPacket(0, 2, false);
    loggedInPacket({{deviceName(1), 0x3}, {"EMDEVICE", 0x0}}, false);
    const auto sent = acquires();
    ASSERT_EQ(sent.size(), 4u);
    struct Expected {
        std::string name;
        uint32_t group;
        uint32_t emTypes;
        uint32_t handle;
    };
    const Expected expected[] = {
        {deviceName(0), CtiDeviceGroup_Controllable, 0, controlHandle()},
        {deviceName(1), CtiDeviceGroup_Controllable, 0, controlHandle()},
        {deviceName(1), CtiDeviceGroup_LoggedIn, 0x3, loggedInHandle()},
        {"EMDEVICE", CtiDeviceGroup_LoggedIn, 0, loggedInHandle()},
    };
    for (size_t k = 0; k < sent.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_STREQ(sent[k]->mDeviceName.c_str(), expected[k].name.c_str());
        EXPECT_EQ(sent[k]->mDeviceGroup, expected[k].group);
        EXPECT_EQ(sent[k]->mEMTypes, expected[k].emTypes);
        EXPECT_EQ(sent[k]->mRequestId, expected[k].handle);
        EXPECT_EQ(sent[k]->mCtiHandlerPid, sessionPid);
        EXPECT_FALSE(sent[k]->mbSubscribeForDeviceRegist);
        EXPECT_TRUE(sent[k]->mFilterBitmap.bDeviceRegistered);
        EXPECT_TRUE(sent[k]->mFilterBitmap.bDirectoryChangeNotify);
    }
    EXPECT_STREQ(sent[2]->mDevicePkid.c_str(), ("em-" + deviceName(1)).c_str());

    for (size_t k = 0; k < 3; ++k) answerAcquire(k);
    EXPECT_TRUE(outcomes().empty());
    AppDeviceInfo both;
    ASSERT_TRUE(entry(deviceName(1), both));
    EXPECT_TRUE(both.mbInControlList);
    EXPECT_TRUE(both.mbUserLoggedIn);
    EXPECT_TRUE(both.mbControlledProfileActive);
    EXPECT_TRUE(both.mbJustAcquired);   // set by the first answer, kept by the second
    EXPECT_EQ(both.mDeviceSupportsFeature, 3u);
    EXPECT_EQ(both.mLocalDeviceHandle, CCtiApiDeviceHandle(3, 2));

    answerAcquire(3);
    ASSERT_EQ(outcomes().size(), 1u);
    EXPECT_EQ(outcomes()[0].word(100), 3u);
    EXPECT_EQ(state(), CTIHandler::ready());
    AppDeviceInfo loggedOnly;
    ASSERT_TRUE(entry("EMDEVICE", loggedOnly));   // logged in with no kind: in the table, no membership
    EXPECT_FALSE(loggedOnly.mbInControlList || loggedOnly.mbUserLoggedIn || loggedOnly.mbControlledProfileActive);
}

TEST_F(Discovery, ARefusedAcquireCountsAsAnsweredAndLeavesTheDeviceOut)
{
    loginToDiscovery();
    answerSubscription();
    controlPacket(0, 2, false);
    noMoreLoggedIn();
    answerAcquire(0, 0x8CCC0022);
    EXPECT_TRUE(outcomes().empty());
    answerAcquire(1);
    ASSERT_EQ(outcomes().size(), 1u);
    EXPECT_EQ(outcomes()[0].word(32), 0u);
    EXPECT_EQ(outcomes()[0].word(100), 1u);
    AppDeviceInfo refused;
    EXPECT_FALSE(entry(deviceName(0), refused));
}

// A list of 250 in three packets: every device acquired under the list's
// handle, the list complete only with its last packet, the discovery timer
// restarted by each packet.
TEST_F(Discovery, AControlListInThreePacketsRestartsTheDiscoveryTimerWithEach)
{
    MmmanService::setCTILoginRequestTimeout(600);
    loginToDiscovery();
    answerSubscription();
    noMoreLoggedIn();
    controlPacket(0, 100, true);
    advanceMs(90000);
    controlPacket(100, 100, true);
    advanceMs(90000);
    controlPacket(200, 50, false);
    advanceMs(90000);   // 270 s after the first packet, 90 s after the last
    ASSERT_EQ(state(), CTIHandler::initializing());
    const auto sent = acquires();
    ASSERT_EQ(sent.size(), 250u);
    EXPECT_TRUE(std::all_of(sent.begin(), sent.end(),
                            [&](const AcquireDeviceReq* a) { return static_cast<uint32_t>(a->mRequestId) == controlHandle(); }));
    EXPECT_STREQ(sent[249]->mDeviceName.c_str(), deviceName(249).c_str());
    advanceThrough(10000);
    ASSERT_EQ(outcomes().size(), 1u);
    EXPECT_EQ(outcomes()[0].word(32), kLoginTimeoutResult);
    EXPECT_EQ(state(), CTIHandler::shutting_down());
}

TEST_F(Discovery, TheControlListIsCompleteOnlyWithItsLastPacket)
{
    loginToDiscovery();
    answerSubscription();
    noMoreLoggedIn();
    controlPacket(0, 100, true);
    for (size_t k = 0; k < 100; ++k) answerAcquire(k);
    EXPECT_TRUE(outcomes().empty());
    controlPacket(100, 1, false);
    EXPECT_TRUE(outcomes().empty());
    answerAcquire(100);
    ASSERT_EQ(outcomes().size(), 1u);
    EXPECT_EQ(outcomes()[0].word(100), 101u);
}

// The discovery timer of a logged-in packet runs half the login time-out.
TEST_F(Discovery, ALoggedInPacketGivesTheAcquiresHalfTheLoginTimeout)
{
    MmmanService::setCTILoginRequestTimeout(40);
    loginToDiscovery();
    answerSubscription();
    controlPacket(0, 0, false);
    loggedInPacket({{"EMDEVICE", 0x1}}, false);
    advanceMs(19000);
    EXPECT_EQ(state(), CTIHandler::initializing());
    advanceThrough(1000);
    ASSERT_EQ(outcomes().size(), 1u);
    EXPECT_EQ(outcomes()[0].word(32), kLoginTimeoutResult);
    EXPECT_EQ(state(), CTIHandler::shutting_down());
}

// Lists that never end leave the session in initializing until the login's
// own timer ends it.
TEST_F(Discovery, AListThatNeverEndsEndsTheLoginOnItsCompletionTimer)
{
    enum class Fault { SilentQuery, LostPacket, LoggedInError };
    for (Fault fault : {Fault::SilentQuery, Fault::LostPacket, Fault::LoggedInError}) {
        SCOPED_TRACE(static_cast<int>(fault));
        loginToDiscovery();
        answerSubscription();
        controlPacket(0, 0, false);
        if (fault == Fault::LostPacket) {
            loggedInPacket({{"EMDEVICE", 0x1}}, true);
            answerAcquire(0);
        } else if (fault == Fault::LoggedInError) {
            DbLoggedInDeviceListErr error;
            error.mEnumHandle = loggedInHandle();
            sendSignal(error);
        }
        advanceMs((kLoginTimeout - 1) * 1000);
        EXPECT_EQ(state(), CTIHandler::initializing());
        EXPECT_TRUE(outcomes().empty());
        advanceThrough(1000);
        ASSERT_EQ(outcomes().size(), 1u);
        EXPECT_EQ(outcomes()[0].word(32), kLoginTimeoutResult);
        EXPECT_EQ(state(), CTIHandler::shutting_down());
        TearDown();
        SetUp();
    }
}

// "MaxDevicesPerProvider" 200: the alarm at the first device over the
// limit and at every further twentieth of it; 0 is no limit.
TEST_F(Discovery, TheDeviceLimitAlarmRisesAtTheFirstDeviceOverAndEveryTwentiethAfter)
{
    for (unsigned limit : {200u, 0u}) {
        SCOPED_TRACE(limit);
        MmmanService::setCTIMaxDevicesPerProvider(limit);
        loginToDiscovery();
        answerSubscription();
        noMoreLoggedIn();
        controlPacket(0, 100, true);
        controlPacket(100, 100, true);
        controlPacket(200, 25, false);
        std::vector<size_t> raisedAt;
        for (size_t k = 0; k < 225; ++k) {
            const size_t before = alarmsNamed("MaxDevicesPerProviderExceeded");
            answerAcquire(k);
            if (alarmsNamed("MaxDevicesPerProviderExceeded") > before) raisedAt.push_back(k + 1);
        }
        if (limit) {
            EXPECT_EQ(raisedAt, (std::vector<size_t>{201, 211, 221}));
            const RaisedAlarm* alarm = alarms->find("MaxDevicesPerProviderExceeded");
            ASSERT_NE(alarm, nullptr);
            EXPECT_TRUE(alarm->params.empty());
        } else {
            EXPECT_TRUE(raisedAt.empty());
        }
        ASSERT_EQ(outcomes().size(), 1u);
        EXPECT_EQ(outcomes()[0].word(100), 225u);   // nothing refused
        alarms->raised.clear();
        TearDown();
        SetUp();
    }
}

TEST_F(Discovery, AnOldFetchClientAsksTheRegistrationOfEachDeviceAdded)
{
    for (bool oldFetch : {true, false}) {
        SCOPED_TRACE(oldFetch);
        loginToDiscovery(oldFetch);
        answerSubscription();
        controlPacket(0, 1, false);
        loggedInPacket({{deviceName(0), 0x1}, {"A-DEVICE-NAME-LONGER-THAN-15", 0x2}}, false);
        for (size_t k = 0; k < 3; ++k) answerAcquire(k);
        const auto asked = probe("CTIDeviceRegManager").named("CtiRegistrationInfoReq");
        if (!oldFetch) {
            EXPECT_TRUE(asked.empty());
        } else {
            ASSERT_EQ(asked.size(), 2u);   // one per device the table gained
            const auto& first = as<CtiRegistrationInfoReq>(*asked[0]);
            EXPECT_EQ(first.mRegInfoReqType, RegistrationInfoReq_Device);
            EXPECT_EQ(first.mCtiHandlerPid, sessionPid);
            EXPECT_STREQ(first.mDeviceName.c_str(), deviceName(0).c_str());
            EXPECT_TRUE(first.mLoginUserId.isEmpty());
            EXPECT_STREQ(as<CtiRegistrationInfoReq>(*asked[1]).mDeviceName.c_str(), "A-DEVICE-NAME-L");
        }
        EXPECT_EQ(state(), CTIHandler::ready());
        TearDown();
        SetUp();
    }
}
