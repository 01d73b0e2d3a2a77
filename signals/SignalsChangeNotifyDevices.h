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
    static constexpr auto wire()
    {
        return CtiSig::raw<1188>(&Self::mDeviceName, &Self::mOldDeviceName, &Self::mDeviceType, &Self::mDeviceTypeName,
                                 &Self::mHotelingFlag, &Self::mDeviceVTXClass, &Self::mDeviceId, &Self::mLoginUserId,
                                 &Self::mDevicePoolPkId, &Self::mDevicePkId, &Self::mDeviceUserLocale,
                                 &Self::mCommonDeviceConfigPkid, &Self::mProtocol, &Self::mProduct, &Self::mbDeviceRestricted,
                                 &Self::mSupportsFeature, &Self::mOutboundCallRollOverMode, &Self::mbBIBEnabled,
                                 &Self::mDNDOption, &Self::mIpAddrMode, &Self::mCommonPhoneConfigPkid,
                                 &Self::mPhoneTemplatePkid);
    }
    static constexpr auto dump()
    {
        return CtiSig::dump("mDeviceName = ", &Self::mDeviceName, " mOldDeviceName = ", &Self::mOldDeviceName,
                            " DevType=", &Self::mDeviceType, " DevTypeName=", &Self::mDeviceTypeName,
                            " Hoteling=", &Self::mHotelingFlag, " VTX=", &Self::mDeviceVTXClass, " PermDevId=", &Self::mDeviceId,
                            " EMuserId=", &Self::mLoginUserId, " DPPkid=", &Self::mDevicePoolPkId, " DevPkid=", &Self::mDevicePkId,
                            " Locale=", &Self::mDeviceUserLocale, " CDCPkid=", &Self::mCommonDeviceConfigPkid,
                            " Protocol=", &Self::mProtocol, " Product=", &Self::mProduct, " Restrict=", &Self::mbDeviceRestricted,
                            " SupFeature=", &Self::mSupportsFeature, " RollOver=", &Self::mOutboundCallRollOverMode,
                            " BIB=", &Self::mbBIBEnabled, " DNDOption=", &Self::mDNDOption, " IpAddrMode=", &Self::mIpAddrMode,
                            " TemplatePkid=", &Self::mPhoneTemplatePkid,
                            " CommonPhoneConfigPkid=", &Self::mCommonPhoneConfigPkid);
    }
};

class CtiDbChangeProfileConfigurationChangeNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeProfileConfigurationChangeNotify, SdlSignal, 0x8000)
    CCtiApiPKID mProfilePkid;
    CCtiApiDeviceName mProfileName;
    static constexpr auto wire() { return CtiSig::raw<184>(&Self::mProfilePkid, &Self::mProfileName); }
    static constexpr auto dump() { return CtiSig::dump("ProfilePkid=", &Self::mProfilePkid, " ProfileName=", &Self::mProfileName); }
};

class CtiDeviceDeletedFromDbNotify : public SdlSignal {
    CTI_SIGNAL(CtiDeviceDeletedFromDbNotify, SdlSignal, 0x8000)
    CCtiApiDeviceName mDeviceName;
    CCtiApiPKID mDevicePkid;
    static constexpr auto wire() { return CtiSig::raw<184>(&Self::mDeviceName, &Self::mDevicePkid); }
    static constexpr auto dump() { return CtiSig::dump("mDeviceName = ", &Self::mDeviceName, " Pkid=", &Self::mDevicePkid); }
};

class CtiDbRerouteCSSChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbRerouteCSSChangedNotify, SdlSignal, 0x8000)
    CCtiApiDeviceName mDeviceName;
    CCtiApiPKID mDevicePkid;
    CCtiApiPKID mRerouteCSS;
    static constexpr auto wire() { return CtiSig::raw<232>(&Self::mDeviceName, &Self::mDevicePkid, &Self::mRerouteCSS); }
    static constexpr auto dump()
    {
        return CtiSig::dump(" DeviceName = ", &Self::mDeviceName, " DevicePkid = ", &Self::mDevicePkid,
                            " RerouteCSS = ", &Self::mRerouteCSS);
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
    static constexpr auto wire()
    {
        return CtiSig::raw<18408>(&Self::mbDNDStatus, &Self::mDNDInfo,
                                  CtiSig::CappedCount<&Self::mCount, kCtiMaxNoticeEntries>{});
    }
    static constexpr auto dump()
    {
        return CtiSig::dump(" DNDStatus = ", &Self::mbDNDStatus, [](auto& sink, const Self& s) { dumpNames(sink, s); });
    }
};

// Registered under its type's name.
class CtiDbDNDOptionChangeForProfileNotify : public SdlSignal, public CtiDndDevices {
    CTI_SIGNAL(CtiDbDNDOptionChangeForProfileNotify, SdlSignal, 0x8000)
    _DBLTypeDNDOption_ mDNDOption = DND_OPTION_RINGER_OFF;
    static constexpr auto wire()
    {
        return CtiSig::raw<18408>(&Self::mDNDOption, &Self::mDNDInfo,
                                  CtiSig::CappedCount<&Self::mCount, kCtiMaxNoticeEntries>{});
    }
    static constexpr auto dump()
    {
        return CtiSig::dump(" DNDOption = ", &Self::mDNDOption, [](auto& sink, const Self& s) { dumpNames(sink, s); });
    }
};

// The action text's slot is its handle; the text travels after the image.
class CtiDbChangeCPCChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeCPCChangedNotify, SdlSignal, 0x8000)
    static constexpr uint32_t kDataSize = SdlSignal::kHeaderSize + 76;
    CCtiApiPKID mCPCPkid;
    _DBLTypeDNDOption_ mDNDOption = DND_OPTION_RINGER_OFF;   // the old value for a delete
    std::string mActionItem;   // "I", "U" or "D"
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<76>(&Self::mCPCPkid, &Self::mDNDOption, CtiSig::slot<kCtiTextHandleBytes>()),
                            CtiSig::fields(&Self::mActionItem));
    }
    static constexpr auto dump()
    {
        return CtiSig::dump(" CPCPkid = ", &Self::mCPCPkid, " DNDOption = ", &Self::mDNDOption, "ActionItem =",
                            &Self::mActionItem);
    }
};

class CtiDbChangeCDCChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeCDCChangedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mCDCPkid;
    DBLTypeUserLocale mCDCUserLocale = static_cast<DBLTypeUserLocale>(0);
    _DBLTypeIPAddressingMode_ mIpAddrMode = IPADDRESSINGMODE_IPV4_ONLY;
    static constexpr auto wire() { return CtiSig::raw<56>(&Self::mCDCPkid, &Self::mCDCUserLocale, &Self::mIpAddrMode); }
    static constexpr auto dump()
    {
        return CtiSig::dump("Pkid=", &Self::mCDCPkid, " Locale=", &Self::mCDCUserLocale, " IPAddrMode=", &Self::mIpAddrMode);
    }
};

class CtiDbChangeCDCDeletedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeCDCDeletedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mCDCPkid;
    static constexpr auto wire() { return CtiSig::raw<48>(&Self::mCDCPkid); }
    static constexpr auto dump() { return CtiSig::dump("Pkid=", &Self::mCDCPkid); }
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
    static constexpr auto wire()
    {
        return CtiSig::form(
            CtiSig::raw<72>(&Self::mDevicePoolPkid, &Self::mNodeIds,
                            CtiSig::CappedCount<&Self::mDeviceCount, kCtiMaxNoticeEntries>{}),
            CtiSig::fields(CtiSig::CappedList<&Self::mDeviceCount, &Self::mDeviceNames, kCtiMaxNoticeEntries,
                                              CtiSig::LineTextField<CCtiApiDeviceName>>{}));
    }
    static void dumpLists(auto& sink, const Self& s);
    static constexpr auto dump()
    {
        return CtiSig::dump("DevicePoolPkid = ", &Self::mDevicePoolPkid, " NumDevices = ", &Self::mDeviceCount,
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
