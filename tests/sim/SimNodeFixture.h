#pragma once
// The stand-in's processes on a runtime the test drives, over the demo
// database in an SQLite file of the test's: "CTIRegistrar" (the phones
// registered at start), "Da" and "CallParkManager", and two probes in the
// place of the server's processes. Signals go by name as over a link.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/dbl/SchemaLoader.h"
#include "sim/SimCallPark.h"
#include "sim/SimDigitAnalysis.h"
#include "sim/SimNodeModel.h"
#include "sim/SimRegistrar.h"
#include "sim/SimSignals.h"
#include "support/runtime/SdlTestRuntime.h"
#include "support/RecordingProbe.h"

namespace simtest {

constexpr const char* kPhone1 = "SEP000000001001";
constexpr const char* kPhone2 = "SEP000000001002";

// The demo database, made once per program in a folder of its own.
inline const std::string& demoDatabase()
{
    struct Folder {
        std::string path;
        Folder()
        {
            char templ[] = "/tmp/plexor-sim-db-XXXXXX";
            path = mkdtemp(templ);
        }
        ~Folder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Folder folder;
    static const std::string connection =
        dbl::SchemaLoader::ensureSqliteDatabase(folder.path + "/config.sqlite", "sim-node");
    return connection;
}

class SimNode : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(model.load(demoDatabase(), error)) << error;
        simAllowTestFamily();
        managerId = manager->start();
        otherId = other->start();
        registrar = SimRegistrar::create(model, atStart());
        da = SimDigitAnalysis::create(model);
        park = SimCallPark::create();
        model.calls().parkProcess = park;
        model.calls().pickupManagerOf = [this](const SdlProcessId&) { return otherId; };
        rt.drain();
    }
    void TearDown() override
    {
        // Every state the node sent is a change of its table.
        EXPECT_EQ(model.calls().offTableChanges(), 0u) << model.calls().lastOffTable();
        // Stations go with their registrations.
        for (SimDevice* d : model.devices())
            if (d->registered) manager->output(SimDeviceReq(d->name, SimDeviceReq::Unregister), registrar);
        rt.drain();
        for (const SdlProcessId& p : {registrar, da, park})
            if (SdlProcessBase* b = SdlProcessControl::getProcessInstance(p)) b->stopProcess();
        manager->stopProcess();
        other->stopProcess();
        rt.drain();
    }
    virtual std::vector<std::string> atStart() { return {kPhone1, kPhone2}; }

    static SdlProcessId local(const char* name) { return SdlProcessId(1, 200, name, 0, 1); }
    // The manager sends; the runtime delivers everything that follows.
    void send(const SdlSignal& s, const SdlProcessId& to)
    {
        manager->output(s, to);
        rt.drain();
    }
    SdlProcessId station(const char* device)
    {
        SimDevice* d = model.device(device);
        return d ? d->station : SdlProcessId();
    }
    // Moves the driven clock on and runs what its timers fire.
    void advance(int ms)
    {
        for (int step = 0; step < ms; step += 10) {
            rt.clock.advanceMs(10);
            rt.timers.poll();
            rt.drain();
        }
    }
    template <class T>
    const T* last(plexor::test::RecordingProbe* p = nullptr)
    {
        auto all = (p ? p : manager)->all<T>();
        return all.empty() ? nullptr : all.back();
    }

    TestRuntime rt;
    SimNodeModel model;
    // Kept by the test: the probes stay readable after they stop.
    std::unique_ptr<plexor::test::RecordingProbe> managerProbe =
        std::make_unique<plexor::test::RecordingProbe>("SimNodeTestManager");
    std::unique_ptr<plexor::test::RecordingProbe> otherProbe =
        std::make_unique<plexor::test::RecordingProbe>("SimNodeTestOther");
    plexor::test::RecordingProbe* manager = managerProbe.get();
    plexor::test::RecordingProbe* other = otherProbe.get();
    SdlProcessId managerId, otherId, registrar, da, park;
};

}  // namespace simtest
