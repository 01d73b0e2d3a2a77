// Device-pool changes made in the database, and records no column can hold
// fed to the task: the cache's pool notices and the devices of a pool that
// moved to another call-control group.

#include "tests/dbaccess/changes/ChangeTaskFixture.h"

#include <algorithm>
#include <cstdio>

#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsChangeNotifyPools.h"

namespace dbchanges {
namespace {

// Follows device pool changes from the database to three receivers: the cache, the registration
// manager and the device/line manager. The cache hears of every insert, update and delete tested
// here, while the two managers get notices only when a pool with CTI devices moves to another
// group, and then in batches of device names. PoolChanges prepares a second group to move to and
// works through SQL; the later cases feed records with texts to the task or call the text readers
// directly. Cases wait for handling and for delivery separately, because a handled record may
// still have signals under way.
const char* const kPool = "5a1b6f22-0013-4000-8000-000000000001";
const char* const kGroup = "5a1b6f22-0011-4000-8000-000000000001";

// Gives the batch sizes in the order the probe returns its notices, so a comparison checks both
// the split and its order.
std::vector<uint32_t> counts(const Probe& p)
{
    std::vector<uint32_t> out;
    for (const auto* n : p.all<CtiDbDevicePoolChangeNotify>()) out.push_back(n->mDeviceCount);
    return out;
}

// When each of the probe's pool notices arrived, among the signals of every probe.
std::vector<uint64_t> poolNoticeArrivals(const Probe& p)
{
    std::vector<uint64_t> out;
    const std::vector<const SdlSignal*> signals = p.signals();
    const std::vector<uint64_t> arrivals = p.arrivals();
    // Signals and arrivals are read by two separate calls, and a signal may come in between them.
    // The loop therefore ends with the shorter list, and position i refers to the same signal in
    // both.
    for (size_t i = 0; i < signals.size() && i < arrivals.size(); ++i)
        if (signals[i]->mSignalId == CtiDbDevicePoolChangeNotify::myType.id) out.push_back(arrivals[i]);
    return out;
}

class PoolChanges : public LiveChangeTaskTest {
protected:
    void SetUp() override
    {
        LiveChangeTaskTest::SetUp();
        // Set before the rows below are inserted, so that any link calls they cause go to
        // mNoLinks.
        procs.setStartupEnvironment(&mNoLinks);
        const size_t before = handled();
        // Another call-control group, served by node 3 alone.
        exec("INSERT INTO ProcessNode (pkid, Name) VALUES ('node3', 'dorvane-3')");
        // Each row names keys inserted before it: dv3 refers to node3, and m3 to both g3 and dv3.
        exec("INSERT INTO Dorvane (pkid, Name, fkProcessNode, CtiID) VALUES ('dv3', 'DV3', 'node3', 3)");
        exec("INSERT INTO DorvaneGroup (pkid, Name) VALUES ('g3', 'Node three')");
        exec("INSERT INTO DorvaneGroupMember (pkid, fkDorvaneGroup, fkDorvane, Priority) VALUES ('m3', 'g3', 'dv3', 1)");
        ASSERT_TRUE(handledMore(before, 3));
        // Handled is not delivered: the member's notice may still be on its
        // way to the cache, where a case would take it for its own.
        ASSERT_TRUE(eventually([&] {
            const auto names = cacheProcess.names();
            return std::count(names.begin(), names.end(), "CtiDbChangeZQGroupMemberAddedNotify") > 0;
        })) << "the new group's member notice did not reach the cache";
        ASSERT_NO_FATAL_FAILURE(settle());
        // Removes the notices caused by the setup, so each case counts from zero.
        clearReceived();
    }
    // Phones in a pool, model 7 (CTI-capable in the seed), in one transaction.
    void addPhones(const char* pool, int n, const char* prefix)
    {
        dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        c.beginTransaction();
        auto add = c.prepareStatement(
            "INSERT INTO Device (pkid, Name, tkModel, tkDeviceProtocol, tkClass, fkDevicePool) VALUES (?, ?, 7, 0, 1, ?)");
        for (int i = 0; i < n; ++i) {
            char name[40];
            // The number is padded to five digits, so prefix SEPAA and i = 7 give the name
            // SEPAA00007 and the key pk-SEPAA00007. Calls in one case need different prefixes, or
            // the names would repeat.
            std::snprintf(name, sizeof name, "%s%05d", prefix, i);
            add->setString(1, std::string("pk-") + name);
            add->setString(2, name);
            add->setString(3, pool);
            add->executeUpdate();
        }
        c.commitTransaction();
    }
    // Answers link requests without opening anything: adding a link returns -1 and starting one
    // returns 0.
    struct NoLinks : dBProcsStartup {
        int addLink(unsigned, unsigned, const char*, int) override { return -1; }
        int startLink(unsigned, unsigned) override { return 0; }
    } mNoLinks;
};

TEST_P(PoolChanges, APoolMovedToAnotherGroupSendsItsDevicesInBatchesOf100)
{
    // The seed's two phones and 99 more: 101.
    size_t before = handled();
    addPhones(kPool, 99, "SEPAA");
    ASSERT_TRUE(handledMore(before, 99));
    // Adding the phones may have sent notices of its own, which would upset the exact counts
    // awaited below.
    clearReceived();

    before = handled();
    exec("UPDATE DevicePool SET fkDorvaneGroup = 'g3' WHERE pkid = ?", {kPool});
    ASSERT_TRUE(handledMore(before));
    // The registration manager is not waited for, because it gets each batch first: once the
    // second batch is at the device/line manager, both have reached it.
    ASSERT_TRUE(eventually([&] { return deviceLineManager.count() == 2 && cacheProcess.count() == 1; }));

    const auto& updated = cacheProcess.only<CtiDbChangeDevicePoolUpdatedNotify>();
    EXPECT_STREQ(updated.mDevicePoolPkId.c_str(), kPool);
    EXPECT_STREQ(updated.mDevicePoolName.c_str(), "Default");
    EXPECT_STREQ(updated.mZQGroupPkId.c_str(), "g3");
    EXPECT_EQ(static_cast<int>(updated.mUserLocale), 1);
    EXPECT_EQ(updated.mSenderPid, dbPid);

    for (Probe* p : {&registrationManager, &deviceLineManager}) {
        SCOPED_TRACE(p->names().empty() ? "" : p->names()[0]);
        // 101 devices make one full batch of 100 and a last one of 1.
        EXPECT_EQ(counts(*p), (std::vector<uint32_t>{100, 1}));
        std::vector<std::string> names;
        for (const auto* n : p->all<CtiDbDevicePoolChangeNotify>()) {
            EXPECT_STREQ(n->mDevicePoolPkid.c_str(), kPool);
            // The list of nodes has five places. The new group has a single member, so node 3 is
            // followed by zeros.
            EXPECT_EQ(std::vector<uint32_t>(std::begin(n->mNodeIds), std::end(n->mNodeIds)),
                      (std::vector<uint32_t>{3, 0, 0, 0, 0}));
            EXPECT_EQ(n->mDeviceNames.size(), n->mDeviceCount);
            for (const auto& name : n->mDeviceNames) names.push_back(name.c_str());
            EXPECT_EQ(n->mSenderPid, dbPid);
        }
        // unique() removes only neighbouring duplicates, so the names are sorted first. 101
        // distinct names show that no device was left out or repeated between the batches.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(std::unique(names.begin(), names.end()) - names.begin(), 101);
        for (SignalPriority pr : p->priorities()) EXPECT_EQ(pr, kNormalPriority);
    }
    // Each batch reaches the registration manager before the device/line manager.
    const std::vector<uint64_t> first = poolNoticeArrivals(registrationManager);
    const std::vector<uint64_t> second = poolNoticeArrivals(deviceLineManager);
    // Both sizes are checked first, because the loop below uses one index for both lists.
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    // Only the order within a batch is fixed here; nothing is said about the second batch at one
    // manager against the first at the other.
    for (size_t batch = 0; batch < first.size(); ++batch) EXPECT_LT(first[batch], second[batch]) << batch;
}

TEST_P(PoolChanges, EachActionSendsItsNoticesAndOnlyAGroupChangeTellsTheDevices)
{
    struct Case {
        const char* what;
        std::string sql;
        std::vector<std::string> cacheNotices;
        const char* traced;
    };
    // The rows follow the life of one pool and depend on their order: p-new is created in g3,
    // renamed, moved to kGroup and deleted. It never gets a device, so even the move affects 0
    // devices and leaves both managers without a notice.
    const Case cases[] = {
        {"an insert", "INSERT INTO DevicePool (pkid, Name, fkDorvaneGroup, tkUserLocale) VALUES ('p-new', 'Fresh', 'g3', 4)",
         {"CtiDbChangeDevicePoolUpdatedNotify"}, " DPPkid=p-new DPName=Fresh ZQGroup=g3 Locale=4"},
        {"a name change", "UPDATE DevicePool SET Name = 'Renamed' WHERE pkid = 'p-new'",
         {"CtiDbChangeDevicePoolUpdatedNotify"}, " DPName=Renamed"},
        {"a group change of a pool without CTI devices", "UPDATE DevicePool SET fkDorvaneGroup = '" + std::string(kGroup)
                                                              + "' WHERE pkid = 'p-new'",
         {"CtiDbChangeDevicePoolUpdatedNotify"}, " NumDevicesAffected=0"},
        {"a delete", "DELETE FROM DevicePool WHERE pkid = 'p-new'", {"CtiDbChangeDevicePoolDeletedNotify"},
         "ChangeAction= D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearReceived();
        const size_t before = handled();
        // Text such as "ChangeAction= D" is general enough to be in the log already, so the case
        // asks for an increase and not for a fixed count.
        const size_t tracedBefore = log->count(c.traced);
        exec(c.sql);
        ASSERT_TRUE(handledMore(before));
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_EQ(cacheProcess.names(), c.cacheNotices);
        EXPECT_EQ(registrationManager.count(), 0u);
        EXPECT_EQ(deviceLineManager.count(), 0u);
        EXPECT_GT(static_cast<size_t>(log->count(c.traced)), tracedBefore);
    }
    // The received signals are cleared at the start of each round and not at its end, so the
    // delete's notice is still there after the loop.
    EXPECT_STREQ(cacheProcess.only<CtiDbChangeDevicePoolDeletedNotify>().mDevicePoolPkid.c_str(), "p-new");
}

PLEXOR_INSTANTIATE_BACKENDS(PoolChanges);

// ---------------------------------------------------------------- texts no column holds

TEST_P(ChangeTaskTest, PoolValuesAreConvertedAndCutAsTheNoticeHoldsThem)
{
    struct Case {
        const char* locale;
        uint32_t sent;
        bool errorTraced;
    };
    // The base follows the prefix: 0x1A is 16 + 10 = 26, and 010 is octal 8. A leading blank is
    // skipped. Trailing letters keep the digits read so far, so 12abc gives 12 with an error
    // traced, while abc gives 0 with one. Empty text gives 0 and -1 wraps to 4294967295, both
    // without an error.
    const Case cases[] = {
        {"", 0, false},     {"42", 42, false},   {"0x1A", 26, false}, {"010", 8, false},
        {" 7", 7, false},   {"12abc", 12, true}, {"abc", 0, true},    {"-1", 4294967295u, false},
    };
    // Longer than the notice can hold: 60 characters go in and the first 50 are expected.
    const std::string longName(60, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("locale '") + c.locale + "'");
        // Without this the wait for a count of 1 would be met by the notice of the previous round.
        cacheProcess.clear();
        const int errorsBefore = log->count("CTIDbChangeNotify::getUInt ERROR Illegal Integer value Val=");
        const Image image = {{"pkid", "p1"}, {"name", longName}, {"fkdorvanegroup", "g"}, {"tkuserlocale", c.locale}};
        ASSERT_NO_FATAL_FAILURE(feed(record("devicepool", "I", now(), nullptr, &image)));
        ASSERT_TRUE(eventually([&] { return cacheProcess.count() == 1; }));
        const auto& n = cacheProcess.only<CtiDbChangeDevicePoolUpdatedNotify>();
        EXPECT_EQ(static_cast<uint32_t>(n.mUserLocale), c.sent);
        EXPECT_EQ(std::string(n.mDevicePoolName.c_str()), longName.substr(0, 50));
        EXPECT_EQ(log->count("CTIDbChangeNotify::getUInt ERROR Illegal Integer value Val=") - errorsBefore,
                  c.errorTraced ? 1 : 0);
    }
}

TEST_P(ChangeTaskTest, APoolRecordOfAnUnknownActionSendsNothingAndFails)
{
    const Image image = {{"pkid", "p1"}};
    const int before = log->count(" ERROR: ProcessDbChanges returned FAILURE");
    ASSERT_NO_FATAL_FAILURE(feed(record("devicepool", "X", now(), &image, &image)));
    // An unknown action has to be reported as a failure, not just passed over, and the trace names
    // the action.
    EXPECT_EQ(log->count(" ERROR: ProcessDbChanges returned FAILURE"), before + 1);
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForDevicePool Unknown Change Action X"), 1);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(cacheProcess.count(), 0u);
}

TEST(ChangeReaders, OnlyTheOneLetterTextsTAndtAreTrue)
{
    // The whole text has to match, so "true" and "tt" are false although they begin with t, and so
    // is "1".
    const std::pair<const char*, bool> cases[] = {{"t", true},      {"T", true},  {"true", false}, {"1", false},
                                                  {"f", false},     {"F", false}, {"", false},     {"tt", false}};
    for (const auto& [text, value] : cases) EXPECT_EQ(CTIDbChangeNotify::getBool(text), value) << text;
}

TEST(ChangeReaders, TextIsConvertedToUcs2CodeUnits)
{
    // The six UTF-8 bytes become three units: one byte for a, two for the accented e and three for
    // the euro sign.
    EXPECT_EQ(CTIDbChangeNotify::getUCS2String("a\xC3\xA9\xE2\x82\xAC"), std::wstring(L"a\u00E9\u20AC"));
}

}  // namespace
}  // namespace dbchanges
