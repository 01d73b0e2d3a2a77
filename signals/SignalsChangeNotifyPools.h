#pragma once
// Change notices of cluster-wide settings: device pools, call-control groups
// and their members, application dial rules, the directory (LDAP)
// configuration, and the certificate-check and auto-pickup service parameters.

#include "signals/ChangeNoticeTypes.h"

class CtiDbChangeDevicePoolUpdatedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeDevicePoolUpdatedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mDevicePoolPkId;
    CCtiApiDevicePoolName mDevicePoolName;
    CCtiApiPKID mZQGroupPkId;
    DBLTypeUserLocale mUserLocale = static_cast<DBLTypeUserLocale>(0);
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<156>(&S::mDevicePoolPkId, &S::mDevicePoolName, &S::mZQGroupPkId, &S::mUserLocale);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Pkid=", &S::mDevicePoolPkId, " Name=", &S::mDevicePoolName,
                            " ZQGroupPkid = ", &S::mZQGroupPkId, " Locale = ", &S::mUserLocale);
    }
};

class CtiDbChangeDevicePoolDeletedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeDevicePoolDeletedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mDevicePoolPkid;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<48>(&S::mDevicePoolPkid); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("mDevicePoolPkid = ", &S::mDevicePoolPkid); }
};

class CtiDbChangeZQGroupDeletedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeZQGroupDeletedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mZQGroupPkid;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<48>(&S::mZQGroupPkid); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("Pkid = ", &S::mZQGroupPkid); }
};

class CtiDbChangeZQGroupMemberAddedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeZQGroupMemberAddedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mZQGroupMemberPkid;
    CCtiApiPKID mZQGroupPkid;
    CCtiApiPKID mZQPkid;   // the member's call-control server row
    int32_t mPriority = 0;
    CCtiApiDevicePoolName mNodeName;
    int32_t mNodeId = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<208>(&S::mZQGroupMemberPkid, &S::mZQGroupPkid, &S::mZQPkid, &S::mPriority,
                                &S::mNodeName, &S::mNodeId);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("ZQGrpMemPkid=", &S::mZQGroupMemberPkid, " ZqGroupPkid=", &S::mZQGroupPkid,
                            " ZQPkid=", &S::mZQPkid, " Priority=", &S::mPriority, " Node=", &S::mNodeName,
                            " NodeId=", &S::mNodeId);
    }
};

class CtiDbChangeZQGroupMemberDeletedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeZQGroupMemberDeletedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mZQGroupMemberPkid;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<48>(&S::mZQGroupMemberPkid); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("Pkid = ", &S::mZQGroupMemberPkid); }
};

// Every dial rule, read afresh. Travels without the header image; its stated
// size is the header's.
class CtiDbADRChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbADRChangedNotify, SdlSignal, 0x8000)
    static constexpr bool kNoHeader = true;
    static constexpr uint32_t kDataSize = SdlSignal::kHeaderSize;
    uint32_t mCount = 0;   // the list's length
    std::vector<CtiADRInfo> mADRInfoList;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<4>(&S::mCount),
                            CtiSig::fields(CtiSig::CappedList<&S::mCount, &S::mADRInfoList, kCtiUncapped>{}));
    }
    static void dumpRules(auto& sink, const Self& s);
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(" TotalADRs = ", &S::mCount, [](auto& sink, const Self& s) { dumpRules(sink, s); });
    }
};

inline void CtiDbADRChangedNotify::dumpRules(auto& sink, const Self& s)
{
    typedef CtiADRInfo A;
    static constexpr auto rule =
        CtiSig::dump(" Name=", &A::mName, ",BeginWith=", &A::mNumBeginWith, ",DigitsToMatch=", &A::mNumDigitsToMatch,
                     ",DigitsToRemove=", &A::mNumDigitsToRemove, ",Prefix=", &A::mPrefix, ",Priority=", &A::mPriority);
    uint64_t number = 0;
    for (const CtiADRInfo& r : s.mADRInfoList) {
        sink.text(" ADR[");
        sink.u(++number);
        sink.text("]=");
        rule.put(sink, r);
    }
}

class CtiDbLDAPConfigNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbLDAPConfigNotify, SdlSignal, 0x8000)
    CCtiApiTableName mLDAPTable;   // "ldapauthentication" or "ldapauthenticationhost"
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<108>(&S::mLDAPTable); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("LDAPTable=", &S::mLDAPTable); }
};

// The header alone: the receiver reads the new values from the settings store.
class CertificateValidityCheckChangeNotify : public SdlSignal {
    CTI_SIGNAL(CertificateValidityCheckChangeNotify, SdlSignal, 0x80000000u)
};

class CtiDbChangeAutoPickupEnabledChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeAutoPickupEnabledChangedNotify, SdlSignal, 0x8000)
    bool mAutoCallPickupEnabled = false;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<1>(&S::mAutoCallPickupEnabled); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("mAutoCallPickupEnabled=", &S::mAutoCallPickupEnabled); }
};
