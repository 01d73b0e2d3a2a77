// Remote destinations and their dynamic rows changed in the database, as the
// cache hears them, with the transaction ids the database holds.

#include "tests/dbaccess/changes/ChangeTaskFixture.h"

#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsChangeNotifyUsers.h"

namespace dbchanges {
namespace {

// Checks how changes to a remote destination, and to the dynamic row that holds its number and
// transaction id, reach the cache. Putting a destination on a device, taking it off and moving it
// each give a different set of notices, and flags tell what changed. The SQL cases run several
// steps on the same rows, so most steps rely on the state the one before left. The last case feeds
// records with texts that are too long, empty or without a matching row.
const char* const kRemoteDevice = "5a1b6f00-0007-4000-8000-000000000102";
const char* const kRd = "5a1b6f00-0d0a-4000-8000-000000000001";
const char* const kRdd = "5a1b6f00-0d0b-4000-8000-000000000001";

class RemoteDestinationChanges : public LiveChanges {
protected:
    // A fatal assertion in here returns only from this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well. CtiID is fixed at 103, so two devices added this
    // way would share it.
    void addRemoteDevice(const char* pkid, const char* name)
    {
        ASSERT_NO_FATAL_FAILURE(change("INSERT INTO Device (pkid, Name, tkModel, tkDeviceProtocol, tkClass, CtiID) "
                                       "VALUES (?, ?, 73, 20, 20, 103)",
                                       {pkid, name}));
    }
    // Builds the flag set a notice is compared with. Flags not named here keep their defaults, so
    // an unexpected one makes the comparison fail.
    static RdInfoChangedFlags flags(bool added, bool renamed)
    {
        RdInfoChangedFlags f;
        f.mbRemoteDestinationInfoAdded = added;
        f.mbRdNameChanged = renamed;
        return f;
    }
};

TEST_P(RemoteDestinationChanges, ADestinationAddedOrTakenOffItsDevice)
{
    const size_t ok = succeeded();
    // A destination without a device is accepted but of no interest to the cache: the insert
    // succeeds and sends nothing.
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO RemoteDestination (pkid, Name, fkDevice_CtiRD) VALUES ('rd2', 'desk', NULL)"));
    EXPECT_EQ(succeeded(), ok + 1);
    EXPECT_EQ(cacheProcess.count(), 0u);

    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO RemoteDestination (pkid, Name, fkDevice_CtiRD) VALUES ('rd3', 'home', ?)",
                                   {kRemoteDevice}));
    const auto& added = cacheProcess.only<CtiDbRdInfoChangedNotify>();
    EXPECT_STREQ(added.mRdPkid.c_str(), "rd3");
    EXPECT_STREQ(added.mDevicePkid.c_str(), kRemoteDevice);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(added.mRemoteDestinationName)), L"home");
    // An insert counts as an addition only; the name is new to the cache too, but its flag stays
    // off.
    EXPECT_EQ(added.mRdInfoChangedFlags, flags(true, false));

    // The row no longer names a device afterwards, so the device in the removal notice has to come
    // from the row as it was before.
    ASSERT_NO_FATAL_FAILURE(change("UPDATE RemoteDestination SET fkDevice_CtiRD = NULL WHERE pkid = 'rd3'"));
    EXPECT_EQ(cacheProcess.names(), std::vector<std::string>{"CtiDbChangeRdRemovedFromDeviceNotify"});
    EXPECT_STREQ(cacheProcess.only<CtiDbChangeRdRemovedFromDeviceNotify>().mDevicePkid.c_str(), kRemoteDevice);
    EXPECT_STREQ(cacheProcess.only<CtiDbChangeRdRemovedFromDeviceNotify>().mRdPkid.c_str(), "rd3");

    ASSERT_NO_FATAL_FAILURE(change("UPDATE RemoteDestination SET fkDevice_CtiRD = ?, Name = 'cottage' WHERE pkid = 'rd3'",
                                   {kRemoteDevice}));
    const auto& back = cacheProcess.only<CtiDbRdInfoChangedNotify>();
    // Going from no device to a device counts as an addition even for an existing row, and the
    // name went from home to cottage in the same update, so both flags are set in one notice.
    EXPECT_EQ(back.mRdInfoChangedFlags, flags(true, true));
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(back.mRemoteDestinationName)), L"cottage");

    ASSERT_NO_FATAL_FAILURE(change("UPDATE RemoteDestination SET Name = 'cabin' WHERE pkid = 'rd3'"));
    EXPECT_EQ(cacheProcess.only<CtiDbRdInfoChangedNotify>().mRdInfoChangedFlags, flags(false, true));

    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM RemoteDestination WHERE pkid = 'rd3'"));
    EXPECT_STREQ(cacheProcess.only<CtiDbChangeRdRemovedFromDeviceNotify>().mRdPkid.c_str(), "rd3");
    const size_t bad = failed();
    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM RemoteDestination WHERE pkid = 'rd2'"));
    // Deleting a destination that has no device counts as a failure, although inserting the same
    // row counted as a success.
    EXPECT_EQ(failed(), bad + 1);
    EXPECT_EQ(cacheProcess.count(), 0u);
}

TEST_P(RemoteDestinationChanges, ADestinationMovedLeavesTheFirstDeviceAndBringsItsNumberToTheSecond)
{
    ASSERT_NO_FATAL_FAILURE(addRemoteDevice("ctird-2", "CTIRD_bob"));
    // Marks the destination as preferred before the move, because the list sent for the second
    // device is expected to show it as active.
    ASSERT_NO_FATAL_FAILURE(change("UPDATE RemoteDestinationDynamic SET IsPreferredRD = TRUE WHERE pkid = ?", {kRdd}));
    ASSERT_NO_FATAL_FAILURE(change("UPDATE RemoteDestination SET fkDevice_CtiRD = 'ctird-2' WHERE pkid = ?", {kRd}));
    // The order is part of the check: the first device loses the destination before the second
    // hears of it, and the list for the second device comes ahead of the change notice.
    EXPECT_EQ(cacheProcess.names(),
              (std::vector<std::string>{"CtiDbChangeRdRemovedFromDeviceNotify", "CtiDbChangeUpdateRdInfoForDeviceAddedNotify",
                                        "CtiDbRdInfoChangedNotify"}));
    const auto& removed = cacheProcess.only<CtiDbChangeRdRemovedFromDeviceNotify>();
    EXPECT_STREQ(removed.mDevicePkid.c_str(), kRemoteDevice);
    EXPECT_STREQ(removed.mRdPkid.c_str(), kRd);
    const auto& list = cacheProcess.only<CtiDbChangeUpdateRdInfoForDeviceAddedNotify>();
    EXPECT_STREQ(list.mDevicePkid.c_str(), "ctird-2");
    ASSERT_EQ(list.mRemoteDestinationCount, 1);
    ASSERT_EQ(list.mRdInfo.size(), 1u);
    EXPECT_STREQ(list.mRdInfo[0].mRdPkid.c_str(), kRd);
    EXPECT_STREQ(list.mRdInfo[0].mRdDPkid.c_str(), kRdd);
    // The number is not in the updated row; it belongs to the dynamic row, whose key the list
    // carries as well.
    EXPECT_EQ(std::string(list.mRdInfo[0].mRdInfo.remoteDestinationNumber.c_str()), "5551234");
    EXPECT_TRUE(list.mRdInfo[0].mRdInfo.isActiveRD);
    const auto& info = cacheProcess.only<CtiDbRdInfoChangedNotify>();
    EXPECT_STREQ(info.mDevicePkid.c_str(), "ctird-2");
    // A move between two devices is not marked as an addition, so a receiver has to go by the
    // device key and the notices before this one.
    EXPECT_EQ(info.mRdInfoChangedFlags, flags(false, false));
}

TEST_P(RemoteDestinationChanges, ADynamicRowUpdateAlwaysSendsAndMarksAResetOfTheActiveDestination)
{
    struct Case {
        const char* sql;
        bool tidChanged, reset;
        uint32_t tid;
    };
    // The updates share one row, so each starts from the id the last one left. Going from 5 to
    // 2147483647 is a reset, but reaching the same value from 0 is not. The final update writes
    // the id back unchanged and still sends a notice, with neither mark set.
    const Case cases[] = {
        {"UPDATE RemoteDestinationDynamic SET TransactionId = 5 WHERE pkid = ?", true, false, 5},
        {"UPDATE RemoteDestinationDynamic SET TransactionId = 2147483647 WHERE pkid = ?", true, true, 2147483647u},
        {"UPDATE RemoteDestinationDynamic SET TransactionId = 0 WHERE pkid = ?", true, false, 0},
        {"UPDATE RemoteDestinationDynamic SET TransactionId = 2147483647 WHERE pkid = ?", true, false, 2147483647u},
        {"UPDATE RemoteDestinationDynamic SET TransactionId = TransactionId WHERE pkid = ?", false, false, 2147483647u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        ASSERT_NO_FATAL_FAILURE(change(c.sql, {kRdd}));
        const auto& n = cacheProcess.only<CtiDbRdInfoChangedNotify>();
        EXPECT_STREQ(n.mRdPkid.c_str(), kRd);
        RdInfoChangedFlags f;
        f.mbTransactionIdChanged = c.tidChanged;
        EXPECT_EQ(n.mRdInfoChangedFlags, f);
        EXPECT_EQ(n.mIsActiveRdResetChangeNotification, c.reset);
        EXPECT_EQ(n.mTransactionIDfromDBCN, c.tid);
    }

    // Two columns changed by one statement arrive as one notice with both flags set.
    ASSERT_NO_FATAL_FAILURE(
        change("UPDATE RemoteDestinationDynamic SET Destination = '5559999', IsPreferredRD = TRUE WHERE pkid = ?", {kRdd}));
    const auto& n = cacheProcess.only<CtiDbRdInfoChangedNotify>();
    EXPECT_STREQ(n.mRemoteDestinationNumber.c_str(), "5559999");
    EXPECT_TRUE(n.mIsActiveRd);
    EXPECT_TRUE(n.mRdInfoChangedFlags.mbRdDestinationNumberChanged);
    EXPECT_TRUE(n.mRdInfoChangedFlags.mbIsActiveRdChanged);

    const size_t bad = failed();
    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM RemoteDestinationDynamic WHERE pkid = ?", {kRdd}));
    // Deleting the dynamic row is refused: it is traced, counted as a failure and not passed on to
    // the cache.
    EXPECT_EQ(failed(), bad + 1);
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForRemoteDestinationDynamic Unknown Change Action D"), 1);
    EXPECT_EQ(cacheProcess.count(), 0u);
}

PLEXOR_INSTANTIATE_BACKENDS(RemoteDestinationChanges);

TEST_P(ChangeTaskTest, RemoteDestinationTextsNoColumnHolds)
{
    // From empty text to a device: present now, but not an addition.
    const Image before = {{"pkid", kRd}, {"name", "n"}, {"fkdevice_ctird", ""}};
    // The name has 80 characters, of which the notice is expected to keep 50.
    const Image after = {{"pkid", kRd}, {"name", std::string(80, 'n')}, {"fkdevice_ctird", kRemoteDevice}};
    ASSERT_NO_FATAL_FAILURE(feed(record("remotedestination", "U", now(), &before, &after)));
    ASSERT_NO_FATAL_FAILURE(settle());
    const auto& info = cacheProcess.only<CtiDbRdInfoChangedNotify>();
    EXPECT_FALSE(info.mRdInfoChangedFlags.mbRemoteDestinationInfoAdded);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(info.mRemoteDestinationName)), std::wstring(50, L'n'));

    // A transaction id that cannot be read leaves 0; the signal still goes.
    const Image stray = {{"pkid", "rdd9"},           {"fkremotedestination", "no-such-rd"},
                         {"destination", std::string(200, '5')}, {"ispreferredrd", "t"}, {"transactionid", "7"}};
    // Feeding a record leaves earlier notices in the probe, so they are cleared for only<>() to
    // find just the next one.
    clearReceived();
    ASSERT_NO_FATAL_FAILURE(feed(record("remotedestinationdynamic", "I", now(), nullptr, &stray)));
    ASSERT_NO_FATAL_FAILURE(settle());
    const auto& dyn = cacheProcess.only<CtiDbRdInfoChangedNotify>();
    // The notice carries two ids from different sources. The one looked up in the database stays 0
    // because no such destination exists, while the 7 comes straight from the record.
    EXPECT_EQ(dyn.mActiveRdTransactionIDinDB, 0u);
    EXPECT_EQ(dyn.mTransactionIDfromDBCN, 7u);
    EXPECT_TRUE(dyn.mIsActiveRd);
    EXPECT_TRUE(dyn.mRdInfoChangedFlags.mbRemoteDestinationDynamicInfoAdded);
    // The number is cut too: 128 of its 200 digits are kept.
    EXPECT_EQ(std::string(dyn.mRemoteDestinationNumber.c_str()), std::string(128, '5'));

    // No destination: an insert is dropped with success, an update with failure.
    const Image none = {{"pkid", "rdd9"}, {"fkremotedestination", "NULL"}};
    // Both tallies are taken before the two records are fed, since one is expected to add to each.
    const int ok = log->count(" ProcessDbChanges returned SUCCESS");
    const int bad = log->count(" ERROR: ProcessDbChanges returned FAILURE");
    clearReceived();
    ASSERT_NO_FATAL_FAILURE(feed(record("remotedestinationdynamic", "I", now(), nullptr, &none)));
    ASSERT_NO_FATAL_FAILURE(feed(record("remotedestinationdynamic", "U", now(), &none, &none)));
    EXPECT_EQ(log->count(" ProcessDbChanges returned SUCCESS"), ok + 1);
    EXPECT_EQ(log->count(" ERROR: ProcessDbChanges returned FAILURE"), bad + 1);
    // Settling covers both records, so the count of 0 below holds for the accepted insert as well
    // as for the failed update.
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(cacheProcess.count(), 0u);
}

}  // namespace
}  // namespace dbchanges
