// The third party that monitors a phone: its opens, the registration
// dialogue, the open at the station, closing, the relayed requests and
// their time-outs.

#include <cstring>
#include <optional>

#include "signals/SignalsZQStationLineDevice.h"
#include "tests/server/devices/DeviceOwnerFixture.h"

namespace devtest {
namespace {

// Declared ahead because Request takes a ThirdParty in its functions, while ThirdParty itself
// returns Request objects.
class ThirdParty;

constexpr uint32_t kDnd = 8;   // the do-not-disturb feature bit

// The first answer of its kind that session 0 got: its result, request id
// and device handle.
struct Answer {
    uint32_t result;
    uint32_t asyncId;
    CCtiApiDeviceHandle handle;
    bool operator==(const Answer&) const = default;
};
// Lets a failed comparison print readable values. The result is shown in hex like the codes in the
// tables, and the stream goes back to decimal for the ids.
inline std::ostream& operator<<(std::ostream& os, const Answer& a)
{
    return os << "result " << std::hex << a.result << std::dec << ", id " << a.asyncId << ", handle ("
              << a.handle.mCtiHandlerId << ", " << a.handle.mApiDeviceId << ")";
}

// A request session 0 makes of its device, sent under the handle and id
// given, and the first answer to it, if one came.
struct Request {
    std::function<void(ThirdParty&, const CCtiApiDeviceHandle&, uint32_t)> send;
    std::function<std::optional<Answer>(ThirdParty&)> answer;
};

// Fixture for the party of SEPPHONE1. The helpers look the party and its local handle up on each
// call instead of keeping them, because closing the device removes the object and several tests
// rebuild the whole set-up for each row.
class ThirdParty : public DeviceObjects {
public:
    size_t lines(const std::string& part) { return rt.log.with(part).size(); }
    // Dereferences the lookup, so it may be used only while the party exists. Tests in which it
    // may be gone check owner->party for null first.
    DeviceThirdPartyImpl& tp() { return *owner->party("SEPPHONE1"); }
    // The handle under which the station knows the device. It differs from the handles the
    // applications hold: local ones have an odd device id, application ones an even one.
    CCtiApiDeviceHandle local() { return owner->localOf(CCtiApiDeviceName("SEPPHONE1")); }
    CtiSetLampReq lamp(const CCtiApiDeviceHandle& h, uint32_t id) { return filled<CtiSetLampReq>(h, id); }

    // The handle and id are written before fill runs, so fill sees them and may replace them.
    template <class Req>
    static Req filled(const CCtiApiDeviceHandle& h, uint32_t id, const std::function<void(Req&)>& fill = {})
    {
        Req q;
        q.mDeviceHandle = h;
        q.mAsyncResp = id;
        if (fill) fill(q);
        return q;
    }
    // Of the kind Req, answered with Res; an answer that fails the check
    // fails the test.
    template <class Req, class Res>
    static Request request(std::function<void(Req&)> fill = {}, std::function<bool(const Res&)> check = {})
    {
        // Both functions capture by value, because the Request stays in a table long after the
        // arguments of this call are gone. Req needs no naming in the call to filled, as it is
        // deduced from the type of fill.
        return {[fill](ThirdParty& t, const CCtiApiDeviceHandle& h, uint32_t id) { t.fromApp(0, filled(h, id, fill)); },
                [check](ThirdParty& t) -> std::optional<Answer> {
                    const auto v = t.toApp<Res>(0);
                    // No answer is a valid outcome here and not a failure: the time-out test
                    // relies on it to see that nothing came too early.
                    if (v.empty()) return std::nullopt;
                    if (check) { EXPECT_TRUE(check(*v[0])) << "the answer's own fields"; }
                    return Answer{resultOf(*v[0]), static_cast<uint32_t>(v[0]->mAsyncResp), v[0]->mDeviceHandle};
                }};
    }
    // Two ways to read the result, since the snapshot answer keeps it in mReturnCode and not in
    // mResult. The plain overload below wins for that type, so request works unchanged for both.
    template <class Res>
    static uint32_t resultOf(const Res& a)
    {
        return a.mResult;
    }
    static uint32_t resultOf(const CtiDeviceGetSnapshotRes& a) { return static_cast<uint32_t>(a.mReturnCode); }

    // The station's answer to a request relayed to it, under the device's
    // local handle.
    template <class Res, class Req>
    void answerAtStation(const Req& sent, uint32_t result = 0)
    {
        // The id is copied from the request as the station got it, which is how the party finds
        // its pending record. Putting the application's id here would match no record.
        Res a;
        a.mAsyncResp = sent.mAsyncResp;
        a.mDeviceHandle = local();
        // For an answer type without an mResult field this compiles to nothing, and the result
        // argument has no effect.
        if constexpr (requires { a.mResult; }) a.mResult = result;
        fromStation(a);
    }
    // Comes from the registration manager's process, unlike the station's own unregister notice
    // below. The two are separate ways to lose a registration.
    void statusNotice(DeviceRegistrationStatus status)
    {
        CtiDeviceRegistrationStatusNotify n;
        n.mRegistrationStatus = status;
        n.mDeviceName = "SEPPHONE1";
        from(regManager->processId(), n);
    }
    // The station given is used both as the sender and as the station id inside the notice, so a
    // test can let another node speak.
    void unregisters(CtiApiDeviceUnRegisterReason reason = CtiDeviceUnRegisterReason_Unknown,
                     const SdlProcessId& at = station())
    {
        CtiDeviceUnRegisterNotify n;
        n.deviceName = "SEPPHONE1";
        n.mStationPid = at;
        n.unRegisterReason = reason;
        fromStation(n, at);
    }
    // The station refuses the one soft-key enable it was sent.
    void refuseSoftKeyEnable()
    {
        auto enable = atStation<CtiDeviceEnableSoftKeyReq>();
        // A failed ASSERT leaves only this helper, not the calling test, but it does protect the
        // access to the first element.
        ASSERT_EQ(enable.size(), 1u);
        answerAtStation<CtiDeviceEnableSoftKeyRes>(*enable[0], 0x8CCC0000);
    }
};

TEST_F(ThirdParty, TheFirstOpenIsAnsweredAtOnceAndInServiceFollowsTheStationsOpen)
{
    // The name has 19 characters. The status query further down carries only its first 15,
    // SEPPHONE1LONGER, while lookups in the owner and the status answer go on using the full name.
    acquirePhone("SEPPHONE1LONGERNAME");
    const long counterBefore = counters.open;
    CtiDeviceOpenDeviceReq q = openRequest("SEPPHONE1LONGERNAME", 10, 5, 7);
    q.mCtiInterface = app(0);
    // A bit that the party does not add on its own, so it can be traced into the filter sent to
    // the station.
    q.mFilterBitmap.set(3);
    fromApp(0, q);
    // The open is answered before the registration status is known, so success here says nothing
    // about the station yet, and the station id is still null.
    auto res = toApp<CtiDeviceOpenDeviceRes>(0);
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(res[0]->mOpenResult, 0u);
    EXPECT_EQ(res[0]->mAsyncResp, 10u);
    EXPECT_TRUE(res[0]->mStationPid.isNull());
    const CCtiApiDeviceHandle h = res[0]->mDeviceHandle;
    EXPECT_EQ(h.mCtiHandlerId, 1u);
    // Even for the application's handle and odd for the local one, so the two can never be equal
    // even though both have handler id 1.
    EXPECT_EQ(h.mApiDeviceId % 2, 0u);
    const CCtiApiDeviceHandle localHandle = owner->localOf(CCtiApiDeviceName("SEPPHONE1LONGERNAME"));
    EXPECT_EQ(localHandle.mCtiHandlerId, 1u);
    EXPECT_EQ(localHandle.mApiDeviceId % 2, 1u);
    EXPECT_EQ(counters.open, counterBefore + 1);

    // The query also subscribes, which is why later status changes reach the party without a new
    // question.
    auto reg = regManager->named("CtiDeviceRegistrationStatusReq");
    ASSERT_EQ(reg.size(), 1u);
    auto& status = static_cast<const CtiDeviceRegistrationStatusReq&>(*reg[0]);
    EXPECT_FALSE(status.mbOneTimeNotifyIfPaused);
    EXPECT_TRUE(status.mbSubscribeForNotification);
    EXPECT_EQ(status.mDeviceName.str(), "SEPPHONE1LONGER");
    EXPECT_TRUE(toApp<CtiDeviceInServiceNotify>(0).empty());

    answerRegStatus("SEPPHONE1LONGERNAME", DeviceRegistration_Registered);
    // Only the registered status lets the open go out to the station.
    auto opens = links.toProcess<CtiDeviceOpenDeviceReq>(registrar());
    ASSERT_EQ(opens.size(), 1u);
    const CtiDeviceOpenDeviceReq& o = *opens[0];
    // The station gets the application's bit 3 joined with 20 to 23 and 28, which the application
    // did not ask for. All other bits below 34 must be off.
    for (uint32_t bit = 0; bit < 34; ++bit)
        EXPECT_EQ(o.mFilterBitmap.isOn(bit), bit == 3 || (bit >= 20 && bit <= 23) || bit == 28) << bit;
    EXPECT_EQ(o.mTerminateMedia, 5u);
    EXPECT_EQ(o.mRequestType, DEVICE_OPEN_REQUEST);
    // The setting is in seconds and the message field in milliseconds.
    EXPECT_EQ(o.mRequestTimeout, kRequestTimeoutSeconds * 1000);
    EXPECT_EQ(o.mApplnIpAddrMode, 3u);
    EXPECT_EQ(o.mApplicationIdListCount, 1u);
    EXPECT_EQ(o.mApplicationIdList[0], 5u);
    EXPECT_EQ(o.mProviderIdList[0], 7u);
    EXPECT_EQ(o.mDeviceHandle, localHandle);
    // Still no in-service notice: the station has been asked but has not answered.
    EXPECT_TRUE(toApp<CtiDeviceInServiceNotify>(0).empty());

    answerOpen("SEPPHONE1LONGERNAME");
    auto isv = toApp<CtiDeviceInServiceNotify>(0);
    ASSERT_EQ(isv.size(), 1u);
    // The notice carries the application's own handle, although the station answered under the
    // local one.
    EXPECT_EQ(isv[0]->deviceHandle, h);
    EXPECT_TRUE(owner->party("SEPPHONE1LONGERNAME")->isDeviceStateReady());
}

TEST_F(ThirdParty, ASecondApplicationWhileOpeningGetsItsInServiceWithTheFirst)
{
    acquirePhone();
    open(0, "SEPPHONE1", 10, 5, 0);
    // The station's open is now outstanding, and the second application arrives in that gap.
    answerRegStatus("SEPPHONE1", DeviceRegistration_Registered);
    CtiDeviceOpenDeviceReq q = openRequest("SEPPHONE1", 11, 6);
    q.mCtiInterface = app(1);
    q.mFilterBitmap.set(6);
    fromApp(1, q);
    ASSERT_EQ(toApp<CtiDeviceOpenDeviceRes>(1).size(), 1u);
    // Its filter is held back while the open is under way, though the application already has its
    // answer.
    EXPECT_TRUE(atStation<CtiUpdateDeviceFilterBitmapReq>().empty());
    answerOpen("SEPPHONE1");
    // One answer from the station serves both waiting applications, with one notice each.
    EXPECT_EQ(toApp<CtiDeviceInServiceNotify>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiDeviceInServiceNotify>(1).size(), 1u);
    // The filter it brought reaches the station after the open.
    auto filters = atStation<CtiUpdateDeviceFilterBitmapReq>();
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_TRUE(filters[0]->mDeviceFilterBitmap.isOn(6));
    // A third application on the ready device: its in-service at once.
    const CCtiApiDeviceHandle h = open(2, "SEPPHONE1", 12);
    // No further station answer is given for this session, so the notice comes from the ready
    // state alone.
    ASSERT_EQ(toApp<CtiDeviceInServiceNotify>(2).size(), 1u);
    EXPECT_EQ(toApp<CtiDeviceInServiceNotify>(2)[0]->deviceHandle, h);
}

TEST_F(ThirdParty, OpensTheObjectRefuses)
{
    // The restricted rows use the same device and differ only in the login user. Both system users
    // may open it, while alice gets 0x8CCC00D2.
    struct Row {
        const char* what;
        bool restricted;
        const wchar_t* user;
        bool twice;
        uint32_t result;
    } rows[] = {
        {"the same session twice", false, L"alice", true, 0x8CCC00A0},
        {"restricted, another user", true, L"alice", false, 0x8CCC00D2},
        {"restricted, the system user", true, L"DVNQRTSysUser", false, 0},
        {"restricted, the secure system user", true, L"DVNQRTSecureSysUser", false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row needs a fresh set of objects, and the framework makes only one per test. The
        // pair ends in the set-up state, which the framework's own TearDown then closes.
        TearDown();
        SetUp();
        // The restriction comes with the database answer, so it has to be in place before the
        // open.
        acquirePhone("SEPPHONE1", [&](DbSimpleDeviceServerRes& a) { a.mbDeviceRestricted = r.restricted; });
        CtiDeviceOpenDeviceReq q = openRequest("SEPPHONE1", 10);
        q.mCtiInterface = app(0);
        q.mAppLoginUserId = r.user;
        fromApp(0, q);
        CCtiApiDeviceHandle first;
        if (r.twice) {
            first = toApp<CtiDeviceOpenDeviceRes>(0).back()->mDeviceHandle;
            q.mAsyncResp = 11;
            fromApp(0, q);
        }
        auto res = toApp<CtiDeviceOpenDeviceRes>(0);
        EXPECT_EQ(res.back()->mOpenResult, r.result);
        // The refusal names the handle from the first open, so the application learns which one it
        // already holds.
        if (r.twice) { EXPECT_EQ(res.back()->mDeviceHandle, first); }
    }
}

TEST_F(ThirdParty, TheStationsRefusalsOfTheOpen)
{
    // Some codes mean waiting: the party stays as unregistered and the application hears nothing.
    // The others close it. 0x8CCC009A has a close reason of its own, 15, in the mapping below, yet
    // as an answer to the open it does not close.
    struct Row {
        uint32_t code;
        bool staysOpen;
        uint32_t closeReason;
    } rows[] = {
        {0x8CCC001A, true, 0}, {0x8CCC009A, true, 0}, {0x8CCC00E0, true, 0},
        {0x8CCC00A3, false, 7}, {0x8CCC0123, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        TearDown();
        SetUp();
        acquirePhone();
        open(0, "SEPPHONE1");
        answerRegStatus("SEPPHONE1", DeviceRegistration_Registered);
        answerOpen("SEPPHONE1", r.code);
        if (r.staysOpen) {
            // Must stop the test if the party is gone, because tp() on the next line dereferences
            // it.
            ASSERT_NE(owner->party("SEPPHONE1"), nullptr);
            EXPECT_EQ(tp().state(), deviceTPState_unregistered);
            EXPECT_TRUE(toApp<CtiDeviceCloseNotify>(0).empty());
        } else {
            ASSERT_EQ(toApp<CtiDeviceCloseNotify>(0).size(), 1u);
            EXPECT_EQ(toApp<CtiDeviceCloseNotify>(0)[0]->closeReason, r.closeReason);
            EXPECT_EQ(owner->party("SEPPHONE1"), nullptr);
        }
    }
}

TEST_F(ThirdParty, ADatabaseInitErrorIsRetriedThreeTimesThenTheApplicationsClose)
{
    acquirePhone();
    open(0, "SEPPHONE1");
    // One first try and three retries make four rounds. Each retry starts again from the status
    // query, so both answers are needed in each round, and four queries are counted below.
    for (int attempt = 0; attempt < 4; ++attempt) {
        answerRegStatus("SEPPHONE1", DeviceRegistration_Registered);
        answerOpen("SEPPHONE1", 0x8CCC00DA);
    }
    EXPECT_EQ(regManager->named("CtiDeviceRegistrationStatusReq").size(), 4u);
    ASSERT_EQ(toApp<CtiDeviceCloseNotify>(0).size(), 1u);
    // 14 is what mapCtiErrorToCloseReason gives for 0x8CCC00DA.
    EXPECT_EQ(toApp<CtiDeviceCloseNotify>(0)[0]->closeReason, 14u);
    EXPECT_EQ(owner->party("SEPPHONE1"), nullptr);
}

TEST_F(ThirdParty, CloseReasonsOfErrorCodes)
{
    // Two codes may share a reason, as 0x8CCC00F3 and 0x8CCC00F4 do with 19. A code without an
    // entry, such as 0x8CCC0001, and success itself both give 0.
    struct Row {
        uint32_t code, reason;
    } rows[] = {{0x8CCC0018, 12}, {0x8CCC009A, 15}, {0x8CCC009F, 10}, {0x8CCC00A2, 6}, {0x8CCC00A3, 7},
                {0x8CCC00A4, 8},  {0x8CCC00A5, 11}, {0x8CCC00D2, 13}, {0x8CCC00DA, 14}, {0x8CCC00DE, 16},
                {0x8CCC00F0, 17}, {0x8CCC00F3, 19}, {0x8CCC00F4, 19}, {0x8CCC0107, 22}, {0x8CCC0116, 20},
                {0x8CCC0117, 21}, {0x8CCC0001, 0},  {0, 0}};
    for (const Row& r : rows) EXPECT_EQ(DevicePartyCore::mapCtiErrorToCloseReason(r.code), r.reason) << std::hex << r.code;
}

TEST_F(ThirdParty, RegistrationLostWhileReadyTakesTheDeviceOutOfService)
{
    // All four ways end in the same state but differ in what goes out. Only the paused status
    // makes the party close the device at the station, and only power save gives reason 6 instead
    // of 5.
    struct Row {
        const char* what;
        std::function<void(ThirdParty&)> lose;
        uint32_t reason;
        bool closeSent;
    } rows[] = {
        {"status unregistered", [](ThirdParty& t) { t.statusNotice(DeviceRegistration_Unregistered); }, 5, false},
        {"status paused", [](ThirdParty& t) { t.statusNotice(DeviceRegistration_Paused); }, 5, true},
        {"station unregister, power save",
         [](ThirdParty& t) { t.unregisters(CtiDeviceUnRegisterReason_PowerSave); }, 6, false},
        {"station unregister, reset", [](ThirdParty& t) { t.unregisters(CtiDeviceUnRegisterReason_Reset); }, 5,
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        acquirePhone();
        openReady();
        // One with an empty filter is told too.
        open(1, "SEPPHONE1", 11);
        // Drops the messages of the two opens, so the counts below belong to the loss alone.
        clearAll();
        r.lose(*this);
        ASSERT_EQ(toApp<CtiDeviceOutOfServiceNotify>(0).size(), 1u);
        EXPECT_EQ(toApp<CtiDeviceOutOfServiceNotify>(0)[0]->outOfServiceReason, r.reason);
        EXPECT_EQ(toApp<CtiDeviceOutOfServiceNotify>(1).size(), 1u);
        EXPECT_EQ(tp().state(), deviceTPState_unregistered);
        EXPECT_EQ(links.toProcess<CtiDeviceCloseDeviceReq>(registrar()).size(), r.closeSent ? 1u : 0u);
    }
}

// The restriction is applied anew at registration, so an application that was admitted earlier can
// lose the device when it comes back.
TEST_F(ThirdParty, ARestrictedDeviceThatRegistersAgainKeepsOnlyTheSystemUsers)
{
    acquirePhone();
    openReady();   // session 0, user alice
    CtiDeviceOpenDeviceReq q = openRequest("SEPPHONE1", 11, 6);
    q.mCtiInterface = app(1);
    q.mAppLoginUserId = L"DVNQRTSysUser";
    fromApp(1, q);
    unregisters();
    ASSERT_EQ(tp().state(), deviceTPState_unregistered);
    // Written straight into the router's record while the device is away. Both applications opened
    // before it was set, so only the next registration can bring it into force.
    owner->router("SEPPHONE1")->mDbDevInfoDynamic.mbDeviceRestricted = true;
    clearAll();
    CtiDeviceRegisterNotifyWithLineInfo back;
    back.mStationPid = station(kNode, 9);
    back.mDeviceAndLineInfoMsg.mDeviceName = "SEPPHONE1";
    // The device returns through another station process, number 9, and the answer to the new open
    // further down has to come from there as well.
    fromStation(back, station(kNode, 9));
    ASSERT_EQ(toApp<CtiDeviceCloseNotify>(0).size(), 1u);
    // 13 is the reason mapped from 0x8CCC00D2, the code that a refused open of a restricted device
    // gets.
    EXPECT_EQ(toApp<CtiDeviceCloseNotify>(0)[0]->closeReason, 13u);
    EXPECT_TRUE(toApp<CtiDeviceCloseNotify>(1).empty());
    // Opened again at the station for the one left.
    auto opens = links.toProcess<CtiDeviceOpenDeviceReq>(registrar());
    ASSERT_EQ(opens.size(), 1u);
    // 6 is the application id of session 1. With alice's application gone, it takes the first
    // place in the list.
    EXPECT_EQ(opens[0]->mApplicationIdList[0], 6u);
    EXPECT_EQ(tp().state(), deviceTPState_opening);
    answerOpen("SEPPHONE1", 0, 0, station(kNode, 9));
    EXPECT_EQ(toApp<CtiDeviceInServiceNotify>(1).size(), 1u);
    EXPECT_TRUE(toApp<CtiDeviceInServiceNotify>(0).empty());
}

TEST_F(ThirdParty, FilterAnswersWithoutTheStation)
{
    acquirePhone();
    const CCtiApiDeviceHandle h = openReady();
    // Set by hand on the router only. The party itself stays ready, so the filter change still
    // goes the normal way to the station.
    owner->router("SEPPHONE1")->mCurrentDeviceInServiceState = deviceISVState_OutOfService;
    clearAll();
    // Bit 29 switched on while out of service: answered, no status notice.
    CtiUpdateDeviceFilterBitmapReq q = filled<CtiUpdateDeviceFilterBitmapReq>(h, 80);
    q.mDeviceFilterBitmap.set(29);
    fromApp(0, q);
    EXPECT_TRUE(toApp<CtiDeviceDNDStatusChangeNotify>(0).empty());
    // Bit 29 is new to the consolidated filter, so this request is relayed.
    EXPECT_EQ(atStation<CtiUpdateDeviceFilterBitmapReq>().size(), 1u);
    // The same filter again is answered at once with success.
    appProbe(0).received.clear();
    // The first request was never answered by the station, so the single result below can only
    // belong to id 81.
    q.mAsyncResp = 81;
    fromApp(0, q);
    auto res = toApp<CtiUpdateDeviceFilterBitmapRes>(0);
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(res[0]->mAsyncResp, 81u);
    EXPECT_EQ(res[0]->mResult, 0u);
    // Still the one update from before: an unchanged filter gives the station nothing to do.
    EXPECT_EQ(atStation<CtiUpdateDeviceFilterBitmapReq>().size(), 1u);
}

TEST_F(ThirdParty, AnUnregisterNoticeFromAnotherNodeIsIgnored)
{
    acquirePhone();
    openReady();
    // Node 3 is not the node where the device is open, so its notice must not take the device out
    // of service.
    unregisters(CtiDeviceUnRegisterReason_Unknown, station(3));
    EXPECT_TRUE(toApp<CtiDeviceOutOfServiceNotify>(0).empty());
    EXPECT_EQ(tp().state(), deviceTPState_ready);
}

TEST_F(ThirdParty, ClosingTheLastApplicationClosesTheDeviceAtTheStation)
{
    acquirePhone();
    const CCtiApiDeviceHandle h = openReady();
    // Read now, because the party is gone by the time the close message is compared with it.
    const CCtiApiDeviceHandle localHandle = local();
    const long before = counters.open;
    // A close of a handle it does not hold: answered only with a request id.
    CtiDeviceCloseDeviceReq stray;
    stray.mDeviceHandle = CCtiApiDeviceHandle(1, 998);
    stray.mAsyncResp = 0;
    // With request id 0 there is nobody to answer, so this call must leave no message. The next
    // one differs only in its id 21, and the single answer counted below is therefore its own.
    tp().closeDevice(stray, app(0));
    stray.mAsyncResp = 21;
    // Called on the party itself to see its return value: false tells the caller that the handle
    // was not one of its own.
    EXPECT_FALSE(tp().closeDevice(stray, app(0)));
    rt.drain();
    ASSERT_EQ(toApp<CtiDeviceCloseDeviceRes>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiDeviceCloseDeviceRes>(0)[0]->mCloseResult, 0x8CCC0004u);

    // The last application leaves, so the station gets an immediate close under the local handle
    // and the party is removed.
    fromApp(0, filled<CtiDeviceCloseDeviceReq>(h, 22));
    EXPECT_EQ(toApp<CtiDeviceCloseDeviceRes>(0).back()->mCloseResult, 0u);
    auto closes = links.toProcess<CtiDeviceCloseDeviceReq>(registrar());
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_TRUE(closes[0]->mbCloseImmediate);
    EXPECT_EQ(closes[0]->mDeviceHandle, localHandle);
    EXPECT_EQ(owner->party("SEPPHONE1"), nullptr);
    // The count was taken after the open, so closing brings it to one less.
    EXPECT_EQ(counters.open, before - 1);
}

TEST_F(ThirdParty, ClosingWhileTheStatusIsAskedSendsNothingToTheStation)
{
    acquirePhone();
    // The status query is left unanswered. The station has not been asked to open anything, so
    // there is nothing to close there.
    const CCtiApiDeviceHandle h = open(0, "SEPPHONE1");
    fromApp(0, filled<CtiDeviceCloseDeviceReq>(h, 22));
    EXPECT_TRUE(links.sent.empty());
    EXPECT_EQ(owner->party("SEPPHONE1"), nullptr);
}

// A paused notice while only the status query is pending names no node:
// nothing goes to node 0, and the line says so.
TEST_F(ThirdParty, NothingIsSentToNodeZero)
{
    acquirePhone();
    open(0, "SEPPHONE1");
    // On an open device the paused status sends a close to the station. Here no node is known yet,
    // so the message is skipped and logged, while the state still changes.
    statusNotice(DeviceRegistration_Paused);
    EXPECT_TRUE(links.sent.empty());
    EXPECT_EQ(tp().state(), deviceTPState_unregistered);
    EXPECT_EQ(lines("CtiDeviceCloseDeviceReq not sent: no call-control node"), 1u);

    // The handle clean-up after a register notice of a device that is not
    // CTI controllable, once the station id was cleared.
    owner->router("SEPPHONE1")->mDbDevInfoDynamic.mCtiControl = 2;
    CtiDeviceRegisterNotifyWithLineInfo reg;
    reg.mStationPid = station();
    reg.mDeviceAndLineInfoMsg.mDeviceName = "SEPPHONE1";
    fromStation(reg);
    // The register notice closes the application with reason 12, the one mapped from 0x8CCC0018,
    // and the clean-up is again held back for want of a node.
    ASSERT_EQ(toApp<CtiDeviceCloseNotify>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiDeviceCloseNotify>(0)[0]->closeReason, 12u);
    EXPECT_TRUE(links.sent.empty());
    EXPECT_EQ(lines("CtiCleanupHandlesReq not sent: no call-control node"), 1u);
}

TEST_F(ThirdParty, FilterChangesReachTheStationOnlyWhenTheConsolidatedFilterChanges)
{
    acquirePhone();
    const CCtiApiDeviceHandle h = openReady();
    clearAll();
    CtiUpdateDeviceFilterBitmapReq q = filled<CtiUpdateDeviceFilterBitmapReq>(h, 30);
    // 21, 23 and 28 are among the bits already sent with every open, so the consolidated filter
    // stays the same and the party answers by itself.
    for (uint32_t b : {21u, 23u, 28u}) q.mDeviceFilterBitmap.set(b);
    fromApp(0, q);
    EXPECT_TRUE(atStation<CtiUpdateDeviceFilterBitmapReq>().empty());
    ASSERT_EQ(toApp<CtiUpdateDeviceFilterBitmapRes>(0).size(), 1u);
    EXPECT_TRUE(toApp<CtiDeviceStateChangedNotify>(0).empty());   // idle: only bit 20 would tell

    // Bit 22 on while alerting: one state notice; bit 6 changes the station's filter.
    CtiDeviceStateChangedNotify alerting;
    alerting.deviceState = CtiDeviceState_Alerting;
    alerting.deviceHandle = local();
    fromStation(alerting);
    // Removes the first answer and the alerting notice as well, so that the state notice found
    // below comes from the filter change.
    appProbe(0).received.clear();
    q.mAsyncResp = 31;
    q.mDeviceFilterBitmap.set(22);
    // The request still has 21, 23 and 28 set. Of the two bits added, 22 only switches on the
    // alerting state for this application, while 6 is new to the station.
    q.mDeviceFilterBitmap.set(6);
    fromApp(0, q);
    auto state = toApp<CtiDeviceStateChangedNotify>(0);
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0]->deviceState, CtiDeviceState_Alerting);
    auto sent = atStation<CtiUpdateDeviceFilterBitmapReq>();
    ASSERT_EQ(sent.size(), 1u);
    // Once relayed, the answer has to wait for the station and must not be sent early.
    EXPECT_TRUE(toApp<CtiUpdateDeviceFilterBitmapRes>(0).empty());
    answerAtStation<CtiUpdateDeviceFilterBitmapRes>(*sent[0]);
    auto res = toApp<CtiUpdateDeviceFilterBitmapRes>(0);
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(res[0]->mAsyncResp, 31u);
    EXPECT_EQ(res[0]->mDeviceHandle, h);
    // answerAtStation sets no filter, so bit 6 has to come from what the application asked for.
    // Bit 25, which it did not ask for, must stay off.
    EXPECT_TRUE(res[0]->mDeviceFilterBitmap.isOn(6));
    EXPECT_FALSE(res[0]->mDeviceFilterBitmap.isOn(25));
}

TEST_F(ThirdParty, RequestsByDeviceTypeAndState)
{
    // One lamp request serves three rows, so the differing results come from the device type and
    // state alone.
    const Request lampRequest = request<CtiSetLampReq, CtiSetLampRes>();
    struct Row {
        const char* what;
        uint32_t deviceType;
        uint32_t features;
        bool ready;
        Request request;
        uint32_t result;   // the application's answer
    };
    // The rows also fix the order of the checks. A lamp request to type 635 that is not ready gets
    // 0x8CCC009D, the type's refusal, and not the 0x8CCC0045 of a device that is not ready.
    // Leaving out the do-not-disturb feature gives 0x8CCC0099 even when the device is ready.
    const Row rows[] = {
        {"lamp not ready", 7, kDnd, false, lampRequest, 0x8CCC0045},
        {"lamp on a route point", 73, kDnd, true, lampRequest, 0x8CCC009D},
        {"lamp on a remote device, not ready", 635, kDnd, false, lampRequest, 0x8CCC009D},
        {"display on type 9", 9, kDnd, true, request<CtiDeviceDisplayStringReq, CtiDeviceDisplayStringRes>(),
         0x8CCC0099},
        {"dnd without the feature", 7, 0, true, request<CtiDeviceDNDSetReq, CtiDeviceDNDSetRes>(), 0x8CCC0099},
        {"state, not ready", 7, kDnd, false,
         request<DeviceGetDeviceStateReq, DeviceGetDeviceStateRes>(
             {}, [](const DeviceGetDeviceStateRes& a) { return a.mDeviceState == Device_Unknown; }),
         0x8CCC0045},
        {"state, ready, from the last reported state", 7, kDnd, true,
         request<DeviceGetDeviceStateReq, DeviceGetDeviceStateRes>(), 0},
        {"dnd option, not ready", 7, kDnd, false, request<CtiDeviceGetDNDOptionReq, CtiDeviceGetDNDOptionRes>(),
         0x8CCC0045},
        {"dnd, not ready", 7, kDnd, false, request<CtiDeviceDNDSetReq, CtiDeviceDNDSetRes>(), 0x8CCC0045},
        {"hunt log, not ready", 7, kDnd, false,
         request<CtiDeviceHuntLogStatusUpdateRequest, CtiDeviceHuntLogStatusUpdateResponse>(), 0x8CCC0045},
        {"snapshot, not ready", 7, kDnd, false, request<CtiDeviceGetSnapshotReq, CtiDeviceGetSnapshotRes>(),
         0x8CCC0045},
        {"display, not ready", 7, kDnd, false, request<CtiDeviceDisplayStringReq, CtiDeviceDisplayStringRes>(),
         0x8CCC0045},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        acquirePhone("SEPPHONE1", [&](DbSimpleDeviceServerRes& a) {
            a.mDeviceType = r.deviceType;
            a.mSupportsFeature = r.features;
        });
        // Not ready means opened by the application with the status query still unanswered, so the
        // handle is valid in both cases.
        const CCtiApiDeviceHandle h = r.ready ? openReady() : open(0, "SEPPHONE1");
        clearAll();
        r.request.send(*this, h, 40);
        EXPECT_EQ(r.request.answer(*this), (Answer{r.result, 40, h}));
        // Each of these is answered by the party alone: nothing goes to the station, and no
        // pending record is left behind to expire later.
        EXPECT_TRUE(links.sent.empty()) << "relayed to the station";
        EXPECT_TRUE(tp().core().mOutstandingDeviceRequests.empty());
    }
}

TEST_F(ThirdParty, PassThroughOfTwoThousandBytesIsRelayedAndOneMoreIsRefused)
{
    acquirePhone();
    const CCtiApiDeviceHandle h = openReady();
    clearAll();
    CtiDeviceDataPassThroughReq q = filled<CtiDeviceDataPassThroughReq>(h, 50);
    // The limit goes by this stated size, not by the data held, which is 7 bytes in both requests.
    q.mDeviceDataSize = 2000;
    q.mDeviceData.set(reinterpret_cast<const unsigned char*>("payload"), 7);
    fromApp(0, q);
    auto relayed = atStation<CtiDeviceDataPassThroughReq>();
    ASSERT_EQ(relayed.size(), 1u);
    // The request did not set an application id. The 5 is the id the application opened with,
    // filled in before relaying.
    EXPECT_EQ(relayed[0]->mApplicationID, 5u);
    EXPECT_EQ(relayed[0]->mDeviceHandle, local());
    q.mAsyncResp = 51;
    q.mDeviceDataSize = 2001;
    fromApp(0, q);
    auto refused = toApp<CtiDeviceDataPassThroughResp>(0);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]->mResult, 0x8CCC001Fu);
    // The refusal hands the application's data back to it.
    EXPECT_EQ(refused[0]->mDeviceData.mLength, 7u);
    EXPECT_EQ(std::memcmp(refused[0]->mDeviceData.mData, "payload", 7), 0);

    // The station's answer reaches the application with its own id and handle.
    answerAtStation<CtiDeviceDataPassThroughResp>(*relayed[0]);
    auto got = toApp<CtiDeviceDataPassThroughResp>(0);
    // The refusal of 51 came first, so the answer to the earlier request 50 is the second message.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1]->mAsyncResp, 50u);
    EXPECT_EQ(got[1]->mDeviceHandle, h);
    EXPECT_TRUE(tp().core().mOutstandingDeviceRequests.empty());
    // With the record gone, the time-out must not produce a second answer to request 50.
    advanceThroughRequestTimeout();
    EXPECT_EQ(toApp<CtiDeviceDataPassThroughResp>(0).size(), 2u);
}

// The station answers a snapshot, and sends its notices, under the
// device's local handle: the request goes there under a local id and the
// answer comes back to the application under its own.
TEST_F(ThirdParty, ASnapshotIsAskedUnderTheLocalHandleAndAnsweredUnderTheApplicationsOwn)
{
    acquirePhone();
    const CCtiApiDeviceHandle h = openReady();
    clearAll();
    fromApp(0, filled<CtiDeviceGetSnapshotReq>(h, 46));
    auto sent = atStation<CtiDeviceGetSnapshotReq>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->mDeviceHandle, local());
    // The party does not answer for the station; the application waits until the station has
    // replied.
    EXPECT_TRUE(toApp<CtiDeviceGetSnapshotRes>(0).empty());
    answerAtStation<CtiDeviceGetSnapshotRes>(*sent[0]);
    auto got = toApp<CtiDeviceGetSnapshotRes>(0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->mAsyncResp, 46u);
    EXPECT_EQ(got[0]->mDeviceHandle, h);
    EXPECT_EQ(got[0]->mReturnCode, 0);
    // The station's answer uses up the record, so no time-out can follow for the same request.
    EXPECT_TRUE(tp().core().mOutstandingDeviceRequests.empty());
}

// A silent station: each relayed request is answered with 0x8CCC0001 after
// the request time-out, with the application's own id and handle.
TEST_F(ThirdParty, ASilentStationsRequestsTimeOut)
{
    struct Row {
        const char* what;
        Request request;
    };
    // Two rows need a fill to reach the station and be checked. The filter sets bit 9, because an
    // unchanged filter would be answered at once. The pass-through states a size of 3, and its
    // time-out answer has to state 0.
    const Row rows[] = {
        {"lamp", request<CtiSetLampReq, CtiSetLampRes>()},
        {"display", request<CtiDeviceDisplayStringReq, CtiDeviceDisplayStringRes>()},
        {"pass-through", request<CtiDeviceDataPassThroughReq, CtiDeviceDataPassThroughResp>(
                             [](CtiDeviceDataPassThroughReq& q) { q.mDeviceDataSize = 3; },
                             [](const CtiDeviceDataPassThroughResp& a) { return a.mDeviceDataSize == 0; })},
        {"do not disturb", request<CtiDeviceDNDSetReq, CtiDeviceDNDSetRes>()},
        {"hunt log", request<CtiDeviceHuntLogStatusUpdateRequest, CtiDeviceHuntLogStatusUpdateResponse>()},
        {"snapshot", request<CtiDeviceGetSnapshotReq, CtiDeviceGetSnapshotRes>()},
        {"filter", request<CtiUpdateDeviceFilterBitmapReq, CtiUpdateDeviceFilterBitmapRes>(
                       [](CtiUpdateDeviceFilterBitmapReq& q) { q.mDeviceFilterBitmap.set(9); },
                       [](const CtiUpdateDeviceFilterBitmapRes& a) { return a.mDeviceFilterBitmap.isOn(9); })},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        acquirePhone();
        const CCtiApiDeviceHandle h = openReady();
        clearAll();
        r.request.send(*this, h, 60);
        // Shows that the request was really relayed and that the answer below is due to the
        // time-out alone.
        EXPECT_FALSE(r.request.answer(*this).has_value()) << "answered before the time-out";
        advanceThroughRequestTimeout();
        // The application's id 60 and its own handle have to be restored from the pending record,
        // since no station answer brings anything to translate.
        EXPECT_EQ(r.request.answer(*this), (Answer{0x8CCC0001u, 60u, h}));
        EXPECT_TRUE(tp().core().mOutstandingDeviceRequests.empty());
        EXPECT_TRUE(owner->unrouted.empty());
    }
}

TEST_F(ThirdParty, ALampRequestWhoseDeviceUnregistersBeforeTheTimeOutIsStillAnswered)
{
    acquirePhone();
    const CCtiApiDeviceHandle h = openReady();
    fromApp(0, lamp(h, 61));
    // The device goes away while the lamp request is pending. The record and its timer have to
    // outlive the change of state, or the application would wait forever.
    unregisters();
    ASSERT_EQ(tp().state(), deviceTPState_unregistered);
    advanceThroughRequestTimeout();
    auto a = toApp<CtiSetLampRes>(0);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0]->mResult, 0x8CCC0001u);
    EXPECT_EQ(a[0]->mAsyncResp, 61u);
    EXPECT_EQ(a[0]->mDeviceHandle, h);
}

TEST_F(ThirdParty, PendingRecordsAndTheirTimers)
{
    acquirePhone();
    const CCtiApiDeviceHandle h = openReady();
    // An answer first: the timer stops and never arrives.
    fromApp(0, lamp(h, 70));
    auto sent = atStation<CtiSetLampReq>();
    ASSERT_EQ(sent.size(), 1u);
    answerAtStation<CtiSetLampRes>(*sent[0]);
    ASSERT_EQ(toApp<CtiSetLampRes>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiSetLampRes>(0)[0]->mAsyncResp, 70u);
    advanceThroughRequestTimeout();
    EXPECT_EQ(toApp<CtiSetLampRes>(0).size(), 1u);
    // The absent log line shows that the timer was stopped, not that its expiry was merely
    // ignored.
    EXPECT_EQ(lines("CtiRequestTimer Timer Expired"), 0u);
    // An answer whose id is not recorded is dropped with its line.
    answerAtStation<CtiSetLampRes>(*sent[0]);
    // The first answer already used up the record, so the same id sent again finds nothing and the
    // application sees no duplicate.
    EXPECT_EQ(toApp<CtiSetLampRes>(0).size(), 1u);
    EXPECT_EQ(lines("mOutstandingDeviceRequests doesn't contain syncID = " + std::to_string(sent[0]->mAsyncResp)),
              1u);

    // No time-out setting: no timer, the request waits for its answer.
    MmmanService::setCTIRequestTimeout(0);
    fromApp(0, lamp(h, 71));
    // A full minute passes without an answer, and the record below is still there, waiting.
    advanceMs(60000);
    EXPECT_EQ(toApp<CtiSetLampRes>(0).size(), 1u);
    EXPECT_EQ(tp().core().mOutstandingDeviceRequests.size(), 1u);
}

TEST_F(ThirdParty, AnExpiredSoftKeyEnableSendsNothing)
{
    acquirePhone();
    // Opening with 77 brings about a soft-key enable carrying that id. The opens that pass 0 in
    // its place cause none.
    openReady("SEPPHONE1", 77);
    auto enable = atStation<CtiDeviceEnableSoftKeyReq>();
    ASSERT_EQ(enable.size(), 1u);
    EXPECT_EQ(enable[0]->mApplicationID, 77u);
    // Removes the messages of the open, so the probe must be completely empty after the expiry.
    appProbe(0).received.clear();
    advanceThroughRequestTimeout();
    // The party made this request itself, so no application waits for an answer. The record still
    // has to be removed.
    EXPECT_TRUE(appProbe(0).received.empty());
    EXPECT_TRUE(tp().core().mOutstandingDeviceRequests.empty());
}

TEST_F(ThirdParty, AFailedSoftKeyEnableClosesOnlyThatApplication)
{
    acquirePhone();
    // Taken before either open: two opens add 2 and the one failed enable takes 1 away, which
    // leaves before + 1.
    const long before = counters.open;
    const CCtiApiDeviceHandle first = openReady("SEPPHONE1", 77);
    // Opened with 0 for the soft keys, so the station holds exactly one enable, as
    // refuseSoftKeyEnable demands.
    open(1, "SEPPHONE1", 11, 6, 0);
    const CCtiApiDeviceHandle second = toApp<CtiDeviceOpenDeviceRes>(1).back()->mDeviceHandle;
    refuseSoftKeyEnable();
    auto closed = toApp<CtiDeviceCloseNotify>(0);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0]->closeReason, 9u);
    // Marks the close as meant for this one application, since the device stays open for the
    // other.
    EXPECT_TRUE(closed[0]->bSingle);
    EXPECT_EQ(closed[0]->deviceHandle, first);
    EXPECT_TRUE(toApp<CtiDeviceCloseNotify>(1).empty());
    EXPECT_EQ(counters.open, before + 1);
    // The other keeps its events, the closed one gets none.
    DeviceEventFilterBitmap all;
    for (uint32_t b = 0; b < 34; ++b) all.set(b);
    // All 34 bits are switched on for the second session only, so the event below reaches it
    // whatever bit governs that event.
    owner->router("SEPPHONE1")->updateApplicationFilter(second, all);
    CtiStartTransmissionNotify start;
    // The station names the device by its local handle, and the router has to find the
    // applications from it.
    start.mStartTransmissionEvent.deviceHandle = local();
    fromStation(start);
    EXPECT_TRUE(toApp<CtiStartTransmissionNotify>(0).empty());
    EXPECT_EQ(toApp<CtiStartTransmissionNotify>(1).size(), 1u);
}

TEST_F(ThirdParty, AFailedSoftKeyEnableOfTheOnlyApplicationRemovesTheObject)
{
    acquirePhone();
    const long before = counters.open;
    openReady("SEPPHONE1", 77);
    refuseSoftKeyEnable();
    // The count was taken before the open, so the refusal has to undo that open completely.
    EXPECT_EQ(counters.open, before);
    EXPECT_EQ(owner->party("SEPPHONE1"), nullptr);
    // With no application left, the node is told once to clean up its handles as well.
    EXPECT_EQ(links.to<CtiCleanupHandlesReq>(kNode).size(), 1u);
}

TEST_F(ThirdParty, PassThroughNoticesGoByProviderThenApplicationElseByFilter)
{
    acquirePhone();
    // The first session has application 5 and provider 8, the second application 6 and provider 9,
    // so each id points to exactly one of them.
    const CCtiApiDeviceHandle first = open(0, "SEPPHONE1", 10, 5, 0, 8);
    const CCtiApiDeviceHandle second = open(1, "SEPPHONE1", 11, 6, 0, 9);
    answerRegStatus("SEPPHONE1", DeviceRegistration_Registered);
    answerOpen("SEPPHONE1");
    DeviceEventFilterBitmap data;
    // Both sessions ask for bit 11, so a notice that reaches only one of them was directed by its
    // ids and not by the filter.
    data.set(11);
    owner->router("SEPPHONE1")->updateApplicationFilter(first, data);
    owner->router("SEPPHONE1")->updateApplicationFilter(second, data);
    struct Row {
        uint32_t provider, application;
        size_t toFirst, toSecond;
    } rows[] = {{9, 5, 0, 1}, {0, 5, 1, 0}, {0, 99, 0, 0}, {0, 0, 1, 1}};
    for (const Row& r : rows) {
        clearAll();
        CtiDeviceDataPassThroughNotify n;
        n.mDeviceHandle = local();
        n.mProviderID = r.provider;
        n.mApplicationID = r.application;
        fromStation(n);
        EXPECT_EQ(toApp<CtiDeviceDataPassThroughNotify>(0).size(), r.toFirst) << r.provider << "/" << r.application;
        EXPECT_EQ(toApp<CtiDeviceDataPassThroughNotify>(1).size(), r.toSecond) << r.provider << "/" << r.application;
    }
}

}  // namespace
}  // namespace devtest
