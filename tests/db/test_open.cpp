// Opening the database procedures: the start-up order, the failure text of
// each step, the runtime's initialisation and the start-up reads.

#include <gtest/gtest.h>

#include <fstream>

#include "Sdl/runtime/PlexorRoot.h"
#include "Sdl/runtime/SdlService.h"
#include "tests/db/StartupFixture.h"

using namespace startup_test;

namespace {
class Open : public StartupTest {
protected:
    // Maps the absolute path into the test's own root and creates the folders. The stream is a
    // temporary, so the file is flushed and closed before the next statement reads it.
    void writeFile(const std::string& absolute, const std::string& text)
    {
        const std::string path = plexorPath(absolute);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }
    // Tells whether start-up got as far as the runtime. The steps pile up across calls, so a test
    // that opens repeatedly has to clear them first.
    bool runtimeSetUp() const { return std::find(env.steps.begin(), env.steps.end(), "sdl") != env.steps.end(); }
};
}  // namespace

TEST_P(Open, StartsInOrderAsApplication200WithTheNodesListenPort)
{
    ASSERT_STREQ(procs.open(), "");
    // The comparison is exact, so a step that is added, dropped or moved fails here. The runtime
    // comes last, after tracing, alarms and both clean-ups.
    EXPECT_EQ(env.steps, (std::vector<std::string>{"trace", "alarms", "sdl trace", "certificate clean-up",
                                                   "remote destination clean-up", "sdl"}));
    EXPECT_EQ(env.init.nodeId, 1u);
    EXPECT_EQ(env.init.appId, 200u);
    EXPECT_EQ(env.appName, "CTI");
    EXPECT_EQ(env.listenHost, hostNode());
    EXPECT_EQ(env.init.listenPort, 8003);
    EXPECT_EQ(env.init.traceBuffers, 8000u);
    EXPECT_TRUE(procs.mSdlInited);
    EXPECT_EQ(procs.mHostPkid, kNodePkid);
    EXPECT_EQ(procs.mDefaultCount, 1);
    EXPECT_EQ(procs.mDefaults[0].type, 7);
    // The values run into the next label without a space, and the expected text has to match that
    // exactly.
    EXPECT_EQ(lines("dbProcs::open - SDL Info - NodeId: 1Listen IP/Hostname: " + hostNode() + "Listen Port: 8003"), 1u);
}

// The limit is 2415919104 bytes, which is 2.25 times 2^30, and it belongs to the smaller size:
// exactly that much gives 2000 buffers and one byte more gives 8000.
TEST_P(Open, TraceBuffersAreSizedByPhysicalMemory)
{
    struct {
        uint64_t memory;
        unsigned buffers;
    } cases[] = {{2415919104ull, 2000}, {2415919105ull, 8000}, {1ull << 30, 2000}};
    for (const auto& c : cases) {
        dBProcs fresh;
        fresh.setStartupEnvironment(&env);
        env.memory = c.memory;
        ASSERT_STREQ(fresh.open(), "") << c.memory;
        EXPECT_EQ(env.init.traceBuffers, c.buffers) << c.memory;
        fresh.close();
    }
}

TEST_P(Open, TheProtocolVersionIsCutTo31Characters)
{
    // The text has 42 characters. The first 31 end at the letter o: 6 for the prefix, 10 digits
    // and 15 letters.
    const std::string product = "1.0.0-0123456789abcdefghijklmnopqrstuvwxyz";
    writeFile("/usr/local/platform/conf/product.version", product + "\n");
    ASSERT_STREQ(procs.open(), "");
    EXPECT_EQ(env.protocolVersion, product.substr(0, 31));
}

TEST_P(Open, EachFailingStepReturnsItsTextAndSetsUpNoRuntime)
{
    // This message ends with the local host name, so it is built at run time while the others are
    // fixed texts.
    const std::string undefined = "Plexor initialization. - Node undefined: " + hostNode();
    struct {
        const char* localName;   // null: this host's
        const char* change;
        std::string result;
    } cases[] = {
        {"not-configured", "DELETE FROM Defaults WHERE 1 = 0",
         "Plexor initialization FAILED - Current node name not configured in ProcessNode table"},
        {nullptr, "DELETE FROM DorvaneGroupMember; DELETE FROM Dorvane", undefined},
        {nullptr, "UPDATE ProcessConfigDefaults SET ParamValue = '12ab' WHERE ParamName = 'RouterLatencyLimit'",
         "Plexor reading CTI Service Parameters FAILED"},
        {nullptr, "DROP TABLE ProcessConfigDefaults", "Plexor reading CTI Service Parameters FAILED"},
        {nullptr, "DELETE FROM Defaults", ""},   // traced; the start goes on
    };
    for (const auto& c : cases) {
        // Each case damages the data, one by dropping a table, so the next must start from a new
        // database.
        freshDatabase("open");
        std::string change = c.change;   // statements apart by "; "
        // Runs each statement that is followed by the separator and cuts it off the front. What
        // remains, the last or only statement, runs after the loop.
        for (size_t at; (at = change.find("; ")) != std::string::npos; change.erase(0, at + 2))
            sql(change.substr(0, at));
        sql(change);
        env.steps.clear();
        env.node = c.localName ? c.localName : hostNode();
        dBProcs fresh;
        fresh.setStartupEnvironment(&env);
        fresh.InitTrace(&owner);
        EXPECT_EQ(fresh.open(), c.result) << c.change;
        // An empty result text means success, so one expected value drives all three checks: the
        // text, the runtime step and mSdlInited.
        EXPECT_EQ(runtimeSetUp(), c.result.empty()) << c.change;
        EXPECT_EQ(fresh.mSdlInited, c.result.empty()) << c.change;
        fresh.close();
        fresh.InitTrace(nullptr);
    }
    EXPECT_GE(lines("dBProcs::open - ReadFromDefaultsTable FAILED - Plexor can continue"), 1u);
}

TEST_P(Open, AnUnreachableDatabaseFailsAtTheTraceSettings)
{
    // Both backends need a target that cannot be opened: a file in a folder that does not exist,
    // or a port on this machine where no server is expected.
    if (GetParam() == plexor::test::Backend::SQLite)
        dbl::DataSources::setLocal(dbl::DataSources::sqliteConnectionString(plexorRoot() + "/no/such/folder/x.db"));
    else
        dbl::DataSources::setLocal(dbl::DataSources::postgresConnectionString("127.0.0.1", 1, "none", "none"));
    EXPECT_STREQ(procs.open(), "SDIControl Init FAILED");
    // Tracing is set up before the database is first needed, so it is the one step recorded.
    EXPECT_EQ(env.steps, std::vector<std::string>{"trace"});
}

TEST_P(Open, AFailedRuntimeStartIsReported)
{
    env.initResult = false;
    EXPECT_STREQ(procs.open(), "Error in initing SdlService. SdlService::initService");
    EXPECT_FALSE(procs.mSdlInited);
}

TEST_P(Open, AccessSettingsAreKeptForTheLayersThatEnforceThem)
{
    setParam(kNodePkid, 4, "AllowNonSecureCTIConnections", "0");
    setParam(kNodePkid, 4, "RequirePublicKeyEncryption", "1");
    writeFile("/usr/local/platform/conf/fips.cnf", "1\n");
    writeFile("/usr/local/platform/conf/TlsMinVersion.cnf", "TLSv1.1\n");
    ASSERT_STREQ(procs.open(), "");
    EXPECT_FALSE(MmmanService::getAllowNonSecureCTIConnections());
    EXPECT_TRUE(MmmanService::getRequirePublicKeyEncryption());
    EXPECT_TRUE(MmmanService::getCTIFIPSMode());
    // The version text TLSv1.1 is stored as the number 1.
    EXPECT_EQ(MmmanService::getMinTlsVersion(), 1u);

    struct {
        const char* text;   // null: no file
        bool on;
    } fips[] = {{"0", false}, {"1", true}, {"x", false}, {nullptr, false}};
    for (const auto& f : fips) {
        // Removing the file first gives the null case a root without one. The setting follows each
        // change without another open, so the getter reads the file on every call, and only the
        // text 1 turns it on.
        std::filesystem::remove(plexorPath("/usr/local/platform/conf/fips.cnf"));
        if (f.text) writeFile("/usr/local/platform/conf/fips.cnf", f.text);
        EXPECT_EQ(procs.getCTIFIPSMode(), f.on) << (f.text ? f.text : "(no file)");
    }
}

TEST_P(Open, VersionsComeFromVersionFilesUnderTheRoot)
{
    // No version file: the call-control version stays empty and the reads go on.
    EXPECT_TRUE(procs.ReadDefaults());
    EXPECT_EQ(MmmanService::getZQVersion(), "");

    // The package name in front is dropped, and 14.0.1-23 remains.
    writeFile("/usr/local/platform/versions/master.version", "master-14.0.1-23\n");
    EXPECT_TRUE(procs.ReadDefaults());
    EXPECT_EQ(MmmanService::getZQVersion(), "14.0.1-23");

    // With two or more dashes the last two parts are the version, so x-y-z-w gives z-w. With one
    // dash or none the whole line counts. An empty line fails and clears the stale value.
    struct {
        const char* line;
        const char* version;
        bool ok;
    } files[] = {{"plain", "plain", true}, {"a-b", "a-b", true}, {"x-y-z-w", "z-w", true}, {"", "", false}};
    for (const auto& f : files) {
        writeFile("/usr/local/platform/versions/tsp.version", std::string(f.line) + "\n");
        std::string version = "stale";
        EXPECT_EQ(procs.GetRPMVersion("tsp", version), f.ok) << f.line;
        EXPECT_EQ(version, f.version) << f.line;
    }

    // What follows the first dash has 302 characters, far beyond the 99 that are kept.
    writeFile("/usr/local/platform/versions/jtapi.version", "jtapi-" + std::string(300, '9') + "-1\n");
    PluginInfo info;
    CCtiApiString_CaseSensitive<255> name;
    name = "jtapi";
    ASSERT_TRUE(procs.getPluginVersion(name, info));
    EXPECT_EQ(info.mPluginVersion.length(), 99u);   // the version reader keeps 99 characters

    // A name that is not a plain package name never becomes a path.
    writeFile("/usr/local/platform/secret.version", "x-leaked-1\n");
    // The file written above lies one folder over the versions, so ../secret would find real
    // content if the name were joined to a path. The failure therefore comes from the name itself.
    for (const char* bad : {"../secret", "a/b", ".hidden", "", "name with blank"}) {
        std::string version;
        EXPECT_FALSE(procs.GetRPMVersion(bad, version)) << bad;
        EXPECT_EQ(version, "") << bad;
    }
    name = "missing";
    // Unlike GetRPMVersion, which empties its output on failure, this call leaves the earlier
    // version in place.
    info.mPluginVersion = "kept";
    EXPECT_FALSE(procs.getPluginVersion(name, info));
    EXPECT_STREQ(info.mPluginVersion.c_str(), "kept");
}

TEST_P(Open, ARereadKeepsTheValuesBeforeAFailure)
{
    ASSERT_STREQ(procs.open(), "");
    setParam(kNodePkid, 4, "MaxCTIConnections", "77");
    EXPECT_TRUE(procs.ReadTraceConfigReq(CDBString()));
    EXPECT_EQ(MmmanService::getMaxCTIConnections(), 77u);

    // Without ClusterID the reread fails, but the changed connection limit is still applied.
    // Expecting 88 and not 77 shows that values read before the failure are not taken back.
    sql("DELETE FROM ProcessConfig WHERE ParamName = 'ClusterID'");
    sql("UPDATE ProcessConfig SET ParamValue = '88' WHERE ParamName = 'MaxCTIConnections'");
    EXPECT_FALSE(procs.ReadTraceConfigReq(CDBString()));
    EXPECT_EQ(MmmanService::getMaxCTIConnections(), 88u);
    EXPECT_EQ(lines("dBProcs::ReadTraceConfigReq - ReadCTIServiceParameters FAILED"), 1u);
}

PLEXOR_INSTANTIATE_BACKENDS(Open);
