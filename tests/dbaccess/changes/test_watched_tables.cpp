// The followed tables: the order they are subscribed in, how each failed
// subscription is traced, and the handler each record's table reaches.

#include "dbaccess/changes/CTIDbChangeNotify.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Short names for the tables below, which repeat the class in nearly every row.
typedef CTIDbChangeNotify T;
typedef CTIDbChangeNotify::WatchedTable W;

// Checks position as well as content: a table moved within the list fails, even if it is still
// subscribed.
TEST(WatchedTables, AreSubscribedInTheirOrderWithTheirFailureLines)
{
    struct Row {
        const char* table;
        W::Result result;
    };
    // One letter for each result, to keep the rows short; f and F differ only in case and stand
    // for different failure results.
    const W::Result n = W::NotExamined, f = W::LowerFailed, F = W::UpperFailed;
    // 39 tables: the first 14 form the opening group, the other 25 follow from "enduserdevicemap"
    // on. A new table needs a row at the same place here as in the watched list.
    const Row expected[] = {
        {"alarmconfig", n}, {"devicepool", n}, {"dorvane", n}, {"dorvanegroup", n},
        {"dorvanegroupmember", n}, {"processnodeservice", n}, {"processconfig", n}, {"enduserqlmxmap", n},
        {"applicationuserqlmxmap", n}, {"enduserqlmxmapdynamic", n}, {"applicationuserqlmxmapdynamic", n},
        {"dnddynamic", n}, {"commonphoneconfig", n}, {"pickupgrouplinemap", n},
        // subscribed by subscribeForOtherTables from here
        {"enduserdevicemap", n}, {"enduser", n}, {"callforwarddynamic", n}, {"applicationuserdevicemap", f},
        {"applicationuser", f}, {"applicationuserdirgroupmap", f}, {"enduserdirgroupmap", f},
        {"functionroledirgroupmap", f}, {"functionroleresourcemap", f}, {"numplan", n}, {"devicenumplanmap", n},
        {"device", n}, {"recordingdynamic", n}, {"commondeviceconfig", n}, {"phonetemplate", f},
        {"phonebutton", f}, {"extensionmobilitydynamic", n}, {"routepartition", F}, {"ldapauthentication", F},
        {"ldapauthenticationhost", F}, {"voicemessagingprofile", F}, {"voicemessagingpilot", F},
        {"remotedestination", F}, {"remotedestinationdynamic", F}, {"applicationdialrule", F},
    };
    const auto watched = T::watchedTables();
    // An ASSERT because the loop indexes expected by the size of watched; a longer list would read
    // past the end of the array.
    ASSERT_EQ(watched.size(), std::size(expected));
    // The constant is the index of the first table after the opening group. With 14 tables before
    // it that is index 14, so a table added to that group has to move the constant too.
    EXPECT_STREQ(watched[T::kSubscribedByOpen].table, "enduserdevicemap");
    for (size_t i = 0; i < watched.size(); ++i) {
        // Shows the position counted from 1, so a failure at index 14 is reported as 15.
        SCOPED_TRACE(i + 1);
        EXPECT_STREQ(watched[i].table, expected[i].table);
        EXPECT_EQ(watched[i].result, expected[i].result);
    }
}

// Looks up each table by name and compares the entry with the handler expected for it, then checks
// that the subscribed and the dispatched tables are the same set.
TEST(WatchedTables, EachRecordReachesItsHandlerWithItsUserKind)
{
    // Each row sets one of the two handler pointers and leaves the other null, according to
    // whether the handler takes the user kind.
    struct Row {
        const char* table;
        bool (T::*plain)(CDBString&);
        // For handlers shared by an end user table and its application user twin: "enduser" and
        // "applicationuser" reach the same method, with true and false. The two plain qlmxmap
        // tables share a handler as well, but without a flag.
        bool (T::*flagged)(CDBString&, bool);
        // Has a meaning only next to a flagged handler; the false in the plain rows is a filler
        // and is not compared.
        bool endUser;
    };
    // In the order the record's table is compared.
    const Row expected[] = {
        {"alarmconfig", &T::ProcessDbChangeForAlarmConfig, nullptr, false},
        {"device", &T::ProcessDbChangeForDevice, nullptr, false},
        {"devicepool", &T::ProcessDbChangeForDevicePool, nullptr, false},
        {"dorvane", &T::ProcessDbChangeForDorvane, nullptr, false},
        {"dorvanegroup", &T::ProcessDbChangeForDorvaneGroup, nullptr, false},
        {"dorvanegroupmember", &T::ProcessDbChangeForDorvaneGroupMember, nullptr, false},
        {"processconfig", &T::ProcessDbChangeForProcessConfig, nullptr, false},
        {"processnodeservice", &T::ProcessDbChangeForProcessNodeService, nullptr, false},
        {"numplan", &T::ProcessDbChangeForNumPlan, nullptr, false},
        {"routepartition", &T::ProcessDbChangeForRoutePartition, nullptr, false},
        {"callforwarddynamic", &T::ProcessDbChangeForCallForwardDynamic, nullptr, false},
        {"enduserdevicemap", nullptr, &T::ProcessDbChangeForEndUserDeviceMap, true},
        {"enduser", nullptr, &T::ProcessDbChangeForEndUser, true},
        {"applicationuserdevicemap", nullptr, &T::ProcessDbChangeForEndUserDeviceMap, false},
        {"applicationuser", nullptr, &T::ProcessDbChangeForEndUser, false},
        {"devicenumplanmap", &T::ProcessDbChangeForDeviceNumPlanMap, nullptr, false},
        {"applicationuserdirgroupmap", nullptr, &T::ProcessDbChangeForEndUserDirGroupMap, false},
        {"enduserdirgroupmap", nullptr, &T::ProcessDbChangeForEndUserDirGroupMap, true},
        {"functionroledirgroupmap", &T::ProcessDbChangeForFunctionRoleDirGroupMap, nullptr, false},
        {"functionroleresourcemap", &T::ProcessDbChangeForFunctionRoleResourceMap, nullptr, false},
        {"enduserqlmxmap", &T::ProcessDbChangeForQLMXMap, nullptr, false},
        {"applicationuserqlmxmap", &T::ProcessDbChangeForQLMXMap, nullptr, false},
        {"recordingdynamic", &T::ProcessDbChangeForRecordingDynamic, nullptr, false},
        {"phonetemplate", &T::ProcessDbChangeForPhoneTemplate, nullptr, false},
        {"phonebutton", &T::ProcessDbChangeForPhoneButton, nullptr, false},
        {"dnddynamic", &T::ProcessDbChangeForDeviceDND, nullptr, false},
        {"enduserqlmxmapdynamic", nullptr, &T::ProcessDbChangeForQLMXMapDynamic, true},
        {"applicationuserqlmxmapdynamic", nullptr, &T::ProcessDbChangeForQLMXMapDynamic, false},
        {"extensionmobilitydynamic", &T::ProcessDbChangeForExtensionMobilityDynamic, nullptr, false},
        {"commondeviceconfig", &T::ProcessDbChangeForCommonDeviceConfig, nullptr, false},
        {"commonphoneconfig", &T::ProcessDbChangeForCommonPhoneConfig, nullptr, false},
        {"pickupgrouplinemap", &T::ProcessDbChangeForPGLineMap, nullptr, false},
        {"ldapauthentication", &T::ProcessDbChangeForLdapConfig, nullptr, false},
        {"ldapauthenticationhost", &T::ProcessDbChangeForLdapConfig, nullptr, false},
        {"voicemessagingprofile", &T::ProcessDbChangeForVoiceMessagingProfile, nullptr, false},
        {"voicemessagingpilot", &T::ProcessDbChangeForVoiceMessagingPilot, nullptr, false},
        {"remotedestination", &T::ProcessDbChangeForRemoteDestination, nullptr, false},
        {"remotedestinationdynamic", &T::ProcessDbChangeForRemoteDestinationDynamic, nullptr, false},
        {"applicationdialrule", &T::ProcessDbChangeForApplicationDialRule, nullptr, false},
    };
    // Collects the names found by the lookup, for the comparison with the subscribed ones at the
    // end.
    std::set<std::string> dispatched;
    for (const Row& row : expected) {
        SCOPED_TRACE(row.table);
        const W* w = T::watchedTable(row.table);
        // Stops the test for an unknown table, as the next lines go through the pointer.
        ASSERT_NE(w, nullptr);
        // Both pointers are compared in each row, the null one too, so an entry with both handlers
        // set, or with the wrong kind, fails.
        EXPECT_TRUE(w->plain == row.plain);
        EXPECT_TRUE(w->flagged == row.flagged);
        if (row.flagged) {
            EXPECT_EQ(w->flag, row.endUser);
        }
        dispatched.insert(row.table);
    }
    // What is subscribed is what is dispatched, and nothing else is.
    std::set<std::string> subscribed;
    for (const W& w : T::watchedTables())
        subscribed.insert(w.table);
    // Compares in both directions: a table subscribed but not listed above fails, and so does one
    // listed but not subscribed. Order plays no part here; the test before this one covers it.
    EXPECT_EQ(subscribed, dispatched);
    // The name has to match exactly: other case, a trailing blank, an empty name, the beginning of
    // "processnodeservice" and "numplan" with one letter more all find nothing.
    for (const char* stranger : {"DevicePool", "devicepool ", "", "processnode", "numplanx"})
        EXPECT_EQ(T::watchedTable(stranger), nullptr) << stranger;
}

} // namespace
