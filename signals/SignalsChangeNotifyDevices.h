#pragma once
// Change notices of devices: a device row's new settings, a profile's, a
// deleted device, its reroute calling search space, do-not-disturb changes,
// common phone and device configurations, and the pool of devices.

#include "signals/ChangeNoticeTypes.h"

class CtiDbDeviceConfigurationChangeNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbDeviceConfigurationChangeNotify, SdlSignal, 0x8000)
    CCtiApiDeviceName mDeviceName;
    CCtiApiDeviceName mOldDeviceName;
    DeviceType mDeviceType = 0;
    CCtiApiLineDirName mDeviceTypeName;
    bool mHotelingFlag = false;
    DBLTypeVtxClass mDeviceVTXClass = VTX_CLASS_NOT_APPLICABLE;
    uint32_t mDeviceId = 0;
    CCtiApiLoginUserId mLoginUserId;
    CCtiApiPKID mDevicePoolPkId;
    CCtiApiPKID mDevicePkId;
    DBLTypeUserLocale mDeviceUserLocale = static_cast<DBLTypeUserLocale>(0);
    CCtiApiPKID mCommonDeviceConfigPkid;
    CtiDeviceProtocolType mProtocol = CtiDeviceProtocolType_None;
    DBLTypeProduct mProduct = 0;
    bool mbDeviceRestricted = false;
    CTIDeviceSupportsFeature mSupportsFeature = 0;
    uint32_t mOutboundCallRollOverMode = 0;
    bool mbBIBEnabled = false;
    _DBLTypeDNDOption_ mDNDOption = DND_OPTION_RINGER_OFF;
    _DBLTypeIPAddressingMode_ mIpAddrMode = IPADDRESSINGMODE_IPV4_ONLY;
    CCtiApiPKID mCommonPhoneConfigPkid;
    CCtiApiPKID mPhoneTemplatePkid;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<1188>(&S::mDeviceName, &S::mOldDeviceName, &S::mDeviceType, &S::mDeviceTypeName,
                                 &S::mHotelingFlag, &S::mDeviceVTXClass, &S::mDeviceId, &S::mLoginUserId,
                                 &S::mDevicePoolPkId, &S::mDevicePkId, &S::mDeviceUserLocale,
                                 &S::mCommonDeviceConfigPkid, &S::mProtocol, &S::mProduct, &S::mbDeviceRestricted,
                                 &S::mSupportsFeature, &S::mOutboundCallRollOverMode, &S::mbBIBEnabled,
                                 &S::mDNDOption, &S::mIpAddrMode, &S::mCommonPhoneConfigPkid,
                                 &S::mPhoneTemplatePkid);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("mDeviceName = ", &S::mDeviceName, " mOldDeviceName = ", &S::mOldDeviceName,
                            " DevType=", &S::mDeviceType, " DevTypeName=", &S::mDeviceTypeName,
                            " Hoteling=", &S::mHotelingFlag, " VTX=", &S::mDeviceVTXClass, " PermDevId=", &S::mDeviceId,
                            " EMuserId=", &S::mLoginUserId, " DPPkid=", &S::mDevicePoolPkId, " DevPkid=", &S::mDevicePkId,
                            " Locale=", &S::mDeviceUserLocale, " CDCPkid=", &S::mCommonDeviceConfigPkid,
                            " Protocol=", &S::mProtocol, " Product=", &S::mProduct, " Restrict=", &S::mbDeviceRestricted,
                            " SupFeature=", &S::mSupportsFeature, " RollOver=", &S::mOutboundCallRollOverMode,
                            " BIB=", &S::mbBIBEnabled, " DNDOption=", &S::mDNDOption, " IpAddrMode=", &S::mIpAddrMode,
                            " TemplatePkid=", &S::mPhoneTemplatePkid,
                            " CommonPhoneConfigPkid=", &S::mCommonPhoneConfigPkid);
    }
};

class CtiDbChangeProfileConfigurationChangeNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeProfileConfigurationChangeNotify, SdlSignal, 0x8000)
    CCtiApiPKID mProfilePkid;
    CCtiApiDeviceName mProfileName;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<184>(&S::mProfilePkid, &S::mProfileName); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("ProfilePkid=", &S::mProfilePkid, " ProfileName=", &S::mProfileName); }
};

class CtiDeviceDeletedFromDbNotify : public SdlSignal {
    CTI_SIGNAL(CtiDeviceDeletedFromDbNotify, SdlSignal, 0x8000)
    CCtiApiDeviceName mDeviceName;
    CCtiApiPKID mDevicePkid;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<184>(&S::mDeviceName, &S::mDevicePkid); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("mDeviceName = ", &S::mDeviceName, " Pkid=", &S::mDevicePkid); }
};

class CtiDbRerouteCSSChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbRerouteCSSChangedNotify, SdlSignal, 0x8000)
    CCtiApiDeviceName mDeviceName;
    CCtiApiPKID mDevicePkid;
    CCtiApiPKID mRerouteCSS;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<232>(&S::mDeviceName, &S::mDevicePkid, &S::mRerouteCSS); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(" DeviceName = ", &S::mDeviceName, " DevicePkid = ", &S::mDevicePkid,
                            " RerouteCSS = ", &S::mRerouteCSS);
    }
};

// Up to 100 devices of one do-not-disturb change; every slot travels, the
// count says how many mean something.
struct CtiDndDevices {
    static constexpr size_t kDumpedNames = 5;
    CtiDbDNDInfo mDNDInfo[kCtiMaxNoticeEntries];
    uint32_t mCount = 0;
    // " Count = ", " DeviceName=" and the first five names.
    template <class K> static void dumpNames(K& sink, const CtiDndDevices& d);
};

template <class K>
void CtiDndDevices::dumpNames(K& sink, const CtiDndDevices& d)
{
    sink.text(" Count = ");
    sink.u(d.mCount);
    sink.text(" DeviceName=");
    if (d.mCount > kDumpedNames) sink.text(" More than 5 devices found...Printing first five... ");
    size_t n = std::min<size_t>(d.mCount, kDumpedNames);
    for (size_t i = 0; i < n; ++i) {
        sink.text(" ");
        CtiSig::putValue(sink, d.mDNDInfo[i].mDeviceName);
    }
}

class CtiDbDeviceDNDStatusChangeNotify : public SdlSignal, public CtiDndDevices {
    CTI_SIGNAL(CtiDbDeviceDNDStatusChangeNotify, SdlSignal, 0x8000)
    bool mbDNDStatus = false;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<18408>(&S::mbDNDStatus, &S::mDNDInfo,
                                  CtiSig::CappedCount<&S::mCount, kCtiMaxNoticeEntries>{});
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(" DNDStatus = ", &S::mbDNDStatus, [](auto& sink, const Self& s) { dumpNames(sink, s); });
    }
};

// Registered under its type's name.
class CtiDbDNDOptionChangeForProfileNotify : public SdlSignal, public CtiDndDevices {
    CTI_SIGNAL(CtiDbDNDOptionChangeForProfileNotify, SdlSignal, 0x8000)
    _DBLTypeDNDOption_ mDNDOption = DND_OPTION_RINGER_OFF;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<18408>(&S::mDNDOption, &S::mDNDInfo,
                                  CtiSig::CappedCount<&S::mCount, kCtiMaxNoticeEntries>{});
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(" DNDOption = ", &S::mDNDOption, [](auto& sink, const Self& s) { dumpNames(sink, s); });
    }
};

// The action text's slot is its handle; the text travels after the image.
class CtiDbChangeCPCChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeCPCChangedNotify, SdlSignal, 0x8000)
    static constexpr uint32_t kDataSize = SdlSignal::kHeaderSize + 76;
    CCtiApiPKID mCPCPkid;
    _DBLTypeDNDOption_ mDNDOption = DND_OPTION_RINGER_OFF;   // the old value for a delete
    std::string mActionItem;   // "I", "U" or "D"
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<76>(&S::mCPCPkid, &S::mDNDOption, CtiSig::slot<kCtiTextHandleBytes>()),
                            CtiSig::fields(&S::mActionItem));
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(" CPCPkid = ", &S::mCPCPkid, " DNDOption = ", &S::mDNDOption, "ActionItem =",
                            &S::mActionItem);
    }
};

class CtiDbChangeCDCChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeCDCChangedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mCDCPkid;
    DBLTypeUserLocale mCDCUserLocale = static_cast<DBLTypeUserLocale>(0);
    _DBLTypeIPAddressingMode_ mIpAddrMode = IPADDRESSINGMODE_IPV4_ONLY;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<56>(&S::mCDCPkid, &S::mCDCUserLocale, &S::mIpAddrMode); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Pkid=", &S::mCDCPkid, " Locale=", &S::mCDCUserLocale, " IPAddrMode=", &S::mIpAddrMode);
    }
};

class CtiDbChangeCDCDeletedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeCDCDeletedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mCDCPkid;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<48>(&S::mCDCPkid); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("Pkid=", &S::mCDCPkid); }
};

// The devices now in a pool, at most 100 names per notice, with the nodes of
// the pool's call-control group. Names are read back cut at 128 characters.
class CtiDbDevicePoolChangeNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbDevicePoolChangeNotify, SdlSignal, 0x8000)
    static constexpr uint32_t kDataSize = SdlSignal::kHeaderSize;
    CCtiApiPKID mDevicePoolPkid;
    uint32_t mNodeIds[kCtiMaxPoolNodes] = {};   // in member-priority order, 0 where there are fewer
    uint32_t mDeviceCount = 0;
    std::vector<CCtiApiDeviceName> mDeviceNames;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(
            CtiSig::raw<72>(&S::mDevicePoolPkid, &S::mNodeIds,
                            CtiSig::CappedCount<&S::mDeviceCount, kCtiMaxNoticeEntries>{}),
            CtiSig::fields(CtiSig::CappedList<&S::mDeviceCount, &S::mDeviceNames, kCtiMaxNoticeEntries,
                                              CtiSig::LineTextField<CCtiApiDeviceName>>{}));
    }
    static void dumpLists(auto& sink, const Self& s);
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("DevicePoolPkid = ", &S::mDevicePoolPkid, " NumDevices = ", &S::mDeviceCount,
                            [](auto& sink, const Self& s) { dumpLists(sink, s); });
    }
};

inline void CtiDbDevicePoolChangeNotify::dumpLists(auto& sink, const Self& s)
{
    sink.text(" nodes = ");
    for (uint32_t node : s.mNodeIds) {
        if (node == 0) continue;
        sink.u(node);
        sink.text(",");
    }
    sink.text(" DeviceNames = ");
    for (const CCtiApiDeviceName& name : s.mDeviceNames) {
        CtiSig::putValue(sink, name);
        sink.text(",");
    }
}
