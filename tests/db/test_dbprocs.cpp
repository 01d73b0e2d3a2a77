// The database procedures object: the query convention on both drivers, the
// error-text mapping and the small helpers.

#include <gtest/gtest.h>

#include <regex>

#include "db/dBProcs.h"
#include "db/DbSettings.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/PreparedStatement.h"
#include "platform/dbl/SchemaLoader.h"
#include "Sdl/runtime/PlexorRoot.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "tests/db/ProceduresFixture.h"
#include "tests/SDITrace/SdiTestSupport.h"
#include "support/pg/ConfigDatabase.h"

namespace {
class Procedures : public plexor::test::ProceduresTest {
protected:
    // A lookup procedure written the way every procedure is.
    bool readNodeDescription(const std::string& name, std::string& description, const char* table = "ProcessNode")
    {
        return procs.runProcedure("dBProcs::ReadTestNode", [&] {
            dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
            auto stmt = c.prepareStatement(std::string("SELECT name AS NodeName, description FROM ") + table +
                                           " WHERE name = ?");
            stmt->setString(1, name);
            procs.traceQuery("dBProcs::ReadTestNode", *stmt);
            dbl::XResultSetPtr rs = c.executeQuery(stmt);
            if (!rs->next()) return false;
            description = rs->getString("DESCRIPTION") + "|" + rs->getString("nodename");
            return true;
        });
    }
};
}  // namespace

TEST_P(Procedures, QueryIsTracedWithItsBoundValueAndFailuresBecomeFalse)
{
    std::string description;
    ASSERT_TRUE(readNodeDescription("plexor-test", description));
    EXPECT_EQ(description.substr(description.find('|')), "|plexor-test");
    auto queries = log->with("dBProcs::ReadTestNode - SQL Query \x96 SELECT name AS NodeName");
    ASSERT_FALSE(queries.empty());
    EXPECT_NE(queries[0].find("'plexor-test'"), std::string::npos);

    // A value that looks like SQL stays a value: no row, no error.
    EXPECT_FALSE(readNodeDescription("x' OR '1'='1", description));
    EXPECT_TRUE(log->with(" - ERROR SQLException - ").empty());

    EXPECT_FALSE(readNodeDescription("plexor-test", description, "NoSuchTable"));
    EXPECT_EQ(log->with("dBProcs::ReadTestNode - ERROR SQLException - ").size(), 1u);

    EXPECT_FALSE(procs.runProcedure("dBProcs::Thrower", []() -> bool { throw 42; }));
    EXPECT_EQ(log->with("dBProcs::Thrower - Unknown Exception").size(), 1u);
}

TEST_P(Procedures, LinesBeforeTheTraceIsBoundReachNoTrace)
{
    dBProcs unbound;
    unbound.traceQuery("dBProcs::Early", "SELECT 1");
    EXPECT_TRUE(log->with("dBProcs::Early").empty());
    procs.close();
    EXPECT_EQ(log->with("dbProcs::close - success").size(), 1u);
}

PLEXOR_INSTANTIATE_BACKENDS(Procedures);

TEST(DbErrorMapping, TextsMapToResultCodes)
{
    struct { const char* text; uint32_t result; } cases[] = {
        {"10109", 0x8CCC0123}, {"10103", 0x8CCC0122}, {"10099", 0x8CCC0121}, {"10107", 0x8CCC0126},
        {"38413", 0x8CCC0130}, {"10109 ", 0x8CCC0000}, {"010109", 0x8CCC0000}, {"", 0x8CCC0000},
        {"Attempt to connect to database server failed", 0x8CCC0125},
        {"No DELETE permission for remotedestination", 0x8CCC0125},
        {"ERROR: The Insert privilege is required for this operation.", 0x8CCC0125},
        {"long text: No UPDATE permission for remotedestination (table)", 0x8CCC0125},
        {"no update permission for remotedestination", 0x8CCC0000},
    };
    for (const auto& c : cases) {
        uint32_t r = 1;
        MapDbErrorCodeToCtiError(c.text, r);
        EXPECT_EQ(r, c.result) << '"' << c.text << '"';
    }
    EXPECT_EQ(dbErrorTail("[unixODBC][SQLite]10109"), "10109");
    EXPECT_EQ(dbErrorTail("10103"), "10103");
}

TEST(DbHelpers, ConversionsAndDefaults)
{
    struct { uint32_t db; CtiDeviceProtocolType cti; } protocols[] = {
        {DEVICE_PROTOCOL_STATION, CtiDeviceProtocolType_STATION},
        {DEVICE_PROTOCOL_SIP, CtiDeviceProtocolType_SIP},
        {DEVICE_PROTOCOL_CTI_REMOTE_DEVICE, CtiDeviceProtocolType_CTI_REMOTE_DEVICE},
        {DEVICE_PROTOCOL_MGCP, CtiDeviceProtocolType_None},
        {99, CtiDeviceProtocolType_None},
    };
    for (const auto& p : protocols) EXPECT_EQ(convertDbDeviceProtocolToCti(p.db), p.cti) << p.db;

    DbMemorySettings settings;
    DbSettings::install(&settings);
    settings.mBibEnabled = true;
    EXPECT_TRUE(getBibEnabledFlag(2));
    settings.mBibEnabled = false;
    EXPECT_FALSE(getBibEnabledFlag(2));
    EXPECT_TRUE(getBibEnabledFlag(1));
    EXPECT_FALSE(getBibEnabledFlag(0));
    EXPECT_FALSE(getBibEnabledFlag(3));

    EXPECT_EQ(GetDNDOption(DND_OPTION_COMMON_PROFILE, DND_OPTION_CALL_REJECT), DND_OPTION_CALL_REJECT);
    EXPECT_EQ(GetDNDOption(DND_OPTION_RINGER_OFF, DND_OPTION_CALL_REJECT), DND_OPTION_RINGER_OFF);

    CCtiApiString_CaseSensitive<40u> pkid, none;
    pkid = "3f2b0c52-0000-0000-0000-000000000001";
    EXPECT_EQ(GetFinalIpAddrMode(pkid, IPADDRESSINGMODE_IPV4_AND_IPV6), IPADDRESSINGMODE_IPV4_ONLY);
    settings.mEnableIpv6 = true;
    EXPECT_EQ(GetFinalIpAddrMode(pkid, IPADDRESSINGMODE_IPV4_AND_IPV6), IPADDRESSINGMODE_IPV4_AND_IPV6);
    EXPECT_EQ(GetFinalIpAddrMode(none, IPADDRESSINGMODE_IPV6_ONLY), IPADDRESSINGMODE_IPV4_ONLY);

    dBProcs procs;
    procs.setPluginLocation("http://node/plugins");
    EXPECT_EQ(settings.mPluginLocation, "http://node/plugins/");
    procs.setPluginLocation("");
    EXPECT_EQ(settings.mPluginLocation, "http://node/plugins/");
    procs.setPluginLocation("/x/");
    EXPECT_EQ(settings.mPluginLocation, "/x/");
    DbSettings::install(nullptr);

    procs.mDefaults[0].type = 7;
    procs.mDefaults[1].type = 30;
    std::strcpy(procs.mDefaults[1].load, "load-30");
    procs.mDefaultCount = 2;
    DefaultEntry e;
    EXPECT_TRUE(procs.getDefaultEntry(30, e));
    EXPECT_STREQ(e.load, "load-30");
    EXPECT_FALSE(procs.getDefaultEntry(31, e));

    CCtiApiString_CaseInSensitive<128u> name;
    unsigned long value = 5;
    DeviceType type = 9;
    EXPECT_FALSE(procs.getBridgeInfo(name, value, type));
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(type, 9u);
}

TEST(DbHelpers, SmartCopyAndTimeText)
{
    char d[16];
    std::memset(d, 'z', sizeof d);
    smartstrcpy(d, "abc", 0);
    EXPECT_STREQ(d, "abc");
    smartstrcpy(d, nullptr, 3);
    EXPECT_STREQ(d, "");
    std::memset(d, 'z', sizeof d);
    smartstrcpy(d, "abcdef", 3);   // not terminated when the source is longer
    EXPECT_EQ(std::string(d, 4), "abcz");
    smartstrcpy(d, "ab", 5);
    EXPECT_STREQ(d, "ab");
    smartstrcpy(nullptr, "ab", 0);

    EXPECT_TRUE(std::regex_match(GetCurrentTimeIncMS(), std::regex(R"(\d\d:\d\d:\d\d\.(0|[1-9]\d{0,2}))")));
}
