// The session handler's records: their defaults, the group flags, the
// pending-notification lookups, and the copy rules of IP addresses and of
// the call-control node list.

#include <gtest/gtest.h>

#include "Utilities/CtiZqList.h"
#include "signals/SessionHandlerRecords.h"
#include "signals/SignalsZQStationTypes.h"

namespace {

TEST(SessionRecords, DefaultsAreUnknownTypeModeAndState)
{
    AppDeviceInfo d;
    EXPECT_EQ(d.mDeviceType, 255u);
    EXPECT_EQ(d.mDeviceIpAddrMode, DeviceIpAddrMode_unknown);
    EXPECT_EQ(d.mDeviceState, DeviceState_Unknown);
    for (bool flag : {d.mbInControlList, d.mbUserLoggedIn, d.mbHotelingAllowed, d.mbAppAcquired, d.mbJustAcquired,
                      d.mbDeviceRestricted, d.mbBIBEnabled, d.mbControlledProfileActive, d.mbIsVisitingDevice})
        EXPECT_FALSE(flag);
    EXPECT_TRUE(d.mDeviceTypeName.isEmpty() && d.mLoginUserId.isEmpty() && d.mDevicePkId.isEmpty() &&
                d.mAltScript.isEmpty());
    EXPECT_EQ(d.mLocalDeviceHandle, CCtiApiDeviceHandle());

    DeviceInfoRequestData q;
    EXPECT_TRUE(q.mbExt);
    EXPECT_TRUE(q.mDeviceList.empty());
    EXPECT_EQ(q.mDeviceGroup, CtiDeviceGroup_None);
    EXPECT_EQ(q.mDeviceListQueryStatus, DeviceListQueryStatus_None);
    EXPECT_EQ(q.mDeviceListIndex + q.mPendingSeqNumber + q.mPendingDevCount + q.mTimeoutCountdown +
                  q.mPendingDeviceAcquireCount,
              0u);

    CTIParkDNInfo park;
    EXPECT_TRUE(park.directoryNumber.isEmpty() && park.partitions.isEmpty());
    EXPECT_EQ(park.callParkManager, SdlProcessId());
}

TEST(SessionRecords, CopiesTakeEveryField)
{
    AppDeviceInfo d;
    d.mDeviceTypeName = "Phone";
    d.mLoginUserId = L"alice";
    d.mLocalDeviceHandle.mApiDeviceId = 7;
    d.mDeviceState = DeviceState_Registered;
    AppDeviceInfo copy(d);
    EXPECT_EQ(std::string(copy.mDeviceTypeName.c_str()), "Phone");
    EXPECT_TRUE(copy.mLoginUserId == L"alice");
    EXPECT_EQ(copy.mLocalDeviceHandle.mApiDeviceId, 7u);
    EXPECT_EQ(copy.mDeviceState, DeviceState_Registered);
}

TEST(SessionRecords, OnlyTheFourTrackedGroupsSetAFlag)
{
    struct Case {
        CtiDeviceGroup group;
        bool AppDeviceInfo::*flag;
    } cases[] = {{CtiDeviceGroup_Controllable, &AppDeviceInfo::mbInControlList},
                 {CtiDeviceGroup_UserLoggedIn, &AppDeviceInfo::mbUserLoggedIn},
                 {CtiDeviceGroup_ProfileLoggedIn, &AppDeviceInfo::mbControlledProfileActive},
                 {CtiDeviceGroup_AcquiredByApplication, &AppDeviceInfo::mbAppAcquired},
                 {CtiDeviceGroup_Registrable, nullptr},
                 {CtiDeviceGroup_Reset, nullptr}};
    for (const Case& c : cases) {
        AppDeviceInfo d;
        d.joinGroup(c.group);
        int set = d.mbInControlList + d.mbUserLoggedIn + d.mbControlledProfileActive + d.mbAppAcquired;
        EXPECT_EQ(set, c.flag ? 1 : 0) << c.group;
        if (c.flag) { EXPECT_TRUE(d.*c.flag) << c.group; }
    }
}

CtiDeviceNotificationInfo note(CtiDeviceNotificationType type, uint32_t handle, uint32_t seq)
{
    CtiDeviceNotificationInfo n;
    n.deviceNotificationType = type;
    n.deviceNotificationHandle = handle;
    n.dwSequenceNumber = seq;
    return n;
}

TEST(SessionRecords, RetrieveByHandleTakesTheFirstAndTheDeviceLeavesWithItsLast)
{
    CtiPendingDeviceNotifications pending;
    CCtiApiDeviceName dev("SEP1");
    pending[dev].push_back(note(CtiDeviceNotificationType_DeviceReq, 5, 1));
    pending[dev].push_back(note(CtiDeviceNotificationType_LineReq, 5, 2));

    CtiDeviceNotificationInfo info;
    ASSERT_TRUE(pending.retrieveByHandle(CCtiApiDeviceName("sep1"), 5, info));
    EXPECT_EQ(info.dwSequenceNumber, 1u);
    EXPECT_TRUE(pending.contains(dev));
    ASSERT_TRUE(pending.retrieveByHandle(dev, 5, info));
    EXPECT_EQ(info.dwSequenceNumber, 2u);
    EXPECT_FALSE(pending.contains(dev));

    CtiDeviceNotificationInfo untouched = note(CtiDeviceNotificationType_AppReq, 9, 9);
    info = untouched;
    EXPECT_FALSE(pending.retrieveByHandle(dev, 5, info));
    EXPECT_EQ(info, untouched);
}

TEST(SessionRecords, FindByTypeLeavesTheListAsItWas)
{
    CtiPendingDeviceNotifications pending;
    CCtiApiDeviceName dev("SEP2");
    pending[dev].push_back(note(CtiDeviceNotificationType_DeviceRegister, 1, 10));
    pending[dev].push_back(note(CtiDeviceNotificationType_LoginUserId, 2, 11));
    CtiDeviceNotificationInfo info;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(pending.findByType(dev, CtiDeviceNotificationType_LoginUserId, info));
        EXPECT_EQ(info.dwSequenceNumber, 11u);
    }
    EXPECT_EQ(pending[dev].size(), 2u);
    EXPECT_FALSE(pending.findByType(dev, CtiDeviceNotificationType_AppReq, info));
    EXPECT_FALSE(pending.findByType(CCtiApiDeviceName("SEP3"), CtiDeviceNotificationType_LoginUserId, info));
}

IpAddr address(CtiIpAddrType type, uint32_t v4, unsigned char v6Fill)
{
    IpAddr a;
    a.addrType = type;
    a.ipv4 = v4;
    std::memset(a.ipv6, v6Fill, sizeof a.ipv6);
    return a;
}

// A copy made anew starts from zeros; an assignment keeps the part the new
// type excludes.
TEST(SessionRecords, IpAddressCopiesTakeOnlyThePartsTheirTypeIncludes)
{
    struct Case {
        CtiIpAddrType type;
        uint32_t newV4;
        unsigned char newV6;       // copy constructed
        uint32_t assignedV4;
        unsigned char assignedV6;  // assigned over (0x0A000001, 0xEE...)
    } cases[] = {{IpAddrType_V4, 0x7F000001, 0, 0x7F000001, 0xEE},
                 {IpAddrType_V6, 0, 0x20, 0x0A000001, 0x20},
                 {IpAddrType_Both, 0x7F000001, 0x20, 0x7F000001, 0x20},
                 {IpAddrType_Invalid, 0, 0, 0x0A000001, 0xEE}};
    for (const Case& c : cases) {
        IpAddr source = address(c.type, 0x7F000001, 0x20);
        IpAddr made(source);
        EXPECT_EQ(made.addrType, c.type);
        EXPECT_EQ(made.ipv4, c.newV4) << c.type;
        EXPECT_EQ(made.ipv6[15], c.newV6) << c.type;
        IpAddr target = address(IpAddrType_V4, 0x0A000001, 0xEE);
        target = source;
        EXPECT_EQ(target.addrType, c.type);
        EXPECT_EQ(target.ipv4, c.assignedV4) << c.type;
        EXPECT_EQ(target.ipv6[0], c.assignedV6) << c.type;
    }
    IpAddr self = address(IpAddrType_V6, 1, 2);
    IpAddr& same = self;
    self = same;
    EXPECT_EQ(self.ipv4, 1u);
}

TEST(SessionRecords, NodeListCopyKeepsFlagsNodesAndOrder)
{
    CtiZqList list({{3, true}, {1, false}, {2, true}}, 3);
    list.SetCurrentNode(2);
    list.NodeOutOfSvc(3);
    CtiZqList copy(list);
    EXPECT_EQ(copy.GetZqList(), list.GetZqList());
    EXPECT_EQ(copy.GetCurrentNode(), list.GetCurrentNode());
    EXPECT_EQ(copy.GetHighestPriorityNode(), 3u);
    EXPECT_EQ(copy.isCurrModify(), list.isCurrModify());
}

}  // namespace
