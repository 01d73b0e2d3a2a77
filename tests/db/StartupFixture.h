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

#include "db/dBProcs.h"
#include "db/MmmanService.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/SchemaLoader.h"
#include "SDITrace/SDIControl.h"
#include "Sdl/link/SdlLinkCompletor.h"
#include "Sdl/runtime/PlexorRoot.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "tests/SDITrace/SdiTestSupport.h"
#include "tests/support/pg/ConfigDatabase.h"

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

class TraceOwner : public SdlProcess {
public:
    TraceOwner() : SdlProcess(type(), SdlProcessId()) {}
    static const SdlProcessType& type()
    {
        static SdlProcessType t =
            SdlProcessControl::createProcessType("DbStartupOwner", StartSignalNotRequired, SaveOnStop, 0);
        return t;
    }
    void fireSignal(SdlSignal&) override {}
};

class StartupTest : public InterceptedTrace, public ::testing::WithParamInterface<plexor::test::Backend> {
protected:
    void SetUp() override
    {
        InterceptedTrace::SetUp();
        SdlService::myNodeId = 1;
        SdlService::myAppId = 200;
        configure(0x01 | 0x40, 0x800);   // Error and Detailed
        startSdl();
        MmmanService::restoreInitialValues();
        freshDatabase("startup");
        env.node = hostNode();
        env.base = intercept;
        procs.setStartupEnvironment(&env);
        owner.startProcess();
        procs.InitTrace(&owner);
    }
    void TearDown() override
    {
        procs.close();
        procs.InitTrace(nullptr);
        dbl::DataSources::reset();
        MmmanService::restoreInitialValues();
        InterceptedTrace::TearDown();
    }
    // A new seeded database as the local one, its trace settings taking
    // every level so the procedures' detailed lines stay visible.
    void freshDatabase(const char* prefix)
    {
        connection = plexor::test::createConfigDatabase(GetParam(), plexorRoot(), prefix, hostNode());
        dbl::DataSources::setLocal(connection);
        sql("UPDATE ProcessNodeService SET TraceLevel = 127");
    }
    void sql(const std::string& statement)
    {
        dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        c.executeUpdate(statement);
    }
    void setParam(const std::string& node, int service, const std::string& name, const std::string& value)
    {
        static int serial = 0;
        sql("INSERT INTO ProcessConfig (pkid, fkProcessNode, tkService, ParamName, ParamValue) VALUES ('test-" +
            std::to_string(++serial) + "', '" + node + "', " + std::to_string(service) + ", '" + name + "', '" +
            value + "')");
    }
    // A text as an SQL literal, for the tests' own statements.
    static std::string quoted(const std::string& text)
    {
        std::string out = "'";
        for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    }
    size_t lines(const std::string& text) { return log->with(text).size(); }

    std::string connection;
    RecordingStartup env;
    TraceOwner owner;
    dBProcs procs;
};

}  // namespace startup_test
