#pragma once
// A seeded configuration database on either driver as the local database
// (and publisher) of the procedures, with the trace captured, and small
// helpers to add fixture rows and read them back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/dBProcs.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/DataSources.h"
#include "Sdl/runtime/PlexorRoot.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "tests/SDITrace/SdiTestSupport.h"
#include "tests/support/pg/ConfigDatabase.h"

namespace devicetest {

// Keys of the demo cluster's seed.
inline const char* const kNodePkid = "5a1b6f00-0001-4000-8000-000000000001";
inline const char* const kPhone1 = "5a1b6f00-0007-4000-8000-000000000001";
inline const char* const kPhone2 = "5a1b6f00-0007-4000-8000-000000000002";
inline const char* const kProfile = "5a1b6f00-0007-4000-8000-000000000101";
inline const char* const kRemoteDevice = "5a1b6f00-0007-4000-8000-000000000102";
inline const char* const kTemplate = "5a1b6f00-0d02-4000-8000-000000000001";

class TraceOwner : public SdlProcess {
public:
    TraceOwner() : SdlProcess(type(), SdlProcessId()) {}
    static const SdlProcessType& type()
    {
        static SdlProcessType t =
            SdlProcessControl::createProcessType("DeviceDbTestOwner", StartSignalNotRequired, SaveOnStop, 0);
        return t;
    }
    void fireSignal(SdlSignal&) override {}
};

class DeviceDb : public InterceptedTrace, public ::testing::WithParamInterface<plexor::test::Backend> {
protected:
    void SetUp() override
    {
        InterceptedTrace::SetUp();
        SdlService::myNodeId = 1;
        SdlService::myAppId = 200;
        configure(0x01 | 0x40, 0x800);   // Error and Detailed
        startSdl();
        connection = plexor::test::createConfigDatabase(GetParam(), plexorRoot(), "devices", "plexor-test");
        dbl::DataSources::setLocal(connection);
        dbl::DataSources::setPublisher(connection);
        owner.startProcess();
        procs.InitTrace(&owner);
        procs.mNodeId = 1;
        procs.mHostPkid = kNodePkid;
    }
    void TearDown() override
    {
        procs.InitTrace(nullptr);
        dbl::DataSources::reset();
        InterceptedTrace::TearDown();
    }

    // Runs fixture statements, one per text.
    void exec(const std::vector<std::string>& statements, const std::string& on = std::string())
    {
        dbl::Connector c(on.empty() ? connection : on, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        for (const std::string& s : statements) c.executeUpdate(s);
    }
    // The rows of a query as texts, columns joined by '|'.
    std::vector<std::string> rows(const std::string& query, const std::string& on = std::string())
    {
        dbl::Connector c(on.empty() ? connection : on, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        dbl::XResultSetPtr rs = c.executeQuery(query);
        std::vector<std::string> out;
        while (rs && rs->next()) {
            std::string row;
            for (int i = 1; i <= rs->getColumnCount(); ++i) row += (i > 1 ? "|" : "") + rs->getString(i);
            out.push_back(row);
        }
        return out;
    }
    bool pg() const { return GetParam() == plexor::test::Backend::PostgreSQL; }
    size_t traced(const std::string& part) { return log->with(part).size(); }

    std::string connection;
    TraceOwner owner;
    dBProcs procs;
};

} // namespace devicetest
