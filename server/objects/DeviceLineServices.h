#pragma once
// The device/line manager as the objects it owns see it: what every device
// and line object may ask of the manager that holds it.

#include <cstdint>
#include <vector>

#include "AlarmInterface/AlarmValue.h"
#include "CtiInterface/CtiInterface_Handles.h"
#include "Utilities/CtiZqList.h"

class SdlProcessBase;
class DeviceObjectRefMgr;
class DeviceEventRouter;

// The manager as its objects see it. Every signal an object sends leaves
// through process() (its id is the manager's own), every timer it starts
// runs on it.
class DeviceLineMgrServices {
public:
    virtual ~DeviceLineMgrServices() = default;

    virtual SdlProcessBase& process() = 0;
    // Whether a signal being handled may be handed on as it is: not while
    // the manager's paced output holds signals sent before it.
    virtual bool handsOnAtOnce() const { return true; }
    virtual const CtiZqList& zqClust() const = 0;
    virtual uint32_t ssType() const = 0;
    virtual DeviceObjectRefMgr& deviceObjectRefs() = 0;
    // A party object drops an application's handle when that application
    // closes the device.
    virtual void eraseAppDeviceHandle(const CCtiApiDeviceHandle& appDeviceHandle) = 0;
    virtual DeviceEventRouter* findDeviceEventRouter(const CCtiApiDeviceName& deviceName) = 0;
    virtual DeviceEventRouter* getDERForLine(const CCtiApiLineHandle& appLineHandle) = 0;

    // The manager's trace lines, in its one form; the text is the caller's
    // own, already formatted.
    virtual void traceInfo(uint32_t level, const char* operation, const char* text) = 0;
    virtual void traceError(const char* operation, const char* text) = 0;
    // An alarm of an object, raised as the manager raises its own (none
    // when the program has no alarm interface).
    virtual void raiseAlarm(const char* name, std::vector<AlarmValue> values)
    {
        (void)name;
        (void)values;
    }
};
