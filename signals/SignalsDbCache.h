#pragma once
// Database set: the caches' start-up, a user's settings and change notices,
// the paged device lists, and a device's record with the cache fill that
// reads it with its lines.

#include <algorithm>
#include <type_traits>
#include <vector>

#include "CtiInterface/CtiInterface_Enums.h"
#include "signals/SignalsDbWorker.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStationTypes.h"

// Devices in one page of a list, and lines in one cache-fill notice.
constexpr size_t kCtiMaxDevicesPerPage = 100;

namespace CtiSig {

// A count that says how many elements of a list follow: written as the
// elements written (at most Cap and the list's size), read clamped to Cap.
template <auto Count, auto List, size_t Cap>
struct ListCount {};

// The name of each device of a page, ":" before each; at most the page's
// count and the array's size.
template <auto List, auto Count, auto Name>
constexpr auto eachDeviceName()
{
    return [](auto& sink, const auto& s) {
        const auto& list = s.*List;
        const size_t n = std::min<size_t>(s.*Count, std::extent_v<std::remove_reference_t<decltype(list)>>);
        for (size_t i = 0; i < n; ++i) {
            sink.text(":");
            putValue(sink, list[i].*Name);
        }
    };
}

// A flag as "Enabled" or "Disabled".
template <class A, class B, class C>
constexpr auto enabled(SdlFields::Path<A, B, C> flag)
{
    return [flag](auto& sink, const auto& s) { sink.text(flag.of(s) ? "Enabled" : "Disabled"); };
}

}  // namespace CtiSig

namespace SdlFields {

template <class C, class N, N C::*Count, class E, std::vector<E> C::*List, size_t Cap>
struct RawItem<CtiSig::Codecs, CtiSig::ListCount<Count, List, Cap>> {
    static constexpr size_t size = sizeof(N);
    static constexpr size_t align = sizeof(N);
    static N written(const C& s) { return static_cast<N>(std::min({static_cast<size_t>(s.*Count), Cap, (s.*List).size()})); }
    template <class S> static void put(SdlByteWriter& w, const CtiSig::ListCount<Count, List, Cap>&, const S& s)
    {
        CtiSig::Raw<N>::put(w, written(s));
    }
    template <class S> static bool get(SdlByteReader& r, const CtiSig::ListCount<Count, List, Cap>&, S& s)
    {
        if (!CtiSig::Raw<N>::get(r, s.*Count)) return false;
        s.*Count = std::min<N>(s.*Count, static_cast<N>(Cap));
        return true;
    }
};

}  // namespace SdlFields

// ---------------------------------------------------------------- start-up and users

class CtiDbAccessInitCache : public SdlSignal {
    CTI_SIGNAL(CtiDbAccessInitCache, SdlSignal, kCtiTraceFlag)
};

class CtiDbAccessInitComplete : public SdlSignal {
    CTI_SIGNAL(CtiDbAccessInitComplete, SdlSignal, kCtiTraceFlag)
};

class CtiUserSettingsReq : public SdlSignal {
    CTI_SIGNAL(CtiUserSettingsReq, SdlSignal, kCtiTraceFlag)
    CCtiApiLoginUserId mUserId;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<520>(&S::mUserId); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("mUserId=", &S::mUserId); }
};

constexpr uint32_t kCtiUserNotInCache = 0x8CCC005F;

class CtiUserSettingsRes : public SdlSignal {
    CTI_SIGNAL(CtiUserSettingsRes, SdlSignal, kCtiTraceFlag)
    UserSettings mCtiUserSettings;   // valid when mResult is 0
    int32_t mResult = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<592>(&S::mCtiUserSettings, &S::mResult); }
    template <class S = Self> static constexpr auto dump()
    {
        using CtiSig::enabled;
        typedef UserSettings U;
        constexpr auto u = [](bool U::*flag) { return CtiSig::at(&S::mCtiUserSettings, flag); };
        return CtiSig::dump(" SuperProvider = ", enabled(u(&U::mbSuperProvider)), " CallParkRetrievalAllowed = ",
                            enabled(u(&U::mbCallParkDnMonitor)), " ModifyCallingNumber = ",
                            enabled(u(&U::mbModifyingCallingNumber)), " CTI Enabled = ", enabled(u(&U::mbCTIEnabled)),
                            " CallMonitor=", enabled(u(&U::mbCallMonitoringEnabled)), " CallRecord=",
                            enabled(u(&U::mbCallRec)), " Userid = ", CtiSig::at(&S::mCtiUserSettings, &U::mUserId),
                            "result=", &S::mResult);
    }
};

struct CtiUserSubscription {
    CCtiApiLoginUserId mUserId;
    template <class S = CtiUserSubscription> static constexpr auto wire() { return CtiSig::raw<520>(&S::mUserId); }
    template <class S = CtiUserSubscription> static constexpr auto bufferDump() { return CtiSig::dump("userId=", &S::mUserId); }
};

class ProviderSubscriptionRegNotify : public SdlSignal, public CtiUserSubscription {
    CTI_SIGNAL(ProviderSubscriptionRegNotify, SdlSignal, kCtiTraceFlag)
};

class ProviderSubscriptionUnRegNotify : public SdlSignal, public CtiUserSubscription {
    CTI_SIGNAL(ProviderSubscriptionUnRegNotify, SdlSignal, kCtiTraceFlag)
};

// Records 0 to mCount - 1 are valid; the count is kept within 50 both ways.
class DbCtiUserChangeNotify : public SdlSignal, public DbCtiUserChangeNotifyMsg {
    CTI_SIGNAL(DbCtiUserChangeNotify, SdlSignal, kCtiTraceFlag)
    explicit DbCtiUserChangeNotify(const DbCtiUserChangeNotifyMsg& msg) : SdlSignal(myType), DbCtiUserChangeNotifyMsg(msg) {}
    template <class S = DbCtiUserChangeNotify> static constexpr auto wire()
    {
        typedef DbCtiUserChangeNotifyMsg M;
        return CtiSig::raw<29408>(CtiSig::CappedCount<&S::mCount, M::kMaxUsers>{}, &S::mbEndUser, &S::mUserSettings);
    }
    template <class S = DbCtiUserChangeNotify> static constexpr auto dump()
    {
        return CtiSig::dump([](CtiSig::StreamSink& sink, const S& s) { dumpUserChangeNotify(sink.out, s); });
    }
};

struct CtiDbChangeInfo {
    CCtiApiPKID mDevicePkid;
    CCtiApiPKID mUserPkid;
    CCtiApiLoginUserId mLoginUserId;
    CCtiApiDeviceName mDeviceName;
    CtiChangeNotificationType mChangeNotificationType = CtiUnknownNotification;
    uint32_t mEMTypes = 0;
    template <class S = CtiDbChangeInfo> static constexpr auto wire()
    {
        typedef S I;
        return CtiSig::raw<760>(&I::mDevicePkid, &I::mUserPkid, &I::mLoginUserId, &I::mDeviceName,
                                &I::mChangeNotificationType, &I::mEMTypes);
    }
};

class DirDeviceChangeNotify : public SdlSignal {
    CTI_SIGNAL(DirDeviceChangeNotify, SdlSignal, kCtiTraceFlag)
    CtiDbChangeInfo mDbChange;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<760>(&S::mDbChange); }
    template <class S = Self> static constexpr auto dump()
    {
        using CtiSig::at;
        typedef CtiDbChangeInfo I;
        return CtiSig::dump("Type=", at(&S::mDbChange, &I::mChangeNotificationType), " DevicePkid=",
                            at(&S::mDbChange, &I::mDevicePkid), " DeviceName=", at(&S::mDbChange, &I::mDeviceName),
                            " UserPkid=", at(&S::mDbChange, &I::mUserPkid), " AppUser=",
                            at(&S::mDbChange, &I::mLoginUserId), " EMTypes=", at(&S::mDbChange, &I::mEMTypes));
    }
};

class DbCacheNotify : public SdlSignal {
    CTI_SIGNAL(DbCacheNotify, SdlSignal, kCtiTraceFlag)
    CCtiApiDeviceName mDeviceList[kCtiMaxDevicesPerPage];
    uint32_t mNumDevices = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<13604>(&S::mDeviceList, CtiSig::CappedCount<&S::mNumDevices, kCtiMaxDevicesPerPage>{});
    }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump(" mNumDevices=", &S::mNumDevices); }
};

// ---------------------------------------------------------------- device lists

class CtiDbDeviceListFetchReq : public SdlSignal {
    CTI_SIGNAL(CtiDbDeviceListFetchReq, SdlSignal, kCtiTraceFlag)
    uint32_t mEnumerationHandle = 0;
    CCtiApiLoginUserId mUserId;
    bool mbEndUser = false;
    CCtiApiPKID mPkid;
    uint32_t mNumDevices = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<580>(&S::mEnumerationHandle, &S::mUserId, &S::mbEndUser, &S::mPkid,
                                &S::mNumDevices);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Enum=", &S::mEnumerationHandle, " User=", &S::mUserId, " NumDevices=",
                            &S::mNumDevices, " EndUser=", &S::mbEndUser, " Pkid=", &S::mPkid);
    }
};

struct CtiDeviceListFetchInfo {
    CCtiApiPKID mDevicePkId;
    CCtiApiDeviceName mDeviceName;
    bool mbDeviceRestricted = false;
    bool operator==(const CtiDeviceListFetchInfo&) const = default;
    template <class S = CtiDeviceListFetchInfo> static constexpr auto wire()
    {
        typedef S I;
        return CtiSig::raw<188>(&I::mDevicePkId, &I::mDeviceName, &I::mbDeviceRestricted);
    }
};

// The image ends at the more-flag: no padding after the two flags.
class CtiDbDeviceListFetchRes : public SdlSignal {
    CTI_SIGNAL(CtiDbDeviceListFetchRes, SdlSignal, kCtiTraceFlag)
    uint32_t mEnumerationHandle = 0;
    CtiDeviceListFetchInfo mDeviceList[kCtiMaxDevicesPerPage];
    uint32_t mNumDevices = 0;
    uint32_t mTotalDevices = 0;
    int32_t mResult = 0;
    bool mbDeviceRestricted = false;
    bool mbMore = false;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<18816>(&S::mEnumerationHandle, &S::mDeviceList,
                                               CtiSig::CappedCount<&S::mNumDevices, kCtiMaxDevicesPerPage>{},
                                               &S::mTotalDevices, &S::mResult),
                            CtiSig::raw<2>(&S::mbDeviceRestricted, &S::mbMore));
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("mEnumerationHandle=", &S::mEnumerationHandle, " mNumDevices=", &S::mNumDevices,
                            " Total=", &S::mTotalDevices, " Device Restricted=", &S::mbDeviceRestricted,
                            " mbMore=", &S::mbMore, " ",
                            CtiSig::eachDeviceName<&S::mDeviceList, &S::mNumDevices,
                                                   &CtiDeviceListFetchInfo::mDeviceName>());
    }
};

// The handle travels only inside the process: the timers' byte form is the
// header alone.
struct CtiEnumerationTimer {
    uint32_t mEnumerationHandle = 0;
    template <class S = CtiEnumerationTimer> static constexpr auto dump() { return CtiSig::dump("mEnumerationHandle=", &S::mEnumerationHandle); }
};

class CtiDeviceListFetchTimeout : public SdlTimer, public CtiEnumerationTimer {
    CTI_SIGNAL(CtiDeviceListFetchTimeout, SdlTimer, kCtiTraceFlag)
};

class LoggedInDeviceListThrottlingTimer : public SdlTimer, public CtiEnumerationTimer {
    CTI_SIGNAL(LoggedInDeviceListThrottlingTimer, SdlTimer, kCtiTraceFlag)
};

class CtiDirDeviceListQueryTimeout : public SdlTimer, public CtiEnumerationTimer {
    CTI_SIGNAL(CtiDirDeviceListQueryTimeout, SdlTimer, kCtiTraceFlag)
};

class DbLoggedInDeviceListReq : public SdlSignal {
    CTI_SIGNAL(DbLoggedInDeviceListReq, SdlSignal, kCtiDbTraceFlag)
    CCtiApiPKID mUserPkid;
    uint32_t mEnumHandle = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<52>(&S::mUserPkid, &S::mEnumHandle); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("UserPkid=", &S::mUserPkid, " EnumHandle=", &S::mEnumHandle); }
};

struct CtiLoggedInDeviceListFetchInfo {
    CCtiApiDeviceName deviceName;
    DeviceType deviceType = 0;
    uint32_t deviceIdentifier = 0;   // the permanent CTI device id
    CCtiApiPKID devicePkid;
    bool bIsVisitingDevice = false;
    uint32_t EMTypes = 0;
    template <class S = CtiLoggedInDeviceListFetchInfo> static constexpr auto wire()
    {
        typedef S I;
        return CtiSig::raw<200>(&I::deviceName, &I::deviceType, &I::deviceIdentifier, &I::devicePkid,
                                &I::bIsVisitingDevice, &I::EMTypes);
    }
};

class DbLoggedInDeviceListRes : public SdlSignal {
    CTI_SIGNAL(DbLoggedInDeviceListRes, SdlSignal, kCtiDbTraceFlag)
    uint32_t mEnumHandle = 0;
    CtiLoggedInDeviceListFetchInfo mDeviceList[kCtiMaxDevicesPerPage];
    uint32_t mNumDevices = 0;
    uint32_t mTotalDevices = 0;
    uint32_t mResult = 0;
    bool mbMore = false;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<20016>(&S::mEnumHandle, &S::mDeviceList,
                                               CtiSig::CappedCount<&S::mNumDevices, kCtiMaxDevicesPerPage>{},
                                               &S::mTotalDevices, &S::mResult),
                            CtiSig::raw<1>(&S::mbMore));
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("EnumHandle=", &S::mEnumHandle, " NumDev=", &S::mNumDevices, " Total=",
                            &S::mTotalDevices, " bMore=", &S::mbMore, " ",
                            CtiSig::eachDeviceName<&S::mDeviceList, &S::mNumDevices,
                                                   &CtiLoggedInDeviceListFetchInfo::deviceName>());
    }
};

enum DbDeviceErrCause : uint32_t {
    DbDeviceErr_IllegalDeviceType = 1,
    DbDeviceErr_UnknownDbError = 2,
};

class DbLoggedInDeviceListErr : public SdlSignal {
    CTI_SIGNAL(DbLoggedInDeviceListErr, SdlSignal, kCtiDbTraceFlag)
    DbDeviceErrCause varCause = DbDeviceErr_IllegalDeviceType;
    uint32_t mEnumHandle = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<8>(&S::varCause, &S::mEnumHandle); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("Cause=", &S::varCause, " EnumHandle=", &S::mEnumHandle); }
};

class DbNoMoreLoggedInDeviceList : public SdlSignal {
    CTI_SIGNAL(DbNoMoreLoggedInDeviceList, SdlSignal, kCtiDbTraceFlag)
    uint32_t mEnumHandle = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<4>(&S::mEnumHandle); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("enumHandle=", &S::mEnumHandle); }
};

class DbNextLoggedInDeviceListReq : public SdlSignal {
    CTI_SIGNAL(DbNextLoggedInDeviceListReq, SdlSignal, kCtiDbTraceFlag)
    CCtiApiLoginUserId mLoginName;
    uint32_t mEnumHandle = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<524>(&S::mLoginName, &S::mEnumHandle); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("LoginName=", &S::mLoginName, " EnumHandle=", &S::mEnumHandle); }
};

class DbLoggedInDeviceListCleanupNotify : public SdlSignal {
    CTI_SIGNAL(DbLoggedInDeviceListCleanupNotify, SdlSignal, kCtiTraceFlag)
    SdlProcessId mCtiPid;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<20>(&S::mCtiPid); }
    template <class S = DbLoggedInDeviceListCleanupNotify> static constexpr auto dump()
    {
        return CtiSig::dump("CtiPid=", [](auto& sink, const S& s) { CtiSig::putPidTuple(sink, s.mCtiPid); });
    }
};

class CtiDeviceListWithDPFetchReq : public SdlSignal {
    CTI_SIGNAL(CtiDeviceListWithDPFetchReq, SdlSignal, kCtiTraceFlag)
    uint32_t mEnumerationHandle = 0;
    CCtiApiLoginUserId mUserId;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<524>(&S::mEnumerationHandle, &S::mUserId); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("Enum=", &S::mEnumerationHandle, " User=", &S::mUserId); }
};

// Nodes of a device pool's call-control servers, in the pool's order.
constexpr size_t kCtiPoolNodes = 5;

struct CtiDeviceWithDPInfo {
    CCtiApiDeviceName mDeviceName;
    uint32_t mNodeId[kCtiPoolNodes] = {};
    template <class S = CtiDeviceWithDPInfo> static constexpr auto wire()
    {
        return CtiSig::raw<156>(&S::mDeviceName, &S::mNodeId);
    }
};

class CtiDeviceListWithDPFetchRes : public SdlSignal {
    CTI_SIGNAL(CtiDeviceListWithDPFetchRes, SdlSignal, kCtiTraceFlag)
    uint32_t mEnumerationHandle = 0;
    CtiDeviceWithDPInfo mDeviceList[kCtiMaxDevicesPerPage];
    uint32_t mNumDevices = 0;
    uint32_t mTotalDevices = 0;
    uint32_t mResult = 0;
    bool mbMore = false;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<15616>(&S::mEnumerationHandle, &S::mDeviceList,
                                               CtiSig::CappedCount<&S::mNumDevices, kCtiMaxDevicesPerPage>{},
                                               &S::mTotalDevices, &S::mResult),
                            CtiSig::raw<1>(&S::mbMore));
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("EnumHandle=", &S::mEnumerationHandle, " NumDevices=", &S::mNumDevices, " Total=",
                            &S::mTotalDevices, " mbMore=", &S::mbMore, " ",
                            CtiSig::eachDeviceName<&S::mDeviceList, &S::mNumDevices,
                                                   &CtiDeviceWithDPInfo::mDeviceName>());
    }
};

class CtiDevicePoolFetchReq : public SdlSignal {
    CTI_SIGNAL(CtiDevicePoolFetchReq, SdlSignal, kCtiTraceFlag)
    uint32_t mEnumerationHandle = 0;
    CCtiApiDeviceName mDeviceName;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<140>(&S::mEnumerationHandle, &S::mDeviceName); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("Enum=", &S::mEnumerationHandle, " Device=", &S::mDeviceName); }
};

class CtiDevicePoolFetchRes : public SdlSignal {
    CTI_SIGNAL(CtiDevicePoolFetchRes, SdlSignal, kCtiTraceFlag)
    uint32_t mEnumerationHandle = 0;
    uint32_t mResult = 0;
    CtiDeviceWithDPInfo mDeviceInfo;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<164>(&S::mEnumerationHandle, &S::mResult, &S::mDeviceInfo); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("EnumHandle=", &S::mEnumerationHandle, " Result=", &S::mResult, " Device=",
                            CtiSig::at(&S::mDeviceInfo, &CtiDeviceWithDPInfo::mDeviceName));
    }
};

// ---------------------------------------------------------------- device record and cache fill

// A device's model and call-control group ride along for the sender; no
// receiver reads them, and the group's text slot carries nothing.
class DbSimpleDeviceServerReq : public SdlSignal {
    CTI_SIGNAL(DbSimpleDeviceServerReq, SdlSignal, kCtiDbTraceFlag)
    CCtiApiDeviceName mDeviceName;
    CCtiApiPKID mDevicePkid;
    DVNString varCMGroupID;
    DeviceType varDeviceType = 0;
    CtiDeviceGroup mDeviceGroup = CtiDeviceGroup_None;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<196>(&S::mDeviceName, &S::mDevicePkid, CtiSig::slot<4>(), &S::varDeviceType,
                                &S::mDeviceGroup);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("DeviceName=", &S::mDeviceName, " mDevicePkid=", &S::mDevicePkid, " DeviceGroup=",
                            &S::mDeviceGroup);
    }
};

// A call-control server's name: 48 characters, always terminated.
struct ServerIdentifier {
    static constexpr size_t kSize = 48;
    char mName[kSize] = {};
    void set(std::string_view name)
    {
        std::memset(mName, 0, kSize);
        std::memcpy(mName, name.data(), std::min(name.size(), kSize - 1));
    }
    std::string_view name() const { return std::string_view(mName, strnlen(mName, kSize - 1)); }
};

namespace CtiSig {
template <>
struct Raw<ServerIdentifier> {
    static constexpr size_t size = ServerIdentifier::kSize;
    static constexpr size_t align = 1;
    static void put(SdlByteWriter& w, const ServerIdentifier& v)
    {
        std::string_view n = v.name();
        w.putBytes(n.data(), n.size());
        w.putZeros(size - n.size());
    }
    static bool get(SdlByteReader& r, ServerIdentifier& v)
    {
        if (!r.getBytes(v.mName, size)) return false;
        v.mName[size - 1] = '\0';
        return true;
    }
};
}  // namespace CtiSig

class DbSimpleDeviceServerRes : public SdlSignal {
    CTI_SIGNAL(DbSimpleDeviceServerRes, SdlSignal, kCtiDbTraceFlag)
    ServerIdentifier mServer[kCtiPoolNodes];
    uint32_t mNodeId[kCtiPoolNodes] = {};
    CCtiApiDeviceName mDeviceName;
    DeviceType mDeviceType = 0;
    CCtiApiLineDirName mDeviceTypeName;
    uint32_t mDeviceId = 0;
    CCtiApiPKID mDevicePKID;
    CCtiApiPKID mDevicePoolPKID;
    CCtiApiLoginUserId mLoginUserId;
    bool mbHotelingFlag = false;
    CtiDeviceGroup mDeviceGroup = CtiDeviceGroup_None;
    bool mRC = false;   // the record was found
    DBLTypeUserLocale mDeviceLocale = static_cast<DBLTypeUserLocale>(0);
    DBLTypeVtxClass mDeviceVTXClass = VTX_CLASS_NOT_APPLICABLE;
    CtiDeviceProtocolType mProtocol = CtiDeviceProtocolType_None;
    DBLTypeProduct mProduct = 0;
    bool mDNDStatus = false;
    bool mbDeviceRestricted = false;
    CCtiApiAltScript mAltScript;
    CTIDeviceSupportsFeature mSupportsFeature = 0;
    CtiApiOutboundCallRollOver mOutboundCallRollOverMode = CtiOutboundCallRollOver_None;
    bool mbBIBEnabled = false;
    DBLTypeDNDOption mDNDOption = DND_OPTION_RINGER_OFF;
    bool mbInt = false;   // intercom numbers are configured on the device
    CCtiApiPKID mProfilePkid;
    bool mbIsVisitingDevice = false;
    CtiIpAddrMode mIpAddrMode = DeviceIpAddrMode_ipv4;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<1260>(
            &S::mServer, &S::mNodeId, &S::mDeviceName, &S::mDeviceType, &S::mDeviceTypeName,
            &S::mDeviceId, &S::mDevicePKID, &S::mDevicePoolPKID, &S::mLoginUserId, &S::mbHotelingFlag,
            &S::mDeviceGroup, &S::mRC, &S::mDeviceLocale, &S::mDeviceVTXClass, &S::mProtocol,
            &S::mProduct, &S::mDNDStatus, &S::mbDeviceRestricted, &S::mAltScript, &S::mSupportsFeature,
            &S::mOutboundCallRollOverMode, &S::mbBIBEnabled, &S::mDNDOption, &S::mbInt,
            &S::mProfilePkid, &S::mbIsVisitingDevice, &S::mIpAddrMode);
    }
    static void dumpServers(auto& sink, const Self& s)
    {
        for (size_t i = 0; i < kCtiPoolNodes; ++i) {
            if (s.mServer[i].name().empty()) continue;
            sink.text(s.mServer[i].name());
            sink.text(":");
            sink.u(s.mNodeId[i]);
            sink.text(" ");
        }
        sink.text(s.mRC ? " mResult= Success" : " mResult= Failure");
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(
            "DeviceName=", &S::mDeviceName, " mDeviceType=", &S::mDeviceType, " DeviceTypeName=",
            &S::mDeviceTypeName, " DeviceId=", &S::mDeviceId, " mDevciePkid=", &S::mDevicePKID,
            " mDevicePoolPKID = ", &S::mDevicePoolPKID, " bHotelingFlag=", &S::mbHotelingFlag, " LoginUserId=",
            &S::mLoginUserId, " Profile=", &S::mProfilePkid, " DeviceGroup=", &S::mDeviceGroup,
            " DeviceLocale=", &S::mDeviceLocale, " Device VTX=", &S::mDeviceVTXClass, " Protocol=",
            &S::mProtocol, " Alt Script=", &S::mAltScript, " Prod=", &S::mProduct, " SupFeature=",
            &S::mSupportsFeature, " IntercomDNsConfigured=", &S::mbInt, " DeviceRestricted=",
            &S::mbDeviceRestricted, " DNDStatus=", &S::mDNDStatus, " RollOver=", &S::mOutboundCallRollOverMode,
            " BIB=", &S::mbBIBEnabled, " DNDOption=", &S::mDNDOption, " IpAddrMode=", &S::mIpAddrMode,
            " Node id=", "Visiting=", &S::mbIsVisitingDevice,
            [](auto& sink, const Self& s) { dumpServers(sink, s); });
    }
};

class CtiAddDeviceLineInfoToCacheReq : public SdlSignal {
    CTI_SIGNAL(CtiAddDeviceLineInfoToCacheReq, SdlSignal, kCtiDbTraceFlag)
    CCtiApiDeviceName mDeviceName;
    CCtiApiPKID mDevicePkid;
    CtiDeviceGroup mDeviceGroup = CtiDeviceGroup_None;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<188>(&S::mDeviceName, &S::mDevicePkid, &S::mDeviceGroup); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("DeviceName=", &S::mDeviceName); }
};

class CtiAddDeviceLineInfoToCacheRes : public SdlSignal {
    CTI_SIGNAL(CtiAddDeviceLineInfoToCacheRes, SdlSignal, kCtiDbTraceFlag)
    CCtiApiDeviceName mDeviceName;
    CtiDeviceGroup mDeviceGroup = CtiDeviceGroup_None;
    CCtiApiPKID mDevicePkid;
    bool mbInt = false;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<196>(&S::mDeviceName, &S::mDeviceGroup, &S::mDevicePkid, &S::mbInt,
                                &S::mResult);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("DevName=", &S::mDeviceName, " result=", &S::mResult, " devGrp=", &S::mDeviceGroup);
    }
};

// The thirteen values of one line in a line-list dump, joined by ":" and
// followed by two blanks.
template <class K>
void dumpLineValues(K& sink, const CtiLineData& l)
{
    auto sep = [&] { sink.text(":"); };
    CtiSig::putValue(sink, l.lineDir);
    sep();
    CtiSig::putValue(sink, l.lineDisplayName);
    sep();
    sink.u(l.lineIdNumber);
    sep();
    sink.u(l.maxNumCalls);
    sep();
    sink.u(l.busyTrigger);
    sep();
    CtiSig::putValue(sink, l.linePartition);
    sep();
    sink.u(l.recordingFlag);
    sep();
    sink.u(l.dnAutoAnswer);
    sep();
    sink.u(l.dnUsage);
    sep();
    CtiSig::putValue(sink, l.intercomSpeeddial.mSpeeddial);
    sep();
    CtiSig::putValue(sink, l.intercomSpeeddial.mSpeeddialName);
    sep();
    CtiSig::putValue(sink, l.lineLabel);
    sep();
    CtiSig::putValue(sink, l.lineVMPilot);
    sink.text("  ");
}

inline constexpr const char* kCtiLineArrayPattern =
    " DN Array= Pattern:displayName:LineId:callLimit:busyTrigger=:Partition:RecFlag:autoAnswer:dnUsage:DBSpeeddialDN:"
    "Label:VMPilot";

enum CtiDeviceAddToCacheReason : uint32_t {
    CtiAddToCache_None = 0,
    CtiAddToCache_AcquiredByApplication = 1,
    CtiAddToCache_AddedToControlList = 2,
    CtiAddToCache_EMLoginLogout = 3,
};

// Bits of mEventContentMask.
enum : int32_t {
    CtiCacheContent_DeviceRecord = 0x1,
    CtiCacheContent_Lines = 0x2,
    CtiCacheContent_EMLines = 0x4,
};

// The lines a packet writes: its count, at most 36 and the lines it holds.
template <class E>
uint32_t ctiLinesWritten(uint32_t count, const std::vector<E>& lines)
{
    return static_cast<uint32_t>(std::min({static_cast<size_t>(count), kCtiMaxLinesPerPage, lines.size()}));
}

// One packet of a device's lines; the count says how many follow, at most 36.
struct CtiDbFetchDeviceLineInfoEventMsg {
    uint32_t mLineInfoSentSoFar = 0;
    uint32_t mTotalLines = 0;
    bool bMore = false;
    uint32_t lineCountInThisPacket = 0;
    bool mbFetchProfileLines = false;
    uint32_t mResult = 0;
    std::vector<CtiDBLineInfo> mLineInfo;
    template <class S = CtiDbFetchDeviceLineInfoEventMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(
            CtiSig::raw<24>(&M::mLineInfoSentSoFar, &M::mTotalLines, &M::bMore,
                            CtiSig::ListCount<&M::lineCountInThisPacket, &M::mLineInfo, kCtiMaxLinesPerPage>{},
                            &M::mbFetchProfileLines, &M::mResult),
            CtiSig::fields(CtiSig::CappedList<&M::lineCountInThisPacket, &M::mLineInfo, kCtiMaxLinesPerPage>{}));
    }
    uint32_t linesWritten() const { return ctiLinesWritten(lineCountInThisPacket, mLineInfo); }
};

class CtiDeviceLineInfoUpdateCacheNotify : public SdlSignal {
    CTI_SIGNAL(CtiDeviceLineInfoUpdateCacheNotify, SdlSignal, kCtiDbTraceFlag)
    CCtiApiPKID mDevicePkid;
    CCtiApiDeviceName mDeviceName;
    int32_t mEventContentMask = 0;
    CtiDeviceAddToCacheReason mReason = CtiAddToCache_None;
    CtiDBDeviceInfo mDeviceInfo;
    DBLTypeUserLocale mDeviceLocale = static_cast<DBLTypeUserLocale>(0);
    CCtiApiPKID mCommonDevConfigPkid;
    CCtiApiPKID mCommonPhoneConfigPkid;
    CtiDbFetchDeviceLineInfoEventMsg varDbFetchDeviceLineInfoEvMsg;
    static constexpr uint32_t kFixedBytes = 1312 + 24;
    uint32_t statedDataSize() const
    {
        return SdlSignal::kHeaderSize + kFixedBytes + 2544 * varDbFetchDeviceLineInfoEvMsg.linesWritten();
    }
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<1312>(&S::mDevicePkid, &S::mDeviceName, &S::mEventContentMask,
                                              &S::mReason, &S::mDeviceInfo, &S::mDeviceLocale,
                                              &S::mCommonDevConfigPkid, &S::mCommonPhoneConfigPkid),
                            CtiSig::fields(&S::varDbFetchDeviceLineInfoEvMsg));
    }
    static void dumpRecord(auto& sink, const Self& s);
    static void dumpLines(auto& sink, const Self& s);
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("devPkid=", &S::mDevicePkid, " devName=", &S::mDeviceName, " contentMsk=",
                            &S::mEventContentMask, " reason=", &S::mReason,
                            [](auto& sink, const Self& s) { dumpRecord(sink, s); },
                            [](auto& sink, const Self& s) { dumpLines(sink, s); });
    }
};

inline void CtiDeviceLineInfoUpdateCacheNotify::dumpRecord(auto& sink, const Self& s)
{
    if (!(s.mEventContentMask & CtiCacheContent_DeviceRecord)) return;
    typedef CtiDBDeviceInfo D;
    using CtiSig::at;
    constexpr auto d = []<class T>(T D::*m) { return at(&Self::mDeviceInfo, m); };
    static constexpr auto record = CtiSig::dump(
        " devLocale=", &Self::mDeviceLocale, " CDCpkid=", &Self::mCommonDevConfigPkid, " CPCPkid=",
        &Self::mCommonPhoneConfigPkid, " DeviceId=", d(&D::mDBDeviceId), " mDevciePkid=", d(&D::mDBpkID),
        " mDevicePoolPKID = ", d(&D::mDBDevicePoolPkId), " bHotelingFlag=", d(&D::mDBHotelingFlag), " LoginUserId=",
        d(&D::mDBLoginUserId), " EMProfile=", d(&D::mDBEMProfilePkId), " DeviceRestricted=",
        d(&D::mbDBDeviceRestricted), " DNDStatus=", d(&D::mbDNDStatus), " DNDOption=", d(&D::mDNDOption), " RollOver=",
        d(&D::mOutboundCallRollOverMode), " BIB=", d(&D::mbBIBEnabled), " IpAddrMode=", d(&D::mIpAddrMode), " model=",
        d(&D::mDBDeviceType), " product=", d(&D::mProduct), " protocol=", d(&D::mProtocol));
    record.put(sink, s);
}

inline void CtiDeviceLineInfoUpdateCacheNotify::dumpLines(auto& sink, const Self& s)
{
    const CtiDbFetchDeviceLineInfoEventMsg& m = s.varDbFetchDeviceLineInfoEvMsg;
    sink.text("LineSentSoFar =");
    sink.u(m.mLineInfoSentSoFar);
    sink.text(" LineInCurrPack =");
    sink.u(m.lineCountInThisPacket);
    sink.text(" More =");
    sink.flag(m.bMore);
    sink.text(kCtiLineArrayPattern);
    sink.text(" = ");
    for (uint32_t i = 0; i < m.linesWritten(); ++i) dumpLineValues(sink, m.mLineInfo[i].mLineInfo);
}
