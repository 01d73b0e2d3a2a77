// Service parameters: each parameter's preset, transformation and clamp,
// where a value is looked up, and the defaults read from the database.

#include <gtest/gtest.h>

#include <functional>

#include "db/DbSettings.h"
#include "tests/db/StartupFixture.h"

using namespace startup_test;

namespace {

// Expands to a lambda, so the getter runs when a test calls it and not while the table is being
// built. The cast lets flags, counts and modes share one column of expected values.
#define GET(name) [] { return static_cast<unsigned>(MmmanService::get##name()); }

struct ParamCase {
    const char* name;
    const char* configured;   // null: in neither source
    // Reads the setting back from MmmanService. Its getter may be named differently from the
    // parameter, as with BibEnable and EPBIBEnabled.
    std::function<unsigned()> stored;
    unsigned expected;
};

// Numbers follow the C prefixes: "0x10" is 16, "010" is octal 8, and "12abc" stops at the letters
// and gives 12. Out-of-range values are treated in two ways. Some fall back to the preset, so a
// CTISendRegUnRegInterval of 20000 becomes 800 while 10000 is kept. DefaultIPAddrMode 5 becomes 2.
// The flag AllowNonSecureCTIConnections turns 7 into 1. Rows with a null value pin the preset
// itself.
const ParamCase kParamCases[] = {
    {"MaxCTIConnections", "0x10", GET(MaxCTIConnections), 16},
    {"MaxCTIConnections", "010", GET(MaxCTIConnections), 8},
    {"MaxCTIConnections", "12abc", GET(MaxCTIConnections), 12},
    {"MaxCTIConnections", nullptr, GET(MaxCTIConnections), 0},
    {"CTIRequestTimeout", "True", GET(CTIRequestTimeout), 1},
    {"CTIRequestTimeout", "False", GET(CTIRequestTimeout), 0},
    {"CTISendRegUnRegInterval", "0", GET(CTISendRegUnRegInterval), 800},
    {"CTISendRegUnRegInterval", "20000", GET(CTISendRegUnRegInterval), 800},
    {"CTISendRegUnRegInterval", "10000", GET(CTISendRegUnRegInterval), 10000},
    {"CTIRegUnRegEventsPerIteration", "1001", GET(CTIRegUnRegEventsPerIteration), 300},
    {"CTIRegUnRegEventsPerIteration", nullptr, GET(CTIRegUnRegEventsPerIteration), 300},
    {"CTIRegUnRegEventsPerIteration", "1000", GET(CTIRegUnRegEventsPerIteration), 1000},
    {"AllowNonSecureCTIConnections", nullptr, GET(AllowNonSecureCTIConnections), 1},
    {"AllowNonSecureCTIConnections", "0", GET(AllowNonSecureCTIConnections), 0},
    {"AllowNonSecureCTIConnections", "7", GET(AllowNonSecureCTIConnections), 1},
    {"ClusterSecurityMode", nullptr, GET(ClusterSecurityMode), 1},
    {"CfaCssActivationPolicy", nullptr, GET(CfaCssActivationPolicy), 1},
    {"HuntCallClearDelayTimer", nullptr, GET(HuntCallClearDelayTimer), 200},
    {"MaxSSOTokenSize", nullptr, GET(CtiSSOTokenSize), 16384},
    {"EnableClusterwideCallPark", "1", GET(GlobalCallPark), 1},
    {"RequirePublicKeyEncryption", nullptr, GET(RequirePublicKeyEncryption), 0},
    {"RequirePublicKeyEncryption", "1", GET(RequirePublicKeyEncryption), 1},
    {"DefaultIPAddrMode", "5", GET(DefaultIPAddrMode), 2},
    {"DefaultIPAddrMode", "0", GET(DefaultIPAddrMode), 0},
    {"BibEnable", "T", GET(EPBIBEnabled), 1},
    {"CertificateValidityCheckFrequency", nullptr, GET(CTIConnectionExpiryCheckTimeout), 24},
    {"CertificateValidityCheck", "1", GET(CTIConnectionExpiryCheckStatus), 1},
    {"AutoCallPickupEnabled", "1", GET(AutoCallPickupEnabled), 1},
    {"TLSHandshakeTimer", nullptr, GET(TLSHandshakeTimer), 60},
    {"TLSHandshakeTimer", "15", GET(TLSHandshakeTimer), 15},
    {"TLSCipherPreference", nullptr, GET(TLSCipherPreference), 1},
    {"TLSCipherPreference", "4", GET(TLSCipherPreference), 4},
    {"CTIInstanceIdRetryCount", "3", GET(InstanceIdRetryCount), 3},
    {"CtiDeviceOpenRetryDelay", "0x0A", GET(CTIDeviceOpenRetryDelay), 10},
    {"CTIListenBacklog", nullptr, GET(CTIListenBacklog), 0},
    {"CTIListenBacklog", "512", GET(CTIListenBacklog), 512},
};

#undef GET

// The settings are static members of MmmanService and outlive each test. They are put back before
// and after, so neither an earlier test nor this one can influence another.
class ParameterTables : public ::testing::Test {
protected:
    void SetUp() override { MmmanService::restoreInitialValues(); }
    void TearDown() override { MmmanService::restoreInitialValues(); }
    // Both groups are applied, so a table row need not say which one stores its parameter. The
    // results are ignored on purpose: the endpoint group returns false without a ClusterID, and
    // the table never supplies one.
    void setAll(dBProcs::ServiceParamMap& map)
    {
        procs.SetCtiSpecificServiceParams(map);
        procs.SetEPSpecificServiceParams(map);
    }
    // Declared before procs and therefore destroyed after it, so the environment handed over by
    // pointer outlives the object that uses it.
    RecordingStartup env;
    dBProcs procs;
};

}  // namespace

TEST_F(ParameterTables, EachParameterGetsItsPresetTransformationAndClamp)
{
    for (const ParamCase& c : kParamCases) {
        // Without this a value stored by the previous row could pass for the preset of the next
        // one.
        MmmanService::restoreInitialValues();
        dBProcs::ServiceParamMap map;
        // A null entry leaves the key out of the map altogether, which is not the same as an empty
        // value.
        if (c.configured) map[c.name] = c.configured;
        setAll(map);
        EXPECT_EQ(c.stored(), c.expected) << c.name << " = " << (c.configured ? c.configured : "(absent)");
    }
}

TEST_F(ParameterTables, AMaximumHeartbeatBelowTheMinimumIsRaisedToIt)
{
    dBProcs::ServiceParamMap map;
    // The minimum stays in the map for both runs. With 60 as minimum, a maximum of 30 is raised to
    // 60, while 90 is above it and is kept.
    map["ApplicationHeartbeatMinInterval"] = "60";
    map["ApplicationHeartbeatMaxInterval"] = "30";
    setAll(map);
    EXPECT_EQ(MmmanService::getCtiApplicationHeartBeatMaxInterval(), 60u);
    map["ApplicationHeartbeatMaxInterval"] = "90";
    setAll(map);
    EXPECT_EQ(MmmanService::getCtiApplicationHeartBeatMaxInterval(), 90u);
}

TEST_F(ParameterTables, LookupTakesTheConfiguredValueThenTheDefaultThenThePreset)
{
    dBProcs::ServiceParamMap map;
    // The members filled here are the ones that normally hold the defaults read from the database.
    // Setting them directly tests the lookup without a database.
    procs.mIntProcConfig["MaxCTIConnections"] = 7;
    procs.mStringProcConfig["ClusterID"] = "DefaultCluster";
    int value = 99;
    EXPECT_TRUE(procs.GetCTIServiceParameter("MaxCTIConnections", map, &value));
    EXPECT_EQ(value, 7);
    map["MaxCTIConnections"] = "400";
    EXPECT_TRUE(procs.GetCTIServiceParameter("MaxCTIConnections", map, &value));
    EXPECT_EQ(value, 400);
    // The integer lookup leaves its output alone when it finds nothing, so the caller's starting
    // value acts as the preset.
    value = 99;
    EXPECT_FALSE(procs.GetCTIServiceParameter("NoSuchParameter", map, &value));
    EXPECT_EQ(value, 99);

    std::string text = "left over";
    EXPECT_TRUE(procs.GetCTIServiceParameter("ClusterID", map, text));
    EXPECT_EQ(text, "DefaultCluster");
    map["ClusterID"] = "SetCluster";
    EXPECT_TRUE(procs.GetCTIServiceParameter("ClusterID", map, text));
    EXPECT_EQ(text, "SetCluster");
    // The text lookup behaves differently from the integer one: on failure it empties the output,
    // so a caller cannot keep a preset in that variable.
    EXPECT_FALSE(procs.GetCTIServiceParameter("NoSuchText", map, text));
    EXPECT_EQ(text, "");
}

TEST_F(ParameterTables, AMissingClusterIdFailsTheEndpointGroup)
{
    dBProcs::ServiceParamMap map;
    // ClusterID has no preset to fall back on, and without it the whole group reports failure.
    EXPECT_FALSE(procs.SetEPSpecificServiceParams(map));
    map["ClusterID"] = "C1";
    EXPECT_TRUE(procs.SetEPSpecificServiceParams(map));
    EXPECT_EQ(MmmanService::getClusterId(), "C1");
    EXPECT_FALSE(MmmanService::getIsUnRestrictedDVNY());
}

// The procedures read the settings the server stores: with CTIInstanceIdRetryCount
// read as 0 every certificate's first login marked it compromised.
TEST_F(ParameterTables, TheProceduresSeeTheStoredCertificateRetryCountAndRights)
{
    dBProcs::ServiceParamMap map;
    map["ClusterID"] = "C1";
    map["CTIInstanceIdRetryCount"] = "3";
    setAll(map);
    // This flag is set directly and does not come from the parameter map, so the check below
    // covers settings from both origins.
    MmmanService::setIsUnRestrictedDVNY(true);
    EXPECT_EQ(DbSettings::instance().getInstanceIdRetryCount(), 3u);
    EXPECT_TRUE(DbSettings::instance().getIsUnRestrictedDVNY());
}

TEST_F(ParameterTables, SdlTraceFileLimitsAreClamped)
{
    // SetCtiTraceServiceParams passes its limits to the startup environment, and env records them
    // for the checks.
    procs.setStartupEnvironment(&env);
    // The file count is at least 1, so -5 and 0 both become 1. The size is given in megabytes: 2
    // gives 2 * 1048576 = 2097152 bytes. Zero, a negative number or no value at all gives 409600
    // bytes.
    struct {
        const char* files;
        const char* megabytes;
        int totalFiles;
        uint32_t fileBytes;
    } cases[] = {
        {"-5", "0", 1, 409600}, {"0", nullptr, 1, 409600}, {"10", "2", 10, 2097152}, {"3", "-1", 3, 409600},
    };
    for (const auto& c : cases) {
        dBProcs::ServiceParamMap map;
        map["SdlTraceTotalNumFiles"] = c.files;
        if (c.megabytes) map["SdlTraceMaxFileSize"] = c.megabytes;
        EXPECT_TRUE(procs.SetCtiTraceServiceParams(map));
        EXPECT_EQ(env.trace.totalNumFiles, c.totalFiles) << c.files;
        EXPECT_EQ(env.trace.maxFileBytes, c.fileBytes) << (c.megabytes ? c.megabytes : "(absent)");
    }
}

// On the configuration database of either driver.
class ParameterSources : public StartupTest {
protected:
    // The node's key selects its own parameter rows, and the host name goes into the plug-in
    // location, so both must be set before any parameters are read.
    void SetUp() override
    {
        StartupTest::SetUp();
        procs.mHostname = kNodeName;
        procs.mHostPkid = kNodePkid;
    }
    // The type decides how the text is checked: 0 is read as a boolean and 2 as an integer, while
    // 7 serves below as an unknown type.
    void addDefault(const std::string& name, const std::string& value, int type)
    {
        // Static, so the keys d-1, d-2 and so on stay distinct over all calls in the run.
        static int serial = 0;
        // The seed may hold a default of its own for the name.
        sql("DELETE FROM ProcessConfigDefaults WHERE tkService = 4 AND ParamName = '" + name + "'");
        sql("INSERT INTO ProcessConfigDefaults (pkid, tkService, ParamName, ParamValue, tkParam) VALUES ('d-" +
            std::to_string(++serial) + "', 4, '" + name + "', '" + value + "', " + std::to_string(type) + ")");
    }
};

TEST_P(ParameterSources, ThisNodesRowWinsOverTheAllNodesRowOverTheDefault)
{
    // Inserted in both orders, so the database's row order cannot decide.
    setParam(kNodePkid, 4, "MaxCTIConnections", "200");
    setParam(kAllNodes, 4, "MaxCTIConnections", "300");
    setParam(kAllNodes, 4, "CTIRequestTimeout", "45");
    setParam(kNodePkid, 4, "CTIRequestTimeout", "15");
    setParam(kAllNodes, 4, "CTILoginRequestTimeout", "25");
    // The all-nodes row says 25 and this default says 5, so the expected 25 shows that a default
    // loses even to the less specific row.
    addDefault("CTILoginRequestTimeout", "5", 2);
    // Defaults understand the same prefixes as configured values: "0x20" becomes 32 and "010"
    // becomes 8.
    addDefault("MaxDevicesPerNode", "0x20", 2);
    addDefault("MaxDevicesPerProvider", "010", 2);
    addDefault("CertificateValidityCheck", "xT", 0);
    // Another service's value of a cluster parameter is read too.
    setParam(kNodePkid, 0, "EnableIPV6", "1");
    // The probe is replaced by one that says yes, so the expected setting does not depend on
    // whether the test machine has IPv6.
    MmmanService::setIpv6Probe([] { return true; });

    ASSERT_TRUE(procs.ReadCTIServiceParameters());
    EXPECT_EQ(MmmanService::getMaxCTIConnections(), 200u);
    EXPECT_EQ(MmmanService::getCTIRequestTimeout(), 15u);
    EXPECT_EQ(MmmanService::getCTILoginRequestTimeout(), 25u);
    EXPECT_EQ(MmmanService::getCTIMaxDevicesPerNode(), 32u);
    EXPECT_EQ(MmmanService::getCTIMaxDevicesPerProvider(), 8u);
    EXPECT_TRUE(MmmanService::getCTIConnectionExpiryCheckStatus());
    EXPECT_TRUE(MmmanService::getEnableIpv6());
    EXPECT_EQ(MmmanService::getClusterId(), "PlexorCluster");
    EXPECT_EQ(procs.mCTISDLListeningPort, 8003u);
    EXPECT_EQ(procs.mDVNSDLListeningPort, 8002u);
    EXPECT_EQ(procs.mEPDefaultUserLocale, 1u);
    // The empty plug-in location default becomes the node's own.
    PluginInfo jtapi;
    jtapi.mPluginType = Orvex_JTAPI_Plugin;
    EXPECT_EQ(MmmanService::getPluginLocation(jtapi), "http://plexor-test/plugins/");
}

TEST_P(ParameterSources, TheRouterLatencyLimitHasItsOwnParameter)
{
    // Sets a neighbouring parameter to 46 to show that it reaches its own setting and leaves the
    // latency limit at 20.
    setParam(kNodePkid, 4, "DSCPForICCP", "46");
    ASSERT_TRUE(procs.ReadCTIServiceParameters());
    EXPECT_EQ(MmmanService::getDSCPForICCP(), 46u);
    EXPECT_EQ(MmmanService::getSdlMaxRouterLatencySecs(), 20u);

    setParam(kNodePkid, 4, "RouterLatencyLimit", "35");
    ASSERT_TRUE(procs.ReadCTIServiceParameters());
    EXPECT_EQ(MmmanService::getSdlMaxRouterLatencySecs(), 35u);

    // Neither a row nor a default: 20 seconds, and the start goes on.
    sql("DELETE FROM ProcessConfig WHERE ParamName = 'RouterLatencyLimit'");
    sql("DELETE FROM ProcessConfigDefaults WHERE ParamName = 'RouterLatencyLimit'");
    ASSERT_TRUE(procs.ReadCTIServiceParameters());
    EXPECT_EQ(MmmanService::getSdlMaxRouterLatencySecs(), 20u);
}

TEST_P(ParameterSources, IllegalDefaultsStopTheDefaultsRead)
{
    struct {
        const char* value;
        int type;
        const char* line;
    } cases[] = {
        {"maybe", 0, "dBProcs::ReadProcessConfigDefaults ERROR Illegal Boolean value. Name=Broken Val=maybe"},
        {"12ab", 2, "dBProcs::ReadProcessConfigDefaults ERROR Illegal Integer value. Name=Broken Val=12ab"},
        {"x", 7, "dBProcs::ReadProcessConfigDefaults ERROR Unexpected param type. Name=Broken Val=x"},
    };
    for (const auto& c : cases) {
        sql("DELETE FROM ProcessConfigDefaults WHERE ParamName = 'Broken'");
        addDefault("Broken", c.value, c.type);
        EXPECT_FALSE(procs.ReadProcessConfigDefaults()) << c.line;
        // Counted before the next call, because ReadCTIServiceParameters reads the defaults again
        // and can trace the same line once more.
        EXPECT_EQ(lines(c.line), 1u) << c.line;
        EXPECT_FALSE(procs.ReadCTIServiceParameters());
    }
    // Each of the three cases must have reached the outer trace line at least once.
    EXPECT_GE(lines("dBProcs::ReadCTIServiceParameters  ReadProcessConfigDefaults FAILED"), 3u);
}

TEST_P(ParameterSources, StepFailuresNameTheirStepAndKeepEarlierValues)
{
    // The last column shows the order of the steps. The port and plug-in steps come before the
    // connection limit is stored, so their failure leaves it at 0. The endpoint group comes later,
    // so 123 is already stored when it fails, and it is not taken back.
    struct {
        const char* change;
        const char* line;
        unsigned maxConnections;   // stored only by a run that got past the port step
    } cases[] = {
        {"UPDATE ProcessConfig SET ParamValue = '0' WHERE tkService = 4 AND ParamName = 'SdlListeningPort'",
         " SetSdlListeningPortServiceParams FAILED", 0},
        {"DELETE FROM ProcessConfig WHERE tkService = 0 AND ParamName = 'SdlListeningPort'",
         " SetSdlListeningPortServiceParams FAILED", 0},
        {"DELETE FROM ProcessConfigDefaults WHERE ParamName = 'PluginLocationURL'", " setPluginConfigDefault FAILED", 0},
        {"DELETE FROM ProcessConfig WHERE ParamName = 'ClusterID'", " SetEPSpecificServiceParams FAILED", 123},
    };
    for (const auto& c : cases) {
        // Each case deletes or changes rows, so it starts from a new database. The connection
        // limit has to be set after that, or it would be lost.
        freshDatabase("steps");
        setParam(kNodePkid, 4, "MaxCTIConnections", "123");
        sql(c.change);
        // Brings the connection limit back to 0, so that a 123 can only come from the run being
        // tested.
        MmmanService::restoreInitialValues();
        // The defaults maps only grow: a fresh object reads them anew.
        dBProcs fresh;
        fresh.setStartupEnvironment(&env);
        // The new object needs its own trace connection, otherwise its lines would not be counted.
        fresh.InitTrace(&owner);
        fresh.mHostname = kNodeName;
        fresh.mHostPkid = kNodePkid;
        EXPECT_FALSE(fresh.ReadCTIServiceParameters()) << c.line;
        // The trace is detached before the object goes out of scope at the end of the iteration.
        fresh.InitTrace(nullptr);
        EXPECT_GE(lines(c.line), 1u) << c.line;
        EXPECT_EQ(MmmanService::getMaxCTIConnections(), c.maxConnections) << c.line;
    }
}

// The TEST_F cases of ParameterTables need no database and run once; only these tests are repeated
// for each driver.
PLEXOR_INSTANTIATE_BACKENDS(ParameterSources);
