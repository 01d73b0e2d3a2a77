#pragma once
// One configuration database per test on either driver: SQLite in a file of
// the test's own, or a fresh database of the shared PostgreSQL server. Both
// hold the schema and the seed with the node named as asked.
//
//   class MyTest : public ::testing::TestWithParam<plexor::test::Backend> { ... };
//   ... mConnection = plexor::test::createConfigDatabase(GetParam(), folder, "mytest", node);
//   PLEXOR_INSTANTIATE_BACKENDS(MyTest);

#include <gtest/gtest.h>

#include <string>

namespace plexor::test {

enum class Backend { SQLite, PostgreSQL };

// The connection string of a new seeded database; each call makes a new
// one. The SQLite file goes into sqliteFolder. A PostgreSQL server that cannot
// run here throws with the reason: the tests need one.
std::string createConfigDatabase(Backend backend, const std::string& sqliteFolder, const std::string& prefix,
                                 const std::string& nodeName);

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

} // namespace plexor::test

#define PLEXOR_INSTANTIATE_BACKENDS(Suite)                                                                     \
    INSTANTIATE_TEST_SUITE_P(Drivers, Suite,                                                                   \
                             ::testing::Values(plexor::test::Backend::SQLite, plexor::test::Backend::PostgreSQL), \
                             plexor::test::backendName)
