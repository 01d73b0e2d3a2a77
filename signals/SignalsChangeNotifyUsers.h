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
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<1216>(&S::mDevicePkid, &S::mDeviceInfo, &S::mDeviceUserLocale, &S::mCDCPkid,
                                 &S::mDevCPCPkid, &S::mUserPkid);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("DevPkid=", &S::mDevicePkid, " UserPkid = ", &S::mUserPkid, " CDCPkid=", &S::mCDCPkid,
                            " DevCPCPkid ", &S::mDevCPCPkid, " DevLocale=", &S::mDeviceUserLocale);
    }
};

class CtiDbChangeDeviceAddedByProfileAddedToCtrlListNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeDeviceAddedByProfileAddedToCtrlListNotify, SdlSignal, 0x8000)
    CCtiApiPKID mProfilePkid;
    CCtiApiPKID mUserPkid;
    CtiDBDeviceInfoLite mDeviceInfoLite;   // a device logged in with the profile
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<908>(&S::mProfilePkid, &S::mUserPkid, &S::mDeviceInfoLite); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("ProfilePkid=", &S::mProfilePkid, " UserPkid = ", &S::mUserPkid, " DevName=",
                            CtiSig::at(&S::mDeviceInfoLite, &CtiDBDeviceInfoLite::mDBDeviceName));
    }
};

class CtiDbChangeDeviceRemoveFromCtrlListNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeDeviceRemoveFromCtrlListNotify, SdlSignal, 0x8000)
    CCtiApiPKID mDevicePkid;
    CCtiApiPKID mUserPkid;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<96>(&S::mDevicePkid, &S::mUserPkid); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("DevPkid=", &S::mDevicePkid, " UserPkid = ", &S::mUserPkid); }
};

// A profile that joined or left a user's control list.
struct CtiProfileCtrlListChange {
    CCtiApiPKID mProfilePkid;
    CCtiApiDeviceName mProfileName;
    CCtiApiPKID mUserPkid;
    template <class S = CtiProfileCtrlListChange> static constexpr auto wire()
    {
        typedef S P;
        return CtiSig::raw<232>(&P::mProfilePkid, &P::mProfileName, &P::mUserPkid);
    }
    template <class S = CtiProfileCtrlListChange> static constexpr auto dump()
    {
        typedef S P;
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
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<1092>(&S::mUserPkid, &S::mbEndUser, &S::mOldUserId, &S::mNewUserId);
    }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("Pkid=", &S::mUserPkid, " EnUser=", &S::mbEndUser); }
};

class CtiDbChangeUserRemovedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeUserRemovedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mUserPkid;
    CCtiApiLoginUserId mUserId;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<568>(&S::mUserPkid, &S::mUserId); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("UserPkid = ", &S::mUserPkid); }
};

class CtiDeviceEMLoginLogoutNotify : public SdlSignal {
    CTI_SIGNAL(CtiDeviceEMLoginLogoutNotify, SdlSignal, 0x800)
    CtiDBDeviceInfo mDeviceInfo;   // after the change
    CCtiApiPKID mUserPkid;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<1068>(&S::mDeviceInfo, &S::mUserPkid); }
    template <class S = Self> static constexpr auto dump()
    {
        typedef CtiDBDeviceInfo D;
        return CtiSig::dump("DevPkid=", CtiSig::at(&S::mDeviceInfo, &D::mDBpkID), " UserPkid=", &S::mUserPkid,
                            " devName=", CtiSig::at(&S::mDeviceInfo, &D::mDBDeviceName),
                            " EMProfilePkid=", CtiSig::at(&S::mDeviceInfo, &D::mDBEMProfilePkId));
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
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<52>(&S::mRemoteDestinationCount, &S::mDevicePkid),
                            CtiSig::fields(CtiSig::CappedList<&S::mRemoteDestinationCount, &S::mRdInfo, kCtiUncapped>{}));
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
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<48>(&S::mDevicePkid), CtiSig::raw<1>(&S::bEmDevice),
                            CtiSig::fields(CtiSig::UncountedList<&S::mDeviceLineInfo, kCtiMaxLinesPerPage>{}));
    }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("DevPkid=", &S::mDevicePkid, " EmDeviceInfo=", &S::bEmDevice); }
};
