/*
 * Acts as process and manager at once for the object being measured: process() hands back the host
 * itself, signals and traces are dropped, and router lookups find nothing.
 */
#pragma once
// The device/line manager's place for benches of the line and device
// objects: its services, and nothing kept of what it gets.

#include <stdexcept>

#include "Sdl/runtime/SdlProcessBase.h"
#include "server/lines/ServerLine.h"

namespace plexor::bench {

class BenchLineHost : public SdlProcess, public DeviceLineMgrServices {
public:
    // The type is sized for this class alone, so a derived class with members passes its own type
    // to the other constructor, as BenchDeviceOwner does.
    BenchLineHost(const char* name, uint32_t ssType)
        : BenchLineHost(SdlProcessControl::createProcessType(name, sizeof(BenchLineHost)), ssType)
    {
    }
    BenchLineHost(const SdlProcessType& t, uint32_t ssType) : SdlProcess(t, SdlProcessId()), mSsType(ssType) {}
    void fireSignal(SdlSignal&) override {}
    SdlProcessBase& process() override { return *this; }
    // Hands out a reference to the public member, so a bench's later changes show through it while
    // the host lives.
    const CtiZqList& zqClust() const override { return zq; }
    uint32_t ssType() const override { return mSsType; }
    // Throws because there is no object to refer to; BenchDeviceOwner overrides this with its own.
    DeviceObjectRefMgr& deviceObjectRefs() override { throw std::logic_error("no device objects here"); }
    void eraseAppDeviceHandle(const CCtiApiDeviceHandle&) override {}
    DeviceEventRouter* findDeviceEventRouter(const CCtiApiDeviceName&) override { return nullptr; }
    DeviceEventRouter* getDERForLine(const CCtiApiLineHandle&) override { return nullptr; }
    void traceInfo(uint32_t, const char*, const char*) override {}
    void traceError(const char*, const char*) override {}
    CtiZqList zq;

private:
    uint32_t mSsType;
};

}  // namespace plexor::bench
