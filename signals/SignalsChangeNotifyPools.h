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
    static constexpr auto wire()
    {
        return CtiSig::raw<156>(&Self::mDevicePoolPkId, &Self::mDevicePoolName, &Self::mZQGroupPkId, &Self::mUserLocale);
    }
    static constexpr auto dump()
    {
        return CtiSig::dump("Pkid=", &Self::mDevicePoolPkId, " Name=", &Self::mDevicePoolName,
                            " ZQGroupPkid = ", &Self::mZQGroupPkId, " Locale = ", &Self::mUserLocale);
    }
};

class CtiDbChangeDevicePoolDeletedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeDevicePoolDeletedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mDevicePoolPkid;
    static constexpr auto wire() { return CtiSig::raw<48>(&Self::mDevicePoolPkid); }
    static constexpr auto dump() { return CtiSig::dump("mDevicePoolPkid = ", &Self::mDevicePoolPkid); }
};

class CtiDbChangeZQGroupDeletedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeZQGroupDeletedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mZQGroupPkid;
    static constexpr auto wire() { return CtiSig::raw<48>(&Self::mZQGroupPkid); }
    static constexpr auto dump() { return CtiSig::dump("Pkid = ", &Self::mZQGroupPkid); }
};

class CtiDbChangeZQGroupMemberAddedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeZQGroupMemberAddedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mZQGroupMemberPkid;
    CCtiApiPKID mZQGroupPkid;
    CCtiApiPKID mZQPkid;   // the member's call-control server row
    int32_t mPriority = 0;
    CCtiApiDevicePoolName mNodeName;
    int32_t mNodeId = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<208>(&Self::mZQGroupMemberPkid, &Self::mZQGroupPkid, &Self::mZQPkid, &Self::mPriority,
                                &Self::mNodeName, &Self::mNodeId);
    }
    static constexpr auto dump()
    {
        return CtiSig::dump("ZQGrpMemPkid=", &Self::mZQGroupMemberPkid, " ZqGroupPkid=", &Self::mZQGroupPkid,
                            " ZQPkid=", &Self::mZQPkid, " Priority=", &Self::mPriority, " Node=", &Self::mNodeName,
                            " NodeId=", &Self::mNodeId);
    }
};

class CtiDbChangeZQGroupMemberDeletedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeZQGroupMemberDeletedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mZQGroupMemberPkid;
    static constexpr auto wire() { return CtiSig::raw<48>(&Self::mZQGroupMemberPkid); }
    static constexpr auto dump() { return CtiSig::dump("Pkid = ", &Self::mZQGroupMemberPkid); }
};

// Every dial rule, read afresh. Travels without the header image; its stated
// size is the header's.
class CtiDbADRChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbADRChangedNotify, SdlSignal, 0x8000)
    static constexpr bool kNoHeader = true;
    static constexpr uint32_t kDataSize = SdlSignal::kHeaderSize;
    uint32_t mCount = 0;   // the list's length
    std::vector<CtiADRInfo> mADRInfoList;
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<4>(&Self::mCount),
                            CtiSig::fields(CtiSig::CappedList<&Self::mCount, &Self::mADRInfoList, kCtiUncapped>{}));
    }
    static void dumpRules(auto& sink, const Self& s);
    static constexpr auto dump()
    {
        return CtiSig::dump(" TotalADRs = ", &Self::mCount, [](auto& sink, const Self& s) { dumpRules(sink, s); });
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
    static constexpr auto wire() { return CtiSig::raw<108>(&Self::mLDAPTable); }
    static constexpr auto dump() { return CtiSig::dump("LDAPTable=", &Self::mLDAPTable); }
};

// The header alone: the receiver reads the new values from the settings store.
class CertificateValidityCheckChangeNotify : public SdlSignal {
    CTI_SIGNAL(CertificateValidityCheckChangeNotify, SdlSignal, 0x80000000u)
};

class CtiDbChangeAutoPickupEnabledChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeAutoPickupEnabledChangedNotify, SdlSignal, 0x8000)
    bool mAutoCallPickupEnabled = false;
    static constexpr auto wire() { return CtiSig::raw<1>(&Self::mAutoCallPickupEnabled); }
    static constexpr auto bufferDump() { return CtiSig::dump("mAutoCallPickupEnabled=", &Self::mAutoCallPickupEnabled); }
};
