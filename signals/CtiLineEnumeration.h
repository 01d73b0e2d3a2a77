#pragma once
// The line enumerations of the device/line manager: one handle counter for
// every device and session (the first handle is 1), the device each handle
// names, and the pages of at most 36 lines an enumeration is answered with.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "signals/SignalsDeviceLineMgr.h"

// Results of a fetch or close the manager cannot route.
constexpr uint32_t kCtiResultDeviceGone = 0x8CCC0004;
constexpr uint32_t kCtiResultUnknownEnumeration = 0x8CCC0022;

class CtiLineEnumerations {
public:
    // A new handle naming the device.
    uint32_t open(const CCtiApiDeviceName& device);
    // The device a handle names, or null for a handle not held.
    const CCtiApiDeviceName* deviceOf(uint32_t handle) const;
    void close(uint32_t handle);

    // The answer to a fetch whose handle is not held (or whose device has no
    // router any more): no lines, no more, and the result.
    static void answerUnrouted(const DeviceGetLinesFetchReq& fetch, uint32_t result, DeviceGetLinesFetchRes& page);

private:
    uint32_t mLastHandle = 0;
    std::map<uint32_t, CCtiApiDeviceName> mDevices;
};

// How far one enumeration has gone through a device's lines.
class CtiLinePager {
public:
    // The lines after those already sent, at most 36 whatever the fetch asks.
    void nextPage(const std::vector<CtiLineData>& lines, const DeviceGetLinesFetchReq& fetch, DeviceGetLinesFetchRes& page);
    bool done(const std::vector<CtiLineData>& lines) const { return mSent >= lines.size(); }

private:
    size_t mSent = 0;
};
