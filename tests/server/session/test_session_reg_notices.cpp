// Registration notices of the provider's devices: the reason tables, the
// event each notice gives a client by its open and its version, the notices
// held back during the discovery and sent in paced batches after it; the
// client's frames read at the offsets of their layouts.

#include "server/session/RegistrationReasons.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "tests/server/session/DiscoveryFixture.h"

using namespace session_test;

namespace {
// Feeds provider signals to a session and compares the frames it writes to the client, and its
// device table entries, with expected values. The two RegistrationReasons tests call the reason
// functions directly, with an old entry, a fresh entry and a lambda that collects trace texts. The
// other tests use the Notices fixture, which walks a session through its discovery in a fixed
// order: login, subscription answer, control list packets, logged-in devices, acquire answers. A
// notice sent before the last acquire answer meets a session still in discovery, and a later one
// meets a ready session. Tests that loop over cases rebuild the session between passes.
constexpr uint32_t kPduRegistered = 15;
constexpr uint32_t kPduUnRegistered = 129;
constexpr uint32_t kPduRegisteredWithLines = 280;
constexpr uint32_t kPduLineInfo = 279;
constexpr uint32_t kPduAddressChanged = 295;

// ---------------------------------------------------------------- the reason tables

AppDeviceInfo hoteling(bool allowed, const wchar_t* user, bool justAcquired = false)
{
    // The other members keep their defaults, and the trace texts of the unregistration table show
    // two of them: deviceType=255 and dbDeviceId=0.
    AppDeviceInfo e;
    e.mbHotelingAllowed = allowed;
    e.mLoginUserId = user;
    e.mbJustAcquired = justAcquired;
    return e;
}

TEST(RegistrationReasons, RegistrationAsTheTableSays)
{
    // One call and its outcome. With present false the function gets a null old entry, and the old
    // member is ignored. userAfter is the user id left in the fresh entry, which the function may
    // rewrite: in the first row bob goes in and an empty id comes out.
    struct Row {
        const char* name;
        bool present;
        AppDeviceInfo old;
        AppDeviceInfo fresh;
        CtiDeviceRegisterReason reason;
        const wchar_t* userAfter;
        size_t traces;
    };
    // Rows are best read in pairs. Ann on both sides gives Reset, but the same pair gives Unknown
    // when the old entry is marked just acquired, so that mark outweighs the comparison of users.
    // Going from ann to bob is a Login like going from nobody to bob, but it leaves two traces
    // because ann's logout was never seen.
    const Row rows[] = {
        {"no hoteling either side", true, hoteling(false, L"ann"), hoteling(false, L"bob"), CtiDeviceRegisterReason_Unknown, L"", 0},
        {"same user", true, hoteling(true, L"ann"), hoteling(true, L"ann"), CtiDeviceRegisterReason_Reset, L"ann", 0},
        {"both empty", true, hoteling(true, L""), hoteling(true, L""), CtiDeviceRegisterReason_Reset, L"", 0},
        {"user gone", true, hoteling(true, L"ann"), hoteling(true, L""), CtiDeviceRegisterReason_Logout, L"", 0},
        {"new user, old one missed", true, hoteling(true, L"ann"), hoteling(true, L"bob"), CtiDeviceRegisterReason_Login, L"bob", 2},
        {"new user after nobody", true, hoteling(true, L""), hoteling(true, L"bob"), CtiDeviceRegisterReason_Login, L"bob", 0},
        {"hoteling off, nobody was in", true, hoteling(true, L""), hoteling(false, L""), CtiDeviceRegisterReason_Reset, L"", 0},
        {"hoteling off, someone was in", true, hoteling(true, L"ann"), hoteling(false, L""), CtiDeviceRegisterReason_Logout, L"", 0},
        {"hoteling on, nobody", true, hoteling(false, L""), hoteling(true, L""), CtiDeviceRegisterReason_Reset, L"", 0},
        {"hoteling on, a user", true, hoteling(false, L""), hoteling(true, L"bob"), CtiDeviceRegisterReason_Login, L"bob", 0},
        {"just acquired", true, hoteling(true, L"ann", true), hoteling(true, L"ann"), CtiDeviceRegisterReason_Unknown, L"ann", 0},
        {"absent entry", false, AppDeviceInfo(), hoteling(true, L"bob"), CtiDeviceRegisterReason_Login, L"bob", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> traces;
        // The function writes to the entry it is given and the rows are const, so each pass works
        // on a copy.
        AppDeviceInfo fresh = r.fresh;
        const auto reason = session::checkDeviceRegisterReason(r.present ? &r.old : nullptr, fresh,
                                                               [&](const char*, const std::string& t) { traces.push_back(t); });
        EXPECT_EQ(reason, r.reason);
        // The expected id goes through the same 128-unit string type and the same conversion as
        // the actual one, so both sides are compared in one form.
        EXPECT_EQ(fresh.mLoginUserId.toUTF8(true), CCtiApiUnicodeString<128u>(r.userAfter).toUTF8(true));
        // A fatal check, because traces[0] is read next. The fixed text with ann fits since just
        // one row expects traces.
        ASSERT_EQ(traces.size(), r.traces);
        if (r.traces) {
            EXPECT_EQ(traces[0], "*** Logout event has been missed *** Old Device Info: bHotelingFlag=1 loginUserId=ann");
        }
    }
}

TEST(RegistrationReasons, UnregistrationAsTheTableSays)
{
    // Same layout as the registration rows, except that the first trace text is compared instead
    // of the number of traces. An empty firstTrace stands for a row that leaves no trace.
    struct Row {
        const char* name;
        bool present;
        AppDeviceInfo old;
        AppDeviceInfo fresh;
        CtiApiDeviceUnRegisterReason reason;
        const wchar_t* userAfter;
        const char* firstTrace;
    };
    // The outcomes differ from the registration table for the same entries. Ann followed by bob is
    // a Logout here, not a Login, and the fresh user is emptied even though it arrived as bob.
    // When hoteling differs between the two sides, the reason stays Unknown and the fresh user is
    // kept, whichever side has it on.
    const Row rows[] = {
        {"absent entry", false, AppDeviceInfo(), hoteling(true, L"bob"), CtiDeviceUnRegisterReason_Unknown, L"bob",
         "*** Device entry not found *** : device name=SEP1"},
        {"no hoteling, a stale user", true, hoteling(false, L"ann"), hoteling(false, L"bob"),
         CtiDeviceUnRegisterReason_Unknown, L"",
         "*** Login UserId should be empty *** Old Device Info: deviceType=255 dbDeviceId=0 bHotelingFlag=0 loginUserId=ann"},
        {"no hoteling, nobody", true, hoteling(false, L""), hoteling(false, L"bob"), CtiDeviceUnRegisterReason_Unknown, L"", ""},
        {"same user", true, hoteling(true, L"ann"), hoteling(true, L"ann"), CtiDeviceUnRegisterReason_Reset, L"ann", ""},
        {"user gone", true, hoteling(true, L"ann"), hoteling(true, L""), CtiDeviceUnRegisterReason_Logout, L"", ""},
        {"another user", true, hoteling(true, L"ann"), hoteling(true, L"bob"), CtiDeviceUnRegisterReason_Logout, L"",
         "*** Login/Logout event has been missed ***Old Device Info:deviceType=255 dbDeviceId=0 bHotelingFlag=1 loginUserId=ann"},
        {"a user after nobody", true, hoteling(true, L""), hoteling(true, L"bob"), CtiDeviceUnRegisterReason_Unknown, L"",
         "*** Login/Logout event has been missed ***Old Device Info:deviceType=255 dbDeviceId=0 bHotelingFlag=1 loginUserId="},
        {"hoteling off", true, hoteling(true, L"ann"), hoteling(false, L"ann"), CtiDeviceUnRegisterReason_Unknown, L"ann", ""},
        {"hoteling on", true, hoteling(false, L""), hoteling(true, L"bob"), CtiDeviceUnRegisterReason_Unknown, L"bob", ""},
        {"just acquired", true, hoteling(true, L"ann", true), hoteling(true, L"ann"), CtiDeviceUnRegisterReason_Unknown, L"ann", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> traces;
        AppDeviceInfo fresh = r.fresh;
        // The reason passed in is Unknown for each row, so a Reset or Logout that comes back can
        // only be the result of comparing the two entries.
        const auto reason = session::checkDeviceUnRegisterReason(
            "SEP1", r.present ? &r.old : nullptr, fresh, CtiDeviceUnRegisterReason_Unknown,
            [&](const char*, const std::string& t) { traces.push_back(t); });
        EXPECT_EQ(reason, r.reason);
        EXPECT_EQ(fresh.mLoginUserId.toUTF8(true), CCtiApiUnicodeString<128u>(r.userAfter).toUTF8(true));
        EXPECT_EQ(traces.empty() ? std::string() : traces[0], r.firstTrace);
    }
}

// ---------------------------------------------------------------- a session with devices

class Notices : public Discovery {
protected:
    // The base fixture is set up first and both filters are then switched on. A test that wants
    // one off clears it before it logs in, as the unregistered filter test does.
    void SetUp() override
    {
        Discovery::SetUp();
        providerFilter.bDeviceRegistered = true;
        providerFilter.bDeviceUnRegistered = true;
    }
    // Ready with deviceName(0) .. deviceName(n-1) in the control list and
    // "EMDEVICE" held only through the user's login.
    void readyWith(unsigned n, bool oldFetch = false, bool loggedInDevice = false)
    {
        loginToDiscovery(oldFetch);
        answerSubscription();
        // The control list goes out in packets of up to 100 names, and the last argument says
        // whether more follow. For n = 250 the packets are 0 with 100 and more, 100 with 100 and
        // more, 200 with 50 and no more. For n = 100 the single packet is already the last.
        for (unsigned first = 0; first < n; first += 100)
            controlPacket(first, std::min(100u, n - first), first + 100 < n);
        // With no devices the loop above sends nothing, so an empty closing packet has to end the
        // list.
        if (n == 0) controlPacket(0, 0, false);
        if (loggedInDevice) loggedInPacket({{"EMDEVICE", 0x1}}, false); else noMoreLoggedIn();
        // The number of acquires is read again on each pass, so a request that appears in response
        // to an earlier answer is answered as well.
        for (size_t k = 0; k < acquires().size(); ++k) answerAcquire(k);
    }
    // Content 6 counts in these tests as a notice with registration information and content 8 as
    // one with lines only. The do-not-disturb option of 2 is there to be found again in the device
    // table after the notice has been handled.
    static CtiDeviceRegisterNotifyWithLineInfo registration(const std::string& name, uint32_t content = 6)
    {
        CtiDeviceRegisterNotifyWithLineInfo n;
        n.mDeviceAndLineInfoMsg.mDeviceName = name.c_str();
        n.mDeviceAndLineInfoMsg.mEventContent = content;
        n.mDeviceAndLineInfoMsg.mRegistrationStatus = CtiDeviceRegistrationStatus_Registered;
        n.mDeviceAndLineInfoMsg.mDeviceInfoDynamic.mDNDOption = 2;
        return n;
    }
    static CtiDeviceUnRegisterNotify unregistration(const std::string& name,
                                                    CtiApiDeviceUnRegisterReason reason = CtiDeviceUnRegisterReason_Reset)
    {
        CtiDeviceUnRegisterNotify n;
        n.deviceName = name.c_str();
        n.unRegisterReason = reason;
        return n;
    }
    CtiDeviceRegistrationState stateOf(const std::string& name)
    {
        // A device without an entry reads as 99, which keeps a missing entry apart from one that
        // is present in DeviceState_Unknown.
        AppDeviceInfo e;
        return entry(name, e) ? e.mDeviceState : static_cast<CtiDeviceRegistrationState>(99);
    }
    size_t events(uint32_t pdu) { return writtenWithPdu(pdu).size(); }
    // The client's device events in order, as their frame numbers.
    std::vector<uint32_t> deviceEvents()
    {
        // The order is that of writing, and other frames, the address event among them, are left
        // out. Tests can therefore compare the whole list and catch an unexpected extra event as
        // well as a missing one.
        std::vector<uint32_t> out;
        for (const Written& w : written())
            for (uint32_t pdu : {kPduRegistered, kPduUnRegistered, kPduRegisteredWithLines, kPduLineInfo})
                if (w.pdu() == pdu) out.push_back(pdu);
        return out;
    }
};

}  // namespace

// Which event a registration gives, by the client's fetch and the device's
// membership.
TEST_F(Notices, TheEventOfARegistrationByFetchKindAndMembership)
{
    struct Row {
        const char* name;
        bool oldFetch;
        const char* device;
        const char* profile;
        uint32_t content;
        uint32_t pdu;   // 0: no event
        CtiDeviceRegistrationState after;
    };
    // The event and the table are judged separately. An old-fetch client gets no event for a
    // lines-only notice, yet the entry becomes Registered. For a device held only through the
    // login, a notice without a profile changes neither. The control list device is written out as
    // SEP100000, so these rows depend on what deviceName(0) returns.
    const Row rows[] = {
        {"new fetch, controllable", false, "SEP100000", "", 6, kPduRegisteredWithLines, DeviceState_Registered},
        {"new fetch, lines only", false, "SEP100000", "", 8, kPduRegisteredWithLines, DeviceState_Registered},
        {"old fetch, registration information", true, "SEP100000", "", 6, kPduRegistered, DeviceState_Registered},
        {"old fetch, lines only", true, "SEP100000", "", 8, 0, DeviceState_Registered},
        {"login only, no profile", false, "EMDEVICE", "", 6, 0, DeviceState_Unknown},
        {"login only, with a profile", false, "EMDEVICE", "profile-pkid", 6, kPduRegisteredWithLines,
         DeviceState_Registered},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        readyWith(1, r.oldFetch, true);
        ASSERT_EQ(state(), CTIHandler::ready());
        auto n = registration(r.device, r.content);
        n.mDeviceAndLineInfoMsg.mDeviceRegistrationInfo.mProfilePkid = r.profile;
        sendSignal(n);
        EXPECT_EQ(deviceEvents(), r.pdu ? std::vector<uint32_t>{r.pdu} : std::vector<uint32_t>{});
        EXPECT_EQ(stateOf(r.device), r.after);
        // Frames and entries of one row must not be counted in the next, so the session is torn
        // down and built again. Ending the pass with SetUp also leaves a live fixture for the
        // TearDown that GoogleTest runs after the test body.
        TearDown();
        SetUp();
    }
}

// An old-fetch client hears a registration with line information as the
// registered event a plain register notice gives, the notice's members at
// their places; the same notice kept through the discovery gives the same.
TEST_F(Notices, AnOldFetchRegisteredEventCarriesTheNoticesRegistration)
{
    // One notice object serves both passes, so the frame written while ready and the frame written
    // from the queue are held to the same expected words.
    auto n = registration(deviceName(0));
    CCtiApiDeviceRegistrationInfo& reg = n.mDeviceAndLineInfoMsg.mDeviceRegistrationInfo;
    n.mDeviceAndLineInfoMsg.mDeviceInfoDynamic.mbHotelingAllowed = true;
    reg.mTerminateMedia = static_cast<CtiApiMediaTerminationType>(2);
    reg.mEncodingType = 3;
    reg.mCtiControllable = 1;
    reg.mIPv4Addr = 0x0A000002;
    reg.mActiveIpAddrMode = static_cast<CtiIpAddrMode>(1);
    reg.mUserDeviceCapabilityPolicy = 6;
    reg.mAppDeviceCapabilityPolicy = 5;
    // Byte offsets in the registered frame with the value expected at each. The hoteling flag is
    // set to true in the notice but is expected as a word of all ones, not as 1.
    const struct {
        const char* member;
        uint32_t offset, value;
    } words[] = {
        {"hoteling", 44, 0xFFFFFFFFu}, {"terminate media", 72, 2},          {"encoding", 76, 3},
        {"cti control", 80, 1},        {"IPv4", 84, 0x0A000002},            {"address mode", 96, 1},
        {"user policy", 100, 6},       {"application policy", 104, 5},
    };
    for (bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept through the discovery" : "while ready");
        if (kept) {
            loginToDiscovery(true);
            answerSubscription();
            // Two devices are listed so that the discovery can be held open: the first acquire is
            // answered, the notice arrives, and only the answer for the second device lets the
            // session open and send what it kept.
            controlPacket(0, 2, false);
            noMoreLoggedIn();
            answerAcquire(0);
            sendSignal(n);
            answerAcquire(1);
        } else {
            readyWith(1, true);
            sendSignal(n);
        }
        const auto frames = writtenWithPdu(kPduRegistered);
        ASSERT_EQ(frames.size(), 1u);
        for (const auto& w : words) EXPECT_EQ(frames[0].word(w.offset), w.value) << w.member;
        TearDown();
        SetUp();
    }
}

TEST_F(Notices, ARegisteredWithLinesEventCarriesTheControlMaskAndTheReason)
{
    readyWith(1);
    auto n = registration(deviceName(0));
    // Without hoteling the second notice would prove nothing, since the reason table gives Unknown
    // when neither side has it. With it on, the first notice uses up the just-acquired mark, and
    // the second finds hoteling on and an empty user on both sides, which is a Reset.
    n.mDeviceAndLineInfoMsg.mDeviceInfoDynamic.mbHotelingAllowed = true;
    sendSignal(n);   // the first after the acquire: Unknown
    sendSignal(n);   // then the table: a reset
    const auto frames = writtenWithPdu(kPduRegisteredWithLines);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].word(40), session::kControlInControlList);
    EXPECT_EQ(frames[0].word(44), static_cast<uint32_t>(CtiDeviceRegisterReason_Unknown));
    EXPECT_EQ(frames[1].word(44), static_cast<uint32_t>(CtiDeviceRegisterReason_Reset));
    AppDeviceInfo e;
    ASSERT_TRUE(entry(deviceName(0), e));
    // The notice also updates the entry: the option of 2 comes from registration(), and the
    // just-acquired mark must be gone or later notices would keep giving Unknown.
    EXPECT_EQ(e.mDNDOption, 2u);
    EXPECT_FALSE(e.mbJustAcquired);
}

TEST_F(Notices, AnUnregistrationIsReportedOnceAndCarriesTheUserOfBefore)
{
    readyWith(1);
    // PowerSave is not among the results in the unregistration table, so finding it in the frame
    // shows that the notice's own reason was carried through.
    auto first = unregistration(deviceName(0), CtiDeviceUnRegisterReason_PowerSave);
    sendSignal(first);
    sendSignal(first);   // already unregistered: nothing
    auto frames = writtenWithPdu(kPduUnRegistered);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].word(64), static_cast<uint32_t>(CtiDeviceUnRegisterReason_PowerSave));
    EXPECT_EQ(stateOf(deviceName(0)), DeviceState_UnRegistered);
}

TEST_F(Notices, TheUnregisteredFilterKeepsTheEventButNotTheTableChange)
{
    // Cleared before readyWith, so the session logs in with the filter already off.
    providerFilter.bDeviceUnRegistered = false;
    readyWith(1);
    sendSignal(unregistration(deviceName(0)));
    EXPECT_EQ(events(kPduUnRegistered), 0u);
    EXPECT_EQ(stateOf(deviceName(0)), DeviceState_UnRegistered);
}

// A remote device of the collaboration product is shown to the versions
// that know it; its unregistration to every client.
TEST_F(Notices, ARemoteDeviceReachesOnlyTheVersionsThatKnowIt)
{
    struct Row {
        uint32_t version;
        bool sees;
    };
    // The pairs sit on both sides of two boundaries. 0xFFFFF is a higher number than 0xF0002 and
    // still must not see the device, so a single lowest-version comparison would fail the third
    // row.
    for (const Row& r : {Row{0xF0001, false}, Row{0xF0002, true}, Row{0xFFFFF, false}, Row{0x100000, true}}) {
        SCOPED_TRACE(r.version);
        loginToDiscovery();
        answerSubscription();
        controlPacket(0, 1, false);
        noMoreLoggedIn();
        // The acquire is answered by hand because the test needs a particular device type in the
        // answer. The request id, name and group are copied from the session's own request so that
        // the answer matches it.
        const AcquireDeviceReq& request = *acquires().at(0);
        AcquireDeviceRes answer;
        answer.mRequestId = request.mRequestId;
        answer.mDeviceName = request.mDeviceName;
        answer.mDeviceGroup = request.mDeviceGroup;
        answer.mDeviceType = 36235;
        sendSignal(answer);
        ASSERT_EQ(state(), CTIHandler::ready());
        // The version is changed only once the session is ready, so the discovery runs alike for
        // each row and the difference shows up in the notices alone.
        session()->qbeInterface().adaptToClientProtocolVersion(r.version);
        sendSignal(registration(deviceName(0)));
        EXPECT_EQ(events(kPduRegisteredWithLines), r.sees ? 1u : 0u);
        EXPECT_EQ(stateOf(deviceName(0)), DeviceState_Registered);   // the table follows either way
        sendSignal(unregistration(deviceName(0)));
        EXPECT_EQ(events(kPduUnRegistered), 1u);
        TearDown();
        SetUp();
    }
}

TEST_F(Notices, TheAddressEventGoesOnlyToClientsAboveVersionE)
{
    // The last version below the limit and the first one at it.
    for (uint32_t version : {0xDFFFFu, 0xE0000u}) {
        SCOPED_TRACE(version);
        // The device table stays empty and the notice names a device that is not in it, which
        // shows that the address event does not need an entry.
        readyWith(0);
        session()->qbeInterface().adaptToClientProtocolVersion(version);
        CtiUpdateDeviceRegisterInfoNotify n;
        n.deviceName = "NOT-IN-THE-TABLE";
        n.mIPv4Addr = 0x0A000001;
        n.mActiveIpAddrMode = DeviceIpAddrMode_ipv4;
        sendSignal(n);
        const auto frames = writtenWithPdu(kPduAddressChanged);
        ASSERT_EQ(frames.size(), version > 0xDFFFF ? 1u : 0u);
        if (!frames.empty()) { EXPECT_EQ(frames[0].word(44), 0x0A000001u); }
        TearDown();
        SetUp();
    }
}

TEST_F(Notices, ARollOverDeviceIsClosedUnlessTheUserMayRollOver)
{
    for (uint32_t mode : {0u, 1u, 2u}) {
        SCOPED_TRACE(mode);
        readyWith(1);
        auto n = registration(deviceName(0));
        n.mDeviceAndLineInfoMsg.mDeviceInfoDynamic.mOutboundCallRollOverMode = mode;
        sendSignal(n);
        // The close is a request to the device and line manager, not a frame to the client, so it
        // is looked for in that process's probe. Mode 0 must cause none, and modes 1 and 2 one
        // each.
        const auto closes = probe("CTIDeviceLineMgr").named("CtiCloseDeviceAndLineReq");
        ASSERT_EQ(closes.size(), mode ? 1u : 0u);
        if (mode) {
            const auto& close = as<CtiCloseDeviceAndLineReq>(*closes[0]);
            // The close comes from the session itself and not from a client request, so it carries
            // request id 0 together with the session's process id.
            EXPECT_EQ(close.mRequestId, 0);
            EXPECT_STREQ(close.mDeviceName.c_str(), deviceName(0).c_str());
            EXPECT_EQ(close.mCtiHandlerPid, sessionPid);
            // The event first, then the close.
            EXPECT_EQ(events(kPduRegisteredWithLines), 1u);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Notices, LineInformationGoesOutForASingleDeviceOrTheRunningFetchOnly)
{
    readyWith(1);
    CtiDeviceLineInfoNotify single;
    // The session has no fetch running under this id. The single-device kind is passed to the
    // client regardless, while the all-devices kind sent later with the same id is not.
    single.mNotifyMsg.mRequestId = 5;
    single.mNotifyMsg.mDeviceAndLineInfoMsg.mDeviceName = deviceName(0).c_str();
    single.mNotifyMsg.mDeviceAndLineInfoMsg.mEventContent = CtiDeviceContent_Dynamic;
    single.mNotifyMsg.mDeviceAndLineInfoMsg.mRegistrationStatus = CtiDeviceRegistrationStatus_Registered;
    single.mNotifyMsg.mDeviceAndLineInfoMsg.mDeviceInfoDynamic.mDNDOption = 3;
    single.mReqType = CtiDeviceLineFetch_SingleDevice;
    sendSignal(single);
    ASSERT_EQ(events(kPduLineInfo), 1u);
    // The control mask sits at offset 48 in this frame, while the registered event with lines has
    // it at 40.
    EXPECT_EQ(writtenWithPdu(kPduLineInfo)[0].word(48), session::kControlInControlList);
    AppDeviceInfo e;
    ASSERT_TRUE(entry(deviceName(0), e));
    EXPECT_EQ(e.mDeviceState, DeviceState_Registered);
    EXPECT_EQ(e.mDNDOption, 3u);

    CtiDeviceLineInfoNotify other = single;
    other.mReqType = CtiDeviceLineFetch_AllDevices;
    // The option changes from 3 to 4 so that the table update can be seen even though no new event
    // goes out.
    other.mNotifyMsg.mDeviceAndLineInfoMsg.mDeviceInfoDynamic.mDNDOption = 4;
    sendSignal(other);
    EXPECT_EQ(events(kPduLineInfo), 1u);   // no all-devices fetch of this id runs
    ASSERT_TRUE(entry(deviceName(0), e));
    EXPECT_EQ(e.mDNDOption, 4u);   // the table is updated all the same
}

// ---------------------------------------------------------------- the queue

TEST_F(Notices, NoticesDuringTheDiscoveryWaitForTheOpenAndGoInPacedBatches)
{
    // The batch size and the interval are set before the login. With 300 records per batch and 800
    // ms between batches, 1000 waiting records need the batch at the open and three more.
    MmmanService::setCTIRegUnRegEventsPerIteration(300);
    MmmanService::setCTISendRegUnRegInterval(800);
    loginToDiscovery();
    answerSubscription();
    for (unsigned first = 0; first < 1000; first += 100) controlPacket(first, 100, first + 100 < 1000);
    noMoreLoggedIn();
    // The notices arrive before any acquire is answered, so all 1000 must wait. The last of the
    // answers below opens the session and releases the first batch.
    for (unsigned k = 0; k < 1000; ++k) sendSignal(unregistration(deviceName(k)));
    EXPECT_EQ(events(kPduUnRegistered), 0u);
    for (size_t k = 0; k < 1000; ++k) answerAcquire(k);
    ASSERT_EQ(outcomes().size(), 1u);
    // The completed event comes before any of them.
    const auto all = written();
    const auto firstOutcome = std::find_if(all.begin(), all.end(), [](const Written& w) { return w.pdu() == 126; });
    const auto firstNotice =
        std::find_if(all.begin(), all.end(), [](const Written& w) { return w.pdu() == kPduUnRegistered; });
    // Compares positions in the full list of written frames, since the counts alone would not show
    // which came first.
    EXPECT_LT(firstOutcome - all.begin(), firstNotice - all.begin());
    EXPECT_EQ(events(kPduUnRegistered), 300u);
    // An unregistration in ready goes behind the backlog.
    sendSignal(unregistration(deviceName(0), CtiDeviceUnRegisterReason_Logout));
    EXPECT_EQ(events(kPduUnRegistered), 300u);
    // Stops one timer step short of the interval, where nothing more may go out, and then moves
    // two steps on, to one step past it. This pins the pacing to the resolution of the timer.
    advanceMs(800 - wheelMs());
    EXPECT_EQ(events(kPduUnRegistered), 300u);
    advanceMs(2 * wheelMs());
    EXPECT_EQ(events(kPduUnRegistered), 600u);
    // The totals grow from 600 to 900 and then to 1000. The late notice for device 0 is the 1001st
    // record and adds no event, because the first batch already set that entry to unregistered.
    // The last pass shows that nothing is sent once the queue is empty.
    for (size_t expected : {900u, 1000u, 1000u}) {   // the device 0 was unregistered already
        advanceThrough(800);
        EXPECT_EQ(events(kPduUnRegistered), expected);
    }
}

TEST_F(Notices, ABatchCountsTheRecordsOfDevicesNoLongerHeld)
{
    MmmanService::setCTIRegUnRegEventsPerIteration(3);
    MmmanService::setCTISendRegUnRegInterval(100);
    loginToDiscovery();
    answerSubscription();
    controlPacket(0, 3, false);
    noMoreLoggedIn();
    // The name is in no control list packet but its notice is queued all the same. In arrival
    // order the first batch of three is GONE, device 0 and device 1, which gives two events, and
    // device 2 is left for the batch 100 ms later.
    sendSignal(unregistration("GONE"));
    for (unsigned k = 0; k < 3; ++k) sendSignal(unregistration(deviceName(k)));
    for (size_t k = 0; k < 3; ++k) answerAcquire(k);
    EXPECT_EQ(events(kPduUnRegistered), 2u);   // "GONE" took its place in the batch
    advanceThrough(100);
    EXPECT_EQ(events(kPduUnRegistered), 3u);
}

TEST_F(Notices, ExactlyOneBatchGoesAtTheOpen)
{
    // The backlog is exactly as large as the batch, the edge case for the count. No time is
    // advanced, so the three events must all come from the open itself and not from the timer.
    MmmanService::setCTIRegUnRegEventsPerIteration(3);
    loginToDiscovery();
    answerSubscription();
    controlPacket(0, 3, false);
    noMoreLoggedIn();
    for (unsigned k = 0; k < 3; ++k) sendSignal(unregistration(deviceName(k)));
    for (size_t k = 0; k < 3; ++k) answerAcquire(k);
    EXPECT_EQ(events(kPduUnRegistered), 3u);
}

// An old-fetch client's registrations during the discovery are kept only
// with their registration information; a new-fetch client's are dropped.
TEST_F(Notices, RegistrationsDuringTheDiscoveryAreKeptForAnOldFetchClientOnly)
{
    for (bool oldFetch : {true, false}) {
        SCOPED_TRACE(oldFetch);
        loginToDiscovery(oldFetch);
        answerSubscription();
        // The second device keeps the discovery open while both notices for the first one arrive.
        controlPacket(0, 2, false);
        noMoreLoggedIn();
        answerAcquire(0);
        sendSignal(registration(deviceName(0), 6));
        sendSignal(registration(deviceName(0), 8));   // lines only: not kept
        answerAcquire(1);
        EXPECT_EQ(events(kPduRegistered), oldFetch ? 1u : 0u);
        // Holds for both kinds of client: the new-fetch one gets no event in either form, and the
        // old-fetch one gets only the plain registered event for the content 6 notice.
        EXPECT_EQ(events(kPduRegisteredWithLines), 0u);
        TearDown();
        SetUp();
    }
}

// A device that unregistered during the discovery and registers again
// while the backlog drains is reported unregistered, then registered, and
// its entry ends registered.
TEST_F(Notices, ANewFetchRegistrationSendsItsDevicesWaitingRecordsFirst)
{
    // One record per batch and a long interval leave device 1's record in the queue when its
    // registration arrives.
    MmmanService::setCTIRegUnRegEventsPerIteration(1);
    MmmanService::setCTISendRegUnRegInterval(1000);
    loginToDiscovery();
    answerSubscription();
    controlPacket(0, 2, false);
    noMoreLoggedIn();
    sendSignal(unregistration(deviceName(0)));
    sendSignal(unregistration(deviceName(1)));
    answerAcquire(0);
    answerAcquire(1);
    ASSERT_EQ(events(kPduUnRegistered), 1u);   // device 0's; device 1's waits
    sendSignal(registration(deviceName(1)));
    // The second unregistered event is out before any time has passed, so the registration itself
    // pulled the waiting record forward. If the record had stayed queued, the client would hear of
    // the unregistration after the registration, and the entry would end unregistered.
    EXPECT_EQ(deviceEvents(), (std::vector<uint32_t>{kPduUnRegistered, kPduUnRegistered, kPduRegisteredWithLines}));
    EXPECT_EQ(stateOf(deviceName(1)), DeviceState_Registered);
    // Lets the next batch fall due. The record was taken out of the queue when it was sent early,
    // so it must not be reported a second time.
    advanceThrough(1000);
    EXPECT_EQ(deviceEvents().size(), 3u);
}
