// Station family: byte forms packed by hand and the bounded readers.

#include <gtest/gtest.h>

#include <memory>

#include "signals/SignalsZQStation.h"
#include "tests/signals/SignalTestBytes.h"

TEST(StationSignals, DndSetIsThirtyThreeBytesWithoutPadding)
{
    CtiDeviceDNDSetReq s;
    s.mCtiInterface = SdlProcessId(1, 200, 5, 2);
    s.mAsyncResp = 7;
    s.mDeviceHandle = CCtiApiDeviceHandle(3, 4);
    s.mDNDStatus = true;
    Packed p;
    p.header(2).u32(0).u32(1).u32(200).u32(5).u32(2).u32(7).u32(3).u32(4).u8(1);
    EXPECT_EQ(bytesOf(s), p.b);
    EXPECT_EQ(s.dataSize(), 173u);
}

TEST(StationSignals, FilterTextCarriesBitThirtyThreeFirst)
{
    CtiUpdateDeviceFilterBitmapReq s;
    s.mDeviceFilterBitmap.set(0);
    s.mDeviceFilterBitmap.set(33);
    s.mAsyncResp = -1;
    Packed p;
    p.header(2).counted("1" + std::string(32, '0') + "1").zeros(28).u32(0xFFFFFFFF);
    EXPECT_EQ(bytesOf(s), p.b);
    EXPECT_EQ(s.dataSize(), 210u);
    CtiUpdateDeviceFilterBitmapReq back;
    SdlByteReader in(p.b);
    ASSERT_TRUE(back.extract(in));
    EXPECT_EQ(back.mDeviceFilterBitmap, s.mDeviceFilterBitmap);
}

TEST(StationSignals, PeerTextAboveCapacityIsCutAndLaterFieldsReadRight)
{
    Packed p;
    p.header(2).u32(200).bytes(std::string(132, 'a')).u32(9).u32(1).u32(2);
    CtiStationShutdownNotify s;
    SdlByteReader in(p.b);
    ASSERT_TRUE(s.extract(in));
    EXPECT_EQ(s.mDeviceName.length(), 128u);
    EXPECT_EQ(s.mDLMNodeId, 9u);
    EXPECT_EQ(s.mDeviceHandle, CCtiApiDeviceHandle(1, 2));
}
