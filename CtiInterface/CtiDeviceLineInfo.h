/*
 * Plain value records that nest: line and remote destination entries sit in vectors inside
 * CtiDeviceAndLineInfoMsg, and two outer messages wrap that one with either request data or
 * process ids. Numbers, flags and the status have defaults, and the records compare member by
 * member.
 */
#pragma once
// Records of one device with its lines and remote destinations, as the
// device-and-line information events carry them.

#include <vector>

#include "CtiInterface/CtiEnum.h"
#include "CtiInterface/CtiInterface_CommonTypes.h"
#include "Sdl/runtime/SdlProcessId.h"

struct CtiLineData {
    CTI_UINT lineIdNumber = 0;
    CTI_UINT maxNumCalls = 0;
    CTI_UINT lineInstance = 0;
    CTI_UINT busyTrigger = 0;
    bool dnRestrict = false;
    CTI_UINT dnAutoAnswer = 0;
    CTI_UINT dnUsage = 0;
    CTI_UINT recordingFlag = 0;
    CCtiApiCtiLineDir lineDir;
    CCtiApiLineDirName lineDisplayName;
    CCtiApiUnicodeLineDirName unicodeLineDisplayName;
    CCtiApiPartition linePartition;
    CCtiApiIntercomSpeeddial intercomSpeeddial;
    CCtiApiCtiLineDir pickupGroupDN;
    CCtiApiPartition pickupGroupPartition;
    CCtiApiLineDirName lineLabel;
    CCtiApiUnicodeLineDirName unicodeLineLabel;
    CCtiApiCtiLineDir lineVMPilot;
    CTI_UINT lineNPIndex = 0;
    CCtiApiPKID lineVMProfile;
    // A member added above joins the comparison by itself, but its type must have an equality
    // operator.
    bool operator==(const CtiLineData&) const = default;
};

struct CtiRemoteDestinationData {
    bool isActiveRD = false;
    CCtiApiRemoteDestinationName remoteDestinationName;
    CCtiApiRemoteDestinationNumber remoteDestinationNumber;
    bool operator==(const CtiRemoteDestinationData&) const = default;
};

struct CtiRequestCompletedMsg {
    CTI_UINT32 mRequestId = 0;
    CTI_UINT32 mResult = 0;
    bool operator==(const CtiRequestCompletedMsg&) const = default;
};
// Adds no members, only a distinct type; comparison falls back to the base and looks at id and
// result alone.
struct CtiProviderGetAllDevicesAndLinesCompletedMsg : CtiRequestCompletedMsg {};
struct CtiProviderGetSingleDeviceAndLinesCompletedMsg : CtiRequestCompletedMsg {};

// Bits of mEventContent.
enum : CTI_UINT {
    // Each value is a separate bit, so contents combine: static data with lines is 0x1 | 0x8 =
    // 0x9.
    CtiDeviceContent_Static = 0x1,
    CtiDeviceContent_Dynamic = 0x2,
    CtiDeviceContent_Registration = 0x4,
    CtiDeviceContent_Lines = 0x8,
    CtiDeviceContent_RemoteDestinations = 0x10,
};

#define CtiDeviceRegistrationStatus_VALUES(X)                                              \
    X(CtiDeviceRegistrationStatus_Unknown, 0) X(CtiDeviceRegistrationStatus_Registered, 1) \
    X(CtiDeviceRegistrationStatus_Unregistered, 2)
// Produces both the enum and its name table from the list above, so a new status is added only
// there.
CTI_ENUM(CtiDeviceRegistrationStatus, CtiDeviceRegistrationStatus_VALUES)

struct CtiDeviceAndLineInfoMsg {
    CCtiApiDeviceName mDeviceName;
    CTI_UINT mEventContent = 0;
    CtiDeviceRegistrationStatus mRegistrationStatus = CtiDeviceRegistrationStatus_Unknown;
    CTI_UINT mTotalLines = 0;
    // Stored separately from mLineInfo; nothing in this struct keeps the count equal to the
    // vector's size.
    CTI_UINT mLineCount = 0;
    CTI_UINT mRDCount = 0;
    bool mbMoreLines = false;
    CCtiApiDeviceInfoDynamic mDeviceInfoDynamic;
    CCtiApiDeviceRegistrationInfo mDeviceRegistrationInfo;
    // Declared in this order so the remote destinations are released first.
    std::vector<CtiLineData> mLineInfo;
    std::vector<CtiRemoteDestinationData> mRemoteDestinationInfo;
    // The vectors compare in order, so the same lines in another sequence make the messages
    // unequal.
    bool operator==(const CtiDeviceAndLineInfoMsg&) const = default;
};

struct CtiDeviceLineInfoNotifyMsg {
    CTI_UINT32 mRequestId = 0;
    CTI_UINT32 mEventStatusCode = 0;
    CtiDeviceAndLineInfoMsg mDeviceAndLineInfoMsg;
    bool operator==(const CtiDeviceLineInfoNotifyMsg&) const = default;
};

// Its nested message has the same member name as in CtiDeviceLineInfoNotifyMsg, so generic code
// can read either.
struct CtiDeviceRegisterEventWithLineInfoMsg {
    SdlProcessId mStationPid;
    SdlProcessId mCtiHandlerPid;
    CTI_UINT32 mLoginStatus = 0;
    CtiDeviceAndLineInfoMsg mDeviceAndLineInfoMsg;
    bool operator==(const CtiDeviceRegisterEventWithLineInfoMsg&) const = default;
};
