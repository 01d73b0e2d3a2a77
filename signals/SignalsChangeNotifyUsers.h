#pragma once
// Change notices of control lists, users and extension-mobility logins: the
// change-notification task tells "CTIDbAccess" which devices and profiles a
// user controls now, which user ids changed or went, and which devices a user
// logged in to or out of.

#include "signals/ChangeNoticeTypes.h"

class CtiDbChangeDeviceAddedToCtrlListNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeDeviceAddedToCtrlListNotify, SdlSignal, 0x8000)
    CCtiApiPKID mDevicePkid;
    CtiDBDeviceInfo mDeviceInfo;
    DBLTypeUserLocale mDeviceUserLocale = static_cast<DBLTypeUserLocale>(0);
    CCtiApiPKID mCDCPkid;
    CCtiApiPKID mDevCPCPkid;
    CCtiApiPKID mUserPkid;
    static constexpr auto wire()
    {
        return CtiSig::raw<1216>(&Self::mDevicePkid, &Self::mDeviceInfo, &Self::mDeviceUserLocale, &Self::mCDCPkid,
                                 &Self::mDevCPCPkid, &Self::mUserPkid);
    }
    static constexpr auto dump()
    {
        return CtiSig::dump("DevPkid=", &Self::mDevicePkid, " UserPkid = ", &Self::mUserPkid, " CDCPkid=", &Self::mCDCPkid,
                            " DevCPCPkid ", &Self::mDevCPCPkid, " DevLocale=", &Self::mDeviceUserLocale);
    }
};

class CtiDbChangeDeviceAddedByProfileAddedToCtrlListNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeDeviceAddedByProfileAddedToCtrlListNotify, SdlSignal, 0x8000)
    CCtiApiPKID mProfilePkid;
    CCtiApiPKID mUserPkid;
    CtiDBDeviceInfoLite mDeviceInfoLite;   // a device logged in with the profile
    static constexpr auto wire() { return CtiSig::raw<908>(&Self::mProfilePkid, &Self::mUserPkid, &Self::mDeviceInfoLite); }
    static constexpr auto dump()
    {
        return CtiSig::dump("ProfilePkid=", &Self::mProfilePkid, " UserPkid = ", &Self::mUserPkid, " DevName=",
                            CtiSig::at(&Self::mDeviceInfoLite, &CtiDBDeviceInfoLite::mDBDeviceName));
    }
};

class CtiDbChangeDeviceRemoveFromCtrlListNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeDeviceRemoveFromCtrlListNotify, SdlSignal, 0x8000)
    CCtiApiPKID mDevicePkid;
    CCtiApiPKID mUserPkid;
    static constexpr auto wire() { return CtiSig::raw<96>(&Self::mDevicePkid, &Self::mUserPkid); }
    static constexpr auto dump() { return CtiSig::dump("DevPkid=", &Self::mDevicePkid, " UserPkid = ", &Self::mUserPkid); }
};

// A profile that joined or left a user's control list.
struct CtiProfileCtrlListChange {
    CCtiApiPKID mProfilePkid;
    CCtiApiDeviceName mProfileName;
    CCtiApiPKID mUserPkid;
    static constexpr auto wire()
    {
        typedef CtiProfileCtrlListChange P;
        return CtiSig::raw<232>(&P::mProfilePkid, &P::mProfileName, &P::mUserPkid);
    }
    static constexpr auto dump()
    {
        typedef CtiProfileCtrlListChange P;
        return CtiSig::dump("ProfilePkid=", &P::mProfilePkid, " UserPkid = ", &P::mUserPkid, " ProfileName=", &P::mProfileName);
    }
};

class CtiDbChangeProfileAddedToCtrlListNotify : public SdlSignal, public CtiProfileCtrlListChange {
    CTI_SIGNAL(CtiDbChangeProfileAddedToCtrlListNotify, SdlSignal, 0x8000)
};

class CtiDbChangeProfileRemovedFromCtrlListNotify : public SdlSignal, public CtiProfileCtrlListChange {
    CTI_SIGNAL(CtiDbChangeProfileRemovedFromCtrlListNotify, SdlSignal, 0x8000)
};

class CtiDbChangeUserIdChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeUserIdChangedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mUserPkid;
    bool mbEndUser = false;   // false for an application user
    CCtiApiLoginUserId mOldUserId;
    CCtiApiLoginUserId mNewUserId;
    static constexpr auto wire()
    {
        return CtiSig::raw<1092>(&Self::mUserPkid, &Self::mbEndUser, &Self::mOldUserId, &Self::mNewUserId);
    }
    static constexpr auto dump() { return CtiSig::dump("Pkid=", &Self::mUserPkid, " EnUser=", &Self::mbEndUser); }
};

class CtiDbChangeUserRemovedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeUserRemovedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mUserPkid;
    CCtiApiLoginUserId mUserId;
    static constexpr auto wire() { return CtiSig::raw<568>(&Self::mUserPkid, &Self::mUserId); }
    static constexpr auto dump() { return CtiSig::dump("UserPkid = ", &Self::mUserPkid); }
};

class CtiDeviceEMLoginLogoutNotify : public SdlSignal {
    CTI_SIGNAL(CtiDeviceEMLoginLogoutNotify, SdlSignal, 0x800)
    CtiDBDeviceInfo mDeviceInfo;   // after the change
    CCtiApiPKID mUserPkid;
    static constexpr auto wire() { return CtiSig::raw<1068>(&Self::mDeviceInfo, &Self::mUserPkid); }
    static constexpr auto dump()
    {
        typedef CtiDBDeviceInfo D;
        return CtiSig::dump("DevPkid=", CtiSig::at(&Self::mDeviceInfo, &D::mDBpkID), " UserPkid=", &Self::mUserPkid,
                            " devName=", CtiSig::at(&Self::mDeviceInfo, &D::mDBDeviceName),
                            " EMProfilePkid=", CtiSig::at(&Self::mDeviceInfo, &D::mDBEMProfilePkId));
    }
};

// The remote destinations of a device just added. Travels without the header
// image; its stated size counts each entry's name and number in characters.
class CtiDbChangeUpdateRdInfoForDeviceAddedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeUpdateRdInfoForDeviceAddedNotify, SdlSignal, 0x80000000u)
    static constexpr bool kNoHeader = true;
    int32_t mRemoteDestinationCount = 0;
    CCtiApiPKID mDevicePkid;
    std::vector<CtiDBRemoteDestinationInfo> mRdInfo;
    uint32_t statedDataSize() const;
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<52>(&Self::mRemoteDestinationCount, &Self::mDevicePkid),
                            CtiSig::fields(CtiSig::CappedList<&Self::mRemoteDestinationCount, &Self::mRdInfo, kCtiUncapped>{}));
    }
};

// The lines of a device just added: at most 36, with no count before them.
class CtiDbChangeUpdateLineInfoForDeviceAddedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeUpdateLineInfoForDeviceAddedNotify, SdlSignal, 0x8000)
    static constexpr uint32_t kFixedSize = 49;   // the device key's image and the flag
    static constexpr uint32_t kLineImageSize = 2544;
    CtiDbChangeUpdateLineInfoForDeviceAddedNotify(const CCtiApiPKID& devicePkid, const std::vector<CtiDBLineInfo>& lines,
                                                  bool emDevice)
        : CtiDbChangeUpdateLineInfoForDeviceAddedNotify()
    {
        mDevicePkid = devicePkid;
        mDeviceLineInfo = lines;
        bEmDevice = emDevice;
    }
    CCtiApiPKID mDevicePkid;
    bool bEmDevice = false;
    std::vector<CtiDBLineInfo> mDeviceLineInfo;
    uint32_t statedDataSize() const
    {
        return SdlSignal::kHeaderSize + kFixedSize +
               kLineImageSize * static_cast<uint32_t>(std::min(mDeviceLineInfo.size(), kCtiMaxLinesPerPage));
    }
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<48>(&Self::mDevicePkid), CtiSig::raw<1>(&Self::bEmDevice),
                            CtiSig::fields(CtiSig::UncountedList<&Self::mDeviceLineInfo, kCtiMaxLinesPerPage>{}));
    }
    static constexpr auto dump() { return CtiSig::dump("DevPkid=", &Self::mDevicePkid, " EmDeviceInfo=", &Self::bEmDevice); }
};
