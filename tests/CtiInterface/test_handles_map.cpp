// Handles, their hashes and dumps, and the hash map.

#include <gtest/gtest.h>

#include "CtiInterface/CtiHashMap.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"

namespace {
// Lets the tests compare a handle's dump as an ordinary string. The value writes itself into a
// 512-byte stack area through dumpData(), and the text is copied into the returned std::string
// because the area is gone once the function returns.
template <class T>
std::string dump(const T& value, bool hex = false)
{
    char area[512];
    SdlDumpDataBuffer b(area, sizeof(area));
    // Must be set before dumpData() runs, since it selects the base of the numbers: LineHandle(7,
    // 12) gives " LH=7|12" in decimal and " LH=7|c" in hex, without a 0x prefix.
    b.mHex = hex;
    value.dumpData(b);
    return std::string(b.text());
}
}  // namespace

TEST(CtiApiHandles, EqualityHashAndDumps)
{
    // Agrees with 3 * 4 * 13 = 156. A product ignores order, so handle (4, 3) collides with it and
    // the equality functor has to tell the two apart.
    EXPECT_EQ(CCtiApiDeviceHandleHash()(CCtiApiDeviceHandle(3, 4)), 156u);
    EXPECT_EQ(CCtiApiDeviceHandleHash()(CCtiApiDeviceHandle(4, 3)), 156u);
    EXPECT_FALSE(CCtiApiDeviceHandleEq()(CCtiApiDeviceHandle(3, 4), CCtiApiDeviceHandle(4, 3)));
    EXPECT_EQ(CCtiApiLineHandleHash()(CCtiApiLineHandle(0, 9)), 0u);
    EXPECT_EQ(CCtiApiCallHandleHash()(CCtiApiCallHandle(0x10000, 0x10000)), 0u);   // wraps modulo 2^32

    EXPECT_EQ(dump(CCtiApiDeviceHandle()), " DH=0|0");
    EXPECT_EQ(dump(CCtiApiLineHandle(7, 12)), " LH=7|12");
    EXPECT_EQ(dump(CCtiApiLineHandle(7, 12), true), " LH=7|c");
    EXPECT_EQ(dump(CCtiApiCallHandle(255, 4096), true), " CH=ff|1000");
    EXPECT_EQ(dump(CCtiApiGlobalCallHandle(1, 2)), " GCH=1|2");
}

TEST(CtiHashMap, OperationsAndFunctors)
{
    CtiHashMap<CCtiApiDeviceName, int, CCtiApiDeviceNameHash, CCtiApiDeviceNameEq> devices;
    devices.insertKeyAndValue("SEP001", 1);
    // Names match without regard to case, so this second insert replaces the value 1 with 2 and
    // the size stays 1.
    devices.insertKeyAndValue("sep001", 2);
    EXPECT_EQ(devices.size(), 1u);
    int value = 99;
    EXPECT_TRUE(devices.findValue("Sep001", value));
    EXPECT_EQ(value, 2);
    // Reset to a marker, so that the check after the failed lookup shows that findValue() leaves
    // its output argument untouched on a miss.
    value = 99;
    EXPECT_FALSE(devices.findValue("SEP002", value));
    EXPECT_EQ(value, 99);
    EXPECT_FALSE(devices.eraseIt("SEP002"));
    EXPECT_TRUE(devices.contains("SEP001"));
    EXPECT_TRUE(devices.eraseIt("SEP001"));
    EXPECT_TRUE(devices.empty());

    CtiHashMap<CCtiApiLineHandle, int, CCtiApiLineHandleHash, CCtiApiLineHandleEq> lines;
    lines.insertKeyAndValue(CCtiApiLineHandle(1, 6), 16);
    // 1 * 6 and 2 * 3 give the same hash, yet both entries must survive: a collision may cost time
    // but may not merge keys.
    lines.insertKeyAndValue(CCtiApiLineHandle(2, 3), 23);
    EXPECT_EQ(CCtiApiLineHandleHash()(CCtiApiLineHandle(1, 6)), CCtiApiLineHandleHash()(CCtiApiLineHandle(2, 3)));
    EXPECT_EQ(lines.size(), 2u);

    EXPECT_EQ(UINT32Hash()(3), 39u);
    SdlProcessId pid(0, 0, 7, 2);
    // Matches 7 * 1000 + 2, built from the last two constructor arguments.
    EXPECT_EQ(CCtiSdlProcessIdHash()(pid), 7002u);
    CCtiConnectionHandle first{SdlProcessId(0, 0, 9, 1), 0}, other{SdlProcessId(0, 0, 9, 4), 0};
    EXPECT_EQ(CCtiConnectionHandleHash()(first), 9u);
    EXPECT_EQ(CCtiConnectionHandleHash()(other), 4u);
    EXPECT_EQ(DeviceSupportsFeatureKeyHash()({1, 2, 3}), 78u);
    EXPECT_TRUE(CTIDB_DeviceNameEq()("abc", "ABC"));
    EXPECT_EQ(CTIDB_DeviceNameHash()("abc"), CTIDB_DeviceNameHash()("ABC"));
    CCtiApiLineDNPartition dp{"1", "p"}, same{"1", "p"}, swapped{"p", "1"};
    EXPECT_EQ(CtiApiLineDNPartitionHash()(dp), CtiApiLineDNPartitionHash()(same));
    // Unlike the handle hashes, this one depends on the order of its parts.
    EXPECT_NE(CtiApiLineDNPartitionHash()(dp), CtiApiLineDNPartitionHash()(swapped));
    DeviceLineId a{"sep0011223344556677", "1000", "P"}, b{"SEP0011223344556677", "1000", "P"};
    EXPECT_EQ(DeviceLineIdHash()(a), DeviceLineIdHash()(b));
    EXPECT_TRUE(DeviceLineIdEq()(a, b));
}
