#pragma once
// The device procedures on a seeded database of either driver, with
// fixture statements given as whole texts and rows read back joined.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/db/DbTestFixture.h"

namespace devicetest {

// Keys of the demo cluster's seed.
inline const char* const kNodePkid = "5a1b6f00-0001-4000-8000-000000000001";
inline const char* const kPhone1 = "5a1b6f00-0007-4000-8000-000000000001";
inline const char* const kPhone2 = "5a1b6f00-0007-4000-8000-000000000002";
inline const char* const kProfile = "5a1b6f00-0007-4000-8000-000000000101";
inline const char* const kRemoteDevice = "5a1b6f00-0007-4000-8000-000000000102";
inline const char* const kTemplate = "5a1b6f00-0d02-4000-8000-000000000001";

class DeviceDb : public plexor::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        openDatabase("devices");
        bindTrace();
        procs.mNodeId = 1;
        procs.mHostPkid = kNodePkid;
    }

    // Runs fixture statements, one per text.
    void execAll(const std::vector<std::string>& statements, const std::string& on = std::string())
    {
        for (const std::string& s : statements) execOn(on.empty() ? connection : on, s);
    }
    // The rows of a query as texts, columns joined by '|'.
    std::vector<std::string> joinedRows(const std::string& query, const std::string& on = std::string())
    {
        std::vector<std::string> out;
        for (const auto& columns : rowsOn(on.empty() ? connection : on, query, {}, false)) {
            std::string row;
            for (size_t i = 0; i < columns.size(); ++i) row += (i > 0 ? "|" : "") + columns[i];
            out.push_back(row);
        }
        return out;
    }
};

} // namespace devicetest
