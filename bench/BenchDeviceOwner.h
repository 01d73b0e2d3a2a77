#pragma once
// The device/line manager's place for benches of the device objects: the
// line host's services, with the manager's device object references.

#include "bench/BenchLineHost.h"
#include "server/objects/DeviceObjectRef.h"
#include "server/ServerObjectFactory.h"

namespace plexor::bench {

class BenchDeviceOwner : public BenchLineHost {
public:
    explicit BenchDeviceOwner(const SdlProcessType& t) : BenchLineHost(t, 0), mRefs(serverDeviceLineObjectFactory()) {}
    DeviceObjectRefMgr& deviceObjectRefs() override { return mRefs; }

private:
    DeviceObjectRefMgr mRefs;
};

}  // namespace plexor::bench
