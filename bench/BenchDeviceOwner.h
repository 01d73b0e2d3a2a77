#pragma once
// The device/line manager's place for benches of the device objects: the
// services the routers and party objects send through, with the nodes a
// bench puts in service, and nothing kept of what it gets.

#include "Sdl/runtime/SdlProcessBase.h"
#include "server/devicelinemgr/DeviceObjectRef.h"
#include "server/devicelinemgr/ServerObjectFactory.h"

namespace plexor::bench {

class BenchDeviceOwner : public SdlProcess, public DeviceLineMgrServices {
public:
    explicit BenchDeviceOwner(const SdlProcessType& t)
        : SdlProcess(t, SdlProcessId()), mRefs(serverDeviceLineObjectFactory())
    {
    }
    void fireSignal(SdlSignal&) override {}
    SdlProcessBase& process() override { return *this; }
    const CtiZqList& zqClust() const override { return zq; }
    uint32_t ssType() const override { return 0; }
    DeviceObjectRefMgr& deviceObjectRefs() override { return mRefs; }
    void eraseAppDeviceHandle(const CCtiApiDeviceHandle&) override {}
    DeviceEventRouter* findDeviceEventRouter(const CCtiApiDeviceName&) override { return nullptr; }
    DeviceEventRouter* getDERForLine(const CCtiApiLineHandle&) override { return nullptr; }
    void traceInfo(uint32_t, const char*, const char*) override {}
    void traceError(const char*, const char*) override {}
    CtiZqList zq;

private:
    DeviceObjectRefMgr mRefs;
};

}  // namespace plexor::bench
