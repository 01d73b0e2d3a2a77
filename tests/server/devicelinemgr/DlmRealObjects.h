#pragma once
// The manager with the server's own routers and party objects in place of
// the doubles; probes stand for "CTIDbAccess", whose configuration reads
// the routers send, and "CTIDeviceRegManager".

#include <algorithm>
#include <initializer_list>

#include "server/ServerObjectFactory.h"
#include "signals/SignalsDbCache.h"
#include "tests/server/devicelinemgr/DlmFixture.h"

namespace dlmtest {

class DlmRealObjects : public Dlm {
public:
    void SetUp() override
    {
        dbAccess = Probe::startAs("CTIDbAccess");
        regManager = Probe::startAs("CTIDeviceRegManager");
        Dlm::SetUp();
    }
    void TearDown() override
    {
        Dlm::TearDown();
        dbAccess->stopProcess();
        regManager->stopProcess();
        rt.drain();
    }
    DeviceLineObjectFactory* objectFactory() override { return &serverDeviceLineObjectFactory(); }

    // The answer to the router's configuration read of the device: found
    // or not, of that type and with those feature bits, in a pool of the
    // nodes given.
    void answerConfig(const char* device, bool found, uint32_t type, std::initializer_list<uint32_t> pool,
                      uint32_t features = 0)
    {
        ASSERT_TRUE(configAsked(device)) << "the router asked for no configuration of " << device;
        DbSimpleDeviceServerRes a;
        a.mDeviceName = device;
        a.mRC = found;
        a.mDeviceType = type;
        a.mDeviceId = 42;
        a.mSupportsFeature = features;
        ASSERT_LE(pool.size(), std::size(a.mNodeId));
        size_t k = 0;
        for (uint32_t n : pool) a.mNodeId[k++] = n;
        from(dbAccess->processId(), a);
    }
    size_t configReads() const { return dbAccess->named("DbSimpleDeviceServerReq").size(); }
    bool configAsked(const char* device) const
    {
        const std::vector<const SdlSignal*> reads = dbAccess->named("DbSimpleDeviceServerReq");
        return std::any_of(reads.begin(), reads.end(), [device](const SdlSignal* s) {
            return static_cast<const DbSimpleDeviceServerReq*>(s)->mDeviceName == device;
        });
    }

    Probe* dbAccess = nullptr;
    Probe* regManager = nullptr;
};

}  // namespace dlmtest
