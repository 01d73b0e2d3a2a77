// The device/line cache's line side: instances from phone templates, the
// lookups, the index by partition and number following every change, the
// additions, removals and attribute updates, and the profile lines of an
// extension-mobility login.

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/dbaccess/LineCacheFixture.h"
#include "support/TempFolder.h"

namespace {

using namespace linecache;

// One line to add and the instance it must have, both straight after the addition and after a
// later recomputation. An instance of 0 means that the line got no position on the phone.
struct LineCase {
    uint32_t index;
    bool intercom;
    uint32_t instance;
};

// A device with its template's buttons in position order, counted from 1, and the lines put on it.
// The order of the lines matters: without a template an intercom line's instance depends on the
// regular lines that are already there when it is added.
struct InstanceCase {
    const char* name;
    std::vector<uint32_t> buttons;   // empty: the device has no template
    std::vector<LineCase> lines;     // in the order they are added
};

class LineInstances : public LineCacheTest {};

TEST_F(LineInstances, FollowTheTemplatesLineButtonsOrTheHighestRegularIndex)
{
    // With a template, the n-th regular line takes the position of the n-th line button and the
    // n-th intercom line that of the n-th intercom button. In the first case the buttons are line,
    // intercom, line, so regular index 2 lands on position 3 and intercom index 1 on position 2.
    // Speed dials are skipped in the count, and regular index 2 with a single line button gets 0.
    // Without a template regular lines get 0, and an intercom line gets the highest regular index
    // plus its own: 3 + 1 = 4, or 0 + 1 = 1 when it is alone.
    const InstanceCase cases[] = {
        {"line intercom line", {kLine, kIntercom, kLine}, {{1, false, 1}, {2, false, 3}, {1, true, 2}}},
        {"a speed dial is no position", {kLine, kSpeedDial, kIntercom, kLine}, {{1, false, 1}, {1, true, 2}, {2, false, 3}}},
        {"a line without its button", {kLine}, {{1, false, 1}, {2, false, 0}}},
        {"intercom after the regular lines", {}, {{1, false, 0}, {2, false, 0}, {3, false, 0}, {1, true, 4}}},
        {"intercom alone", {}, {{1, true, 1}}},
    };
    // The cases share one cache, so each takes a device and a template name of its own; otherwise
    // lines of an earlier case would count in the highest regular index of a later one.
    int n = 0;
    for (const InstanceCase& c : cases) {
        // An empty template name is how a device without a template is set up, and no template is
        // then stored for it.
        const std::string dev = "d" + std::to_string(++n), t = c.buttons.empty() ? "" : "t" + std::to_string(n);
        if (!t.empty()) templ(t, c.buttons);
        device(dev, t);
        std::vector<std::string> keys;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            keys.push_back(line(dev, "np" + std::to_string(i), "1" + std::to_string(i), c.lines[i].index, c.lines[i].intercom));
            // Checked inside the loop because the instance must already be right when the addition
            // returns, before the remaining lines are known.
            EXPECT_EQ(instance(keys.back()), c.lines[i].instance) << c.name << ": added line " << i;
        }
        // A full recomputation with every line present must come to the same instances as the
        // additions did one by one, so the order of arrival leaves no trace in these cases.
        EXPECT_EQ(cache.UpdateLineInstanceUsingPhoneTemplate(t, dev, false), 1);
        for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(instance(keys[i]), c.lines[i].instance) << c.name << " " << i;
    }
}

TEST_F(LineInstances, ATemplateThatLosesItsButtonsRenumbersOnlyIntercomLines)
{
    // The buttons are intercom, line, line, which puts the intercom line at 1 and the two regular
    // lines at 2 and 3.
    templ("t", {kIntercom, kLine, kLine});
    device("d", "t");
    const std::string r1 = line("d", "a", "100", 1), r2 = line("d", "b", "101", 2), ic = line("d", "c", "102", 1, true);
    EXPECT_EQ(instance(ic), 1u);
    EXPECT_EQ(instance(r1), 2u);
    // A null list with a count of 0 empties the template. The regular lines then keep the
    // positions the old buttons gave them, while the intercom line is numbered by the rule for a
    // device without buttons.
    cache.UpdatePhoneTemplateInfo("t", nullptr, 0);
    EXPECT_EQ(instance(r1), 2u);
    EXPECT_EQ(instance(r2), 3u);
    EXPECT_EQ(instance(ic), 3u);   // after the highest regular index, 2
}

TEST_F(LineInstances, ATemplateChangeRecomputesTheDevicesUsingIt)
{
    templ("t", {kLine, kLine});
    device("d", "t");
    // The template this device names is never stored, so its line has instance 0 before and after
    // the change to the other template.
    device("other", "u");
    const std::string own = line("d", "a", "100", 1), untouched = line("other", "b", "101", 1);
    EXPECT_EQ(instance(own), 1u);
    // Storing the template again under the same key is enough to renumber: the first line button
    // is now the second button, so regular index 1 moves from 1 to 2 with no call that names the
    // device.
    templ("t", {kIntercom, kLine});
    EXPECT_EQ(instance(own), 2u);
    EXPECT_EQ(instance(untouched), 0u);
    cache.DeletePhoneTemplateInfo("t");   // no recomputation: the instance stays
    EXPECT_EQ(instance(own), 2u);
}

class LineLookups : public LineCacheTest {};

TEST_F(LineLookups, ByDeviceByKeyAndByLine)
{
    device("d1");
    device("d2");
    // The first two records belong to the same line on two devices. A record's key stands for one
    // line on one device, so a line's own pkid can lead to several keys.
    const std::string a = line("d1", "np1", "1001", 1), b = line("d2", "np1", "1001", 1), c = line("d1", "np2", "1002", 2);
    // The list starts with a leftover entry to show that a hit replaces the caller's content
    // instead of appending to it, and that a miss empties it.
    CTIDeviceLineCache::PkidList keys{"stale"};
    EXPECT_TRUE(cache.GetLines("d1", keys));
    EXPECT_EQ(keys, (CTIDeviceLineCache::PkidList{a, c}));
    EXPECT_FALSE(cache.GetLines("nobody", keys));
    EXPECT_TRUE(keys.empty());

    CtiDBAccessLineInfo l;
    l.mLineDir = "left";
    EXPECT_FALSE(cache.GetLineInfo("missing", l));
    EXPECT_EQ(l, CtiDBAccessLineInfo());   // a miss by key leaves a default record
    CTIDB_PkID key = "left";
    EXPECT_TRUE(cache.GetDevNumPlanPkidFromLinePkid("np1", key));
    // Two keys belong to this line and the lookup returns one of them; which one is left open, so
    // callers can't count on a certain device.
    EXPECT_TRUE(key == a || key == b);
    key = "left";
    EXPECT_FALSE(cache.GetDevNumPlanPkidFromLinePkid("np9", key));
    // Unlike the list lookup above, a miss here leaves the caller's key as it was, so the return
    // value has to be checked before the key is used.
    EXPECT_EQ(key, "left");
    // A key without a record is passed over and doesn't fail the call; the result is the larger of
    // the indexes 1 and 2.
    EXPECT_EQ(cache.GetMaxNumPlanIndexForRegularLines({a, c, "missing"}), 2u);
}

TEST_F(LineLookups, ByPartitionAndNumberNeverFindAStaleKey)
{
    device("d1");
    device("d2");
    // Two records share one partition and number, so the index must keep finding the number until
    // the last of them has changed or gone.
    const std::string a = line("d1", "np1", "1001", 1, false, "PT"), b = line("d2", "np1", "1001", 1, false, "PT");
    // The same number in a second partition is the control: changes to the first partition must
    // not take it out of the index.
    line("d1", "np2", "1001", 2, false, "Other");
    // Looks up by partition and number with a marked record. The optional third argument hands
    // back the number field, which tells a record that was filled from one that was left alone.
    auto find = [&](const char* partition, const char* dn, std::string* dir = nullptr) {
        CtiDBAccessLineInfo l;
        l.mLineDir = "untouched";
        const bool found = cache.GetLineInfo(partition, dn, l);
        if (dir) *dir = l.mLineDir;
        return found;
    };
    std::string dir;
    EXPECT_FALSE(find("PT", "9999", &dir));
    EXPECT_EQ(dir, "untouched");   // a miss by number leaves the caller's record
    EXPECT_TRUE(find("PT", "1001"));
    EXPECT_FALSE(find("pt", "1001"));   // letter case counts

    // The steps build on each other and can't be reordered. Renaming the partition moves both np1
    // records to Renamed, and moving the line takes both to X. Replacing the first record gives it
    // 2001, while 1001 is still found in X through the second. Removing the second ends X/1001,
    // and removing the first ends X/2001. What must be found and what must be gone are checked
    // after each step, so an entry left under an old partition or number shows at once.
    const struct {
        const char* step;
        std::function<void()> change;
        std::vector<std::pair<std::string, std::string>> found, gone;
    } steps[] = {
        {"partition renamed", [&] { cache.UpdatePartition("PT-pkid", "Renamed"); },
         {{"Renamed", "1001"}, {"Other", "1001"}}, {{"PT", "1001"}}},
        {"line moved to another partition", [&] { cache.UpdateLineParitionInfo("np1", "X-pkid", "X"); },
         {{"X", "1001"}}, {{"Renamed", "1001"}}},
        {"line replaced with a new number",
         [&] { cache.AddLine("d1", a, lineRecord("np1", "2001", 1, false, "X"), false); },
         {{"X", "2001"}, {"X", "1001"}}, {}},
        {"line taken from one device", [&] { cache.DeleteLineFromDevice("d2", b, false); },
         {{"X", "2001"}}, {{"X", "1001"}}},
        {"line taken from a device not cached", [&] { cache.DeleteLineFromDevice("nobody", a, false); },
         {{"Other", "1001"}}, {{"X", "2001"}}},
    };
    for (const auto& s : steps) {
        s.change();
        for (const auto& [partition, dn] : s.found) EXPECT_TRUE(find(partition.c_str(), dn.c_str())) << s.step << " " << partition;
        for (const auto& [partition, dn] : s.gone) EXPECT_FALSE(find(partition.c_str(), dn.c_str())) << s.step << " " << partition;
    }
    // The last step named a device that isn't cached, so the record went but no device's list was
    // searched for its key; the first device still lists two.
    CTIDeviceLineCache::PkidList keys;
    cache.GetLines("d1", keys);
    EXPECT_EQ(keys.size(), 2u);   // removing from an uncached device leaves the lists alone
}

class LineUpdates : public LineCacheTest {};

TEST_F(LineUpdates, LineUpdatesReachEveryRecordOfTheLineButSpeedDialOnlyOne)
{
    device("d1");
    device("d2");
    const std::string a = line("d1", "np1", "1001", 1), b = line("d2", "np1", "1001", 1);
    // Reads one field of both records from the cache on each call, first device first. The field
    // is picked by the lambda passed in, so each check sees the state after the latest update
    // rather than an earlier copy.
    auto records = [&](auto field) {
        std::vector<std::string> out;
        for (const std::string& k : {a, b}) {
            CtiDBAccessLineInfo l;
            cache.GetLineInfo(k, l);
            out.push_back(field(l));
        }
        return out;
    };
    EXPECT_TRUE(cache.UpdateCallFwdCSS("np1", "css"));
    EXPECT_EQ(records([](const CtiDBAccessLineInfo& l) { return l.mDBLineCFwdAllCSS; }),
              (std::vector<std::string>{"css", "css"}));
    EXPECT_TRUE(cache.UpdateCallFwdsCSS("np1", "scss"));
    EXPECT_TRUE(cache.UpdateActivationPolicy("np1", 2));
    // Joins the text and the number into one string, so a single comparison covers two updates:
    // scss and policy 2 give scss2.
    EXPECT_EQ(records([](const CtiDBAccessLineInfo& l) { return l.mDBLineCFwdAllsCSS + std::to_string(l.mtkCFACSSActivationPolicy); }),
              (std::vector<std::string>{"scss2", "scss2"}));
    EXPECT_FALSE(cache.UpdateCallFwdCSS("np9", "css"));
    EXPECT_TRUE(cache.UpdateSpeeddial("np1", "3000", "Boss", L"Boss"));
    const auto speeddials = records([](const CtiDBAccessLineInfo& l) { return l.mIntercomDBSpeeddialDN; });
    // Counts instead of naming a record, because which of the two takes the speed dial is not
    // fixed.
    EXPECT_EQ(std::count(speeddials.begin(), speeddials.end(), "3000"), 1);
    // This update takes the key of one device's record, whereas the calls around it take the
    // line's pkid and so reach it on both devices.
    EXPECT_TRUE(cache.UpdateRecordingInfo(a, 3));
    EXPECT_FALSE(cache.UpdateRecordingInfo("missing", 3));
    EXPECT_TRUE(cache.UpdatePGInfoForLine("np1", "3000", "PGPT"));
    // The old number and partition select the records and the new pair replaces them. Both records
    // move from 3000 to 3001, so the last call, which asks for 3000 again, finds nothing and
    // returns false.
    EXPECT_TRUE(cache.UpdatePickupGroupInfo("3000", "PGPT", "3001", "PGPT"));
    EXPECT_EQ(records([](const CtiDBAccessLineInfo& l) { return l.mPickupGroupDN; }),
              (std::vector<std::string>{"3001", "3001"}));
    EXPECT_FALSE(cache.UpdatePickupGroupInfo("3000", "PGPT", "3002", "PGPT"));
}

TEST_F(LineUpdates, IntercomDefaultDeviceChangesTheLineAsTheDeviceShowsIt)
{
    device("d1");
    device("d2");
    const std::string a = line("d1", "ic", "500", 1, true), b = line("d2", "ic", "500", 1, true);
    // The second argument picks which device's record of the shared line changes. With d1 named,
    // that device's record gets d2 as its default. The call with an empty device also returns 1,
    // yet the record on d2 still has no default device afterwards.
    EXPECT_EQ(cache.UpdateIntercomDefDev("ic", "d1", "d2"), 1);
    EXPECT_EQ(cache.UpdateIntercomDefDev("ic", "", "d2"), 1);
    CtiDBAccessLineInfo l;
    cache.GetLineInfo(a, l);
    EXPECT_EQ(l.mIntercomDefDevPkID, "d2");
    cache.GetLineInfo(b, l);
    EXPECT_EQ(l.mIntercomDefDevPkID, "");
}

TEST_F(LineUpdates, AddingAnOwnLineTwiceReplacesTheRecordAndSaysSo)
{
    device("d");
    const std::string a = line("d", "np1", "1001", 1);
    // For an own line, false means that the key was already there, not that the call failed: the
    // new number 1009 is stored and the device's list doesn't get the key a second time.
    EXPECT_FALSE(cache.AddLine("d", a, lineRecord("np1", "1009", 1), false));
    CtiDBAccessLineInfo l;
    cache.GetLineInfo(a, l);
    EXPECT_EQ(l.mLineDir, "1009");
    CTIDeviceLineCache::PkidList keys;
    cache.GetLines("d", keys);
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_TRUE(cache.AddLine("new", "new/np1", lineRecord("np1", "1001", 1), false));   // a list is made for it
    EXPECT_TRUE(cache.GetLines("new", keys));
}

TEST_F(LineUpdates, ProfileLinesAreInsertedInLineIdOrder)
{
    // This record supplies the name, the id 5 and, once set, the login base 2 for the second
    // device below; the last two go into the ids of its profile lines.
    CtiDBAccessDeviceInfo& d = device("d", "", 5);
    d.mDBEMBase = 2;
    cache.AddDevice("other", d);   // a second pkid of the same name keeps the first mapping
    // The third line is added before the second so that plain appending would give the wrong
    // order.
    ASSERT_TRUE(cache.AddLine("other", "p1", lineRecord("n1", "2001", 1), true));
    ASSERT_TRUE(cache.AddLine("other", "p3", lineRecord("n3", "2003", 3), true));
    ASSERT_TRUE(cache.AddLine("other", "p2", lineRecord("n2", "2002", 2), true));
    // Adding the same key again must update the entry in place. The list stays at three entries,
    // the call count of the third becomes 6, and the answer is true, where a repeated own line
    // answers false.
    CtiDBAccessLineInfo updated = lineRecord("n3", "2003", 3);
    updated.mMaxNumCalls = 6;
    ASSERT_TRUE(cache.AddLine("other", "p3", updated, true));
    CTIDeviceLineCache::ProfileLineList list;
    ASSERT_TRUE(cache.GetProfileLines("other", list));
    // A profile line's id is the top bit, plus the device id times 1024, plus the login base times
    // 256, plus the line's index. With id 5 and base 2 that is 2147483648 + 5120 + 512 =
    // 2147489280, so the first line is 2147489281.
    const uint32_t base = 0x80000000u + 5 * 1024 + 2 * 256;
    EXPECT_EQ(list, (CTIDeviceLineCache::ProfileLineList{{"p1", base + 1, 0, 0}, {"p2", base + 2, 0, 0}, {"p3", base + 3, 6, 0}}));
    CTIDB_PkID pkid;
    // Device names are found whatever their letter case, unlike partitions. Both devices carry
    // this name, and the one added first answers.
    EXPECT_TRUE(cache.GetDevicePkidGivenDeviceName("sepD", pkid));
    EXPECT_EQ(pkid, "d");
}

// Profile lines as the query process delivers them, in packets.
class ProfileLinePackets : public LineCacheTest {
protected:
    // Builds one delivered line; its pkid and number derive from the key, so "a" gives np-a and
    // 2a. The default limits suit the tests that look at the lists alone.
    static CtiDBLineInfo element(const std::string& key, uint32_t index, uint32_t maxCalls = 4, uint32_t busy = 3)
    {
        CtiDBLineInfo e;
        e.mDevNumPlanPkid = key.c_str();
        e.mLinePkid = ("np-" + key).c_str();
        e.mLineInfo.lineDir = ("2" + key).c_str();
        e.mLineInfo.lineNPIndex = index;
        e.mLineInfo.maxNumCalls = maxCalls;
        e.mLineInfo.busyTrigger = busy;
        return e;
    }
    // Drops the lookup's result, so a missing list and an empty one look the same here. The test
    // that has to tell them apart calls the cache directly.
    std::vector<std::string> profileKeys(const std::string& dev)
    {
        CTIDeviceLineCache::ProfileLineList list;
        cache.GetProfileLines(dev, list);
        std::vector<std::string> out;
        for (const auto& e : list) out.push_back(e.mDevNumPlanPkid);
        return out;
    }
};

// The last argument decides whether a packet starts the list afresh or extends it. A value of 36
// still replaces, so b ousts a, while 72 adds c behind b. A device that isn't cached is refused.
TEST_F(ProfileLinePackets, AFirstPacketReplacesLaterOnesAdd)
{
    EXPECT_FALSE(cache.UpdateDeviceProfileLinesForEMLoginLogout("nobody", {element("a", 1)}, 1));
    device("d");
    ASSERT_TRUE(cache.UpdateDeviceProfileLinesForEMLoginLogout("d", {element("a", 1)}, 1));
    ASSERT_TRUE(cache.UpdateDeviceProfileLinesForEMLoginLogout("d", {element("b", 1)}, 36));
    EXPECT_EQ(profileKeys("d"), (std::vector<std::string>{"b"}));
    ASSERT_TRUE(cache.UpdateDeviceProfileLinesForEMLoginLogout("d", {element("c", 2)}, 72));
    EXPECT_EQ(profileKeys("d"), (std::vector<std::string>{"b", "c"}));
    ASSERT_TRUE(cache.UpdateDeviceProfileLinesForEMLoginLogout("d", {}, 0));
    CTIDeviceLineCache::ProfileLineList list;
    EXPECT_FALSE(cache.GetProfileLines("d", list));   // an empty first packet erases the list
}

TEST_F(ProfileLinePackets, AMismatchedLoginOnAnUnknownModelLimitsTheRecordsNotTheEntries)
{
    // No device type is set, so nothing is known about the model's own limits when the packet
    // arrives.
    CtiDBAccessDeviceInfo d;
    d.mDBDeviceName = "SEPm";
    d.mDBMismatchedLoginFlag = true;
    cache.AddDevice("m", d);
    ASSERT_TRUE(cache.UpdateDeviceProfileLinesForEMLoginLogout("m", {element("a", 1, 6, 5)}, 1));
    CtiDBAccessLineInfo l;
    cache.GetLineInfo("a", l);
    // The delivered limits 6 and 5 are cut to 2 and 1 in the line record. The entry in the
    // device's profile list keeps the delivered numbers, so the two places differ for the same
    // line.
    EXPECT_EQ(l.mMaxNumCalls, 2u);
    EXPECT_EQ(l.mBusyTrigger, 1u);
    CTIDeviceLineCache::ProfileLineList list;
    cache.GetProfileLines("m", list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().mMaxNumCalls, 6u);
    EXPECT_EQ(list.front().mBusyTrigger, 5u);
}

}  // namespace

namespace {
// Returns the whole file as one string. A file that can't be opened gives an empty string, which
// the first search in the dump then reports.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

TEST_F(LineUpdates, TheDumpListsEveryTableUnderItsHeadingInOrder)
{
    // Stored as the default profile, so that the dump has something to show on its default line as
    // well as in the profile table.
    ASSERT_EQ(cache.UpdateVMPilotForVMProfile("vm1", "pilot1", "8000", true, nullptr), 0);
    CtiDBAccessDeviceInfo d;
    d.mDBDeviceName = "SEPd";
    d.mDBDeviceId = 3;
    d.mDBEMBase = 1;
    d.mDBEMProfilePkId = "em1";
    d.mDBLoginUserId = L"jdoe";
    d.mbDBDeviceRestricted = true;
    ASSERT_TRUE(cache.AddDevice("d", d));
    CtiDBAccessLineInfo own = lineRecord("n1", "1001", 1);
    own.mDBLineCFwdAllCSS = "css1";
    own.mMaxNumCalls = 4;
    own.mLineIdNumber = 77;
    own.mLabel = "Front";
    own.mVMProfilePkid = "vm1";
    ASSERT_TRUE(cache.AddLine("d", "d/n1", own, false));
    CtiDBAccessLineInfo profileLine = lineRecord("n2", "2001", 2);
    profileLine.mMaxNumCalls = 2;
    profileLine.mBusyTrigger = 1;
    ASSERT_TRUE(cache.AddLine("d", "em1/n2", profileLine, true));

    const plexor::test::TempFolder folder;
    const std::string file = folder.path() + "/line-cache-dump.txt";
    ASSERT_TRUE(cache.Print(file));
    const std::string dump = readFile(file);
    const std::string locale = std::to_string(static_cast<int>(d.mDeviceUserLocale));
    // Device id 3, login base 1 and line index 2 give 2147483648 + 3072 + 256 + 2 = 2147486978. It
    // is worked out here because the dump prints the list entry's id in decimal.
    const uint32_t profileId = 0x80000000u + 3 * 1024 + 1 * 256 + 2;
    // Each table's heading, then its entries; one entry per table but the lines.
    const std::string pieces[] = {
        " Printing mDeviceNameToDevicePkidMap ...\nSEPd  d\n",
        " Printing mDevicePkidToDeviceInfoMap ...\nd ( SEPd, 3, jdoe, em1, 1, " + locale + ", 1 ) \n",
        " Printing mDevicePkidToDevNumPlanPkidListMap ...\nd : d/n1, \n",
        " Printing mDevicePkidToProfileLineInfoListMap ...\nd : ( em1/n2, " + std::to_string(profileId) + ", 2, 1), \n",
        " Printing mDevNumPlanPkidToLineInfoMap ...\n",
        " Default VMProfilePkid = vm1\n Printing mVMProfilePkidToVMProfileInfoMap ...\nvm1 8000 pilot1\n",
        "\n\n Size of Device Line Cache =  " + std::to_string(sizeof(CTIDeviceLineCache)) + "\n",
    };
    // Each search starts where the previous piece ended, which turns a set of finds into a check
    // of order. Text between two pieces is let through, but the last piece must end the dump.
    size_t at = 0;
    for (const std::string& piece : pieces) {
        const size_t found = dump.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order:\n" << piece << "\nin:\n" << dump;
        at = found + piece.size();
    }
    EXPECT_EQ(at, dump.size());
    // The line records sit between their heading and the default profile;
    // without a template a regular line keeps instance 0.
    const size_t lines = dump.find(" Printing mDevNumPlanPkidToLineInfoMap ...\n");
    const size_t vm = dump.find(" Default VMProfilePkid");
    // Empty fields still take their separating space, hence the doubled spaces in the second line.
    // After the partition come the forwarding search space, instance, call count, line id number,
    // label and voice-mail profile. The profile line shows 0 as its id number here, while its list
    // entry carries the computed one.
    for (const char* line : {"d/n1  1001 PT-pkid PT css1 0 4 77 Front vm1\n", "em1/n2  2001 PT-pkid PT  0 2 0  \n"}) {
        const size_t found = dump.find(line, lines);
        EXPECT_TRUE(found != std::string::npos && found < vm) << line << "\nin:\n" << dump;
    }
}

TEST_F(LineUpdates, ADumpToAnUnwritablePathStillAnswersTrue)
{
    const plexor::test::TempFolder folder;
    // True therefore doesn't prove that anything was written, which is why the test above reads
    // the file back.
    EXPECT_TRUE(cache.Print(folder.path() + "/no-such-folder/dump.txt"));
}
