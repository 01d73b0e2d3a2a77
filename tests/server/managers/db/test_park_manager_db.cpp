// The call park manager loading the park numbers through the real query
// process, on either driver: pages of the enumeration, patterns expanded,
// and the reload a park number change asks for.

#include <gtest/gtest.h>

#include "server/parkmgr/CTICallParkManager.h"
#include "signals/SignalsZQStation.h"
#include "tests/dbaccess/QueryProcessFixture.h"

namespace {

using plexor::test::RecordingProbe;

constexpr const char* kDemoServer = "5a1b6f00-0002-4000-8000-000000000001";
constexpr const char* kSeedPark = "5a1b6f22-0005-4000-8000-000000000003";

class ParkNumbersFromDb : public dbquery::QueryProcessTest {
protected:
    void SetUp() override
    {
        QueryProcessTest::SetUp();
        session.start();
    }
    void TearDown() override
    {
        if (SdlProcessBase* p = SdlProcessControl::getProcessInstance(manager)) p->stopProcess();
        EXPECT_TRUE(eventually([] { return CTICallParkManager::myType()->numOfCurrentInstances.load() == 0; }));
        session.stopProcess();
        QueryProcessTest::TearDown();
    }
    // Park numbers beyond the seed's two, numbered from 3.
    void addParkNumbers(int count)
    {
        for (int k = 0; k < count; ++k) {
            const std::string pkid = "5a1b6f99-0000-4000-8000-" + std::to_string(100000000000LL + k);
            exec("INSERT INTO NumPlan (pkid, DNOrPattern, Description, AlertingName, fkDorvane) VALUES (?, ?, '', '', ?)",
                 {pkid, std::to_string(7000 + k), kDemoServer});
            exec("INSERT INTO CallPark (pkid, fkNumPlan, CtiID) VALUES (?, ?, ?)",
                 {"c" + pkid.substr(1), pkid, k + 3});
        }
    }
    void startManager()
    {
        manager = CTICallParkManager::create(SdlProcessId());
        ASSERT_FALSE(manager.isNull());
    }
    // The pages of one enumeration, once its last page is in.
    std::vector<const CtiCallParkRetrieveParkDNRes*> enumerate(uint32_t perPage)
    {
        session.clear();
        CtiCallParkRetrieveParkDNReq r;
        r.mEnumerationHandle = 4;
        r.mNumDevices = perPage;
        session.output(r, manager);
        std::vector<const CtiCallParkRetrieveParkDNRes*> pages;
        EXPECT_TRUE(eventually([&] {
            pages.clear();
            for (const SdlSignal* s : session.signals())
                pages.push_back(static_cast<const CtiCallParkRetrieveParkDNRes*>(s));
            return !pages.empty() && !pages.back()->mbMore;
        }));
        return pages;
    }
    std::vector<std::string> numbers(uint32_t perPage = 50)
    {
        std::vector<std::string> out;
        for (const auto* p : enumerate(perPage))
            for (uint32_t k = 0; k < p->mNumDevices; ++k) out.emplace_back(static_cast<const char*>(p->mParkDNList[k]));
        return out;
    }

    RecordingProbe session{"ParkDbTestSession"};
    SdlProcessId manager;
};

TEST_P(ParkNumbersFromDb, PagesOfTheLoadedNumbers)
{
    addParkNumbers(118);
    startManager();
    std::vector<uint32_t> sizes;
    for (const auto* p : enumerate(50)) sizes.push_back(p->mNumDevices);
    EXPECT_EQ(sizes, (std::vector<uint32_t>{50, 50, 20}));
    sizes.clear();
    for (const auto* p : enumerate(200)) sizes.push_back(p->mNumDevices);
    EXPECT_EQ(sizes, (std::vector<uint32_t>{50, 50, 20}));
    const auto all = numbers();
    ASSERT_EQ(all.size(), 120u);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end() - 1)) << "key order: the partitioned 1201 comes last";
    EXPECT_EQ(all.front(), "1202");
    EXPECT_EQ(all.back(), "1201");
}

TEST_P(ParkNumbersFromDb, AChangedParkNumberIsReadAgain)
{
    startManager();
    EXPECT_EQ(numbers(), (std::vector<std::string>{"1202", "1201"}));
    exec("UPDATE NumPlan SET DNOrPattern = '13[1-3]' WHERE pkid = ?", {kSeedPark});
    db()->requestParkNumberRead();
    CtiDbChangeNotify change;
    session.output(change, manager);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"131", "132", "133", "1201"}));
}

PLEXOR_INSTANTIATE_BACKENDS(ParkNumbersFromDb);

}  // namespace
