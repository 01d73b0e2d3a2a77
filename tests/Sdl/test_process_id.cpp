/*
 * Checks how processes get their identity: types are numbered by name, ids combine node,
 * application, type number and instance, and started processes are found again by id. The type
 * table outlasts a single test, so tests that register types use names of their own and count on
 * from what is there. A fixture sets the local identity first, because a name becomes a number
 * only in an id of this application.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlService.h"
#include "support/runtime/SdlTestRuntime.h"
#include "support/InstalledRuntime.h"

namespace {
class IdRuntime : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ids built from a bare name are expected at node 1 and application 200, which come from
        // this identity.
        sdlRuntime().setIdentity(plexor::test::testIdentity());
    }
};

// A process that ignores its signals, so that instances can be started, counted and looked up
// without a state machine.
class Dummy : public SdlProcess {
public:
    explicit Dummy(const SdlProcessType& t) : SdlProcess(t, SdlProcessId()) {}
    void fireSignal(SdlSignal&) override {}
};
}  // namespace

TEST_F(IdRuntime, TypesAreNumberedFromSixAndANameKeepsItsNumber)
{
    EXPECT_EQ(SdlProcessControl::getLastSystemProcessNumber(), 5u);
    struct { uint32_t n; const char* name; } builtIns[] = {
        {1, "SdlNetworkService"}, {2, "ApplicationRoot"}, {3, "SdlTimerService"},
        {4, "SdlLinkService"},    {5, "SdlResolverService"},
    };
    for (auto& b : builtIns) {
        EXPECT_EQ(SdlProcessControl::getProcessNumber(b.name), b.n);
        EXPECT_STREQ(SdlProcessControl::getProcessName(b.n), b.name);
        EXPECT_EQ(SdlProcessControl::getProcessType(b.n)->processDisposalRule, SaveOnStop);
    }
    // Types registered by the program's classes follow the built-ins from 6 on,
    // one number each in registration order.
    std::vector<SdlProcessType> before;
    SdlProcessControl::getSdlProcessTypes(before);
    // The list is indexed by process number with slot 0 included, so its size is the next free
    // number: nine entries mean 0 to 8 are taken and TestTypeA gets 9.
    uint32_t next = static_cast<uint32_t>(before.size());
    if (next > 6) {
        EXPECT_EQ(before[6]->sdlProcessNumber, 6u);
    }
    SdlProcessType a = SdlProcessControl::createProcessType("TestTypeA", 10);
    SdlProcessType b = SdlProcessControl::createProcessType("TestTypeB", StartSignalNotRequired, SaveOnStop, 20);
    SdlProcessType again = SdlProcessControl::createProcessType("TestTypeA", StartSignalNotRequired, SaveOnStop, 99);
    SdlProcessType c = SdlProcessControl::createProcessType("TestTypeC", 10);
    EXPECT_EQ(a->sdlProcessNumber, std::max(next, 6u));
    EXPECT_EQ(b->sdlProcessNumber, a->sdlProcessNumber + 1);
    EXPECT_TRUE(again == a);                 // same handle, rules of the second call ignored
    EXPECT_EQ(again->processDisposalRule, DeleteOnStop);
    EXPECT_EQ(c->sdlProcessNumber, b->sdlProcessNumber + 1);   // no number consumed by the repeat
    EXPECT_STREQ(a->signalProcessHWMName, "None");
    EXPECT_EQ(SdlProcessControl::getProcessName(0), nullptr);
    EXPECT_EQ(SdlProcessControl::getProcessName(c->sdlProcessNumber + 1), nullptr);
    EXPECT_STREQ(SdlProcessType::nullSdlProcessTypeData.sdlProcessName, "Invalid SdlProcessTypeData");
}

TEST_F(IdRuntime, NamesResolveToNumbersOnlyForTheLocalApplication)
{
    SdlProcessType t = SdlProcessControl::createProcessType("CTIThing", 10);
    SdlProcessId local("CTIThing");
    // A bare name fills in the local node and application, the number of its type, and instance 1.
    EXPECT_EQ(local, SdlProcessId(1, 200, t->sdlProcessNumber, 1));
    EXPECT_FALSE(local.hasName());

    SdlProcessId u1("NotRegistered"), u2("NotRegistered"), u3("OtherName");
    EXPECT_EQ(u1.mSdlProcessNumber, 0u);
    EXPECT_TRUE(u1.hasName());
    EXPECT_EQ(u1, u2);          // shared name entry
    EXPECT_NE(u1, u3);
    EXPECT_STREQ(u1.processName(), "NotRegistered");

    SdlProcessId remote(1, 100, "CTIThing", 0, 1);   // another application keeps the name
    EXPECT_EQ(remote.mSdlProcessNumber, 0u);
    EXPECT_STREQ(remote.processName(), "CTIThing");

    SdlProcessId x(1, 200, 7, 1), y = x;
    y.mSdlProcessName = u1.mSdlProcessName;           // names are ignored when numbered
    EXPECT_EQ(x, y);
    EXPECT_EQ(SdlProcessId(1, 200, 0, 0).processName(), nullptr);
    EXPECT_STREQ(SdlProcessId(2, 100, 7, 1).processName(), "UnknownProcessName");
}

// Names are resolved from what each thread remembers: a name with no type
// yet is asked again, so it gets its number once its type is made.
TEST_F(IdRuntime, ANameResolvedBeforeItsTypeIsMadeGetsItsNumberAfter)
{
    // No other test may register this name, or the first lookup would already find a number.
    const char* name = "TypeMadeAfterItsFirstUse";
    SdlProcessId before(name);
    EXPECT_EQ(before.mSdlProcessNumber, 0u);
    EXPECT_STREQ(before.processName(), name);
    SdlProcessType t = SdlProcessControl::createProcessType(name, 10);
    EXPECT_EQ(SdlProcessId(name).mSdlProcessNumber, t->sdlProcessNumber);

    const struct {
        // The first two views stop after 24 characters, exactly at the end of the registered name,
        // with more letters behind them: a lookup that read on to the terminator would miss the
        // type. The two shorter ones are only a prefix of it and must not match.
        std::string_view text;
        uint32_t appId;
        uint32_t number;
        const char* name;
    } cases[] = {
        {std::string_view("TypeMadeAfterItsFirstUseAndMore", 24), 200, t->sdlProcessNumber, nullptr},
        {std::string_view("TypeMadeAfterItsFirstUseAndMore", 24), 100, 0, name},
        {std::string_view("TypeMadeAfter"), 200, 0, "TypeMadeAfter"},
        {std::string_view("TypeMadeAfter"), 100, 0, "TypeMadeAfter"},
    };
    for (const auto& c : cases) {
        SdlProcessId id;
        id.setProcessId(1, c.appId, c.text, 0, 1);
        EXPECT_EQ(id.mSdlProcessNumber, c.number) << c.text << " " << c.appId;
        if (c.name) {
            EXPECT_STREQ(id.processName(), c.name) << c.appId;
            EXPECT_EQ(id, SdlProcessId(1, c.appId, c.name, 0, 1)) << "one shared name entry";
        }
    }
}

TEST_F(IdRuntime, ComparisonOrderHashAndPrintForms)
{
    // instance decides first, then number, node, application
    EXPECT_LT(SdlProcessId(9, 9, 9, 1), SdlProcessId(1, 1, 1, 2));
    // In these pairs the fields that count less point the other way where they can: number 1 sorts
    // before 2 here although node and application are 9 against 1.
    EXPECT_LT(SdlProcessId(9, 9, 1, 2), SdlProcessId(1, 1, 2, 2));
    EXPECT_LT(SdlProcessId(1, 9, 2, 2), SdlProcessId(2, 1, 2, 2));
    EXPECT_LT(SdlProcessId(2, 1, 2, 2), SdlProcessId(2, 2, 2, 2));
    EXPECT_TRUE(SdlProcessId().isNull());

    SdlProcessIdHash h;
    // Instance 1 hashes to the process number, here 7, and instance 3 to 3. Hashing by instance
    // alone would give the first instance of every type the same value.
    EXPECT_EQ(h(SdlProcessId(1, 200, 7, 1)), 7u);
    EXPECT_EQ(h(SdlProcessId(1, 200, 7, 3)), 3u);

    char b[64];
    SdlProcessId().printBrief(b, sizeof b);
    EXPECT_STREQ(b, "[0, 0, 0, 0]");
    // Eight bytes hold seven characters and the terminator.
    SdlProcessId(1, 200, 7, 3).printBrief(b, 8);   // cut, always terminated
    EXPECT_STREQ(b, "[1, 200");
    std::string p;
    SdlProcessId(1, 200, 7, 3).print(p);
    EXPECT_EQ(p, "mSdlNodeId = 1\n mSdlAppId = 200\n mSdlProcessNumber = 7\n mSdlProcessInstance = 3\n");
}

TEST_F(IdRuntime, InstancesCountPerTypeAndSkipZeroOnWrap)
{
    SdlProcessType t = SdlProcessControl::createProcessType("Counted", StartSignalNotRequired, SaveOnStop, 0);
    std::vector<Dummy*> ds;
    for (int i = 0; i < 4; ++i) {
        ds.push_back(new Dummy(t));
        ds.back()->startProcess();
    }
    EXPECT_EQ(ds[3]->processId().mSdlProcessInstance, 4u);
    EXPECT_EQ(SdlProcessControl::getProcessInstance(ds[2]->processId()), ds[2]);
    EXPECT_EQ(t->numOfCurrentInstances.load(), 4);

    // The next start takes the highest 32-bit number. The one after would overflow to 0, which is
    // skipped, so it gets 1 although ds[0] already has that instance.
    SdlProcessControl::setNextInstanceId(t->sdlProcessNumber, 0xFFFFFFFFu);
    Dummy* last = new Dummy(t);
    Dummy* wrapped = new Dummy(t);
    EXPECT_EQ(last->startProcess().mSdlProcessInstance, 0xFFFFFFFFu);
    EXPECT_EQ(wrapped->startProcess().mSdlProcessInstance, 1u);   // replaces the entry of instance 1
    ds.push_back(last);
    ds.push_back(wrapped);
    for (Dummy* d : ds) {
        // The test owns these processes, so it reports each as stopped and then deletes it. Six
        // processes share five ids, since ds[0] and wrapped are both instance 1, yet the count
        // must still come back to 0.
        SdlProcessControl::processStopped(d->processId());
        delete d;
    }
    EXPECT_EQ(t->numOfCurrentInstances.load(), 0);
    EXPECT_EQ(SdlProcessControl::getProcessInstance(SdlProcessId(1, 200, t->sdlProcessNumber, 2)), nullptr);
}

TEST_F(IdRuntime, Pid2StringForms)
{
    char b[128];
    SdlService::pid2String(SdlProcessId(), b, sizeof b);
    EXPECT_STREQ(b, "UnknownProcessNumber(0,0,0,0)");
    // With a name but number 0, both number and instance print as stars, so the instance 1 given
    // here does not show. The null id above has no name and keeps its zeros.
    SdlService::pid2String(SdlProcessId(2, 100, "CTIRegistrar", 0, 1), b, sizeof b);
    EXPECT_STREQ(b, "CTIRegistrar(2,100,*,*)");
    SdlService::pid2String(SdlProcessId(2, 100, "Station", 12, 4), b, sizeof b);
    EXPECT_STREQ(b, "Station(2,100,12,4)");
}
