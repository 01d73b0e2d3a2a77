// Call forward all, its calling search spaces, voice-mail pilots and the
// message-waiting lamp of lines, on both drivers.

#include <gtest/gtest.h>

#include "tests/db/ProceduresFixture.h"

using plexor::test::ProceduresTest;

namespace {

constexpr const char* kDemoPartition = "5a1b6f00-0006-4000-8000-000000000001";
constexpr const char* kDemoCss = "5a1b6f22-0001-4000-8000-000000000001";
constexpr const char* kDemoVmProfile = "5a1b6f22-0003-4000-8000-000000000001";
constexpr const char* kLine1001 = "5a1b6f00-0008-4000-8000-000000000001";
// SetUp inserts these two. The first has a '+' number and a profile with a pilot, the second is
// 2001 with no partition and a profile that has no pilot.
constexpr const char* kPlusLine = "5a1b6f22-0f01-4000-8000-000000000001";
constexpr const char* kNoPilotLine = "5a1b6f22-0f01-4000-8000-000000000002";

// Adds three lines to the seeded data, so that forwarding can be tried with a pilot, without one,
// and on a line that has no forwarding row.
class Lines : public ProceduresTest {
protected:
    void SetUp() override
    {
        ProceduresTest::SetUp();
        exec("INSERT INTO VoiceMessagingProfile (pkid, Name) VALUES ('5a1b6f22-0f02-4000-8000-000000000001', 'NoPilot')");
        // The C++ literal holds one backslash, so the stored pattern is \+14085551234 while the
        // tests ask for +14085551234. The activation policy is 1 on this line and 0 on the other
        // two, which shows later whether a query read the right row.
        exec("INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition, fkVoiceMessagingProfile,"
             " tkCFACSSActivationPolicy) VALUES (?, ?, ?, ?, 1), (?, '2001', NULL, '5a1b6f22-0f02-4000-8000-000000000001', 0),"
             " ('5a1b6f22-0f01-4000-8000-000000000003', '2002', NULL, NULL, 0)",
             {kPlusLine, "\\+14085551234", kDemoPartition, kDemoVmProfile, kNoPilotLine});
        exec("INSERT INTO CallForwardDynamic (pkid, fkNumPlan) VALUES ('5a1b6f22-0f03-4000-8000-000000000001', ?),"
             " ('5a1b6f22-0f03-4000-8000-000000000002', ?)",
             {kPlusLine, kNoPilotLine});
    }
    // "destination|cfa css|scfa css|voice mail" of a line's forwarding row.
    std::string forwarding(const char* line)
    {
        auto r = rows("SELECT CFADestination, fkCallingSearchSpace_CFA, fkCallingSearchSpace_SCFA,"
                      " CASE WHEN CFAVoiceMailEnabled THEN 'T' ELSE 'F' END FROM CallForwardDynamic WHERE fkNumPlan = ?",
                      {line});
        // A NULL column reads as the text NULL, so "|NULL|NULL|F" tells an empty destination from
        // a missing one.
        return r.empty() ? "<none>" : r[0][0] + "|" + r[0][1] + "|" + r[0][2] + "|" + r[0][3];
    }
    static DbFwdUpdtMsg forward(const char* dn, const char* partition, const char* to, const char* css = "",
                                const char* secondary = "")
    {
        DbFwdUpdtMsg msg;
        msg.dn = dn;
        msg.dnPartition = partition;
        msg.CFAdn = to;
        msg.CFAcss = css;
        msg.sCFAcss = secondary;
        return msg;
    }
};

}  // namespace

TEST_P(Lines, ForwardAllWritesDestinationSearchSpacesAndVoiceMailFlag)
{
    struct Case {
        const char* name;
        DbFwdUpdtMsg msg;
        bool result;
        // The row read back afterwards, which need not be the line asked for: the update of 2002
        // is checked against 2001, because 2002 has no row to read.
        const char* line;
        std::string after;
    } cases[] = {
        {"to the pilot, '+' number in a partition named in capitals",
         forward("+14085551234", "DEMO_PT", "5000", kDemoCss), true, kPlusLine,
         std::string("5000|") + kDemoCss + "|NULL|T"},
        {"to another number", forward("+14085551234", "Demo_PT", "6000", kDemoCss, kDemoCss), true, kPlusLine,
         std::string("6000|") + kDemoCss + "|" + kDemoCss + "|F"},
        {"cleared", forward("+14085551234", "Demo_PT", ""), true, kPlusLine, "|NULL|NULL|F"},
        {"profile without a pilot", forward("2001", "", "5000"), true, kNoPilotLine, "5000|NULL|NULL|F"},
        {"partition that does not resolve", forward("2001", "NoSuch_PT", "7000"), false, kNoPilotLine,
         "5000|NULL|NULL|F"},
        {"line without a forwarding row", forward("2002", "", "7000"), false, kNoPilotLine, "5000|NULL|NULL|F"},
        {"SQL-looking number", forward("2001' OR '1'='1", "", "7000"), false, kNoPilotLine, "5000|NULL|NULL|F"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(procs.updateForwardRecord(c.msg), c.result) << c.name;
        EXPECT_EQ(forwarding(c.line), c.after) << c.name;
    }
    // Only the first case forwards to the pilot of the line's profile; the second goes to 6000 and
    // leaves the flag off.
    EXPECT_EQ(traced("dBProcs::getCFAVMEnabledFlag -  VM Pilot=5000 CFA DN=5000 - CFA VM Flag enabled"), 1u);
    EXPECT_EQ(traced("dBProcs::getCFAVMEnabledFlag -  VM Pilot not enabled"), 1u);
    // The trace gives the partition as the caller wrote it but the pattern as it is stored, with
    // the backslash. The second case writes Demo_PT and so doesn't add to this count.
    EXPECT_EQ(traced("dBProcs::updateForwardRecord -  FwdAll updated for  Partition=DEMO_PT Pattern=\\+14085551234 "
                     "FwdAllDN=5000"),
              1u);
    EXPECT_EQ(traced("dBProcs::updateForwardRecord -  FwdAll update FAILED for  Partition=NoSuch_PT Pattern=2001"), 1u);
    EXPECT_EQ(traced("dBProcs::RoutePartitionNameToPkid - SQL Query \x96 SELECT pkid FROM routepartition WHERE "
                     "my_lower(name) = my_lower('DEMO_PT')"),
              1u);
}

TEST_P(Lines, ForwardSearchSpacesByKeyOrByNumber)
{
    exec("UPDATE CallForwardDynamic SET fkCallingSearchSpace_CFA = ? WHERE fkNumPlan = ?", {kDemoCss, kPlusLine});
    struct Case {
        const char* name;
        const char* pkid;
        const char* dn;
        const char* partition;
        bool found;
        std::string css;
        std::string linePkid;
        int policy;
    } cases[] = {
        {"by key, number ignored", kPlusLine, "bogus", "", true, kDemoCss, kPlusLine, 1},
        {"by '+' number and partition", "", "+14085551234", "Demo_PT", true, kDemoCss, kPlusLine, 1},
        {"by number without partition", "", "2002", "", true, "", "5a1b6f22-0f01-4000-8000-000000000003", 0},
        {"number in a partition asked without one", "", "1001", "", false, "", "", 0},
        {"SQL-looking key", "x' OR '1'='1", "1001", "", false, "", "", 0},
    };
    for (const Case& c : cases) {
        DbQueryCFWCSSMsg request;
        request.szPkid = c.pkid;
        request.dn = c.dn;
        request.dnPartition = c.partition;
        // The destination of the request must not come back in the answer, whereas the number,
        // partition and line handle are echoed even when no line is found.
        request.CFAdn = "9999";
        request.mLocalLineHandle = CCtiApiLineHandle(4, 5);
        DbQueryCFWCSSResMsg answer;
        EXPECT_EQ(procs.QueryCFWCSS(request, answer), c.found) << c.name;
        EXPECT_EQ(answer.bResult, c.found) << c.name;
        EXPECT_EQ(std::string(answer.FWDCSS.c_str()), c.css) << c.name;
        EXPECT_EQ(std::string(answer.LinePkid.c_str()), c.linePkid) << c.name;
        EXPECT_EQ(answer.tkCFACSSActivationPolicy, c.policy) << c.name;
        EXPECT_STREQ(answer.dn.c_str(), c.dn) << c.name;
        EXPECT_STREQ(answer.dnPartition.c_str(), c.partition) << c.name;
        EXPECT_TRUE(answer.CFAdn.isEmpty()) << c.name;
        EXPECT_TRUE(answer.mLocalLineHandle == request.mLocalLineHandle) << c.name;
    }
    EXPECT_EQ(traced("dBProcs::QueryCFWCSS  fwdCSS= "), 5u);
}

TEST_P(Lines, VoiceMailPilotNumbers)
{
    // The column holds the four letters null, not an SQL NULL. The read succeeds and hands back an
    // empty number.
    exec("INSERT INTO VoiceMessagingPilot (pkid, DirectoryNumber) VALUES ('5a1b6f22-0f04-4000-8000-000000000001', 'null')");
    CCtiApiString_CaseSensitive<40u> pilot;
    CCtiApiString_CaseSensitive<49u> number;
    pilot = "5a1b6f22-0002-4000-8000-000000000001";
    EXPECT_TRUE(procs.GetVMPilotNumberUsingPkid(pilot, number));
    EXPECT_STREQ(number.c_str(), "5000");
    pilot = "5a1b6f22-0f04-4000-8000-000000000001";
    EXPECT_TRUE(procs.GetVMPilotNumberUsingPkid(pilot, number));
    EXPECT_TRUE(number.isEmpty());
    // Planted text shows that a pilot which isn't found leaves the caller's number as it was.
    number = "kept";
    pilot = "no-such-pilot";
    EXPECT_FALSE(procs.GetVMPilotNumberUsingPkid(pilot, number));
    EXPECT_STREQ(number.c_str(), "kept");

    exec("DROP TABLE CallForwardDynamic");
    exec("DROP TABLE VoiceMessagingProfile");
    exec("DROP TABLE VoiceMessagingPilot");
    // A missing table gives the same false as a missing pilot, so only the trace tells them apart.
    EXPECT_FALSE(procs.GetVMPilotNumberUsingPkid(pilot, number));
    EXPECT_EQ(traced("GetVMPilotNumberUsingPkid  - SQLException - "), 1u);
    // One failed call leaves two traces, one from the flag lookup and one from the update itself.
    EXPECT_FALSE(procs.updateForwardRecord(forward("2001", "", "5000")));
    EXPECT_EQ(traced("dBProcs::getCFAVMEnabledFlag - ERROR SQLException - "), 1u);
    EXPECT_EQ(traced("dBProcs::updateForwardRecord - ERROR SQLException - "), 1u);
}

TEST_P(Lines, MessageWaitingLamp)
{
    struct Case {
        const char* partition;
        const char* pattern;
        // Each case has a rate of its own. The refused ones use 4 to 6, so the count of rates
        // above 3 further down proves that none of them was stored.
        int rate;
        bool result;
    } cases[] = {
        {"demo_pt", "1001", 2, true},
        {"", "1202", 3, true},
        {"NoSuch_PT", "1001", 4, false},
        {"", "1001", 5, false},            // 1001 lies in a partition
        {"", "1202' OR '1'='1", 6, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(procs.UpdateMWRecord(c.partition, c.pattern, c.rate), c.result) << c.partition << "/" << c.pattern;
    EXPECT_EQ(one("SELECT tkLampBlinkRate_MessageWaiting FROM NumPlan WHERE pkid = ?", {kLine1001}), "2");
    EXPECT_EQ(one("SELECT tkLampBlinkRate_MessageWaiting FROM NumPlan WHERE DNOrPattern = '1202'"), "3");
    EXPECT_EQ(one("SELECT COUNT(*) FROM NumPlan WHERE tkLampBlinkRate_MessageWaiting > 3"), "0");
    EXPECT_EQ(traced("dBProcs::UpdateMWRecord -  MWI updated for  Partition=demo_pt Pattern=1001 to 2"), 1u);
    EXPECT_EQ(traced("dBProcs::UpdateMWRecord -  MWI update FAILED for  Partition=NoSuch_PT Pattern=1001"), 1u);
    EXPECT_EQ(traced("dBProcs::UpdateMWRecord - QueryString = UPDATE numplan SET tklampblinkrate_messagewaiting = 3"), 1u);
}

PLEXOR_INSTANTIATE_BACKENDS(Lines);
