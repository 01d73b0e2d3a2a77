// The provider open and the login chain of a session: provider init and
// open as the client sees them, the login check, the user's settings and the
// login history answered by probes in the roles of the directory and the
// database processes, the outcome events read at their frame offsets, and
// every failure as a row.

#include "signals/SignalsCtiDirectory.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsRegManager.h"
#include "tests/server/SessionFixture.h"

using namespace session_test;

namespace {
// The tests pick the session's written frames out by these numbers through writtenWithPdu. The
// close request further down goes the other way: a test sends it as the client's frame.
constexpr uint32_t kPduInitResponse = 311;
constexpr uint32_t kPduOpenResponse = 4;
constexpr uint32_t kPduOpenOutcome = 126;   // completed (word 32 = 0) or failed (word 32 = the reason)
// One number ties the whole login together. openRequest puts it in the open, answerLogin repeats
// it, and the tests expect 57 back in the open response, the login check, word 36 of the outcome
// event and, as the text "57", in the alarm.
constexpr uint32_t kOpenSequence = 57;
constexpr uint32_t kPduCloseRequest = 9;
// The content plays no part in the expectations; the init test compares the size alone, 6 bytes,
// with word 80 of the init response.
const unsigned char kServerCert[] = {0x30, 0x82, 0x01, 0x0a, 0x02, 0x01};

// The cast is unchecked, so the caller must already have picked the signal by its name. The
// reference lives no longer than the signal the probe holds.
template <class T>
const T& as(const SdlSignal& s)
{
    return static_cast<const T&>(s);
}

// Builds the open that the other cases vary. The plugin name is in mixed case with an ending,
// which pluginTypeOf still accepts, and a request timer of 0 leaves the choice of the timeout to
// the service.
CtiProviderOpenReq openRequest(CtiAuthenticationType type = AuthType_UserName, const wchar_t* login = L"ctiapp")
{
    CtiProviderOpenReq open;
    open.mAsyncResp = kOpenSequence;
    open.mLoginId = login;
    // An array of characters rather than a string literal, so no closing zero is counted: sizeof
    // gives 6, the password length the directory's probe is expected to see.
    const unsigned char password[] = {'s', 'e', 'c', 'r', 'e', 't'};
    open.mPassword.set(password, sizeof password);
    open.mWantServerHeartbeat = 30;
    open.mCtiRequestTimer = 0;
    open.mPluginName = "orvextsp.EXE";
    open.mAuthType = type;
    // Only the two token types carry a ticket. An open by user name leaves the field as it was
    // constructed.
    if (type == AuthType_SingleSignOn || type == AuthType_SSOCookie) open.mSingleSignOnTicket = "ticket-text";
    return open;
}

// Settings that let a login through on the plain port. With security set, the user is let through
// on port 2749, or on 2748 when the cluster's security mode is 0. The park monitor flag shows up
// again as word 64 of the completed event.
UserSettings ctiUser(bool security = false)
{
    UserSettings u;
    u.mbCTIEnabled = true;
    u.mbSecurityEnabled = security;
    u.mbCallParkDnMonitor = true;
    u.mUserId = L"ctiapp";
    return u;
}

// A text item of a written frame: the (offset, size) pair at slot.
std::string textAt(const Written& w, size_t slot)
{
    const uint32_t offset = w.word(slot), size = w.word(slot + 4);
    // The size is tested before the frame is indexed, because an empty item at the very end of the
    // frame would have no byte to point at. A test that sees an empty text can't tell an absent
    // item from one reaching past the frame.
    if (size == 0 || offset + size > w.bytes.size()) return std::string();
    // Going through c_str() cuts the text at its first zero, so a terminator counted in the item's
    // size doesn't spoil a comparison with a plain literal.
    return std::string(reinterpret_cast<const char*>(&w.bytes[offset]), size).c_str();
}

// Plays the processes around one session. A test drives the login by calling the answer helpers in
// the order the session asks: login check, settings, then, for a certificate client, the history,
// and last the discovery.
class LoginTest : public SessionTest {
protected:
    // Also called from inside tests, after TearDown, to give every row of a table a new session.
    // Whatever a row changes in the service settings below must therefore be set again here.
    void SetUp() override
    {
        SessionTest::SetUp();
        // Emptied after the base set-up, so that the alarms and the application id a test finds
        // come from its own session.
        alarms->raised.clear();
        alarms->applicationId.clear();
        // The init test removes this certificate for its first half and relies on the next SetUp
        // to put it back for the second.
        MmmanService::saveDorvaneCert(kServerCert, sizeof kServerCert);
        MmmanService::setClusterSecurityMode(1);
        // The limit behind the two duplicate rows of the history test: with 2 reconnects the
        // answer stays "duplicate", with 3 it becomes "compromised".
        MmmanService::setInstanceIdRetryCount(3);
        MmmanService::setClusterId("PlexorCluster");
        // The directory's probe has to run before a session sends its login check, hence the drain
        // straight after the start.
        probes["Directory"] = Probe::startAs("Directory");
        rt.drain();
    }

    // Provider open, released by the manager, answered by the directory.
    void openAndCheck(const CtiProviderOpenReq& open = openRequest())
    {
        sendSignal(open);
        // The open alone leaves the session waiting; the login check goes to the directory only
        // after this release, so the two signals can't change places.
        sendSignal(CtiProceedWithAppLogin());
    }
    // With the defaults this is a successful login: result 0, no text, and no user name, which
    // leaves the session with the login id of the open. The 12 days come back as word 96 of the
    // completed event.
    void answerLogin(uint32_t result = 0, const char* text = "", const wchar_t* user = L"")
    {
        CtiLoginCheckRes answer;
        answer.mResult = result;
        answer.mSequenceNumber = kOpenSequence;
        answer.mErrorDescription = text;
        answer.mLoginUserID = user;
        answer.mNoOfDaysPwdToExpire = 12;
        sendSignal(answer);
    }
    // The result is signed here while the codes are unsigned. A caller casts, which keeps the
    // bits: 0x8CCC0058 travels as a negative number and is expected in the event as 0x8CCC0058
    // again.
    void answerSettings(const UserSettings& settings, int32_t result = 0)
    {
        CtiUserSettingsRes answer;
        answer.mCtiUserSettings = settings;
        answer.mResult = result;
        sendSignal(answer);
    }
    void answerHistory(uint32_t result)
    {
        CtiDbVerifyUserLoginHistoryRes answer;
        answer.mResult = result;
        sendSignal(answer);
    }
    // The discovery of a user without devices: the subscription answered,
    // both lists ending empty.
    void discoverNoDevice()
    {
        // Needs a session whose settings were accepted and that isn't a light weight open. A
        // failed ASSERT leaves just this helper; the calling test goes on and fails at its own
        // checks of the state.
        ASSERT_EQ(state(), CTIHandler::initializing());
        // The subscription is answered before the two list requests are looked up, since the probe
        // is read at that moment and not later.
        sendSignal(CtiSubscribeRegUnRegNotificationRes(CTIDeviceName(), 0));
        const auto fetches = probe("CTIDbAccess").named("CtiDbDeviceListFetchReq");
        const auto logged = probe("CTIDbAccess").named("DbLoggedInDeviceListReq");
        ASSERT_EQ(fetches.size(), 1u);
        ASSERT_EQ(logged.size(), 1u);
        CtiDbDeviceListFetchRes controlList;
        // The handle is copied from the session's own request, so that the answer belongs to the
        // enumeration the session started. No device is filled in, which makes this an empty list.
        controlList.mEnumerationHandle = as<CtiDbDeviceListFetchReq>(*fetches[0]).mEnumerationHandle;
        sendSignal(controlList);
        DbNoMoreLoggedInDeviceList none;
        none.mEnumHandle = as<DbLoggedInDeviceListReq>(*logged[0]).mEnumHandle;
        sendSignal(none);
    }
    // The one open outcome event the client got.
    Written outcome()
    {
        const auto events = writtenWithPdu(kPduOpenOutcome);
        // A fatal ASSERT can't stand in a function that returns a value, so the count is an
        // EXPECT, and an empty frame is returned when there was no event.
        EXPECT_EQ(events.size(), 1u);
        return events.empty() ? Written{} : events[0];
    }
    // Reads the first shutdown request only. None is returned when no request was made, so a test
    // that wants a refusal must compare with a specific reason.
    CtiShutdownReason shutdownReason()
    {
        const auto requests = probe("CTIDbAccess").named("CtiHandlerShutdownRequest");
        return requests.empty() ? CtiShutdownReason_None : as<CtiHandlerShutdownRequest>(*requests[0]).mShutdownReason;
    }
};

}  // namespace

TEST_F(LoginTest, AUserNameLoginWithoutInitReachesReadyThroughEveryStep)
{
    // Without a provider init the open leads to the waiting state; after an init the same open
    // leads to init_complete_await_auth instead, as the next test shows.
    createSession();
    sendSignal(openRequest());
    const auto responses = writtenWithPdu(kPduOpenResponse);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].requestId(), kOpenSequence);
    EXPECT_EQ(responses[0].result(), 0u);
    EXPECT_EQ(responses[0].word(48), 30u);   // client heartbeat: the requested one
    EXPECT_EQ(responses[0].word(52), 30u);
    EXPECT_EQ(responses[0].word(56), kRequestTimeout);   // a request timer of 0 takes the service's
    EXPECT_EQ(state(), CTIHandler::waiting());

    sendSignal(CtiProceedWithAppLogin());
    EXPECT_EQ(state(), CTIHandler::authenticating());
    const auto checks = probe("Directory").named("CtiLoginCheckReq");
    ASSERT_EQ(checks.size(), 1u);
    const auto& check = as<CtiLoginCheckReq>(*checks[0]);
    EXPECT_TRUE(check.mLogin == L"ctiapp");
    EXPECT_EQ(check.mPassword.length(), 6u);
    EXPECT_EQ(check.mSequenceNumber, kOpenSequence);
    EXPECT_EQ(check.mAuthType, AuthType_UserName);

    answerLogin();
    EXPECT_EQ(state(), CTIHandler::verifying());
    // SetUp cleared this id, so the value was set during this login: the login id, the address and
    // the port joined by hyphens.
    EXPECT_EQ(alarms->applicationId, "ctiapp-127.0.0.1-40000");
    const auto settings = probe("CTIDbAccess").named("CtiUserSettingsReq");
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0]->mPriority, kHighPriority);
    EXPECT_TRUE(as<CtiUserSettingsReq>(*settings[0]).mUserId == L"ctiapp");

    answerSettings(ctiUser());
    EXPECT_EQ(probe("CTIDbAccess").named("ProviderSubscriptionRegNotify").size(), 1u);
    EXPECT_EQ(probe("CTIDeviceRegManager").named("CtiSubscribeRegUnRegNotificationReq").size(), 1u);
    EXPECT_TRUE(writtenWithPdu(kPduOpenOutcome).empty());   // not before the discovery ends
    discoverNoDevice();
    EXPECT_EQ(state(), CTIHandler::ready());
    const auto completed = probe("Plexor").named("CtiProviderOpenCompleted");
    ASSERT_EQ(completed.size(), 1u);
    // The manager recognises the session's client by the connection, so the notice has to carry
    // the socket's process id.
    EXPECT_EQ(as<CtiProviderOpenCompleted>(*completed[0]).mConnHandle.mConnectionPid, socket().processId());

    const Written event = outcome();
    EXPECT_EQ(event.word(32), 0u);
    EXPECT_EQ(event.word(36), kOpenSequence);
    // A true flag is written as a word with all bits set, not as 1.
    EXPECT_EQ(event.word(64), 0xFFFFFFFFu);   // park numbers monitored
    EXPECT_EQ(event.word(96), 12u);   // days until the password expires
    EXPECT_EQ(textAt(event, 104), "PlexorCluster");
    const RaisedAlarm* opened = alarms->find("CtiProviderOpened");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->params.at("SeqNumber"), "57");
    EXPECT_EQ(opened->params.at("LoginUserId"), "ctiapp");
    EXPECT_EQ(alarms->find("CtiProviderOpenFailure"), nullptr);
}

TEST_F(LoginTest, ProviderInitAnswersWithANonceAndTheServerCertificateThenWaitsForTheOpen)
{
    createSession();
    CtiProviderInitReq init;
    init.mAsyncResp = 8;
    init.mPluginName = "OrvexJTAPI";
    sendSignal(init);
    const auto answers = writtenWithPdu(kPduInitResponse);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].requestId(), 8u);
    // 32 hexadecimal digits and 4 hyphens make 36 characters; textAt has already dropped a
    // terminator, if the size counts one.
    EXPECT_EQ(textAt(answers[0], 68).size(), 36u);   // a UUID text
    EXPECT_EQ(answers[0].word(80), sizeof kServerCert);
    EXPECT_EQ(state(), CTIHandler::init_complete_await_provopen());

    sendSignal(openRequest());
    EXPECT_EQ(state(), CTIHandler::init_complete_await_auth());
    sendSignal(CtiProceedWithAppLogin());
    const auto checks = probe("Directory").named("CtiLoginCheckReq");
    ASSERT_EQ(checks.size(), 1u);
    // The nonce handed to the client must be the one the directory gets with the login check, or
    // the two sides would work with different values.
    EXPECT_EQ(std::string(as<CtiLoginCheckReq>(*checks[0]).mNonce.c_str()), textAt(answers[0], 68));
}

TEST_F(LoginTest, AnInitWithoutServerCertificateIsRefusedAndAnInitNeverFollowedClosesSilently)
{
    MmmanService::saveDorvaneCert(nullptr, 0);
    createSession();
    CtiProviderInitReq init;
    init.mAsyncResp = 8;
    sendSignal(init);
    ASSERT_EQ(writtenWithPdu(kPduInitResponse).size(), 1u);
    EXPECT_EQ(writtenWithPdu(kPduInitResponse)[0].result(), 0x8CCC0000u);
    EXPECT_EQ(state(), CTIHandler::shutting_down());
    EXPECT_EQ(shutdownReason(), static_cast<CtiShutdownReason>(CtiHandlerShutdownReason_ProviderOpenFailure));
    // A second session within one test needs a new fixture. The pair must end with SetUp, because
    // the framework calls TearDown once more after the body.
    TearDown();
    SetUp();

    createSession();
    sendSignal(init);
    EXPECT_EQ(state(), CTIHandler::init_complete_await_provopen());
    // No open follows the init, and 5,000 ms later the session gives up. As there was no open,
    // there is no open number to report and no outcome event is written.
    advanceThrough(5000);
    EXPECT_EQ(state(), CTIHandler::shutting_down());
    EXPECT_TRUE(writtenWithPdu(kPduOpenOutcome).empty());
}

// Opens refused before the login: the response carries the code and the
// session closes with the reason given.
TEST_F(LoginTest, OpensRefusedBeforeTheLogin)
{
    struct Case {
        const char* name;
        bool requireProtected;
        bool init;
        CtiAuthenticationType type;
        bool keyData;
        // 0 means the open is accepted. The reason below is compared for refused rows only.
        uint32_t result;
        CtiHandlerShutdownReason reason;
    };
    // With protection required, a plain password is refused with or without an init, and key data
    // after an init gets through. The single sign-on row passes under the same rule without
    // either. The cookie is refused for its port although protection is off.
    const Case cases[] = {
        {"plain password, no init", true, false, AuthType_UserName, false, 0x8CCC0050, CtiHandlerShutdownReason_ProviderOpenFailure},
        {"plain password after init", true, true, AuthType_UserName, false, 0x8CCC0050, CtiHandlerShutdownReason_ProviderOpenFailure},
        {"protected password after init", true, true, AuthType_UserName, true, 0, CtiHandlerShutdownReason_None},
        {"ticket, no init", true, false, AuthType_SingleSignOn, false, 0, CtiHandlerShutdownReason_None},
        {"plain password allowed", false, false, AuthType_UserName, false, 0, CtiHandlerShutdownReason_None},
        {"cookie on the plain port", false, false, AuthType_SSOCookie, false, 0x8CCC0138,
         CtiHandlerShutdownReason_AuthenticationTypeOnUnSupportedPort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MmmanService::setRequirePublicKeyEncryption(c.requireProtected);
        createSession();
        if (c.init) {
            CtiProviderInitReq init;
            sendSignal(init);
        }
        CtiProviderOpenReq open = openRequest(c.type);
        if (c.keyData) {
            const unsigned char key[] = {1, 2, 3, 4};
            open.mAsymmetricEncryptedKeyData.set(key, sizeof key);
        }
        sendSignal(open);
        const auto responses = writtenWithPdu(kPduOpenResponse);
        ASSERT_EQ(responses.size(), 1u);
        EXPECT_EQ(responses[0].result(), c.result);
        if (c.result) {
            EXPECT_EQ(state(), CTIHandler::shutting_down());
            EXPECT_EQ(shutdownReason(), static_cast<CtiShutdownReason>(c.reason));
        } else {
            // The state after an accepted open depends on whether an init came first, so the row
            // checks only that the session didn't close.
            EXPECT_NE(state(), CTIHandler::shutting_down());
        }
        TearDown();
        SetUp();
    }
}

// Every failure after the open: the failure event's reason and text, the
// session's end and the alarm.
TEST_F(LoginTest, LoginFailuresEndInTheFailureEvent)
{
    // Tells how far the other processes answer. Check answers nothing and leaves the refusal to
    // the session itself, Directory stops after the login answer, Settings goes one step further,
    // and Timeout lets the clock run instead.
    enum class Step { Check, Directory, Settings, Timeout };
    struct Case {
        const char* name;
        unsigned port;
        const wchar_t* login;
        Step step;
        uint32_t directory;
        const char* directoryText;
        UserSettings settings;
        uint32_t settingsResult;
        unsigned securityMode;
        uint32_t reason;   // 0: the login succeeds
        const char* text;
    };
    UserSettings notCti = ctiUser();
    notCti.mbCTIEnabled = false;
    // A text from the directory wins over the built-in one: 0x8CCC0060 gives "Wrong password" when
    // the directory says so, and the table's sentence when the session refuses an empty login id
    // itself.
    const Case cases[] = {
        {"no login id", 2748, L"", Step::Check, 0, "", ctiUser(), 0, 1, 0x8CCC0060,
         "Directory login failed - invalid user credentials."},
        {"directory refusal with its text", 2748, L"ctiapp", Step::Directory, 0x8CCC0060, "Wrong password", ctiUser(),
         0, 1, 0x8CCC0060, "Wrong password"},
        {"directory refusal without text", 2748, L"ctiapp", Step::Directory, 0x8CCC005E, "", ctiUser(), 0, 1,
         0x8CCC005E, "Directory login failed - directory temporary unavailable."},
        {"other directory result", 2748, L"ctiapp", Step::Directory, 0x8CCC1234, "", ctiUser(), 0, 1, 0x8CCC1234,
         "Directory login failed."},
        {"no login answer", 2748, L"ctiapp", Step::Timeout, 0, "", ctiUser(), 0, 1, 0x8CCC0075,
         "Directory login failed - timeout"},
        {"settings refusal", 2748, L"ctiapp", Step::Settings, 0, "", ctiUser(), 0x8CCC0058, 1, 0x8CCC0058,
         "Invalid User settings"},
        {"user without security on the TLS port", 2749, L"ctiapp", Step::Settings, 0, "", ctiUser(false), 0, 1,
         0x8CCC00D0, "User not authorized for security"},
        {"security user on the plain port, secure cluster", 2748, L"ctiapp", Step::Settings, 0, "", ctiUser(true), 0,
         1, 0x8CCC00D1, "User connected on an invalid port"},
        {"security user on the plain port, open cluster", 2748, L"ctiapp", Step::Settings, 0, "", ctiUser(true), 0, 0,
         0, ""},
        {"user not enabled for CTI", 2748, L"ctiapp", Step::Settings, 0, "", notCti, 0, 1, 0x8CCC005F,
         "Directory login failed - User not present in Standard CTI Users group."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the session exists, so that the whole login runs under the row's mode.
        MmmanService::setClusterSecurityMode(c.securityMode);
        createSession(c.port);
        openAndCheck(openRequest(AuthType_UserName, c.login));
        if (c.step == Step::Timeout) {
            advanceThrough(10000);   // the login check waits at least 10 s
        } else if (c.step != Step::Check) {
            // Rows that fail at the settings carry directory result 0 and no text, so this answer
            // lets them pass on to the next step.
            answerLogin(c.directory, c.directoryText);
            if (c.step == Step::Settings) answerSettings(c.settings, static_cast<int32_t>(c.settingsResult));
        }
        if (c.reason == 0) {
            discoverNoDevice();
            EXPECT_EQ(state(), CTIHandler::ready());
        } else {
            const Written event = outcome();
            EXPECT_EQ(event.word(32), c.reason);
            EXPECT_EQ(event.word(36), kOpenSequence);
            EXPECT_EQ(textAt(event, 56), c.text);
            EXPECT_EQ(state(), CTIHandler::shutting_down());
            EXPECT_EQ(shutdownReason(), static_cast<CtiShutdownReason>(CtiHandlerShutdownReason_ProviderOpenFailure));
            const RaisedAlarm* failed = alarms->find("CtiProviderOpenFailure");
            ASSERT_NE(failed, nullptr);
            // The alarm shows the code in decimal: 0x8CCC0060 is expected as "2362179680".
            EXPECT_EQ(failed->params.at("Reason"), std::to_string(c.reason));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(LoginTest, ATokenLoginTakesTheUserTheDirectoryNamesAndShowsItInTheEvent)
{
    createSession();
    // The open names no login id, which a user name login would be refused for. Here the user
    // comes from the directory's answer, and the manager and the settings request must both get
    // that name.
    openAndCheck(openRequest(AuthType_SingleSignOn, L""));
    const auto checks = probe("Directory").named("CtiLoginCheckReq");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(std::string(as<CtiLoginCheckReq>(*checks[0]).mSingleSignOnTicket.c_str()), "ticket-text");
    answerLogin(0, "", L"sso-user");
    const auto renamed = probe("Plexor").named("CtiUpdateUserNameForSSONotify");
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_TRUE(as<CtiUpdateUserNameForSSONotify>(*renamed[0]).mLoginUserID == L"sso-user");
    EXPECT_TRUE(as<CtiUserSettingsReq>(*probe("CTIDbAccess").named("CtiUserSettingsReq")[0]).mUserId == L"sso-user");
    answerSettings(ctiUser());
    discoverNoDevice();
    EXPECT_EQ(state(), CTIHandler::ready());
    EXPECT_EQ(outcome().word(32), 0u);
}

TEST_F(LoginTest, ALightWeightOpenIsReadyWithoutDiscovery)
{
    createSession();
    CtiProviderOpenReq open = openRequest();
    open.mbLightWeightProviderOpen = true;
    openAndCheck(open);
    answerLogin();
    answerSettings(ctiUser());
    // Ready follows straight from the settings answer. discoverNoDevice would fail here, because
    // it expects the initializing state and a subscription to answer.
    EXPECT_EQ(state(), CTIHandler::ready());
    EXPECT_EQ(outcome().word(32), 0u);
    EXPECT_TRUE(probe("CTIDeviceRegManager").named("CtiSubscribeRegUnRegNotificationReq").empty());
    EXPECT_EQ(probe("Plexor").named("CtiProviderOpenCompleted").size(), 1u);
}

// A client with a certificate name has its login history checked before the
// discovery; the refusals of the history end the session with their reasons.
TEST_F(LoginTest, TheLoginHistoryOfACertificateClient)
{
    struct Case {
        const char* name;
        uint32_t result;
        unsigned retries;
        uint32_t reason;   // of the failure event; 0: the login completes
        const char* text;
        CtiHandlerShutdownReason shutdown;
    };
    // The retry count matters for the duplicate result alone: 2 is below the limit of 3 and keeps
    // 0x8CCC00D7, while 3 reaches it and turns the reported code into 0x8CCC00D9 with its own
    // shutdown reason.
    const Case cases[] = {
        {"recorded", 0, 0, 0, "", CtiHandlerShutdownReason_None},
        {"invalid certificate", 0x8CCC00D8, 0, 0x8CCC00D8, "Invalid Certificate Used",
         CtiHandlerShutdownReason_QLMXInfoUnavailable},
        {"duplicate, retries left", 0x8CCC00D7, 2, 0x8CCC00D7, "Duplicate Certificate Used",
         CtiHandlerShutdownReason_DuplicateCertUsed},
        {"duplicate, retries used up", 0x8CCC00D7, 3, 0x8CCC00D9, "Certificate Compromised",
         CtiHandlerShutdownReason_CertificateCompromised},
        {"compromised", 0x8CCC00D9, 0, 0x8CCC00D9, "Certificate Compromised",
         CtiHandlerShutdownReason_CertificateCompromised},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These fixture members describe the client and have to be filled before createSession.
        // The certificate name is what brings the history check into the login.
        x509Name = "/CN=ctiapp";
        instanceId = "A1B2C3";
        reconnectRetryCount = c.retries;
        // The manager's CTI server nodes: 3 in service, 4 gone out of service.
        CtiZqList nodes;
        nodes.NodeInSvc(3);
        nodes.NodeInSvc(4);
        nodes.NodeOutOfSvc(4);
        ctiList = std::make_shared<CtiZqListShare>();
        ctiList->publish(nodes);
        // The TLS port and a user with security belong together; either one alone would be refused
        // at the settings, before any history is asked for.
        createSession(2749);
        openAndCheck();
        answerLogin();
        answerSettings(ctiUser(true));
        const auto history = probe("Db").named("CtiDbVerifyUserLoginHistory");
        ASSERT_EQ(history.size(), 1u);
        const auto& request = as<CtiDbVerifyUserLoginHistory>(*history[0]).varDbVerifyUserLoginHistory;
        EXPECT_EQ(request.mNodeId, sessionPid.nodeId());
        EXPECT_STREQ(request.mInstanceId.c_str(), "A1B2C3");
        EXPECT_TRUE(request.mAppLoginUserId == L"ctiapp");
        EXPECT_EQ(request.mReconnectRedirCount, c.retries);
        EXPECT_FALSE(request.mIsThirdPartyCert);   // no certificate of its own given
        EXPECT_FALSE(request.mIsChainVerified);
        EXPECT_EQ(request.mX509peerCert_PubKeyLen, 0);
        EXPECT_TRUE(request.mCTIList.IsNodeInService(3));
        // The two questions differ: node 4 is still known to the list after going out of service,
        // but it no longer counts as in service.
        EXPECT_TRUE(request.mCTIList.CheckNodeInService(4));
        EXPECT_FALSE(request.mCTIList.IsNodeInService(4));
        EXPECT_EQ(state(), CTIHandler::verifying());
        answerHistory(c.result);
        // Only the recorded row goes on to the discovery. The refused ones have their outcome
        // event already.
        if (c.reason == 0) discoverNoDevice();
        const Written event = outcome();
        EXPECT_EQ(event.word(32), c.reason);
        if (c.reason) {
            EXPECT_EQ(textAt(event, 56), c.text);
            EXPECT_EQ(shutdownReason(), static_cast<CtiShutdownReason>(c.shutdown));
            ASSERT_NE(alarms->find("CtiProviderClosed"), nullptr);
            EXPECT_EQ(alarms->find("CtiProviderClosed")->params.at("Reason"), std::to_string(c.shutdown));
            // A refused login holds no row, so its clean-up frees none: the
            // row is the other session's.
            EXPECT_TRUE(probe("Db").named("CtiResetNodeIDandState").empty());
        } else {
            EXPECT_EQ(state(), CTIHandler::ready());
            // The session that holds the row frees it when it ends.
            sendFrame(frame(kPduCloseRequest, {31}));
            const auto reset = probe("Db").named("CtiResetNodeIDandState");
            ASSERT_EQ(reset.size(), 1u);
            EXPECT_STREQ(as<CtiResetNodeIDandState>(*reset[0]).varResetNodeIDandState.mInstanceId.c_str(), "A1B2C3");
        }
        instanceId = CCtiApiInstanceId();
        ctiList.reset();
        x509Name.clear();
        reconnectRetryCount = 0;
        TearDown();
        SetUp();
    }
}

// Needs no session, so it runs without the fixture. Plugin names match in any case and with the
// .EXE ending, but not with other characters added, and a null name is an invalid type. A code
// without a text of its own gets the general sentence.
TEST(LoginTables, PluginKindsAndResultTexts)
{
    EXPECT_EQ(session::pluginTypeOf("OrvexTsp"), Orvex_TSP_Plugin);
    EXPECT_EQ(session::pluginTypeOf("orvextsp.EXE"), Orvex_TSP_Plugin);
    EXPECT_EQ(session::pluginTypeOf("ORVEXJTAPI"), Orvex_JTAPI_Plugin);
    EXPECT_EQ(session::pluginTypeOf("OrvexTsp2"), INVALID_PLUGIN_TYPE);
    EXPECT_EQ(session::pluginTypeOf(nullptr), INVALID_PLUGIN_TYPE);
    EXPECT_STREQ(session::loginResultText(0x8CCC0140), "OCSP verification fails");
    EXPECT_STREQ(session::loginResultText(0x8CCC0001), "Directory login failed.");
}
