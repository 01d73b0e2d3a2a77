#pragma once
// The value records the caches keep: a device, a line appearance, a profile
// line, a voice-mail profile, a phone button, the common device and phone
// configurations and the device-list elements. They are plain values, copied
// whole into and out of the cache tables; texts are unbounded and cut only
// where they go into a fixed-capacity field.

#include <cctype>
#include <cstdint>
#include <string>

#include "CtiInterface/CtiHashMap.h"
#include "Utilities/ZQUtility.h"
#include "signals/ChangeNoticeTypes.h"
#include "signals/SignalsDbCache.h"

typedef std::string CTIDB_PkID;
typedef std::string CTIDB_DeviceName;
typedef std::string CTIDB_LineDir;
typedef std::string CTIDB_DisplayName;
typedef std::wstring CTIDB_UnicodeDisplayName;
typedef std::string CTIDB_Partition;
typedef std::wstring CTIDB_LoginUserId;
typedef std::string CTIDB_PhoneButtonLabel;
typedef uint32_t CTIDB_RecordingFlag;
typedef uint32_t DBLTypeModel;
typedef uint32_t DBLTypeDeviceProtocol;
typedef uint32_t DBLTypeOutboundCallRollover;

constexpr DeviceType DeviceNotDefined = kDeviceTypeNotDefined;
constexpr DBLTypeProduct PRODUCT_UNKNOWN = kProductNotIdentified;
constexpr DBLTypeDeviceProtocol DEVICE_PROTOCOL_NOT_SPECIFIED = 99;

// The text a pkid, voice-mail profile or search space holds for "none".
inline bool isNullPkid(const std::string& pkid) { return pkid.empty() || pkid == "NULL"; }

// Pattern usage of an intercom line as the database stores it, and as the
// line record keeps it.
constexpr uint32_t kIntercomPatternUsage = 13;
constexpr uint32_t kIntercomLineUsage = 1;

struct CtiDBAccessDeviceInfo {
    CTIDB_DeviceName mDBDeviceName;
    DeviceType mDBDeviceType = DeviceNotDefined;
    bool mDBHotelingFlag = false;
    uint32_t mDBDeviceId = 0;
    CTIDB_LoginUserId mDBLoginUserId;
    CTIDB_PkID mDBDevicePoolPkId;
    DBLTypeUserLocale mDeviceUserLocale = USER_LOCALE_ENGLISH_UNITED_STATES;
    CTIDB_PkID mCommonDevConfigPkId;
    CTIDB_PkID mCommonPhoneConfigPkId;
    CtiDeviceProtocolType mProtocol = CtiDeviceProtocolType_STATION;
    DBLTypeProduct mProduct = PRODUCT_UNKNOWN;
    bool mbDBDeviceRestricted = false;
    CTIDB_PkID mPhoneTemplatePkID;
    bool mbDNDStatus = false;
    CTIDB_PkID mDBEMProfilePkId;
    bool mDBMismatchedLoginFlag = false;
    uint32_t mDBEMBase = 0;
    DBLTypeOutboundCallRollover mOutboundCallRollOverMode = CtiOutboundCallRollOver_None;
    bool mbBIBEnabled = false;
    DBLTypeDNDOption mDNDOption = DND_OPTION_RINGER_OFF;
    CTIDB_PkID mEMPhoneTemplatePkID;
    bool mbIsVisitingDevice = false;
    DBLTypeIPAddressingMode mIpAddrMode = IPADDRESSINGMODE_IPV4_ONLY;
    CTIDB_PkID mRerouteCSS;
    bool operator==(const CtiDBAccessDeviceInfo&) const = default;
};

struct CtiDBAccessLineInfo {
    CtiDBAccessLineInfo() = default;
    CtiDBAccessLineInfo(CTIDB_PkID numPlanPkid, CTIDB_LineDir lineDir, CTIDB_DisplayName displayName,
                        CTIDB_UnicodeDisplayName unicodeDisplayName, CTI_UINT lineIdNumber, CTI_UINT maxNumCalls,
                        CTI_UINT lineInstance, CTI_UINT lineNPIndex, CTI_UINT busyTrigger, CTIDB_PkID partitionPkid,
                        CTIDB_Partition partition, bool dnRestricted, CTIDB_PkID cfwdAllCss, CTI_UINT autoAnswer,
                        CTI_UINT dnUsage, CTIDB_LineDir speeddialDn, CTIDB_DisplayName speeddialName,
                        CTIDB_UnicodeDisplayName unicodeSpeeddialName, CTIDB_RecordingFlag recordingFlag,
                        CTIDB_PkID cfwdAllsCss, CTI_UINT activationPolicy, CTIDB_PkID intercomDefDev,
                        CTIDB_LineDir pickupGroupDn, CTIDB_Partition pickupGroupPartition, CTIDB_DisplayName label,
                        CTIDB_UnicodeDisplayName unicodeLabel, CTIDB_PkID vmProfilePkid);

    CTIDB_PkID mNumPlanPkid;
    CTIDB_LineDir mLineDir;
    CTIDB_DisplayName mDisplayName;
    CTIDB_UnicodeDisplayName mUnicodeDisplayName;
    CTI_UINT mLineIdNumber = 0;
    CTI_UINT mMaxNumCalls = 0;
    CTI_UINT mLineInstance = 0;
    CTI_UINT mLineNPIndex = 0;
    CTI_UINT mBusyTrigger = 0;
    CTIDB_PkID mLinePartitionPkid;
    CTIDB_Partition mLinePartition;
    bool mDBDNRestricted = false;
    CTIDB_PkID mDBLineCFwdAllCSS;
    CTIDB_PkID mDBLineCFwdAllsCSS;
    CTI_UINT mtkCFACSSActivationPolicy = 0;
    CTI_UINT mAutoAnswer = 0;
    CTI_UINT mDNUsage = 0;
    CTIDB_LineDir mIntercomDBSpeeddialDN;
    CTIDB_DisplayName mIntercomDBSpeeddialName;
    CTIDB_UnicodeDisplayName mUnicodeIntercomDBSpeeddialName;
    CTIDB_RecordingFlag mRecordingFlag = 0;
    CTIDB_PkID mIntercomDefDevPkID;
    CTIDB_LineDir mPickupGroupDN;
    CTIDB_Partition mPickupGroupPartition;
    CTIDB_DisplayName mLabel;
    CTIDB_UnicodeDisplayName mUnicodeLabel;
    CTIDB_PkID mVMProfilePkid;

    bool isIntercom() const { return mDNUsage == kIntercomLineUsage; }
    bool operator==(const CtiDBAccessLineInfo&) const = default;
};

// A device record from a device as the procedures read it, with its
// locale and configuration keys; the IP addressing mode keeps its default.
CtiDBAccessDeviceInfo deviceRecordFrom(const CtiDBDeviceInfo& device, DBLTypeUserLocale locale,
                                       const CTIDB_PkID& commonDeviceConfigPkid,
                                       const CTIDB_PkID& commonPhoneConfigPkid);

// A line record from a line as the procedures read it; the device-numplan
// key, partition key and intercom fields stay as the caller sets them.
CtiDBAccessLineInfo lineRecordFrom(const CtiDBLineInfo& line);
// The same with the partition key, the intercom default device and speed
// dial the line carries: the whole record a notice or a fill row gives.
CtiDBAccessLineInfo fullLineRecordFrom(const CtiDBLineInfo& line);

struct CtiDBVoiceMailProfileInfo {
    CTIDB_LineDir mVMPilotDir;
    CTIDB_PkID mVMPilotPkid;
    bool operator==(const CtiDBVoiceMailProfileInfo&) const = default;
};

struct CtiDBAccessPhoneButtonInfo {
    CTIDB_PkID mPBPkid;
    uint32_t mPBIndex = 0;
    uint32_t mPBFeature = 0;
    CTIDB_PhoneButtonLabel mPBLabel;
    bool operator==(const CtiDBAccessPhoneButtonInfo&) const = default;
};

struct CtiDBAccessProfileLineInfo {
    CTIDB_PkID mDevNumPlanPkid;
    uint32_t mLineIdNumber = 0;   // the profile line id
    uint32_t mMaxNumCalls = 0;
    uint32_t mBusyTrigger = 0;
    bool operator==(const CtiDBAccessProfileLineInfo&) const = default;
};

struct CtiDBAccessCommonDeviceInfo {
    uint32_t mUserLocale = 0;
    uint32_t mIpAddrMode = 0;
    bool operator==(const CtiDBAccessCommonDeviceInfo&) const = default;
};

struct CtiDBAccessCPCInfo {
    uint32_t mDNDOption = 0;
    bool operator==(const CtiDBAccessCPCInfo&) const = default;
};

typedef std::string CTIDB_RdDPkId;
typedef std::string CTIDB_RemoteDestinationNumber;
typedef std::wstring CTIDB_RemoteDestinationName;

// One remote destination of a CTI remote device; its own pkid and its
// device's are the keys of the tables that hold it.
struct CtiDBAccessRDInfo {
    CTIDB_RdDPkId mRdDPkid;
    CTIDB_RemoteDestinationNumber mRemoteDestinationNumber;
    bool mIsActiveRD = false;
    CTIDB_RemoteDestinationName mRemoteDestinationName;
    bool operator==(const CtiDBAccessRDInfo&) const = default;
};

struct CtiDBAccessDeviceInfoLite {
    CTIDB_DeviceName mDBDeviceName;
    CTIDB_PkID mDBDevicePkId;
    bool mbDBDeviceRestricted = false;
    bool operator==(const CtiDBAccessDeviceInfoLite&) const = default;
};

// A controlled device with the call-control nodes of its pool's group, in
// group priority order; places without a server hold 0.
struct CtiDBAccessDeviceInfoLiteWithDP : CtiDBAccessDeviceInfoLite {
    static constexpr int kPoolNodes = 5;
    CtiDBAccessDeviceInfoLiteWithDP() = default;
    CtiDBAccessDeviceInfoLiteWithDP(CTIDB_DeviceName name, CTIDB_PkID pkid, bool restricted,
                                    const unsigned long (&nodes)[kPoolNodes]);
    unsigned long mNodeId[kPoolNodes] = {};
};

// Device names compare and hash upper-cased (CTIDB_DeviceNameEq and
// CTIDB_DeviceNameHash of CtiInterface/CtiHashMap.h), so a name finds its
// device in any letter case while the stored key keeps its own.

// The database's protocol codes and the CTI protocol values.
CtiDeviceProtocolType ConvertToCtiProtocolType(DBLTypeDeviceProtocol protocol);
DBLTypeDeviceProtocol ConvertToDBProtocolType(CtiDeviceProtocolType protocol);

// The guarded C-string copy: a null target does nothing, a null source
// gives the empty text, a count of 0 copies the whole text with its end.
void ctismartstrcpy(char* target, const char* source, int count);
