#pragma once
// The common ground of the database tests: node 1 application 200 with its
// trace captured, a seeded configuration database of the parameter's driver
// as the local one, a procedures object whose trace names a test process,
// and fixture statements with bound values.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "db/dBProcs.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/DataSources.h"
#include "Sdl/runtime/PlexorRoot.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "tests/SDITrace/SdiTestSupport.h"
#include "support/pg/ConfigDatabase.h"
#include "support/InstalledRuntime.h"

namespace plexor::test {

// The process the procedures' trace lines name.
class DbTestOwner : public SdlProcess {
public:
    DbTestOwner() : SdlProcess(type(), SdlProcessId()) {}
    static const SdlProcessType& type()
    {
        static SdlProcessType t =
            SdlProcessControl::createProcessType("DbTestOwner", StartSignalNotRequired, SaveOnStop, 0);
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

class DbTest : public InterceptedTrace, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override
    {
        InterceptedTrace::SetUp();
        sdlRuntime().setIdentity(plexor::test::testIdentity());
        configure(0x01 | 0x40, 0x800);   // Error and Detailed
        startSdl();
    }
    void TearDown() override
    {
        procs.InitTrace(nullptr);
        dbl::DataSources::reset();
        InterceptedTrace::TearDown();
    }

    // A new seeded database as the local one, the publisher too when asked.
    void openDatabase(const char* prefix, const std::string& node = "plexor-test", bool publisher = true)
    {
        connection = createConfigDatabase(GetParam(), plexorRoot(), prefix, node);
        dbl::DataSources::setLocal(connection);
        if (publisher) dbl::DataSources::setPublisher(connection);
    }
    // The procedures' trace lines name the owner from here on.
    void bindTrace()
    {
        owner.startProcess();
        procs.InitTrace(&owner);
    }

    int exec(const std::string& sql, const std::vector<Value>& values = {}) { return execOn(connection, sql, values); }
    int execOn(const std::string& on, const std::string& sql, const std::vector<Value>& values = {})
    {
        dbl::Connector c(on, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto stmt = c.prepareStatement(sql);
        bind(*stmt, values);
        return c.executeUpdate(stmt);
    }
    // Every row of the query, each column as text ("NULL" for NULL).
    std::vector<std::vector<std::string>> rows(const std::string& sql, const std::vector<Value>& values = {})
    {
        return rowsOn(connection, sql, values);
    }
    std::vector<std::vector<std::string>> rowsOn(const std::string& on, const std::string& sql,
                                                 const std::vector<Value>& values = {}, bool markNulls = true)
    {
        dbl::Connector c(on, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto stmt = c.prepareStatement(sql);
        bind(*stmt, values);
        dbl::XResultSetPtr rs = c.executeQuery(stmt);
        std::vector<std::vector<std::string>> out;
        while (rs && rs->next()) {
            std::vector<std::string> row;
            for (int col = 1; col <= rs->getColumnCount(); ++col)
                row.push_back(markNulls && rs->isNull(col) ? "NULL" : rs->getString(col));
            out.push_back(row);
        }
        return out;
    }
    // The first column of the first row, "<none>" when there is none.
    std::string one(const std::string& sql, const std::vector<Value>& values = {})
    {
        auto r = rows(sql, values);
        return r.empty() || r[0].empty() ? std::string("<none>") : r[0][0];
    }
    bool pg() const { return GetParam() == Backend::PostgreSQL; }
    size_t traced(const std::string& text) { return log->with(text).size(); }

    std::string connection;
    DbTestOwner owner;
    dBProcs procs;

private:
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
};

}  // namespace plexor::test
