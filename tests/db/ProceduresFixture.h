#pragma once
// A seeded configuration database on either driver as the local and the
// publisher database of the process, a dBProcs object whose trace is bound
// to a test process, and helpers that write and read fixture rows with
// bound values.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "db/dBProcs.h"
#include "db/DbSettings.h"
#include "platform/dbl/DataSources.h"
#include "Sdl/runtime/PlexorRoot.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "tests/SDITrace/SdiTestSupport.h"
#include "tests/support/pg/ConfigDatabase.h"

namespace plexor::test {

class ProcsOwner : public SdlProcess {
public:
    ProcsOwner() : SdlProcess(type(), SdlProcessId()) {}
    static const SdlProcessType& type()
    {
        static SdlProcessType t =
            SdlProcessControl::createProcessType("DbProcsTestOwner", StartSignalNotRequired, SaveOnStop, 0);
        return t;
    }
    void fireSignal(SdlSignal&) override {}
};

// A bound value of a fixture statement: text, number or NULL.
struct Value {
    Value(const char* text) : v(std::string(text)) {}
    Value(std::string text) : v(std::move(text)) {}
    Value(long long number) : v(number) {}
    Value(int number) : v(static_cast<long long>(number)) {}
    Value(std::nullptr_t) : v(std::monostate()) {}
    std::variant<std::monostate, std::string, long long> v;
};

// An API string of the given kind holding the text.
template <class ApiString>
ApiString apiText(const std::string& text)
{
    ApiString s;
    s = text.c_str();
    return s;
}

class ProceduresTest : public InterceptedTrace, public ::testing::WithParamInterface<Backend> {
protected:
    // Node 1 is this node (seeded); node 2 a peer with its call-control
    // server; node 3 a node without one.
    static constexpr const char* kThisNode = "5a1b6f00-0001-4000-8000-000000000001";
    static constexpr const char* kPeerNode = "5a1b6f22-00f0-4000-8000-000000000002";
    static constexpr const char* kBareNode = "5a1b6f22-00f0-4000-8000-000000000003";

    void SetUp() override
    {
        InterceptedTrace::SetUp();
        SdlService::myNodeId = 1;
        SdlService::myAppId = 200;
        configure(0x01 | 0x40, 0x800);   // Error and Detailed
        startSdl();
        connection = createConfigDatabase(GetParam(), plexorRoot(), "procs", "plexor-test");
        dbl::DataSources::setLocal(connection);
        dbl::DataSources::setPublisher(connection);
        DbSettings::install(&settings);
        owner.startProcess();
        procs.InitTrace(&owner);
        procs.mHostPkid = kThisNode;
        exec("INSERT INTO ProcessNode (pkid, Name) VALUES (?, 'peer-node'), (?, 'bare-node')", {kPeerNode, kBareNode});
        exec("INSERT INTO Dorvane (pkid, Name, fkProcessNode, CtiID) VALUES ('5a1b6f22-00f1-4000-8000-000000000002',"
             " 'Dorvane_2', ?, 2)",
             {kPeerNode});
    }
    void TearDown() override
    {
        procs.InitTrace(nullptr);
        DbSettings::install(nullptr);
        dbl::DataSources::reset();
        InterceptedTrace::TearDown();
    }

    static void bind(odbc::PreparedStatement& stmt, const std::vector<Value>& values)
    {
        for (size_t i = 0; i < values.size(); ++i) {
            const int index = static_cast<int>(i + 1);
            if (auto* text = std::get_if<std::string>(&values[i].v))
                stmt.setString(index, *text);
            else if (auto* number = std::get_if<long long>(&values[i].v))
                stmt.setLong(index, *number);
            else
                stmt.setNull(index);
        }
    }
    int exec(const std::string& sql, const std::vector<Value>& values = {})
    {
        dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto stmt = c.prepareStatement(sql);
        bind(*stmt, values);
        return c.executeUpdate(stmt);
    }
    // Every row of the query, each column as text ("NULL" for NULL).
    std::vector<std::vector<std::string>> rows(const std::string& sql, const std::vector<Value>& values = {})
    {
        dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto stmt = c.prepareStatement(sql);
        bind(*stmt, values);
        dbl::XResultSetPtr rs = c.executeQuery(stmt);
        std::vector<std::vector<std::string>> out;
        while (rs && rs->next()) {
            std::vector<std::string> row;
            for (int col = 1; col <= rs->getColumnCount(); ++col)
                row.push_back(rs->isNull(col) ? "NULL" : rs->getString(col));
            out.push_back(row);
        }
        return out;
    }
    std::string one(const std::string& sql, const std::vector<Value>& values = {})
    {
        auto r = rows(sql, values);
        return r.empty() || r[0].empty() ? std::string("<none>") : r[0][0];
    }
    size_t traced(const std::string& text) { return log->with(text).size(); }

    std::string connection;
    DbMemorySettings settings;
    ProcsOwner owner;
    dBProcs procs;
};

}  // namespace plexor::test
