#pragma once
// Party descriptions of call events in the server's bounded strings, and the
// converters from the fixed API strings and records.

#include "CtiInterface/CtiInterface_BaseTypes.h"
#include "CtiInterface/CtiInterface_CommonTypes.h"

struct CTIURL {
    CtiApiUrlType urlType = CTI_NO_URL;
    CtiApiTransType transport = CTI_TRANSPORT_UNKNOWN;
    unsigned port = 0;
    CTISipUrlUser user;
    CTISipUrlHost host;
    bool operator==(const CTIURL&) const = default;
};

struct CTIHuntMemberInfo {
    CTILineDir mDn;
    CTIPartition mPartition;
    bool operator==(const CTIHuntMemberInfo&) const = default;
};

class CTIPartyInfo {
public:
    void setCTIPartyInfo(const CTILineDir& dn, const CTILineDir& unmodifiedDn, const CTIURL& url, bool numberPI,
                         const CTIPartition& partition, const CTILineDir& voiceMailbox, CCtiApiNumberType numberType,
                         const CTILineDirName& displayName, const CTIUnicodeLineDirName& unicodeDisplayName,
                         bool namePI, DBLTypeUserLocale userLocale);
    // Fills the description from a party number and a display name.
    void setFromApi(const CCtiApiPartyDnInfo& number, const CCtiApiPartyDisplayNameInfo& name);
    bool operator==(const CTIPartyInfo&) const = default;
    // Number, partition, presentation and name, for signal dumps.
    void dumpData(SdlDumpDataBuffer& b) const;

    bool mNumberPI = false;
    CCtiApiNumberType mNumberType = CtiNumberType_Unknown;
    bool mNamePI = false;
    DBLTypeUserLocale mUserLocale = USER_LOCALE_ENGLISH_UNITED_STATES;
    CTILineDir mDN;
    CTILineDir mUnmodifiedDN;
    CTIURL mURL;
    CTIPartition mPartition;
    CTILineDir mVoiceMailbox;
    CTILineDirName mDisplayName;
    CTIUnicodeLineDirName mUnicodeDisplayName;
};

class CTICallingPartyInfo : public CTIPartyInfo {
public:
    bool operator==(const CTICallingPartyInfo&) const = default;
    CtiApiPatternUsage mPath = 0;
    CTIDeviceName mDeviceName;
    CTILineDir mGlobalizedCgpn;
    CTIHuntMemberInfo mHuntMemberInfo;
};

class CTICalledPartyInfo : public CTIPartyInfo {
public:
    bool operator==(const CTICalledPartyInfo&) const = default;
    CtiApiPatternUsage mPath = 0;
    CTIDeviceName mDeviceName;
    CTIHuntMemberInfo mHuntMemberInfo;
};

class CTILastRedirectingPartyInfo : public CTIPartyInfo {};
class CTIOriginalCalledPartyInfo : public CTIPartyInfo {};
class CTIRedirectDestinationPartyInfo : public CTIPartyInfo {};

// Each takes the API text up to its NUL (the length word is not consulted)
// and cuts it to the CTI capacity.
CTILineDir GetCTILineDir(const CCtiApiString_CaseSensitive<49>& text);
CTIPartition GetCTIPartition(const CCtiApiString_CaseSensitive<64>& text);
CTILineDirName GetCTILineDirName(const CCtiApiString_CaseSensitive<99>& text);
CTIDeviceName GetCTIDeviceName(const CCtiApiString_CaseInSensitive<128>& text);
CTIUnicodeLineDirName GetCTIUnicodeLineDirName(const CCtiApiUnicodeString<99>& text);
// The transport is never carried over.
CTIURL GetCTIURL(const CCtiApiURL& url);
CTIHuntMemberInfo GetCTIHuntMemberInfo(const CtiApiHuntMemberInfo& member);
