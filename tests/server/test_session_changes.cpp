// A ready session's configuration changes: the user-changed event with its
// notification type, the closing reason a lost right gives (the last of
// super provider, security and CTI wins), the park-number event, the
// restricted numbers passed on, the automatic pickup change under the
// client's filter, and certificate-profile changes in every state.

#include "signals/SignalsChangeNotifyPools.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsZQStation.h"
#include "tests/server/SessionFixture.h"

using namespace session_test;

namespace {
constexpr uint32_t kPduUserChanged = 115;
constexpr uint32_t kPduParkChanged = 151;
// The user-changed event: its type word, and the offset word of its
// capabilities element, whose flags and words lie 4 bytes apart; a true
// flag is all ones.
constexpr size_t kAtType = 32;
constexpr size_t kAtCapabilities = 48;
constexpr size_t kCapSuperProvider = 0, kCapParkMonitor = 8, kCapMonitoring = 16, kCapPermissions = 28,
                 kCapAutoPickup = 32;
constexpr uint32_t kTrue = 0xFFFFFFFF;

// The starting point of most tests: CTI, security and both permission bits, but no super provider.
// A test changes a copy of it, so the difference between the two is exactly what the session
// should notice.
UserSettings fullRights()
{
    UserSettings u;
    u.mbCTIEnabled = true;
    u.mbSecurityEnabled = true;
    u.mUserPermAndSysC = UserSettings::kXfrConfControl | UserSettings::kRollOverControl;
    return u;
}

class SessionChanges : public SessionTest {
protected:
    // A ready session whose user holds these settings; what setting them
    // wrote is forgotten.
    void openWith(const UserSettings& user)
    {
        // The order matters: the settings need an open provider, and what the client was sent is
        // cleared last, so that the tests count only the events of their own change.
        openProvider();
        sendUser(user);
        socket().received.clear();
    }
    void sendUser(const UserSettings& user)
    {
        DbCtiUserChangeNotifyMsg msg;
        msg.mCount = 1;
        msg.mUserSettings[0] = user;
        sendSignal(DbCtiUserChangeNotify(msg));
    }
    std::vector<uint32_t> userChangedTypes()
    {
        std::vector<uint32_t> out;
        for (const Written& w : writtenWithPdu(kPduUserChanged)) out.push_back(w.word(kAtType));
        return out;
    }
    // Reads in two steps: the word at 48 tells where the element starts, and the field lies at its
    // distance from there. If that word holds 100, the park monitor flag is at 108.
    static uint32_t capability(const Written& w, size_t at) { return w.word(w.word(kAtCapabilities) + at); }
    // The reason the closed provider event gives, or -1 while open.
    int shutdownReason()
    {
        // A session that is closing but wrote no closed event gives -1 as well, so a test that
        // expects a reason fails then.
        if (state() != CTIHandler::shutting_down()) return -1;
        const std::vector<Written> events = writtenWithPdu(kPduClosedEvent);
        return events.empty() ? -1 : static_cast<int>(events.back().word(32));
    }
    // Gives the next case a new session. The alarm list is cleared between the two calls, so it
    // has to outlive TearDown. The framework's own TearDown at the end matches the last SetUp made
    // here.
    void restart()
    {
        TearDown();
        alarms->raised.clear();
        SetUp();
    }
    void profileNotice(CtiDbModificationType type, uint32_t userState)
    {
        CtiQLMXChangeNotify n;
        n.mDbModificationType = type;
        n.mUserState = static_cast<CtiUserState>(userState);
        sendSignal(n);
    }
};
}  // namespace

TEST_F(SessionChanges, ASettingsChangeTellsTheClientWhatChangedAndClosesOnALostRight)
{
    struct Case {
        const char* what;
        // A plain function pointer, so the changes in the table are lambdas without captures.
        void (*change)(UserSettings&);
        // An empty list means no event at all, while {0} means one event whose type word names no
        // change.
        std::vector<uint32_t> types;   // the user-changed events sent
        int reason;                    // -1: the provider stays open
    };
    const Case cases[] = {
        {"super provider granted", [](UserSettings& u) { u.mbSuperProvider = true; }, {16}, -1},
        {"calling number and park monitoring", [](UserSettings& u) {
             // The type word adds up its changes: 32 for the calling number and 64 for park
             // monitoring give 96.
             u.mbModifyingCallingNumber = true;
             u.mbCallParkDnMonitor = true;
         }, {96}, -1},
        {"call monitoring alone", [](UserSettings& u) { u.mbCallMonitoringEnabled = true; }, {0}, -1},
        {"roll-over bit alone", [](UserSettings& u) { u.mUserPermAndSysC = UserSettings::kXfrConfControl; }, {0}, -1},
        {"device control removed", [](UserSettings& u) { u.mUserPermAndSysC = 0; }, {0}, -1},
        {"security removed", [](UserSettings& u) { u.mbSecurityEnabled = false; }, {},
         CtiHandlerShutdownReason_UnAuthorizedForTLS},
        {"CTI and security removed", [](UserSettings& u) {
             // Two rights are lost at once, and the reason has to be the one for CTI, not the one
             // for security.
             u.mbCTIEnabled = false;
             u.mbSecurityEnabled = false;
         }, {}, CtiHandlerShutdownReason_StandardCTIEnabledPermissionsRemoved},
        {"CTI removed with call recording", [](UserSettings& u) {
             // The recording right is a change the client is told of, so an event goes out
             // although the same notice closes the provider.
             u.mbCTIEnabled = false;
             u.mbCallRec = true;
         }, {0}, CtiHandlerShutdownReason_StandardCTIEnabledPermissionsRemoved},
        {"nothing watched", [](UserSettings& u) { u.mAppCount = 3; }, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openWith(fullRights());
        UserSettings next = fullRights();
        c.change(next);
        sendUser(next);
        EXPECT_EQ(userChangedTypes(), c.types);
        EXPECT_EQ(shutdownReason(), c.reason);
        restart();
    }
}

TEST_F(SessionChanges, LosingSuperProviderClosesWithoutAnEvent)
{
    UserSettings super = fullRights();
    super.mbSuperProvider = true;
    openWith(super);
    // The new settings differ only in the super provider flag. Gaining that right sends an event
    // of type 16, losing it sends none and closes the provider.
    sendUser(fullRights());
    EXPECT_TRUE(userChangedTypes().empty());
    EXPECT_EQ(shutdownReason(), CtiHandlerShutdownReason_SuperProviderDisabled);
}

TEST_F(SessionChanges, TheEventCarriesTheNewSettingsAndTheStoredParameters)
{
    // The pickup flag of the event comes from this stored parameter; the user settings sent below
    // do not carry it.
    MmmanService::setAutoCallPickupEnabled(true);
    openWith(fullRights());
    UserSettings next = fullRights();
    next.mbSuperProvider = true;
    next.mbCallParkDnMonitor = true;
    next.mbCallMonitoringEnabled = true;
    next.mUserPermAndSysC = UserSettings::kXfrConfControl;
    sendUser(next);
    const std::vector<Written> events = writtenWithPdu(kPduUserChanged);
    ASSERT_EQ(events.size(), 1u);
    const Written& e = events[0];
    // Super provider and park monitoring add 16 and 64. Call monitoring and the dropped roll-over
    // bit add nothing to the type and show only in the capabilities.
    EXPECT_EQ(e.word(kAtType), 16u + 64u);
    EXPECT_EQ(capability(e, kCapSuperProvider), kTrue);
    EXPECT_EQ(capability(e, kCapParkMonitor), kTrue);
    EXPECT_EQ(capability(e, kCapMonitoring), kTrue);
    EXPECT_EQ(capability(e, kCapPermissions), UserSettings::kXfrConfControl);
    EXPECT_EQ(capability(e, kCapAutoPickup), kTrue);
    // The new settings are the session's: the same notice again changes nothing.
    sendUser(next);
    // The count stays at the one event of the first notice.
    EXPECT_EQ(writtenWithPdu(kPduUserChanged).size(), 1u);
}

TEST_F(SessionChanges, ParkAndRestrictedNumberChanges)
{
    openWith(fullRights());
    CtiDbChangeNotify notice;
    notice.mChangeNotifyType = DbChangeNotify_ParkDN;
    sendSignal(notice);
    EXPECT_EQ(writtenWithPdu(kPduParkChanged).size(), 1u);
    notice.mChangeNotifyType = DbChangeNotify_DNRestricted;
    sendSignal(notice);
    // This change goes on to the device and line manager instead of the client.
    EXPECT_EQ(probe("CTIDeviceLineMgr").named("CtiDbChangeNotify").size(), 1u);
    // A numbering-plan change is only traced.
    notice.mChangeNotifyType = DbChangeNotify_NumPlan;
    sendSignal(notice);
    // Counts everything written to the client: the park event is still the only one, so neither of
    // the two later notices reached it.
    EXPECT_EQ(written().size(), 1u);
    EXPECT_EQ(probe("CTIDeviceLineMgr").named("CtiDbChangeNotify").size(), 1u);
    EXPECT_EQ(state(), CTIHandler::ready());
}

TEST_F(SessionChanges, TheAutoPickupChangeReachesOnlyAClientWhoseFilterAsks)
{
    for (const bool asks : {true, false}) {
        SCOPED_TRACE(asks);
        openWith(fullRights());
        CCtiApiProviderEventFilter filter;
        filter.bAutoCallPickupEnabledNotify = asks;
        session()->setProviderFilter(filter);
        sendSignal(CtiDbChangeAutoPickupEnabledChangedNotify());
        // The same notice is sent in both rounds; only the filter decides whether the event with
        // type 261 follows.
        EXPECT_EQ(userChangedTypes(), asks ? std::vector<uint32_t>{261} : std::vector<uint32_t>{});
        restart();
    }
}

TEST_F(SessionChanges, ACertificateProfileChangeClosesTheProviderInEveryState)
{
    struct Case {
        const char* what;
        CtiDbModificationType type;
        uint32_t userState;
        bool event;   // the user-changed event with type 128
        int reason;
    };
    // The kind of modification is looked at first: a delete closes whatever the state, an update
    // closes only with state 2 or 3, and an insert does nothing even with state 3.
    const Case cases[] = {
        {"deleted", CtiDbModification_Delete, 1, true, CtiHandlerShutdownReason_QLMXInfoUnavailable},
        {"in use elsewhere", CtiDbModification_Update, 2, false, CtiHandlerShutdownReason_DuplicateCertUsed},
        {"compromised", CtiDbModification_Update, 3, false, CtiHandlerShutdownReason_CertificateCompromised},
        {"update of another state", CtiDbModification_Update, 1, false, -1},
        {"insert", CtiDbModification_Insert, 3, false, -1},
    };
    for (const Case& c : cases)
        for (const bool ready : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (ready ? " when ready" : " while logging in"));
            if (ready)
                openWith(fullRights());
            else
                createSession();
            // createSession leaves the session before its login, and the results have to be the
            // same there as in the ready state.
            profileNotice(c.type, c.userState);
            EXPECT_EQ(userChangedTypes(), c.event ? std::vector<uint32_t>{128} : std::vector<uint32_t>{});
            EXPECT_EQ(shutdownReason(), c.reason);
            if (c.reason >= 0) {
                const RaisedAlarm* closed = alarms->find("CtiProviderClosed");
                ASSERT_NE(closed, nullptr);
                EXPECT_EQ(closed->params.at("IPAddress"), "127.0.0.1");
                EXPECT_EQ(closed->params.at("IPv6Address"), "");
                // The connection is named by the instance number of the session's process.
                EXPECT_EQ(closed->params.at("CTIconnectionId"), std::to_string(sessionPid.instance()));
            }
            restart();
        }
}

TEST_F(SessionChanges, WhileClosingOnlyADeleteStillTellsTheClientAndTheCleanUpRunsOnce)
{
    openWith(fullRights());
    profileNotice(CtiDbModification_Update, 2);
    ASSERT_EQ(state(), CTIHandler::shutting_down());
    const size_t alarmsBefore = alarms->raised.size();
    // The session is already closing for another reason, so a second update raises no further
    // alarm.
    profileNotice(CtiDbModification_Update, 3);
    EXPECT_EQ(alarms->raised.size(), alarmsBefore);
    profileNotice(CtiDbModification_Delete, 1);
    EXPECT_EQ(userChangedTypes(), std::vector<uint32_t>{128});
    // The delete adds one alarm of its own and, as in the other states, the event with type 128.
    EXPECT_EQ(alarms->raised.size(), alarmsBefore + 1);
    // One clean-up: the pickup manager hears of the closing session once.
    EXPECT_EQ(probe("CTIPickupMgr").named("CtiClearSubscriptions").size(), 1u);
}
