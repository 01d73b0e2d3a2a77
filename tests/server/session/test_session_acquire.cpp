// A super provider's acquire and de-acquire, the acquire answer held until
// the device's registration subscription is confirmed, the device taken
// away, the extension-mobility status event, and the changes of the user's
// devices in the database, each read from the frames the client gets and
// the signals the manager and the registration manager receive.

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

#include "db/MmmanService.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxr.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "tests/server/session/CallSessionFixture.h"

using namespace session_test;

namespace {

// SetUp puts this device into the provider's table with control-list membership, so a test that
// uses it starts with a known entry. The other name, kOutside, is in no group until a test adds or
// acquires it.
constexpr const char* kListed = "SEP00000000A001";
constexpr const char* kOutside = "SEP00000000B001";
constexpr uint32_t kPduAcquireResponse = 213;
constexpr uint32_t kPduDeAcquireResponse = 215;
constexpr uint32_t kPduUserChanged = 115;
constexpr uint32_t kPduDeacquired = 216;
constexpr uint32_t kPduEMLoginStatus = 296;
constexpr uint32_t kPduUnRegistered = 129;
// The user-changed event's type and control words.
constexpr size_t kOffChangeType = 32;
constexpr size_t kOffControlFlags = 60;

// Drives the session from both sides: the test sends the client's requests and also plays the
// manager and the registration manager, so an exchange stops at each step until the test supplies
// the answer. The helpers and the using-declarations are public because the lambdas in the test
// tables take a SessionAcquire&, and a test class derived from the fixture may not reach protected
// members through a reference to its base.
class SessionAcquire : public CallSession {
public:
    using CallSession::clearAll;
    using CallSession::setClientVersion;
    using SessionTest::sendSignal;
    using SessionTest::session;

    // The base set-up comes first because the lines after it work on its session. clearAll comes
    // last, so that a test which expects exactly one frame or request counts just what its own
    // steps caused.
    void SetUp() override
    {
        CallSession::SetUp();
        // Acquire and de-acquire are refused with 0x8CCC0018 without this right, so it is on by
        // default and the refusal rows that need it off clear it themselves.
        session()->userSettings().mbSuperProvider = true;
        addDevice(kListed, CtiDeviceGroup_Controllable, "PKLISTED");
        clearAll();
    }
    // Writes the entry straight into the table, with no acquire exchange. The group decides the
    // membership the entry starts with. Type 7 is the ordinary case here, and the tests pass 36235
    // for a remote device.
    void addDevice(const char* name, CtiDeviceGroup group, const char* pkid = "", uint32_t type = 7)
    {
        AppDeviceInfo info;
        info.mDeviceType = type;
        info.mDevicePkId = pkid;
        // Differs from the handle (1, 8) that answerFor gives, so a test can tell an entry made by
        // an acquire from one placed by hand.
        info.mLocalDeviceHandle = CCtiApiDeviceHandle(1, 2);
        session()->providerDevices().add(CCtiApiDeviceName(name), group, info, false);
    }
    // Returns a copy taken at the moment of the call, or nullopt when the table has no such name.
    // A copy does not follow later changes, so the tests call this again after each signal.
    std::optional<AppDeviceInfo> entry(const char* name)
    {
        AppDeviceInfo e;
        if (!session()->providerDevices().findValue(CCtiApiDeviceName(name), e)) return std::nullopt;
        return e;
    }
    // Replaces the provider's whole filter, not one flag of it. Only the user-changed events
    // depend on the argument. The unregistered and login-status flags stay on either way, which
    // the logout test needs for its unregistered frame.
    void directoryNotices(bool on)
    {
        CCtiApiProviderEventFilter f;
        f.bDirectoryChangeNotify = on;
        f.bDeviceUnRegistered = true;
        f.bDeviceEMLoginStatusChangeNotify = true;
        session()->setProviderFilter(f);
    }
    void acquire(uint32_t seq, const char* name)
    {
        ProviderAcquireDeviceReq r;
        r.mRequestId = seq;
        r.mDeviceName = name;
        sendSignal(r);
    }
    void deacquire(uint32_t seq, const char* name)
    {
        ProviderDeAcquireDeviceReq r;
        r.mRequestId = seq;
        r.mDeviceName = name;
        sendSignal(r);
    }
    // The manager's answer to the last acquire it received for the name.
    AcquireDeviceRes answerFor(const char* name, uint32_t result = 0)
    {
        AcquireDeviceRes a;
        for (const SdlSignal* s : atManager("AcquireDeviceReq")) {
            const auto& q = static_cast<const AcquireDeviceReq&>(*s);
            // The loop has no break, so a later request for the same name overwrites an earlier
            // one. When two acquires of one device are in flight, the id and group must therefore
            // be set by hand for each answer. With no matching request the copied fields keep
            // their defaults.
            if (CCtiApiDeviceNameEq()(q.mDeviceName, CCtiApiDeviceName(name))) {
                a.mRequestId = q.mRequestId;
                a.mDeviceGroup = q.mDeviceGroup;
                a.mEMTypes = q.mEMTypes;
            }
        }
        a.mDeviceName = name;
        a.mDeviceType = 7;
        a.mLocalHandle = CCtiApiDeviceHandle(1, 8);
        a.mAcquireResult = result;
        return a;
    }
    // Plays the registration manager's confirmation. It carries the device name and no request id,
    // so one confirmation releases all the answers held for that device. Draining before the
    // return lets the caller check the outcome on the next line.
    void subscriptionAnswer(const char* name)
    {
        probe("CTIDeviceRegManager").output(CtiSubscribeRegUnRegNotificationRes(CTIDeviceName(name), 0), sessionPid,
                                            kNormalPriority);
        rt.drain();
    }
    // Name and key are separate because the session uses them differently: an added device is
    // looked up by name, a removed one by key. In em, 0x1 stands for the user's login and 0x2 for
    // an active profile, as the flags checked in the login tests show.
    void directoryChange(CtiChangeNotificationType type, const char* name, const char* pkid = "", uint32_t em = 0)
    {
        DirDeviceChangeNotify n;
        n.mDbChange.mChangeNotificationType = type;
        n.mDbChange.mDeviceName = name;
        n.mDbChange.mDevicePkid = pkid;
        n.mDbChange.mEMTypes = em;
        sendSignal(n);
    }
    // Answers the CtiDeviceLoginStatusReq that the session sends for a login or logout. The answer
    // need not end the wait: a logout goes on only at Logout, and a login that is answered Logout
    // stays waiting too.
    void loginStatus(const char* name, DeviceLoginStatus login, DeviceRegistrationStatus registration)
    {
        CtiDeviceLoginStatusRes a;
        a.mDeviceName = CTIDeviceName(name);
        a.mLoginStatus = login;
        a.mRegistrationStatus = registration;
        probe("CTIDeviceRegManager").output(a, sessionPid, kNormalPriority);
        rt.drain();
    }
    std::vector<Written> userChanged() { return writtenWithPdu(kPduUserChanged); }
    // The type words in the order the client got them. The tests expect 262 after an acquire, 263
    // after a de-acquire, 1 for a device joining the control list, 2 for its removal, 8 for a
    // deleted user, 257 for a login or profile and 258 for a logout.
    std::vector<uint32_t> userChangedTypes()
    {
        std::vector<uint32_t> out;
        for (const Written& w : userChanged()) out.push_back(w.word(kOffChangeType));
        return out;
    }
    std::vector<std::string> atRegistrar() { return probe("CTIDeviceRegManager").names(); }
    void clearRegistrar() { probe("CTIDeviceRegManager").received.clear(); }
};

// ---------------------------------------------------------------- refusals

struct Refusal {
    const char* name;
    // Prepares the session and sends the request under test. The request that is to be refused
    // must carry id 61, which the loop checks for every row; a helper request needs another id,
    // such as the 60 of the pending case.
    std::function<void(SessionAcquire&)> act;
    uint32_t result;
    const char* text;
};

TEST_F(SessionAcquire, RefusalsCarryTheirCodeTextAndTheClientsRequestId)
{
    typedef SessionAcquire T;
    const std::vector<Refusal> rows = {
        {"acquire without the right",
         [](T& t) {
             t.session()->userSettings().mbSuperProvider = false;
             t.acquire(61, kOutside);
         },
         0x8CCC0018, "Application is not a SuperProvider"},
        {"second acquire in flight",
         [](T& t) {
             // This acquire gets no answer, so it is still waiting when the second arrives. The
             // frames are cleared in between so that just the refusal of 61 is counted.
             t.acquire(60, kOutside);
             t.clearAll();
             t.acquire(61, kOutside);
         },
         0x8CCC0109, "AcquireReq already pending for device by this application"},
        {"answer of an unreadable device",
         [](T& t) {
             t.acquire(61, kOutside);
             // The manager's failure code goes through to the client unchanged, and the text is
             // chosen by it: 0x8CCC0022 has a text of its own, while 0x8CCC0045 in the next row
             // gets the general one.
             t.sendSignal(t.answerFor(kOutside, 0x8CCC0022));
         },
         0x8CCC0022, "Error: Invalid DeviceName"},
        {"another failed answer",
         [](T& t) {
             t.acquire(61, kOutside);
             t.sendSignal(t.answerFor(kOutside, 0x8CCC0045));
         },
         0x8CCC0045, "Error in Acquire Device"},
        {"de-acquire of a device not in the table", [](T& t) { t.deacquire(61, kOutside); }, 0x8CCC0018,
         "device not in Acquired device list"},
        {"de-acquire without the right",
         [](T& t) {
             t.session()->userSettings().mbSuperProvider = false;
             t.deacquire(61, kListed);
         },
         0x8CCC0018, "device not in Acquired device list"},
        {"acquire of a listed remote device by an old client",
         [](T& t) {
             // The device is in the table, where an acquire would otherwise be answered at once,
             // so the refusal can come only from the client's version and the device type.
             t.addDevice("TAVIK1", CtiDeviceGroup_Controllable, "", 36235);
             t.setClientVersion(0xE0000);
             t.acquire(61, "TAVIK1");
         },
         0x8CCC0018, "Unsupported device type: Tavik Remote Device"},
    };
    for (const Refusal& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows change the rights, the version and the pending requests, so each one gets a fresh
        // session. GoogleTest has already run SetUp before the body and runs TearDown after it, so
        // the calls pair up: this TearDown ends the previous set-up, and the last SetUp is ended
        // by the framework.
        TearDown();
        SetUp();
        row.act(*this);
        const Written f = onlyFrame(kPduFailure);
        EXPECT_EQ(f.requestId(), 61u);
        EXPECT_EQ(f.result(), row.result);
        EXPECT_EQ(failureText(f), row.text);
        // A refusal replaces the normal response; a client that got both would see its request
        // answered twice.
        EXPECT_TRUE(writtenWithPdu(kPduAcquireResponse).empty());
        EXPECT_TRUE(writtenWithPdu(kPduDeAcquireResponse).empty());
    }
}

// An old client's de-acquire of a remote device gets the acquire side's
// refusal, and the device leaves the group all the same.
TEST_F(SessionAcquire, AnOldClientsDeAcquireOfARemoteDeviceIsRefusedAndTheDeviceStillLeaves)
{
    // The acquired group is the only one holding the device, so losing it takes the entry out of
    // the table.
    addDevice("TAVIK1", CtiDeviceGroup_AcquiredByApplication, "", 36235);
    setClientVersion(0xE0000);
    deacquire(62, "TAVIK1");
    const Written f = onlyFrame(kPduFailure);
    EXPECT_EQ(f.result(), 0x8CCC0018u);
    EXPECT_EQ(failureText(f), "Unsupported device type: Tavik Remote Device");
    EXPECT_FALSE(entry("TAVIK1"));
    // The release reaches the manager although the client is told of a failure, so the refusal
    // affects the answer and not the release.
    EXPECT_EQ(atManager("DeAcquireDeviceReq").size(), 1u);
}

// ---------------------------------------------------------------- acquire

TEST_F(SessionAcquire, ADeviceOfTheTableIsAnsweredAtOnceAndJoinsTheAcquiredGroup)
{
    // Without this the acquire would still be answered, but no user-changed event would follow.
    directoryNotices(true);
    acquire(70, kListed);
    const Written f = onlyFrame(kPduAcquireResponse);
    EXPECT_EQ(f.requestId(), 70u);
    EXPECT_EQ(f.result(), 0u);
    EXPECT_TRUE(entry(kListed)->mbAppAcquired);
    // The table already holds the device, so the session answers by itself and just adds the
    // acquired membership to the entry.
    EXPECT_TRUE(atManager("AcquireDeviceReq").empty());
    ASSERT_EQ(userChanged().size(), 1u);
    EXPECT_EQ(userChanged()[0].word(kOffChangeType), 262u);
    EXPECT_EQ(userChanged()[0].word(kOffControlFlags), 3u);
}

TEST_F(SessionAcquire, ADeviceOutsideTheTableIsAnsweredOnlyAfterItsSubscription)
{
    acquire(71, kOutside);
    ASSERT_EQ(atManager("AcquireDeviceReq").size(), 1u);
    const auto& q = static_cast<const AcquireDeviceReq&>(*atManager("AcquireDeviceReq")[0]);
    // The group travels with the request and comes back in the answer, so the session can tell an
    // acquire the client asked for from one that a directory change started.
    EXPECT_EQ(q.mDeviceGroup, static_cast<uint32_t>(CtiDeviceGroup_AcquiredByApplication));
    EXPECT_EQ(q.mCtiHandlerPid, sessionPid);
    // The acquire has an id for its answer to carry back. An acquire that no client asked for,
    // such as that of a renamed device, is sent with 0 instead.
    EXPECT_NE(q.mRequestId, 0u);

    sendSignal(answerFor(kOutside));
    // The manager's success alone completes nothing: the client hears nothing and the table has no
    // entry until the registration manager confirms the subscription. Answering earlier would tell
    // the client of a device whose registration changes are not yet being reported.
    EXPECT_TRUE(written().empty());
    ASSERT_EQ(probe("CTIDeviceRegManager").named("CtiSubscribeRegUnRegNotificationReq").size(), 1u);
    const auto& sub = static_cast<const CtiSubscribeRegUnRegNotificationReq&>(
        *probe("CTIDeviceRegManager").named("CtiSubscribeRegUnRegNotificationReq")[0]);
    EXPECT_EQ(sub.mSubscriptionType, RegUnRegSubscription_Device);
    EXPECT_EQ(std::string(sub.mDeviceName.c_str()), kOutside);
    EXPECT_FALSE(entry(kOutside));

    subscriptionAnswer(kOutside);
    const Written f = onlyFrame(kPduAcquireResponse);
    EXPECT_EQ(f.requestId(), 71u);
    ASSERT_TRUE(entry(kOutside));
    EXPECT_TRUE(entry(kOutside)->mbAppAcquired);
    // The handle is the one from the manager's answer, so the held answer is kept in full and not
    // just its result.
    EXPECT_EQ(entry(kOutside)->mLocalDeviceHandle, CCtiApiDeviceHandle(1, 8));
    // No directory notices asked for: no user-changed event.
    EXPECT_TRUE(userChanged().empty());
    // Completed: the next acquire is answered at once.
    clearAll();
    // If the first acquire were still pending, this one would be refused with 0x8CCC0109.
    acquire(72, kOutside);
    EXPECT_EQ(onlyFrame(kPduAcquireResponse).requestId(), 72u);
}

// Two held answers of one device: the client's acquire and a directory
// change's, each completed against its own waiting item in arrival order.
TEST_F(SessionAcquire, TwoHeldAnswersAreCompletedInArrivalOrder)
{
    // The directory filter must be on, because the second acquire has no client request behind it
    // and shows only as a user-changed event.
    directoryNotices(true);
    acquire(73, kOutside);
    directoryChange(CtiAddDeviceNotification, kOutside, "PKOUT");
    const auto acquires = atManager("AcquireDeviceReq");
    ASSERT_EQ(acquires.size(), 2u);
    // answerFor copies the id and group of the last matching request, which would give both
    // answers those of the directory change. Each answer therefore takes its own request's values:
    // the first the acquired group, the second the control list.
    for (const SdlSignal* s : acquires) {
        const auto& q = static_cast<const AcquireDeviceReq&>(*s);
        AcquireDeviceRes a = answerFor(kOutside);
        a.mRequestId = q.mRequestId;
        a.mDeviceGroup = q.mDeviceGroup;
        sendSignal(a);
    }
    // One confirmation completes both held answers. The client's acquire yields its response and
    // event 262, the directory change yields only event 1, which makes the three frames in this
    // order.
    subscriptionAnswer(kOutside);
    const std::vector<Written> frames = written();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].pdu(), kPduAcquireResponse);
    EXPECT_EQ(frames[0].requestId(), 73u);
    EXPECT_EQ(frames[1].word(kOffChangeType), 262u);
    EXPECT_EQ(frames[2].word(kOffChangeType), 1u);
    EXPECT_EQ(frames[2].word(kOffControlFlags), 3u);
    EXPECT_TRUE(entry(kOutside)->mbInControlList);
}

TEST_F(SessionAcquire, TheLimitAlarmComesAtEachTwentiethBeyondTheLimit)
{
    // The limit is set before the devices are added. The 99 fillers and the device from SetUp then
    // fill the table to exactly 100, so the first new acquire is the first one beyond the limit.
    MmmanService::setCTIMaxDevicesPerProvider(100);
    for (int k = 1; k < 100; ++k) addDevice(("SEPFILL" + std::to_string(k)).c_str(), CtiDeviceGroup_Controllable);
    std::vector<size_t> alarmedAt;
    for (int k = 0; k < 12; ++k) {
        const std::string name = "SEPNEW" + std::to_string(k);
        // Cleared before each acquire, so that a raised alarm belongs to the table size recorded
        // with it.
        alarms->raised.clear();
        acquire(100 + k, name.c_str());
        sendSignal(answerFor(name.c_str()));
        subscriptionAnswer(name.c_str());
        if (alarms->find("MaxDevicesPerProviderExceeded")) alarmedAt.push_back(session()->deviceTable().size());
    }
    // The twelve acquires take the table from 101 to 112 entries. A twentieth of 100 is 5, so the
    // alarm comes at 1, 6 and 11 devices beyond the limit and stays quiet in between.
    EXPECT_EQ(alarmedAt, (std::vector<size_t>{101, 106, 111}));

    // A limit of 0 turns the alarm off: the table grows to 113 entries and none is raised.
    MmmanService::setCTIMaxDevicesPerProvider(0);
    alarms->raised.clear();
    acquire(200, "SEPNEWLAST");
    sendSignal(answerFor("SEPNEWLAST"));
    subscriptionAnswer("SEPNEWLAST");
    EXPECT_FALSE(alarms->find("MaxDevicesPerProviderExceeded"));
}

// ---------------------------------------------------------------- de-acquire

TEST_F(SessionAcquire, ADeAcquiredDeviceStaysWhileAnotherGroupHoldsIt)
{
    directoryNotices(true);
    // SetUp gave the device its control-list membership and this adds the acquired one, so two
    // groups hold it when the de-acquire comes.
    acquire(80, kListed);
    clearAll();
    deacquire(81, kListed);
    EXPECT_EQ(onlyFrame(kPduDeAcquireResponse).requestId(), 81u);
    ASSERT_TRUE(entry(kListed));
    EXPECT_FALSE(entry(kListed)->mbAppAcquired);
    // The manager is asked to release a device only when its last group is gone. A release here
    // would take away a device the user still controls.
    EXPECT_TRUE(atManager("DeAcquireDeviceReq").empty());
    EXPECT_EQ(userChangedTypes(), (std::vector<uint32_t>{263}));
}

TEST_F(SessionAcquire, ADeviceOnlyAcquiredIsReleasedOnItsDeAcquire)
{
    addDevice(kOutside, CtiDeviceGroup_AcquiredByApplication);
    // The registration manager's record is cleared after the entry is added, so the exact
    // comparison below sees only what the de-acquire sends.
    clearRegistrar();
    deacquire(82, kOutside);
    EXPECT_EQ(onlyFrame(kPduDeAcquireResponse).requestId(), 82u);
    EXPECT_FALSE(entry(kOutside));
    // When the last group goes, both managers must be told: the registration subscription ends and
    // the device itself is released. One without the other would leave a subscription or a hold
    // for a device the table no longer has.
    EXPECT_EQ(atRegistrar(), (std::vector<std::string>{"CtiUnSubscribeRegUnRegNotificationReq"}));
    ASSERT_EQ(atManager("DeAcquireDeviceReq").size(), 1u);
    // This test never asked for directory notices, so the client gets the response alone.
    EXPECT_TRUE(userChanged().empty());
}

// ---------------------------------------------------------------- notices

TEST_F(SessionAcquire, ADeviceTakenAwayIsReportedAndLeavesTheTableAlone)
{
    DeAcquireDeviceNotify n;
    n.mDeviceName = kListed;
    sendSignal(n);
    const Written f = onlyFrame(kPduDeacquired);
    EXPECT_EQ(f.word(40), 1u);
    // The notice is passed on as an event only. The entry goes by a de-acquire, a directory change
    // or a deletion, not by this.
    EXPECT_TRUE(entry(kListed));
}

struct EMCase {
    const char* name;
    DeviceLoginStatus status;
    CtiDeviceRegistrationState state;
    // Joined in addition to the control-list group from SetUp; None leaves the entry as it is.
    CtiDeviceGroup extraGroup;
    bool filter;
    bool event;
};

// The first row meets all the conditions and gets the event. Each other row changes one thing
// against it, so a wrong result points to the condition that is no longer kept.
TEST_F(SessionAcquire, TheLoginStatusEventOnlyForAnUnregisteredDeviceNotHeldByALogin)
{
    const std::vector<EMCase> rows = {
        {"logout of an unregistered device", DeviceLoginStatus_Logout, DeviceState_UnRegistered, CtiDeviceGroup_None,
         true, true},
        {"login never", DeviceLoginStatus_Login, DeviceState_UnRegistered, CtiDeviceGroup_None, true, false},
        {"registered", DeviceLoginStatus_Logout, DeviceState_Registered, CtiDeviceGroup_None, true, false},
        {"held by the user's login", DeviceLoginStatus_Logout, DeviceState_UnRegistered, CtiDeviceGroup_UserLoggedIn,
         true, false},
        {"held by a profile", DeviceLoginStatus_Logout, DeviceState_UnRegistered, CtiDeviceGroup_ProfileLoggedIn, true,
         false},
        {"filter off", DeviceLoginStatus_Logout, DeviceState_UnRegistered, CtiDeviceGroup_None, false, false},
    };
    for (const EMCase& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        // Starts from an empty filter with just this flag, so the row does not depend on flags set
        // elsewhere.
        CCtiApiProviderEventFilter f;
        f.bDeviceEMLoginStatusChangeNotify = row.filter;
        session()->setProviderFilter(f);
        session()->providerDevices().updateDeviceState(CCtiApiDeviceName(kListed), row.state);
        if (row.extraGroup != CtiDeviceGroup_None)
            session()->providerDevices().addToGroup(CCtiApiDeviceName(kListed), row.extraGroup);
        CtiDeviceEMLoginStatusChangeNotify n;
        n.mDeviceName = kListed;
        n.mEMStatus = row.status;
        sendSignal(n);
        EXPECT_EQ(writtenWithPdu(kPduEMLoginStatus).size(), row.event ? 1u : 0u);
        // The status goes to the client as the notice gave it. The check stays inside the
        // condition because the other rows have no frame to read.
        if (row.event) { EXPECT_EQ(onlyFrame(kPduEMLoginStatus).word(40), static_cast<uint32_t>(row.status)); }
    }
}

// ---------------------------------------------------------------- directory changes

TEST_F(SessionAcquire, AnAddedDeviceOfTheTableJoinsTheControlListWithoutAnAcquire)
{
    directoryNotices(true);
    // Held only as acquired, so the control-list membership checked below can come from nothing
    // but the directory change.
    addDevice(kOutside, CtiDeviceGroup_AcquiredByApplication);
    clearAll();
    directoryChange(CtiAddDeviceNotification, kOutside);
    EXPECT_TRUE(atManager("AcquireDeviceReq").empty());
    EXPECT_TRUE(entry(kOutside)->mbInControlList);
    ASSERT_EQ(userChanged().size(), 1u);
    EXPECT_EQ(userChanged()[0].word(kOffChangeType), 1u);
    EXPECT_EQ(userChanged()[0].word(kOffControlFlags), 3u);
}

TEST_F(SessionAcquire, AnAddedDeviceOutsideTheTableComesAfterItsSubscription)
{
    directoryNotices(true);
    directoryChange(CtiAddDeviceNotification, kOutside, "PKOUT");
    ASSERT_EQ(atManager("AcquireDeviceReq").size(), 1u);
    const auto& q = static_cast<const AcquireDeviceReq&>(*atManager("AcquireDeviceReq")[0]);
    // An acquire started by the directory asks for the control-list group, where a client's own
    // acquire asks for the acquired group. Completion therefore ends in event 1 and the
    // control-list flag.
    EXPECT_EQ(q.mDeviceGroup, static_cast<uint32_t>(CtiDeviceGroup_Controllable));
    EXPECT_EQ(std::string(q.mDevicePkid.c_str()), "PKOUT");
    // The same two steps hold here as for a client's acquire: the manager's answer is kept back,
    // and entry and event appear together at the confirmation.
    sendSignal(answerFor(kOutside));
    EXPECT_TRUE(userChanged().empty());
    EXPECT_FALSE(entry(kOutside));
    subscriptionAnswer(kOutside);
    EXPECT_EQ(userChangedTypes(), (std::vector<uint32_t>{1}));
    EXPECT_TRUE(entry(kOutside)->mbInControlList);
}

TEST_F(SessionAcquire, ARemovalFindsTheDeviceByItsKeyOnly)
{
    directoryNotices(true);
    // The name matches an entry but the key does not, and nothing happens. Matching by name would
    // remove the device here.
    directoryChange(CtiDeAssociateDeviceNotification, kListed, "PKUNKNOWN");
    EXPECT_TRUE(entry(kListed));
    EXPECT_TRUE(userChanged().empty());

    // The key alone finds the device, although the name is a different one.
    directoryChange(CtiDeAssociateDeviceNotification, "SOMEOTHERNAME", "PKLISTED");
    EXPECT_FALSE(entry(kListed));
    EXPECT_EQ(atManager("DeAcquireDeviceReq").size(), 1u);
    ASSERT_EQ(userChangedTypes(), (std::vector<uint32_t>{2}));
    // A removed device is reported with no control flags, unlike the 3 sent when it joined.
    EXPECT_EQ(userChanged()[0].word(kOffControlFlags), 0u);
}

TEST_F(SessionAcquire, ARemoteDeviceIsNotReportedToAClientThatMayNotSeeIt)
{
    // 0xF0001 and 0xF0002 lie on either side of the version from which a client is told of remote
    // devices; 0x100000 checks that later versions stay included.
    for (uint32_t version : {0xF0001u, 0xF0002u, 0x100000u}) {
        SCOPED_TRACE(version);
        TearDown();
        SetUp();
        directoryNotices(true);
        setClientVersion(version);
        addDevice("TAVIK1", CtiDeviceGroup_AcquiredByApplication, "PKTAVIK", 36235);
        clearAll();
        // The device is already in the table, so the addition needs no acquire and the removal is
        // found by its key. A client that may see the device gets one event for each, which makes
        // 2.
        directoryChange(CtiAddDeviceNotification, "TAVIK1");
        directoryChange(CtiDeAssociateDeviceNotification, "TAVIK1", "PKTAVIK");
        EXPECT_EQ(userChanged().size(), version == 0xF0001u ? 0u : 2u);
    }
}

TEST_F(SessionAcquire, ADeletedUserClosesTheProviderSilentlyWithoutTheFilter)
{
    for (bool filter : {true, false}) {
        SCOPED_TRACE(filter);
        TearDown();
        SetUp();
        directoryNotices(filter);
        directoryChange(CtiUserDeleteNotification, "");
        EXPECT_EQ(userChangedTypes(), filter ? std::vector<uint32_t>{8} : std::vector<uint32_t>{});
        // The filter decides only whether event 8 is sent. The provider shuts down in both cases.
        ASSERT_EQ(state(), CTIHandler::shutting_down());
        // The provider closes for the user's deletion.
        ASSERT_FALSE(writtenWithPdu(kPduClosedEvent).empty());
        EXPECT_EQ(writtenWithPdu(kPduClosedEvent).back().word(32), 5u);
    }
}

TEST_F(SessionAcquire, ALoginOfATableDeviceSetsItsGroupsAndTellsOnce)
{
    directoryNotices(true);
    // The entry starts with the login membership so that the change below, which names only the
    // profile in 0x2, has something to take away.
    session()->providerDevices().addToGroup(CCtiApiDeviceName(kListed), CtiDeviceGroup_UserLoggedIn);
    directoryChange(CtiAddDeviceByEMNotification, kListed, "", 0x2);
    EXPECT_TRUE(entry(kListed)->mbControlledProfileActive);
    // The change's types replace the login and profile memberships instead of adding to them: 0x2
    // sets the profile and clears the user's login.
    EXPECT_FALSE(entry(kListed)->mbUserLoggedIn);
    EXPECT_EQ(userChangedTypes(), (std::vector<uint32_t>{257}));
    EXPECT_TRUE(atManager("AcquireDeviceReq").empty());

    for (bool filter : {true, false}) {
        // The passes share one session, so the frames are cleared and the filter is set again
        // before each. The profile is already active, yet the change is still told when the filter
        // asks for it.
        clearAll();
        directoryNotices(filter);
        directoryChange(CtiAddDeviceByAddProfileNotification, kListed, "", 0x2);
        EXPECT_EQ(userChanged().size(), filter ? 1u : 0u);
    }
}

// A logout waits for the device's login state; the answer Logout removes
// the device a login alone held, an old client first hearing it unregistered.
TEST_F(SessionAcquire, ALogoutWaitsForTheLoginStateAndThenRemovesTheDevice)
{
    directoryNotices(true);
    setClientVersion(0xA0000);
    // The login is the only thing that holds the device, so the logout will leave it in no group.
    // The registered state set next is what the old client must first hear ended.
    addDevice(kOutside, CtiDeviceGroup_UserLoggedIn);
    session()->providerDevices().updateDeviceState(CCtiApiDeviceName(kOutside), DeviceState_Registered);
    clearAll();
    clearRegistrar();
    directoryChange(CtiRemoveDeviceByEMNotification, kOutside);
    // The change by itself is not taken as a finished logout. The session asks for the login
    // state, and until the answer comes the client hears nothing and the entry stays.
    EXPECT_EQ(atRegistrar(), (std::vector<std::string>{"CtiDeviceLoginStatusReq"}));
    EXPECT_TRUE(written().empty());

    // Login means that the logout has not taken effect yet, so the change goes on waiting and is
    // not dropped.
    loginStatus(kOutside, DeviceLoginStatus_Login, DeviceRegistration_Registered);
    EXPECT_TRUE(written().empty());
    EXPECT_TRUE(entry(kOutside));

    loginStatus(kOutside, DeviceLoginStatus_Logout, DeviceRegistration_Registered);
    const std::vector<Written> frames = written();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].pdu(), kPduUnRegistered);
    EXPECT_EQ(frames[0].word(64), 3u);
    EXPECT_EQ(frames[1].word(kOffChangeType), 258u);
    EXPECT_FALSE(entry(kOutside));

    // Nothing waits any more.
    clearAll();
    // The wait ended with the first Logout. If it were still held, this answer would report the
    // logout a second time.
    loginStatus(kOutside, DeviceLoginStatus_Logout, DeviceRegistration_Registered);
    EXPECT_TRUE(written().empty());
}

// A login's acquire answer waits for the login state; a device that joined
// the control list meanwhile keeps that membership, so a later logout
// leaves it with the client.
TEST_F(SessionAcquire, ALoginAcquireKeepsADeviceThatJoinedTheTableMeanwhile)
{
    directoryNotices(true);
    // The device is not in the table, so this login passes three waits in turn: the manager's
    // answer, the subscription confirmation and the login state.
    directoryChange(CtiAddDeviceByEMNotification, kOutside, "", 0x1);
    ASSERT_EQ(atManager("AcquireDeviceReq").size(), 1u);
    sendSignal(answerFor(kOutside));
    clearRegistrar();
    subscriptionAnswer(kOutside);
    EXPECT_EQ(atRegistrar(), (std::vector<std::string>{"CtiDeviceLoginStatusReq"}));
    EXPECT_TRUE(userChanged().empty());

    // The device gets into the table by another way while the login still waits. Completion must
    // add the login to this entry; a fresh entry in its place would lose the control-list
    // membership.
    addDevice(kOutside, CtiDeviceGroup_Controllable);
    loginStatus(kOutside, DeviceLoginStatus_Login, DeviceRegistration_Registered);
    ASSERT_TRUE(entry(kOutside));
    EXPECT_TRUE(entry(kOutside)->mbInControlList);
    EXPECT_TRUE(entry(kOutside)->mbUserLoggedIn);
    EXPECT_EQ(userChangedTypes(), (std::vector<uint32_t>{257}));

    clearAll();
    directoryChange(CtiRemoveDeviceByEMNotification, kOutside);
    loginStatus(kOutside, DeviceLoginStatus_Logout, DeviceRegistration_Unregistered);
    ASSERT_TRUE(entry(kOutside));
    // The logout takes away only the login membership. The control list still holds the device, so
    // the entry stays although the client gets event 258.
    EXPECT_FALSE(entry(kOutside)->mbUserLoggedIn);
    EXPECT_EQ(userChangedTypes(), (std::vector<uint32_t>{258}));
}

// A change that waits for the login state also goes on when the device's
// next registration or unregistration notice tells it.
TEST_F(SessionAcquire, AWaitingLoginOrLogoutGoesOnAtTheDevicesNextRegistrationNotice)
{
    struct Row {
        const char* name;
        CtiChangeNotificationType change;
        DeviceLoginStatus answered;         // the login-status answer, which leaves it waiting
        // Sends the notice that ends the wait. It is called twice per row, the second time to show
        // that nothing is left waiting.
        std::function<void(SessionAcquire&)> notice;
        uint32_t eventType;
    };
    const Row rows[] = {
        {"logout, then unregistered", CtiRemoveDeviceByEMNotification, DeviceLoginStatus_Login,
         [](SessionAcquire& t) {
             CtiDeviceUnRegisterNotify n;
             n.deviceName = kOutside;
             n.unRegisterReason = CtiDeviceUnRegisterReason_Reset;
             // The notice still says Login, and the logout completes all the same: an
             // unregistration is enough by itself to end the wait of a logout.
             n.mLoginStatus = DeviceLoginStatus_Login;
             t.sendSignal(n);
         },
         258},
        {"login, then registered logged in", CtiAddDeviceByEMNotification, DeviceLoginStatus_Logout,
         [](SessionAcquire& t) {
             CtiDeviceRegisterNotifyWithLineInfo n;
             n.mDeviceAndLineInfoMsg.mDeviceName = kOutside;
             n.mDeviceAndLineInfoMsg.mRegistrationStatus = CtiDeviceRegistrationStatus_Registered;
             // For a login the notice must say that the device is registered and logged in. The
             // Logout answered before it left the change waiting.
             n.mLoginStatus = DeviceLoginStatus_Login;
             t.sendSignal(n);
         },
         257},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        directoryNotices(true);
        // A logout needs an entry to act on, so one is added. A login starts outside the table and
        // must first pass the acquire and the subscription before it reaches the login-state wait.
        if (row.change == CtiRemoveDeviceByEMNotification) {
            addDevice(kOutside, CtiDeviceGroup_UserLoggedIn);
            directoryChange(row.change, kOutside);
        } else {
            directoryChange(row.change, kOutside, "", 0x1);
            ASSERT_EQ(atManager("AcquireDeviceReq").size(), 1u);
            sendSignal(answerFor(kOutside));
            subscriptionAnswer(kOutside);
        }
        const std::vector<std::string> asked = atRegistrar();
        // Searched for and not compared as a whole list, because the login row also has its
        // subscription request in the record.
        EXPECT_NE(std::find(asked.begin(), asked.end(), "CtiDeviceLoginStatusReq"), asked.end());
        loginStatus(kOutside, row.answered, DeviceRegistration_Registered);
        EXPECT_TRUE(userChanged().empty());

        row.notice(*this);
        EXPECT_EQ(userChangedTypes(), (std::vector<uint32_t>{row.eventType}));
        // The login leaves the device in the table. The logout removes it, as the login was its
        // only group.
        EXPECT_EQ(entry(kOutside).has_value(), row.eventType == 257);

        // Nothing waits any more: a second notice tells the client nothing new.
        clearAll();
        row.notice(*this);
        EXPECT_TRUE(userChanged().empty());
    }
}

// ---------------------------------------------------------------- withdrawn permissions

TEST_F(SessionAcquire, WithdrawnPermissionsCloseTheDevicesThatNeedThemAccessFirst)
{
    // name, features, roll-over mode
    const std::vector<std::tuple<const char*, uint32_t, uint32_t>> devices = {
        {"SEPBOTH", 0x1, 2}, {"SEPXFER", 0x1, 0}, {"SEPROLL", 0, 1}, {"SEPPLAIN", 0x2, 0}};
    // Feature 0x1 ties a device to the transfer and conference permission, and a roll-over mode
    // other than 0 to the roll-over permission. SEPBOTH needs both and SEPPLAIN neither.
    for (const auto& [name, features, rollOver] : devices) {
        AppDeviceInfo e;
        e.mDeviceSupportsFeature = features;
        e.mOutboundCallRollOverMode = rollOver;
        session()->providerDevices().add(CCtiApiDeviceName(name), CtiDeviceGroup_Controllable, e, false);
    }
    // The session must hold both permissions first, because only a permission that was there can
    // be withdrawn.
    session()->userSettings().mUserPermAndSysC = UserSettings::kXfrConfControl | UserSettings::kRollOverControl;
    clearAll();
    DbCtiUserChangeNotify change;
    change.mUserSettings[0] = session()->userSettings();
    // The rest of the settings is copied from the session, so the lost permissions are the only
    // difference the notice brings.
    change.mUserSettings[0].mUserPermAndSysC = 0;
    sendSignal(change);
    std::vector<std::string> closed;
    for (const SdlSignal* s : atManager("CtiCloseDeviceAndLineReq")) {
        const auto& c = static_cast<const CtiCloseDeviceAndLineReq&>(*s);
        EXPECT_EQ(c.mCtiHandlerPid, sessionPid);
        closed.emplace_back(c.mDeviceName.c_str());
    }
    // Each withdrawn permission makes its own pass over the table, so SEPBOTH is closed in both
    // and the total is 2 + 2 = 4. The sets compare each pass without regard to the order inside
    // it, while the position of the pairs shows that the access permission is handled first.
    ASSERT_EQ(closed.size(), 4u);
    EXPECT_EQ((std::set<std::string>{closed[0], closed[1]}), (std::set<std::string>{"SEPBOTH", "SEPXFER"}));
    EXPECT_EQ((std::set<std::string>{closed[2], closed[3]}), (std::set<std::string>{"SEPBOTH", "SEPROLL"}));
    // The table itself is not changed.
    EXPECT_TRUE(entry("SEPXFER"));
}

}  // namespace
