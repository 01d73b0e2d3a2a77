#pragma once
// A database procedures object on a seeded configuration database of either
// driver, with a start-up environment that records what the procedures ask
// of the machine, the runtime and the link control.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "db/MmmanService.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/SchemaLoader.h"
#include "SDITrace/SDIControl.h"
#include "Sdl/link/SdlLinkCompletor.h"
#include "Sdl/runtime/PlexorRoot.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "tests/db/DbTestFixture.h"

namespace startup_test {

constexpr const char* kNodeName = "plexor-test";
// The trace settings are read for the node of this host's own name, so the
// database names the node after it.
inline std::string hostNode() { return dbl::SchemaLoader::localHostName(); }
constexpr const char* kNodePkid = "5a1b6f00-0001-4000-8000-000000000001";
constexpr const char* kAllNodes = "00000000-1111-0000-0000-000000000000";

struct Link {
    unsigned node;
    unsigned app;
    std::string host;
    int port;
    bool operator<(const Link& o) const { return std::tie(node, app, host, port) < std::tie(o.node, o.app, o.host, o.port); }
    bool operator==(const Link& o) const { return !(*this < o) && !(o < *this); }
};

class RecordingStartup : public dBProcsStartup {
public:
    std::string nodeName() override { return node; }
    bool officialName(const std::string& name, std::string& out) override
    {
        resolved.push_back(name);
        out = official;
        return !official.empty();
    }
    bool ipv4Address(const std::string&, std::string& out) override
    {
        out = address;
        return !address.empty();
    }
    uint64_t physicalMemory() override { return memory; }
    SdiSdlForceIntercept* installBaseSdi() override
    {
        steps.push_back("trace");
        return base;
    }
    void prepareSdiControl(SDIControl& control) override
    {
        control.setRetrySleep([] {});
    }
    std::string initializeAlarms() override
    {
        steps.push_back("alarms");
        return std::string();
    }
    bool initSdl(const SdlInitRequest& r) override
    {
        steps.push_back("sdl");
        init = r;
        appName = r.appName;
        listenHost = r.listenHost;
        protocolVersion = r.protocolVersion;
        if (!initResult) return false;
        delete r.systemLog;
        delete r.completor;
        return true;
    }
    void applySdlTrace(const SdlTraceParams& p, bool firstRun) override
    {
        steps.push_back("sdl trace");
        trace = p;
    }
    int addLink(unsigned n, unsigned a, const char* host, int port) override
    {
        if (n == 0) return -2;
        if (linkAdminState(n, a) != 2) return -3;
        added.push_back({n, a, host, port});
        provisioned.insert({n, a});
        return 0;
    }
    int linkAdminState(unsigned n, unsigned a) override { return provisioned.count({n, a}) ? 1 : 2; }
    int startLink(unsigned n, unsigned a) override
    {
        started.push_back({n, a});
        return 0;
    }
    void cleanupCertTrackState(dBProcs&) override { steps.push_back("certificate clean-up"); }
    void cleanupIsActiveRd(dBProcs&) override { steps.push_back("remote destination clean-up"); }

    std::string node = kNodeName, official, address;
    uint64_t memory = 8ull << 30;
    SdiSdlForceIntercept* base = nullptr;
    bool initResult = true;
    std::vector<std::string> steps, resolved;
    SdlInitRequest init;
    std::string appName, listenHost, protocolVersion;
    SdlTraceParams trace;
    std::vector<Link> added;
    std::set<std::pair<unsigned, unsigned>> provisioned;
    std::vector<std::pair<unsigned, unsigned>> started;
};

class StartupTest : public plexor::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        MmmanService::restoreInitialValues();
        freshDatabase("startup");
        env.node = hostNode();
        env.base = intercept;
        procs.setStartupEnvironment(&env);
        bindTrace();
    }
    void TearDown() override
    {
        procs.close();
        DbTest::TearDown();
        MmmanService::restoreInitialValues();
    }
    // A new seeded database as the local one, its trace settings taking
    // every level so the procedures' detailed lines stay visible.
    void freshDatabase(const char* prefix)
    {
        openDatabase(prefix, hostNode(), false);
        sql("UPDATE ProcessNodeService SET TraceLevel = 127");
    }
    void sql(const std::string& statement) { exec(statement); }
    void setParam(const std::string& node, int service, const std::string& name, const std::string& value)
    {
        static int serial = 0;
        exec("INSERT INTO ProcessConfig (pkid, fkProcessNode, tkService, ParamName, ParamValue) VALUES (?, ?, ?, ?, ?)",
             {"test-" + std::to_string(++serial), node, service, name, value});
    }
    // A text as an SQL literal, for the tests' own statements.
    static std::string quoted(const std::string& text)
    {
        std::string out = "'";
        for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    }
    size_t lines(const std::string& text) { return traced(text); }

    RecordingStartup env;
};

}  // namespace startup_test
