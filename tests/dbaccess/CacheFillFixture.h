#pragma once
// A cache filled from a new seeded database of the parameter's driver, after
// the test's own statements: the cache's trace lines name the test owner.

#include <memory>
#include <string>
#include <vector>

#include "tests/db/DbTestFixture.h"

namespace cachefill {

template <class Cache, bool (Cache::*Initialize)()>
class CacheFillTest : public plexor::test::DbTest {
protected:
    void fill(const char* prefix, const std::vector<std::string>& before = {})
    {
        openDatabase(prefix);
        bindTrace();
        for (const std::string& sql : before) exec(sql);
        cache = std::make_unique<Cache>(&owner);
        result = ((*cache).*Initialize)();
    }
    std::unique_ptr<Cache> cache;
    bool result = false;
};

}  // namespace cachefill
