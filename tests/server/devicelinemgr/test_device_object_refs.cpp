// The manager's device object references as a class: entries made with
// their party objects, lookups, clean-ups and change-overs, with doubles of
// the party objects and of the manager.

#include "tests/server/devicelinemgr/DlmFixture.h"

using namespace dlmtest;

namespace {

class ServicesDouble : public DeviceLineMgrServices {
public:
    explicit ServicesDouble(SdlProcessBase& p) : mProcess(p) {}
    SdlProcessBase& process() override { return mProcess; }
    const CtiZqList& zqClust() const override { return mNodes; }
    uint32_t ssType() const override { return 0; }
    DeviceObjectRefMgr& deviceObjectRefs() override { return *mRefs; }
    void eraseAppDeviceHandle(const CCtiApiDeviceHandle&) override {}
    DeviceEventRouter* findDeviceEventRouter(const CCtiApiDeviceName&) override { return nullptr; }
    DeviceEventRouter* getDERForLine(const CCtiApiLineHandle&) override { return nullptr; }
    void traceInfo(uint32_t, const char* op, const char* text) override
    {
        info.push_back(std::string(op) + ": " + text);
    }
    void traceError(const char* op, const char* text) override { errors.push_back(std::string(op) + ": " + text); }

    SdlProcessBase& mProcess;
    CtiZqList mNodes;
    DeviceObjectRefMgr* mRefs = nullptr;
    std::vector<std::string> info, errors;
};

class ObjectRefs : public Dlm {
protected:
    void SetUp() override
    {
        Dlm::SetUp();
        services = std::make_unique<ServicesDouble>(*plexor);
        refs = std::make_unique<DeviceObjectRefMgr>(factory);
        refs->setManager(services.get());
        services->mRefs = refs.get();
        router = std::make_unique<RouterDouble>(script, *services, CCtiApiDeviceName("SEPREF"));
    }
    void TearDown() override
    {
        refs.reset();
        router.reset();
        Dlm::TearDown();
    }
    template <class Party>
    Party& party(const CCtiApiDeviceHandle& h, bool first)
    {
        DeviceObjectRef* e = refs->find(h);
        return static_cast<Party&>(first ? static_cast<DevicePartyObject&>(*e->mpFirstPartyDev)
                                         : static_cast<DevicePartyObject&>(*e->mpThirdPartyDev));
    }
    bool hasError(const std::string& text) const
    {
        return std::find(services->errors.begin(), services->errors.end(), text) != services->errors.end();
    }

    std::unique_ptr<ServicesDouble> services;
    std::unique_ptr<DeviceObjectRefMgr> refs;
    std::unique_ptr<RouterDouble> router;
};

}  // namespace

TEST_F(ObjectRefs, AddsDrawLocalHandlesTwoApartFromOneCounterForBothKinds)
{
    const CCtiApiDeviceName name("SEPREF");
    const CCtiApiDeviceHandle a = refs->AddFirstParty(*services, router.get(), name);
    const CCtiApiDeviceHandle b = refs->AddThirdParty(*services, router.get(), name);
    const CCtiApiDeviceHandle c = refs->AddFirstParty(*services, router.get(), name);
    EXPECT_EQ(a.mCtiHandlerId, plexor->processId().nodeId());
    EXPECT_EQ(b.mApiDeviceId, a.mApiDeviceId + 2);
    EXPECT_EQ(c.mApiDeviceId, b.mApiDeviceId + 2);
    EXPECT_EQ(a.mApiDeviceId % 2, 1u);
    ASSERT_EQ(refs->size(), 3u);
    DeviceObjectRef* e = refs->find(a);
    EXPECT_TRUE(e->mpFirstPartyDev && !e->mpThirdPartyDev);
    EXPECT_EQ(e->mpDeviceEventRouter, router.get());
    EXPECT_EQ(e->mpFirstPartyDev->mpDeviceEventRouter, router.get());
    EXPECT_EQ(std::string(e->mDeviceName.c_str()), "SEPREF");
    EXPECT_EQ(services->info.front(), "AddFirstParty: Added the FirstPartyDevice to map for DH " + text(a) +
                                          " : DevName = SEPREF");
    EXPECT_EQ(services->info[1], "AddThirdParty: Added the ThirdPartyDevice to map for DH " + text(b) +
                                     " : DevName = SEPREF");
    EXPECT_EQ(rt.log.count("DeviceObjectRef CREATED with  devicename=SEPREF, deviceEventRouter="), 3);
}

TEST_F(ObjectRefs, PartyObjectPrefersTheFirstPartyAndUnknownHandlesGiveNone)
{
    const CCtiApiDeviceName name("SEPREF");
    const CCtiApiDeviceHandle h = refs->AddThirdParty(*services, router.get(), name);
    EXPECT_EQ(refs->getPartyObject(h), refs->find(h)->mpThirdPartyDev.get());
    DeviceFirstParty* fp = refs->updateFirstParty(*services, router.get(), name, h);
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(fp->getLocalDeviceHandle(), h);
    EXPECT_EQ(refs->getPartyObject(h), fp);
    EXPECT_TRUE(hasError("getPartyObject: FirstParty FOUND DH=" + text(h)));
    const CCtiApiDeviceHandle unknown(1, 424242);
    EXPECT_EQ(refs->getPartyObject(unknown), nullptr);
    EXPECT_TRUE(hasError("getPartyObject: DH NOT FOUND DH=" + text(unknown)));

    // Updates of an unknown handle make nothing.
    const size_t made = script.with("make").size();
    EXPECT_EQ(refs->updateFirstParty(*services, router.get(), name, unknown), nullptr);
    EXPECT_EQ(refs->updateThirdParty(*services, router.get(), name, unknown), nullptr);
    EXPECT_EQ(script.with("make").size(), made);
    // An update over a held object deletes it first.
    refs->updateFirstParty(*services, router.get(), name, h);
    EXPECT_EQ(script.with("fp SEPREF destroyed").size(), 1u);
}

TEST_F(ObjectRefs, CleanupDeletesOnlyPartyObjectsNoApplicationUses)
{
    const CCtiApiDeviceName name("SEPREF");
    const CCtiApiDeviceHandle h = refs->AddThirdParty(*services, router.get(), name);
    refs->updateFirstParty(*services, router.get(), name, h);
    auto& fp = party<FirstPartyDouble>(h, true);
    auto& tp = party<ThirdPartyDouble>(h, false);
    fp.mOpened[SdlProcessId(1, 200, 9, 1)] = CCtiApiDeviceHandle(1, 1);
    tp.mOpened[SdlProcessId(1, 200, 9, 2)] = CCtiApiDeviceHandle(2, 1);

    struct Step {
        bool fpInUse, tpInUse;
        bool fpLeft, tpLeft, entryLeft;
    };
    const Step steps[] = {
        {true, true, true, true, true},
        {false, true, false, true, true},
        {false, false, false, false, false},
    };
    for (const Step& s : steps) {
        if (DeviceObjectRef* e = refs->find(h)) {
            if (e->mpFirstPartyDev && !s.fpInUse) static_cast<FirstPartyDouble&>(*e->mpFirstPartyDev).mOpened.clear();
            if (e->mpThirdPartyDev && !s.tpInUse) static_cast<ThirdPartyDouble&>(*e->mpThirdPartyDev).mOpened.clear();
        }
        refs->cleanupDeviceObjRef(h);
        DeviceObjectRef* e = refs->find(h);
        EXPECT_EQ(e != nullptr, s.entryLeft);
        if (!e) continue;
        EXPECT_EQ(e->mpFirstPartyDev != nullptr, s.fpLeft);
        EXPECT_EQ(e->mpThirdPartyDev != nullptr, s.tpLeft);
    }
    EXPECT_TRUE(hasError("cleanupDeviceObjRef: REMOVING from mMap DH=" + text(h)));
    services->errors.clear();
    refs->cleanupDeviceObjRef(h);
    EXPECT_TRUE(hasError("cleanupDeviceObjRef: DeviceHandle NOT FOUND " + text(h)));
    EXPECT_EQ(refs->size(), 0u);
}

TEST_F(ObjectRefs, ForgettingARouterClearsEveryReferenceToIt)
{
    const CCtiApiDeviceName name("SEPREF");
    const CCtiApiDeviceHandle a = refs->AddFirstParty(*services, router.get(), name);
    RouterDouble other(script, *services, CCtiApiDeviceName("SEPOTHER"));
    const CCtiApiDeviceHandle b = refs->AddThirdParty(*services, &other, CCtiApiDeviceName("SEPOTHER"));
    refs->forgetRouter(router.get());
    EXPECT_EQ(refs->find(a)->mpDeviceEventRouter, nullptr);
    EXPECT_EQ(refs->find(a)->mpFirstPartyDev->mpDeviceEventRouter, nullptr);
    EXPECT_EQ(refs->find(b)->mpDeviceEventRouter, &other);
    // A change-over after that takes the entry's router, not a stale one.
    DeviceThirdParty* tp = refs->updateThirdParty(*services, router.get(), name, a);
    EXPECT_EQ(tp->mpDeviceEventRouter, nullptr);
    refs.reset();
}

// A logout destroys each router of the session in turn. Its devices are
// held in the ways a session holds them: a first party, a third party, a
// change-over holding both, two entries on one router; some left before the
// logout by a clean-up or a lost entry. Another session's routers and a
// login after it, whose routers may take the freed addresses, keep theirs.
TEST_F(ObjectRefs, ALogoutOfManyDevicesLeavesNoReferenceToItsRoutersAndKeepsTheOthers)
{
    enum class Held { First, Third, Both, TwoEntries, CleanedUp, Lost };
    constexpr Held kWays[] = {Held::First, Held::Third, Held::Both, Held::TwoEntries, Held::CleanedUp, Held::Lost};
    constexpr int kDevices = 600;
    constexpr int kOtherDevices = 60;

    struct Session {
        std::vector<std::unique_ptr<RouterDouble>> routers;
        std::vector<std::pair<CCtiApiDeviceHandle, const DeviceEventRouter*>> held;
    };
    auto login = [&](const char* prefix, int devices) {
        Session s;
        for (int k = 0; k < devices; ++k) {
            const CCtiApiDeviceName name((prefix + std::to_string(k)).c_str());
            s.routers.push_back(std::make_unique<RouterDouble>(script, *services, name));
            RouterDouble* r = s.routers.back().get();
            const Held way = kWays[k % std::size(kWays)];
            const CCtiApiDeviceHandle h = way == Held::Third ? refs->AddThirdParty(*services, r, name)
                                                             : refs->AddFirstParty(*services, r, name);
            s.held.emplace_back(h, r);
            switch (way) {
            case Held::Both: refs->updateThirdParty(*services, r, name, h); break;
            case Held::TwoEntries: s.held.emplace_back(refs->AddThirdParty(*services, r, name), r); break;
            case Held::CleanedUp: refs->cleanupDeviceObjRef(h); break;
            case Held::Lost: EXPECT_TRUE(refs->erase(h)); break;
            default: break;
            }
        }
        return s;
    };
    auto routerOf = [&](const CCtiApiDeviceHandle& h) -> std::vector<const DeviceEventRouter*> {
        const DeviceObjectRef* e = refs->find(h);
        if (!e) return {};
        std::vector<const DeviceEventRouter*> all{e->mpDeviceEventRouter};
        if (e->mpFirstPartyDev) all.push_back(e->mpFirstPartyDev->mpDeviceEventRouter);
        if (e->mpThirdPartyDev) all.push_back(e->mpThirdPartyDev->mpDeviceEventRouter);
        return all;
    };
    auto logout = [&](Session& s) {
        for (auto& r : s.routers) {
            refs->forgetRouter(r.get());
            r.reset();
        }
    };

    Session other = login("SEPOTHER", kOtherDevices);
    Session leaving = login("SEPLEAVE", kDevices);
    const size_t entries = refs->size();
    logout(leaving);
    Session after = login("SEPAFTER", kOtherDevices);
    ASSERT_EQ(refs->size(), entries + after.held.size() - kOtherDevices / std::size(kWays) * 2);
    // A router that holds nothing any more is forgotten as well.
    refs->forgetRouter(after.routers[std::size(kWays) - 1].get());

    for (const auto& [h, r] : leaving.held) {
        if (!refs->contains(h)) continue;
        for (const DeviceEventRouter* left : routerOf(h)) EXPECT_EQ(left, nullptr) << text(h);
    }
    for (const Session* kept : {&other, &after})
        for (const auto& [h, r] : kept->held) {
            if (!refs->contains(h)) continue;
            for (const DeviceEventRouter* left : routerOf(h)) EXPECT_EQ(left, r) << text(h);
        }
    size_t leavingLeft = 0;
    for (const auto& [h, r] : leaving.held) leavingLeft += refs->contains(h);
    EXPECT_EQ(leavingLeft, leaving.held.size() - kDevices / std::size(kWays) * 2) << "a logout keeps the entries";

    // The second session's logout leaves the first's entries as they are.
    logout(after);
    for (const auto& [h, r] : other.held)
        for (const DeviceEventRouter* left : routerOf(h)) EXPECT_EQ(left, r) << text(h);
    logout(other);
    for (const Session* gone : {&other, &leaving, &after})
        for (const auto& [h, r] : gone->held)
            for (const DeviceEventRouter* left : routerOf(h)) EXPECT_EQ(left, nullptr) << text(h);
}

TEST_F(ObjectRefs, DestroyingTheReferencesDeletesEveryPartyObject)
{
    const CCtiApiDeviceName name("SEPREF");
    refs->AddFirstParty(*services, router.get(), name);
    const CCtiApiDeviceHandle h = refs->AddThirdParty(*services, router.get(), name);
    refs->updateFirstParty(*services, router.get(), name, h);
    EXPECT_EQ(script.alive.size(), 4u);   // three party objects and the router
    refs.reset();
    EXPECT_EQ(script.alive.size(), 1u);
}

TEST_F(ObjectRefs, DeviceNameFromLocalHandle)
{
    acquire(0, "SEPNAMED");
    openDevice(0, "SEPNAMED");
    const CCtiApiDeviceHandle h = localHandle("SEPNAMED");
    ASSERT_NE(mgr().deviceEntry(h), nullptr);
    CCtiApiDeviceName name("stale");
    EXPECT_TRUE(mgr().findDeviceNameFromLocalDH(h, name));
    EXPECT_EQ(std::string(name.c_str()), "SEPNAMED");
    EXPECT_FALSE(mgr().findDeviceNameFromLocalDH(CCtiApiDeviceHandle(1, 999999), name));
    EXPECT_EQ(name.length(), 0u);
}
