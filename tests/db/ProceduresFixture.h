#pragma once
// The procedures on a seeded database of either driver with this node's
// peers added and the settings kept in memory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/DbSettings.h"
#include "tests/db/DbTestFixture.h"

namespace plexor::test {

// An API string of the given kind holding the text.
template <class ApiString>
ApiString apiText(const std::string& text)
{
    ApiString s;
    s = text.c_str();
    return s;
}

class ProceduresTest : public DbTest {
protected:
    // Node 1 is this node (seeded); node 2 a peer with its call-control
    // server; node 3 a node without one.
    static constexpr const char* kThisNode = "5a1b6f00-0001-4000-8000-000000000001";
    static constexpr const char* kPeerNode = "5a1b6f22-00f0-4000-8000-000000000002";
    static constexpr const char* kBareNode = "5a1b6f22-00f0-4000-8000-000000000003";

    void SetUp() override
    {
        DbTest::SetUp();
        openDatabase("procs");
        DbSettings::install(&settings);
        bindTrace();
        procs.mHostPkid = kThisNode;
        exec("INSERT INTO ProcessNode (pkid, Name) VALUES (?, 'peer-node'), (?, 'bare-node')", {kPeerNode, kBareNode});
        exec("INSERT INTO Dorvane (pkid, Name, fkProcessNode, CtiID) VALUES ('5a1b6f22-00f1-4000-8000-000000000002',"
             " 'Dorvane_2', ?, 2)",
             {kPeerNode});
    }
    void TearDown() override
    {
        DbSettings::install(nullptr);
        DbTest::TearDown();
    }

    DbMemorySettings settings;
};

}  // namespace plexor::test
