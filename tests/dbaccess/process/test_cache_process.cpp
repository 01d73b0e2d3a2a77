// The cache process answering from its caches on the seeded demo cluster:
// requests held until the caches are filled, user settings, a device's lines
// in packets of 36, its record, its pkid, its pool's nodes and its numbers,
// the forward search spaces of a line, and device lists in paced packets of
// 100; what the caches do not know goes to "Db".

#include <string>
#include <vector>

#include "signals/SignalsCTIDatabase.h"
#include "signals/SignalsPlxrProvider.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "tests/dbaccess/process/CacheProcessFixture.h"

namespace {

using namespace cacheprocess;

const char* const kCtiApp = "5a1b6f00-000a-4000-8000-000000000001";
const char* const kPhone1 = "5a1b6f00-0007-4000-8000-000000000001";
const char* const kNumPlan1 = "5a1b6f00-0008-4000-8000-000000000001";
const char* const kPartition = "5a1b6f00-0006-4000-8000-000000000001";

// Phones of ctiapp given as (pkid, name, CTI id); no phone template, so
// each line's instance is its index. Rows go in one statement per table.
struct Phone {
    std::string pkid, name;
    int ctiId;
};
// Returns two statements, the devices before the rows that tie them to ctiapp, because those rows
// refer to the devices' keys. At least one phone is needed, since an INSERT must have a row after
// VALUES.
std::vector<std::string> appPhones(const std::vector<Phone>& phones)
{
    std::string devices = "INSERT INTO Device (pkid, Name, tkModel, tkDeviceProtocol, tkClass, CtiID, tkProduct) VALUES ";
    std::string maps = "INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice) VALUES ";
    for (size_t i = 0; i < phones.size(); ++i) {
        const Phone& p = phones[i];
        const char* sep = i ? ", " : "";
        devices += sep + ("('" + p.pkid + "', '" + p.name + "', 7, 0, 1, " + std::to_string(p.ctiId) + ", 7)");
        // The key of the row is "m-" followed by the phone's key. Tests use that to delete a
        // single tie later, as with 'm-late'.
        maps += sep + ("('m-" + p.pkid + "', '" + kCtiApp + "', '" + p.pkid + "')");
    }
    return {devices, maps};
}
std::vector<std::string> appPhone(const std::string& pkid, const std::string& name, int ctiId)
{
    return appPhones({{pkid, name, ctiId}});
}

// n lines on a device, numbers 5000 onwards.
std::vector<std::string> linesOn(const std::string& device, int n)
{
    // Without lines there is no statement at all, since an INSERT needs at least one row. The case
    // of a device with 0 lines relies on this.
    if (n == 0) return {};
    std::string numbers = "INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition) VALUES ";
    std::string appearances = "INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex) VALUES ";
    // Counts from 1, so the index of the first line is 1 and its number 5001. For "lines-37" with
    // 37 lines, the last one has key "lines-37-dn37", index 37 and number 5037.
    for (int i = 1; i <= n; ++i) {
        const std::string np = device + "-np" + std::to_string(i);
        const char* sep = i > 1 ? ", " : "";
        numbers += sep + ("('" + np + "', '" + std::to_string(5000 + i) + "', '" + kPartition + "')");
        appearances += sep + ("('" + device + "-dn" + std::to_string(i) + "', '" + device + "', '" + np + "', " +
                              std::to_string(i) + ")");
    }
    return {numbers, appearances};
}

// Joins two lists of statements and keeps their order, so the devices on the left exist before the
// lines on the right refer to them.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ctiapp with n more phones.
std::vector<std::string> manyAppPhones(int n)
{
    std::vector<Phone> phones;
    for (int i = 0; i < n; ++i) {
        char pkid[40];
        std::snprintf(pkid, sizeof pkid, "many-%04d", i);
        // Keys, names and CTI ids all follow from i, so no two phones collide: i = 98 gives
        // "many-0098", "SEPMANY98" and 1098.
        phones.push_back({pkid, "SEPMANY" + std::to_string(i), 1000 + i});
    }
    return appPhones(phones);
}

CtiUserSettingsReq settingsOf(const wchar_t* user)
{
    CtiUserSettingsReq r;
    r.mUserId = user;
    return r;
}

// The id comes back in each answer to this request, so a test can tell which request a packet
// belongs to.
CtiGetDeviceAndLineInfoReq deviceAndLines(const char* name, CtiAsyncResp id)
{
    CtiGetDeviceAndLineInfoReq r;
    r.mAsyncResp = id;
    r.mDeviceName = name;
    return r;
}

// Adds nothing to the fixture. It gives the tests of this file a suite name of their own for the
// instantiation at the end.
class CacheProcess : public CacheProcessTest {};

TEST_P(CacheProcess, RequestsBeforeTheFillAreHeldAndTheFillIsReportedEvenWhenAStepFails)
{
    // The dropped table makes one step of the fill fail. The false leaves the fill to the test,
    // which must get its request in first.
    start("cpinit", {"DROP TABLE CommonPhoneConfig"}, false);
    send(settingsOf(L"ctiapp"));
    send(SdlProcessNE());   // an undeliverable answer is dropped, not held
    send(CtiDbAccessInitCache());
    ASSERT_TRUE(gets(manager, 1));
    // The fill is reported once and as complete although a step failed. Otherwise the requests
    // held back would wait without end.
    EXPECT_EQ(manager.copies<CtiDbAccessInitComplete>().size(), 1u);
    const auto res = answers<CtiUserSettingsRes>(1);
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(res[0].mResult, 0);
    // One answer in all: the request held was answered a single time, and the undeliverable signal
    // caused none.
    EXPECT_EQ(session.count(), 1u);
}

TEST_P(CacheProcess, UserSettingsComeFromTheCacheAndAnUnknownUserIsRefused)
{
    start("cpusers");
    // The login is stored as "ctiapp", so the hit shows that letter case does not count.
    send(settingsOf(L"CTIAPP"));
    send(settingsOf(L"nobody"));
    const auto res = answers<CtiUserSettingsRes>(2);
    ASSERT_EQ(res.size(), 2u);
    EXPECT_EQ(res[0].mResult, 0);
    EXPECT_STREQ(res[0].mCtiUserSettings.mPkid.c_str(), kCtiApp);
    EXPECT_FALSE(res[0].mCtiUserSettings.mbEndUser);
    EXPECT_EQ(res[0].mCtiUserSettings.mAppCount, 0);
    // The result is a signed number, and this code has its top bit set. The cast lets it be
    // compared with the unsigned constant.
    EXPECT_EQ(static_cast<uint32_t>(res[1].mResult), 0x8CCC005Fu);
    EXPECT_EQ(res[1].mCtiUserSettings, UserSettings());
}

TEST_P(CacheProcess, ADevicesLinesGoOutInPacketsOfThirtySix)
{
    // The line counts lie on both sides of the packet limit: no line, exactly one full packet, one
    // line more, two full packets, and one line more again. A full last packet must not announce
    // another: 72 lines give two packets and not an empty third.
    const struct {
        int lines;
        std::vector<uint32_t> counts;
        std::vector<bool> more;
        // The bit 0x8 is set in each packet that has lines and missing from the empty one. The bit
        // 0x2 is set in each first packet, and again in the second packet of the 37 lines, but not
        // in the later packets of 72 or 73.
        std::vector<uint32_t> content;   // event content bits of each packet
    } cases[] = {
        {0, {0}, {false}, {0x2}},
        {36, {36}, {false}, {0x2 | 0x8}},
        {37, {36, 1}, {true, false}, {0xA, 0xA}},
        {72, {36, 36}, {true, false}, {0xA, 0x8}},
        {73, {36, 36, 1}, {true, true, false}, {0xA, 0x8, 0x8}},
    };
    std::vector<std::string> fixture;
    // All five devices go into one database, so the caches are filled only once. Keys, names and
    // CTI ids follow from the line count and stay distinct: 500, 536, 537, 572 and 573.
    for (const auto& c : cases) {
        const std::string pkid = "lines-" + std::to_string(c.lines);
        fixture = fixture + appPhone(pkid, "SEPLINES" + std::to_string(c.lines), 500 + c.lines) + linesOn(pkid, c.lines);
    }
    start("cplines", fixture);
    size_t expected = 0;
    for (const auto& c : cases) {
        // Forgets the packets of the case before, so that the answers counted and indexed below
        // belong to this device alone.
        session.clear();
        send(deviceAndLines(("seplines" + std::to_string(c.lines)).c_str(), 7));
        expected = c.counts.size();
        const auto res = answers<CtiGetDeviceAndLineInfoRes>(expected);
        ASSERT_EQ(res.size(), expected) << c.lines;
        uint32_t total = 0;
        for (size_t i = 0; i < res.size(); ++i) {
            const CtiDeviceLineRecord& m = res[i].mResMsg;
            EXPECT_EQ(res[i].mResult, 0u);
            EXPECT_EQ(res[i].mAsyncResp, 7u);
            EXPECT_EQ(m.mLineCount, c.counts[i]) << c.lines << " packet " << i;
            EXPECT_EQ(m.mLineInfo.size(), c.counts[i]);
            EXPECT_EQ(m.mbMoreLines, c.more[i]) << c.lines << " packet " << i;
            EXPECT_EQ(m.mEventContent, c.content[i]) << c.lines << " packet " << i;
            // The total is that of the device and the same in each packet, whereas the line count
            // is that of the packet. With 73 lines the packets say 36, 36 and 1, and each says 73
            // in total.
            EXPECT_EQ(m.mTotalLines, static_cast<uint32_t>(c.lines));
            EXPECT_EQ(m.mRegistrationStatus, CtiDeviceRegistrationStatus_Unregistered);
            total += m.mLineCount;
        }
        EXPECT_EQ(total, static_cast<uint32_t>(c.lines));
    }
}

TEST_P(CacheProcess, ADeviceAndItsLinesInAnyLetterCaseAndAnUnknownDeviceRefused)
{
    start("cpdevice");
    send(deviceAndLines("sep000000001001", 1));
    send(deviceAndLines("SEPUNKNOWN", 2));
    const auto res = answers<CtiGetDeviceAndLineInfoRes>(2);
    ASSERT_EQ(res.size(), 2u);
    const CtiDeviceLineRecord& found = res[0].mResMsg;
    EXPECT_EQ(res[0].mResult, 0u);
    ASSERT_EQ(found.mLineInfo.size(), 1u);
    EXPECT_STREQ(found.mLineInfo[0].lineDir.c_str(), "1001");
    EXPECT_EQ(found.mLineInfo[0].lineInstance, 1u);
    EXPECT_EQ(found.mDeviceInfoDynamic.mLoginStatus, 0u);
    EXPECT_EQ(res[1].mResult, 0x8CCC0000u);
    // The refusal repeats the name asked for. The checks after it pin the values that the rest of
    // the record has when no device was found.
    EXPECT_STREQ(res[1].mResMsg.mDeviceName.c_str(), "SEPUNKNOWN");
    EXPECT_EQ(res[1].mResMsg.mDeviceInfoDynamic.mConfiguredIpAddrMode, DeviceIpAddrMode_unknown);
    EXPECT_EQ(res[1].mResMsg.mDeviceRegistrationInfo.mTerminateMedia, CtiTerminateMedia_NoRegistration);
}

TEST_P(CacheProcess, ADevicesRecordGoesToTheDeviceManagerAndAnUncachedOneIsFetchedFirst)
{
    start("cpsimple", appPhone("late", "SEPLATE", 900));
    exec("DELETE FROM ApplicationUserDeviceMap WHERE pkid = 'm-late'");
    DbSimpleDeviceServerReq cached;
    cached.mDeviceName = "SEP000000001001";
    cached.mDeviceGroup = CtiDeviceGroup_None;
    send(cached);
    DbSimpleDeviceServerReq unknown;
    unknown.mDeviceName = "SEPNOTCACHED";
    send(unknown);
    // The two requests end at different probes: the cached device is answered to the device
    // manager, the unknown one becomes a fetch at the query process.
    ASSERT_TRUE(gets(deviceLineMgr, 1));
    ASSERT_TRUE(gets(query, 1));
    const auto records = deviceLineMgr.copies<DbSimpleDeviceServerRes>();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].mRC);
    EXPECT_STREQ(records[0].mDeviceName.c_str(), "SEP000000001001");
    EXPECT_STREQ(records[0].mDevicePKID.c_str(), "");   // the requester gave a name only
    EXPECT_EQ(records[0].mDeviceId, 0u + 1);
    const auto fetch = query.copies<CtiAddDeviceLineInfoToCacheReq>();
    ASSERT_EQ(fetch.size(), 1u);
    EXPECT_STREQ(fetch[0].mDeviceName.c_str(), "SEPNOTCACHED");

    // Db's answer: the record for whatever the cache holds now.
    CtiAddDeviceLineInfoToCacheRes fetched;
    fetched.mDeviceName = "SEPNOTCACHED";
    // Sent from the session's probe. The record still goes to the device manager, so the sender of
    // this signal does not decide where the answer goes.
    session.output(fetched, process);
    ASSERT_TRUE(gets(deviceLineMgr, 2));
    const auto after = deviceLineMgr.copies<DbSimpleDeviceServerRes>();
    ASSERT_EQ(after.size(), 2u);
    // Nothing was added to the cache in between, so the record reports a miss. The device manager
    // is answered all the same and is not left waiting.
    EXPECT_FALSE(after[1].mRC);
}

TEST_P(CacheProcess, APkidComesFromTheCacheOrFromOneBoundQuery)
{
    start("cppkid", appPhone("late", "SEPLATE", 900));
    exec("DELETE FROM ApplicationUserDeviceMap WHERE pkid = 'm-late'");   // in the database, not cached
    const struct {
        const char* name;
        const char* pkid;
        uint32_t result;
    } cases[] = {
        {"sep000000001001", kPhone1, 0},
        {"SEPLATE", "late", 0},
        {"SEPNONE", "", 0x8CCC0146},
        {"SEP' OR '1'='1", "", 0x8CCC0146},
    };
    for (const auto& c : cases) {
        CtiDbQueryDevicePkidReq r;
        r.mDeviceName = c.name;
        r.mSsKey = 42;
        send(r);
    }
    ASSERT_TRUE(gets(deviceLineMgr, std::size(cases)));
    const auto res = deviceLineMgr.copies<CtiDbQueryDevicePkidRes>();
    ASSERT_EQ(res.size(), std::size(cases));
    // The process answers in the order of the requests, so the answers can be compared with the
    // cases by index.
    for (size_t i = 0; i < res.size(); ++i) {
        EXPECT_EQ(res[i].mDevicePKID, cases[i].pkid) << cases[i].name;
        EXPECT_EQ(res[i].mResult, cases[i].result) << cases[i].name;
        EXPECT_EQ(res[i].mSsKey, 42u);
    }
}

TEST_P(CacheProcess, DirectoryNumbersAnswerAtHighPriorityOrGoToTheQueryProcess)
{
    // Thirty-six lines fill one packet exactly, which tests that a full packet does not claim that
    // more will follow.
    start("cpdns", appPhone("dn36", "SEPDN36", 600) + linesOn("dn36", 36));
    auto dnReq = [](const char* name, CtiAsyncResp seq) {
        DbDnReq r;
        r.mDeviceName = name;
        r.mSeqNumb = seq;
        return r;
    };
    // An empty name can match no device. It is answered at once with the end signal and is not
    // passed to the query process.
    send(dnReq("", 1));
    send(dnReq("SEP000000001001", 2));
    send(dnReq("SEPDN36", 3));
    send(dnReq("SEPNOTCACHED", 4));
    ASSERT_TRUE(gets(query, 1));
    // Three answers for four requests: the end signal and one packet for each of the two cached
    // phones. The fourth request goes to the query probe.
    ASSERT_TRUE(gets(session, 3));
    const auto ends = session.copies<DbNoMoreDns>();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].mSeqNumb, 1u);
    const auto packets = session.copies<CtiDbDnRes>();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].mSeqNumb, 2u);
    EXPECT_EQ(packets[0].varDbDnRes.lineCountInThisPacket, 1u);
    EXPECT_FALSE(packets[0].varDbDnRes.bMore);
    EXPECT_EQ(packets[1].varDbDnRes.lineCountInThisPacket, 36u);
    EXPECT_EQ(packets[1].varDbDnRes.mLineInfoSentSoFar, 36u);
    EXPECT_FALSE(packets[1].varDbDnRes.bMore);
    for (SignalPriority p : session.priorities()) EXPECT_EQ(p, kHighPriority);
    const auto forwarded = query.copies<DbDnReq>();
    ASSERT_EQ(forwarded.size(), 1u);
    // The request is passed on with its own sequence number, so the answer can still be matched to
    // it.
    EXPECT_EQ(forwarded[0].mSeqNumb, 4u);
}

TEST_P(CacheProcess, ForwardSearchSpacesOfALineByNumberOrByPkid)
{
    start("cpcfw");
    // A number is looked up together with its partition, while the request by pkid needs neither
    // of them.
    auto byNumber = [](const char* dn) {
        CtiDbQueryCFWCSSReq r;
        r.varDbQueryCFWCSSReq.dn = dn;
        r.varDbQueryCFWCSSReq.dnPartition = "Demo_PT";
        return r;
    };
    CtiDbQueryCFWCSSReq byPkid;
    byPkid.varDbQueryCFWCSSReq.szPkid = kNumPlan1;
    send(byNumber("1001"));
    send(byPkid);
    send(byNumber("9999"));
    ASSERT_TRUE(gets(session, 2));
    ASSERT_TRUE(gets(query, 1));
    const auto res = session.copies<CtiDbQueryCFWCSSRes>();
    ASSERT_EQ(res.size(), 2u);
    EXPECT_TRUE(res[0].varDbQueryCFWCSSRes.bResult);
    EXPECT_STREQ(res[0].varDbQueryCFWCSSRes.LinePkid.c_str(), kNumPlan1);
    // A true result means that the line was found, not that it forwards anywhere. This line has no
    // forward number.
    EXPECT_TRUE(res[0].varDbQueryCFWCSSRes.CFAdn.isEmpty());
    EXPECT_TRUE(res[1].varDbQueryCFWCSSRes.bResult);
    // The key of the line is given only to a request that came by number. One that came by pkid
    // gets an empty field.
    EXPECT_STREQ(res[1].varDbQueryCFWCSSRes.LinePkid.c_str(), "");
    const auto forwarded = query.copies<CtiDbQueryCFWCSSReq>();
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_STREQ(forwarded[0].varDbQueryCFWCSSReq.dn.c_str(), "9999");
}

CtiDbDeviceListFetchReq controlledOf(const char* userPkid, uint32_t handle)
{
    CtiDbDeviceListFetchReq r;
    r.mEnumerationHandle = handle;
    r.mPkid = userPkid;
    return r;
}

TEST_P(CacheProcess, ControlledDevicesGoOutInPacketsOfAHundredOnePerExpiry)
{
    start("cpenum", manyAppPhones(99));   // ctiapp: 2 seeded and 99 more
    // Two ticks between packets (the setting is in tenths of milliseconds).
    MmmanService::setCTIDatabaseQueryInterval(static_cast<uint32_t>(rt->timers.periodMicros() / 50));
    // The interval works out as two ticks for any tick length. A tick of 10000 microseconds gives
    // 10000 / 50 = 200 tenths, which is 20 ms. This request is sent first but answered last,
    // because its packets wait for the timer.
    send(controlledOf(kCtiApp, 5));
    send(controlledOf("no-such-user", 6));
    // The user without devices is answered with the clock standing still.
    ASSERT_TRUE(eventually([&] { return session.count() >= 1; }));
    // Each packet waits for its timer: the test's clock moves while it waits.
    ASSERT_TRUE(eventually([&] {
        // The clock moves only when the test moves it, so each round adds one millisecond and lets
        // the timers that are due fire.
        rt->clock.advanceMs(1);
        rt->timers.poll();
        return session.count() >= 3;
    }));
    const auto res = session.copies<CtiDbDeviceListFetchRes>();
    ASSERT_EQ(res.size(), 3u);
    // The user without devices is answered at once, before any packet.
    EXPECT_EQ(res[0].mEnumerationHandle, 6u);
    EXPECT_EQ(res[0].mNumDevices, 0u);
    EXPECT_FALSE(res[0].mbMore);
    EXPECT_EQ(res[1].mEnumerationHandle, 5u);
    // The first number counts the devices in this packet, the second the whole list: 100 of 101,
    // so one more packet must follow.
    EXPECT_EQ(res[1].mNumDevices, 100u);
    EXPECT_EQ(res[1].mTotalDevices, 101u);
    EXPECT_TRUE(res[1].mbMore);
    EXPECT_EQ(res[2].mNumDevices, 1u);
    EXPECT_FALSE(res[2].mbMore);
    for (const auto& r : res) EXPECT_EQ(r.mResult, 0);
}

// A pacing below the timer service's tick (the default 0 among them) waits
// the tick, and a login's list traces no fault of a timer's length for it.
TEST_P(CacheProcess, APacingBelowTheTickWaitsTheTickWithNoFaultTraced)
{
    start("cppace");
    const int64_t tickMs = rt->timers.periodMicros() / 1000;
    // Half a tick must be more than zero and less than a tick, or the second setting would not
    // test a pacing between the two. With a tick of 10 ms the setting is 10 * 10 / 2 = 50 tenths,
    // or 5 ms.
    ASSERT_GT(tickMs, 1);
    uint32_t handle = 20;
    // The setting is in tenths of the pacing's milliseconds.
    for (const uint32_t setting : {0u, static_cast<uint32_t>(tickMs * 10 / 2)}) {
        SCOPED_TRACE(setting);
        MmmanService::setCTIDatabaseQueryInterval(setting);
        // The probe is not cleared between the two settings, so the wait is for one packet more
        // than before.
        const size_t before = session.copies<CtiDbDeviceListFetchRes>().size();
        send(controlledOf(kCtiApp, ++handle));
        ASSERT_TRUE(eventually([&] {
            rt->clock.advanceMs(1);
            rt->timers.poll();
            return session.copies<CtiDbDeviceListFetchRes>().size() > before;
        }));
        const auto res = session.copies<CtiDbDeviceListFetchRes>().back();
        EXPECT_EQ(res.mEnumerationHandle, handle);
        EXPECT_EQ(res.mNumDevices, 2u);
        EXPECT_FALSE(res.mbMore);
    }
    // Checked after both settings, so that neither may have led to a timer length the service
    // complains about.
    EXPECT_EQ(rt->log.count("timer length appears invalid"), 0);
}

// After the first packet, a pacing below the tick sends the next one at
// once, behind what waits in the process's queue; a longer one waits its
// timer. A request sent at low priority once the first packet is in is
// answered after a packet sent at once.
TEST_P(CacheProcess, APacingBelowTheTickSendsTheNextPacketsAtOnce)
{
    start("cpatonce", manyAppPhones(248));   // 250 in all
    const int64_t tickMs = rt->timers.periodMicros() / 1000;
    struct Case {
        uint32_t setting;   // tenths of the pacing's milliseconds
        bool atOnce;
    };
    // With a tick of 10 ms the settings are 0, 50 and 300 tenths: no pacing, 5 ms and 30 ms. Only
    // the last is longer than a tick and has to wait for its timer between packets.
    const Case cases[] = {{.setting = 0, .atOnce = true},
                          {.setting = static_cast<uint32_t>(tickMs * 10 / 2), .atOnce = true},
                          {.setting = static_cast<uint32_t>(tickMs * 10 * 3), .atOnce = false}};
    uint32_t handle = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        MmmanService::setCTIDatabaseQueryInterval(c.setting);
        session.clear();
        send(controlledOf(kCtiApp, ++handle));
        const auto packets = [&] { return session.copies<CtiDbDeviceListFetchRes>().size(); };
        // The first packet waits for a timer at each of the settings, so the clock has to move
        // until it is in.
        ASSERT_TRUE(eventually([&] {
            rt->clock.advanceMs(1);
            rt->timers.poll();
            return packets() >= 1;
        }));
        // The clock stands still from here.
        session.lowPriorityOutput(settingsOf(L"ctiapp"), process);
        ASSERT_TRUE(eventually([&] { return !session.copies<CtiUserSettingsRes>().empty(); }));
        if (c.atOnce) {
            // Not an exact count, because the third packet may have arrived as well by the time it
            // is read. It is enough that the second came before the low-priority answer.
            EXPECT_GE(packets(), 2u);
            ASSERT_TRUE(eventually([&] { return packets() >= 3; }));
        } else {
            // With the clock standing still no timer can run out, so the answer overtakes the
            // second packet.
            EXPECT_EQ(packets(), 1u);
            ASSERT_TRUE(eventually([&] {
                rt->clock.advanceMs(1);
                rt->timers.poll();
                return packets() >= 3;
            }));
        }
        const auto res = session.copies<CtiDbDeviceListFetchRes>();
        ASSERT_EQ(res.size(), 3u);
        const uint32_t counts[] = {100, 100, 50};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(res[i].mEnumerationHandle, handle);
            EXPECT_EQ(res[i].mNumDevices, counts[i]);
            EXPECT_EQ(res[i].mbMore, i < 2);
        }
    }
    EXPECT_EQ(rt->log.count("timer length appears invalid"), 0);
}

TEST_P(CacheProcess, ASessionsShutdownDropsItsEnumeration)
{
    start("cpshut");
    // In tenths of a millisecond, 600000 is 60000 ms. The first packet is thus still waiting for
    // its timer when the shutdown arrives.
    MmmanService::setCTIDatabaseQueryInterval(600000);   // one minute between packets
    send(controlledOf(kCtiApp, 8));
    send(CtiHandlerShutdownRequest());
    send(settingsOf(L"ctiapp"));   // answered after both are handled
    ASSERT_TRUE(gets(session, 1));
    EXPECT_EQ(session.copies<CtiUserSettingsRes>().size(), 1u);
    // One tick beyond the minute, so that the timer would have run out if the enumeration were
    // still alive.
    rt->clock.advanceMs(60000 + rt->timers.periodMicros() / 1000);
    rt->timers.poll();
    // The clock step alone proves nothing, as a packet might still be on its way. Once this second
    // answer is in, the process has worked through what came before it.
    send(settingsOf(L"ctiapp"));
    ASSERT_TRUE(gets(session, 2));
    EXPECT_TRUE(session.copies<CtiDbDeviceListFetchRes>().empty());
}

TEST_P(CacheProcess, DevicesWithTheirPoolsNodesGoOutAtOnceInPacketsOfAHundred)
{
    start("cpdp", manyAppPhones(248));   // 250 in all
    CtiDeviceListWithDPFetchReq r;
    r.mEnumerationHandle = 3;
    r.mUserId = L"ctiapp";
    send(r);
    CtiDeviceListWithDPFetchReq unknown;
    // An unknown user is no error here, unlike in the request for user settings: the answer is a
    // single empty list with result 0.
    unknown.mUserId = L"nobody";
    send(unknown);
    // Three packets for 250 devices and one empty answer. The clock is not moved in this test, so
    // the packets do not depend on a timer.
    const auto res = answers<CtiDeviceListWithDPFetchRes>(4);
    ASSERT_EQ(res.size(), 4u);
    const uint32_t counts[] = {100, 100, 50};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(res[i].mNumDevices, counts[i]);
        EXPECT_EQ(res[i].mTotalDevices, 250u);
        EXPECT_EQ(res[i].mbMore, i < 2);
        EXPECT_EQ(res[i].mResult, 0u);
    }
    EXPECT_EQ(res[3].mTotalDevices, 0u);
    EXPECT_EQ(res[3].mResult, 0u);
}

TEST_P(CacheProcess, AUserWithoutLoggedInDevicesIsAnsweredAtOnce)
{
    start("cplogged");
    DbLoggedInDeviceListReq r;
    // This request names the user by key. The seed has a logged-in profile, but it is not this
    // user's, so one empty answer with the same handle closes the enumeration.
    r.mUserPkid = kCtiApp;
    r.mEnumHandle = 9;
    send(r);
    const auto res = answers<DbLoggedInDeviceListRes>(1);
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(res[0].mEnumHandle, 9u);
    EXPECT_EQ(res[0].mNumDevices, 0u);
    EXPECT_FALSE(res[0].mbMore);
    EXPECT_EQ(res[0].mResult, 0u);
}

// Runs the suite once for each database driver, so the cache has to give the same answers
// whichever one filled it.
PLEXOR_INSTANTIATE_BACKENDS(CacheProcess);

}  // namespace
