#pragma once
// Records of devices, lines, profiles, phone templates, remote destinations
// and dial rules as the database procedures read them, and the requests of
// the remote-destination and pickup-group writes. The signals that carry
// them hold these records as their payload.

#include <cstdint>
#include <string>
#include <vector>

#include "CtiInterface/CtiDeviceLineInfo.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "CtiInterface/DbTypes.h"
#include "Utilities/ZQUtility.h"

// One line of a device or of the profile logged in on it.
struct CtiDBLineInfo {
    CCtiApiPKID mDevNumPlanPkid;
    CCtiApiPKID mLinePkid;
    CCtiApiPKID mLinePartitionPkid;
    CCtiApiPartition mLinePartition;
    CCtiApiPKID mLineCallFwdCSS;
    CCtiApiPKID mLineCallFwdsCSS;
    uint32_t mtkCFACSSActivationPolicy = 0;
    CCtiApiPKID mIntercomDefDevPkid;
    CtiLineData mLineInfo;
};

struct CtiDBRemoteDestinationInfo {
    CCtiApiPKID mRdPkid;
    CCtiApiPKID mRdDPkid;
    CtiRemoteDestinationData mRdInfo;
};

struct CtiDBDeviceInfo {
    DeviceType mDBDeviceType = 0;
    bool mDBHotelingFlag = false;
    uint32_t mDBDeviceId = 0;
    CCtiApiLoginUserId mDBLoginUserId;
    CCtiApiPKID mDBDevicePoolPkId;
    CCtiApiDeviceName mDBDeviceName;
    CCtiApiPKID mDBpkID;
    CtiDeviceProtocolType mProtocol = CtiDeviceProtocolType_None;
    uint32_t mProduct = 0;
    bool mbDBDeviceRestricted = false;
    CCtiApiPKID mPhoneTemplatePkID;
    bool mbDNDStatus = false;
    CCtiApiPKID mDBEMProfilePkId;
    bool mDBMismatchedLoginFlag = false;
    uint32_t mDBEMBase = 0;
    uint32_t mOutboundCallRollOverMode = 0;
    bool mbBIBEnabled = false;
    _DBLTypeDNDOption_ mDNDOption = DND_OPTION_RINGER_OFF;
    CCtiApiPKID mEMPhoneTemplatePkID;
    _DBLTypeIPAddressingMode_ mIpAddrMode = IPADDRESSINGMODE_IPV4_ONLY;
    bool mbDBIsVisitingDevice = false;
    CCtiApiPKID mRerouteCSS;
    uint32_t mDBMaxPorts = 0;
    uint32_t mDBMaxCallsSupported = 0;
};

// A phone on which a profile is logged in, with the user logged in.
struct CtiDBDeviceInfoLite {
    CCtiApiDeviceName mDBDeviceName;
    CCtiApiPKID mDBDevicePkid;
    DeviceType mDBDeviceType = 0;
    uint32_t mDBDeviceId = 0;
    CCtiApiLoginUserId mDBLoginUserId;
    CCtiApiPKID mDBLoginUserPkid;
    CCtiApiPKID mDBEMProfilePkId;
    bool mbDBIsVisitingDevice = false;
};

// A device whose do-not-disturb status changed.
struct CtiDbDNDInfo {
    CCtiApiPKID mDevicePkid;
    CCtiApiDeviceName mDeviceName;
};

// One application dial rule.
struct CtiADRInfo {
    CCtiApiPKID mPkid;
    int32_t mNumDigitsToMatch = 0;
    int32_t mNumDigitsToRemove = 0;
    int32_t mPriority = 0;
    std::string mName;
    std::string mNumBeginWith;
    std::string mPrefix;
};

struct CtiDBPhoneButtonInfo {
    CCtiApiPKID mPBPkid;
    uint32_t mPBIndex = 0;
    uint32_t mPBFeature = 0;
    std::string mPBLabel;
};

// Phone-button features and pattern usages the procedures tell apart.
enum : uint32_t {
    FEATURE_LINE = 9,
    FEATURE_INTERCOM = 23,
    PATTERN_CONF = 1,
    PATTERN_DEVICE = 2,
    PATTERN_DEVICE_INTERCOM = 13,
    SUPPORTS_FEATURE_EXTENSION_MOBILITY = 15,
    SUPPORTS_FEATURE_MULTIPLE_CALL_DISPLAY = 30,
    CLASS_EMCC = 249,
};

// Which device a reader by condition reads: the device whose name matches
// without regard to case, or whose key matches. Both are bound values.
struct CtiDBDeviceSelection {
    CCtiApiDeviceName mDeviceName;
    CCtiApiPKID mDevicePkid;
};

// Payloads of the remote-destination requests and indication.
struct CtiDbAddRemoteDestinationMsg {
    uint32_t mTransactionId = 0;
    CCtiApiDeviceName mCtiRemoteDeviceName;
    CCtiApiRemoteDestinationNumber mRemoteDestinationNumber;
    CCtiApiRemoteDestinationName mRemoteDestinationName;
    bool mIsActiveRd = false;
};

struct CtiDbUpdateRemoteDestinationMsg : CtiDbAddRemoteDestinationMsg {
    CCtiApiRemoteDestinationNumber mNewRemoteDestinationNumber;
};

struct CtiDbRemoveRemoteDestinationMsg {
    CCtiApiDeviceName mCtiRemoteDeviceName;
    CCtiApiRemoteDestinationNumber mRemoteDestinationNumber;
};

struct CtiDbResetIsActiveRdMsg {
    CCtiApiDeviceName mDeviceName;
    uint32_t mTransactionId = 0;
};

// A pickup-group alert subscription to set or clear; an empty number
// clears every subscription of the node.
struct DbPickupGroupUpdtMsg {
    bool subscription = false;
    CCtiApiCtiLineDir dn;
    CCtiApiPartition dnPartition;
};
