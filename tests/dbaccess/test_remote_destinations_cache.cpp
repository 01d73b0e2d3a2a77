// The remote destinations of the device/line cache: a fetched list stores
// every entry, records without a device and devices without records, the
// updates that touch one record, and the read that answers a device
// request with names and numbers cut to their fields.

#include "tests/dbaccess/LineCacheFixture.h"

namespace {

using namespace linecache;

// Checks the remote destination records and the per-device lists that name them, which the cache
// keeps apart, so that either can exist without the other. entry() builds the elements of a
// fetched list, while AddRdInfo plants a record and its listing directly. numberOf() and listOf()
// then read the two sides back separately. Most updates work on a destination's pkid alone, but
// storing a fetched list needs a device that is cached, which device() provides.
class RemoteDestinations : public LineCacheTest {
protected:
    static CtiDBRemoteDestinationInfo entry(const char* rdPkid, const char* number, const wchar_t* name = L"",
                                            bool active = false)
    {
        CtiDBRemoteDestinationInfo e;
        e.mRdPkid = rdPkid;
        // The second pkid is derived from the first, so A gets A-dyn and each entry has one of its
        // own.
        e.mRdDPkid = (std::string(rdPkid) + "-dyn").c_str();
        e.mRdInfo.remoteDestinationNumber = number;
        e.mRdInfo.remoteDestinationName = name;
        e.mRdInfo.isActiveRD = active;
        return e;
    }
    std::string numberOf(const char* rdPkid)
    {
        CtiDBAccessRDInfo info;
        // The result is ignored on purpose: a failed read resets info, so a missing record shows
        // as an empty number.
        cache.GetRemoteDestinationInfo(rdPkid, info);
        return info.mRemoteDestinationNumber;
    }
    CTIDeviceLineCache::PkidList listOf(const char* devicePkid)
    {
        CTIDeviceLineCache::PkidList list;
        // A device without a list and one whose list was emptied look the same here. A test that
        // must tell them apart calls the cache itself.
        cache.GetRemoteDestinations(devicePkid, list);
        return list;
    }
};

TEST_F(RemoteDestinations, AFetchedListStoresEveryEntryAndSaysWhetherOneWasNew)
{
    device("d");
    // The answer is true as soon as one entry was not listed, wherever it stands. With A listed,
    // for example, B and C are new, and A must still be overwritten.
    const struct {
        const char* name;
        std::vector<const char*> listedBefore;
        bool result;
    } cases[] = {
        {"the middle one listed", {"B"}, true},
        {"the first one listed", {"A"}, true},
        {"all listed", {"A", "B", "C"}, false},
        {"none listed", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away what the previous case left, so that only the entries of listedBefore count
        // as known.
        for (const char* rd : {"A", "B", "C"}) cache.DeleteRdInfoFromDevice(rd, "d");
        // The number old has to give way to the fetched one, which shows that entries already
        // listed are stored again and not skipped.
        for (const char* rd : c.listedBefore) cache.AddRdInfo("d", rd, {"", "old", false, L""});
        EXPECT_EQ(cache.AddRemoteDestinationInfoForDevice("d", {entry("A", "100"), entry("B", "200"), entry("C", "300")}),
                  c.result);
        EXPECT_EQ(numberOf("A"), "100");
        EXPECT_EQ(numberOf("B"), "200");
        EXPECT_EQ(numberOf("C"), "300");
        CTIDeviceLineCache::PkidList all = listOf("d");
        // The order depends on what was listed before: in the first case B is there ahead of A and
        // C. Comparing the whole list also shows that no entry was listed twice.
        all.sort();
        EXPECT_EQ(all, (CTIDeviceLineCache::PkidList{"A", "B", "C"}));
    }
    EXPECT_FALSE(cache.AddRemoteDestinationInfoForDevice("d", {}));
    EXPECT_FALSE(cache.AddRemoteDestinationInfoForDevice("uncached", {entry("X", "900")}));
    // The refused fetch for the uncached device must not have left a record behind either.
    EXPECT_EQ(numberOf("X"), "");
}

TEST_F(RemoteDestinations, UpdatesChangeOneExistingRecord)
{
    cache.AddRdInfo("d", "rd1", {"dyn1", "100", true, L"one"});
    // The second record is there to show an update that strays beyond its own pkid.
    cache.AddRdInfo("d", "rd2", {"dyn2", "200", true, L"two"});
    EXPECT_TRUE(cache.UpdateActiveRd("rd1", false));
    EXPECT_TRUE(cache.UpdateRemoteDestinationNumber("rd1", "101"));
    EXPECT_TRUE(cache.UpdateRdName("rd1", L"first"));
    CtiDBAccessRDInfo one, two;
    cache.GetRemoteDestinationInfo("rd1", one);
    cache.GetRemoteDestinationInfo("rd2", two);
    // Comparing the whole record proves that the three updates left dyn1, which none of them
    // names, as it was.
    EXPECT_EQ(one, (CtiDBAccessRDInfo{"dyn1", "101", false, L"first"}));
    EXPECT_TRUE(two.mIsActiveRD);
    // All three calls run while the list is being built, before the loop checks their answers.
    for (bool updated : {cache.UpdateActiveRd("none", true), cache.UpdateRemoteDestinationNumber("none", "1"),
                         cache.UpdateRdName("none", L"n")})
        EXPECT_FALSE(updated);
    EXPECT_FALSE(cache.GetRemoteDestinationInfo("none", one));
    // The variable still held the values of rd1, so this shows that a failed read clears its
    // output instead of leaving it alone.
    EXPECT_EQ(one, CtiDBAccessRDInfo());
}

TEST_F(RemoteDestinations, NewRowsAndRemovalsKeepRecordsAndListsApart)
{
    // A dynamic row without its destination makes a nameless record listed nowhere.
    EXPECT_TRUE(cache.AddRemoteDestinationDynamicInformation("rd", "dyn", true, "555"));
    CTIDB_PkID owner = "before";
    // The record exists, but the owner is found through the device lists, and none names rd yet.
    EXPECT_FALSE(cache.GetDevicePkidFromRdPkid(owner, "rd"));
    EXPECT_EQ(owner, "before");
    EXPECT_TRUE(cache.AddRemoteDestinationInformation("d1", "rd", L"mobile"));
    EXPECT_TRUE(cache.AddRemoteDestinationInformation("d1", "rd", L"mobile"));
    EXPECT_EQ(listOf("d1"), (CTIDeviceLineCache::PkidList{"rd"}));
    CtiDBAccessRDInfo info;
    cache.GetRemoteDestinationInfo("rd", info);
    // The row added later supplies only the name and the listing. The pkid dyn, the number and the
    // active flag still come from the dynamic row.
    EXPECT_EQ(info, (CtiDBAccessRDInfo{"dyn", "555", true, L"mobile"}));
    ASSERT_TRUE(cache.GetDevicePkidFromRdPkid(owner, "rd"));
    EXPECT_EQ(owner, "d1");

    // Removing it from a device that does not list it changes nothing.
    EXPECT_FALSE(cache.DeleteRdInfoFromDevice("rd", "d2"));
    EXPECT_TRUE(cache.GetRemoteDestinationInfo("rd", info));
    EXPECT_TRUE(cache.DeleteRdInfoFromDevice("rd", "d1"));
    EXPECT_FALSE(cache.GetRemoteDestinationInfo("rd", info));
    CTIDeviceLineCache::PkidList list;
    EXPECT_TRUE(cache.GetRemoteDestinations("d1", list));   // the emptied list stays
    EXPECT_TRUE(list.empty());
}

TEST_F(RemoteDestinations, TheAnswerReadSkipsMissingRecordsAndCutsToTheFields)
{
    device("d");
    const std::wstring longName(60, L'n');
    const std::string longNumber(140, '9');
    cache.AddRdInfo("d", "rd1", {"", "100", true, longName});
    cache.AddRemoteDestinationInformation("d", "rd2", L"");   // listed, then its record goes
    // The length of 5 is needed to carry the embedded null into the cache, since a plain literal
    // would end at ab before the cache saw it.
    cache.AddRdInfo("d", "rd3", {"", longNumber, false, std::wstring(L"ab\0cd", 5)});
    cache.AddRdInfo("other", "rd2", {});
    // Removing rd2 through the other device deletes the shared record, while the list of d goes on
    // naming it. That is the gap the read has to skip.
    cache.DeleteRdInfoFromDevice("rd2", "other");

    CTIDeviceLineCache::RemoteDestinationList out(1);   // appended to
    CTIDB_PkID pkid;
    ASSERT_TRUE(cache.ReadRDInfoByDeviceNameOrPkid("SEPD", pkid, out));
    EXPECT_EQ(pkid, "d");
    // One element was there before, and rd1 and rd3 were appended, so rd3 stands at index 2 with
    // nothing in place of rd2.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(out[1].isActiveRD);
    // The 60 characters stored come back as 50, and the number below is cut from 140 digits to
    // 128.
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(out[1].remoteDestinationName)), std::wstring(50, L'n'));
    EXPECT_EQ(std::string(out[2].remoteDestinationNumber.c_str()), std::string(128, '9'));
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(out[2].remoteDestinationName)), L"ab");

    // Destinations of an uncached device are found by its pkid, not by a name.
    cache.AddRdInfo("uncached", "rd9", {"", "900", false, L""});
    CTIDB_PkID none;
    out.clear();
    EXPECT_FALSE(cache.ReadRDInfoByDeviceNameOrPkid("SEPuncached", none, out));
    EXPECT_EQ(none, "");
    CTIDB_PkID given = "uncached";
    ASSERT_TRUE(cache.ReadRDInfoByDeviceNameOrPkid("", given, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(std::string(out[0].remoteDestinationNumber.c_str()), "900");
}

}  // namespace
