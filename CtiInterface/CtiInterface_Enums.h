#pragma once
// Value enumerations of the CTI interface. Their numbering is part of the
// client protocol: values from call control are passed on unchanged, so
// every enumeration is a 32-bit type that also carries values not listed.

#include <cstdint>

enum CtiCallState : uint32_t {
    CtiUnknownState = 0, CtiIdleState = 1, CtiOfferingState = 2, CtiAcceptedState = 3, CtiDialtoneState = 4,
    CtiDialingState = 5, CtiRingbackState = 6, CtiBusyState = 7, CtiConnectedState = 8, CtiProceedingState = 9,
    CtiOnholdState = 10, CtiOnholdPendingState = 11, CtiTransferOnHoldState = 12, CtiTransferOnholdPendingState = 13,
    CtiDisconnectedState = 14, CtiCallWaitingState = 15, CtiRemoteInUseState = 16, CtiProgressingState = 17,
    CtiWhisperState = 18,
};

enum CtiEndpointType : uint32_t {
    CtiEndpointType_Unknown = 0, CtiEndpointType_In_Cluster = 1, CtiEndpointType_Ext = 2, CtiEndpointType_ServerCall = 3,
};

enum CtiApiCallSelectStatus : uint32_t {
    CtiCallSelectStatus_None = 0, CtiCallSelectStatus_SelectedLocal = 1, CtiCallSelectStatus_SelectedRemote = 2,
};

enum CtiOverallCallSecurityStatus : uint32_t {
    CtiOverallCallSecurityStatus_Unknown = 0, CtiOverallCallSecurityStatus_NotAuthenticated = 1,
    CtiOverallCallSecurityStatus_Authenticated = 2, CtiOverallCallSecurityStatus_Encrypted = 3,
};

enum CtiIpAddrMode : uint32_t {
    DeviceIpAddrMode_ipv4 = 0, DeviceIpAddrMode_ipv6 = 1, DeviceIpAddrMode_ipv4_v6 = 2, DeviceIpAddrMode_unknown = 3,
    DeviceIpAddrMode_unknown_ANATRed = 4,
};

enum CtiApiOutOfServiceReason : uint32_t {
    CtiOutOfServiceReason_Unknown = 0, CtiOutOfServiceReason_DorvaneFailure = 1,
    CtiOutOfServiceReason_ReHomeToHigherPriorityZQ = 2, CtiOutOfServiceReason_NoDorvaneAvailable = 3,
    CtiOutOfServiceReason_DeviceFailure = 4, CtiOutOfServiceReason_DeviceUnregistered = 5,
    CtiOutOfServiceReason_VoltmarkPowerSavePlus = 6,
};

enum CtiApiHuntListCallClearedAtMember : uint32_t {
    CtiApiHuntListCallClearedAtMember_NotApplicable = 0, CtiApiHuntListCallClearedAtMember_NonLastMember = 1,
    CtiApiHuntListCallClearedAtMember_LastMember = 2,
};

// Bits of CtiApiCallAttributeTypes.
enum CtiApiCallAttribute : uint32_t {
    CtiApiCallAttribute_Normal = 0, CtiApiCallAttribute_Int1 = 1, CtiApiCallAttribute_Int2 = 2,
    CtiApiCallAttribute_SilentMonitorCall = 4, CtiApiCallAttribute_SilentMonitorCall_Target = 8,
    CtiApiCallAttribute_RecordedCall = 16, CtiApiCallAttribute_ChaperoneCall = 32,
    CtiApiCallAttribute_CallForwardAllSet = 64, CtiApiCallAttribute_CallForwardAllClear = 128,
    CtiApiCallAttribute_WhisperMonitorCall = 256, CtiApiCallAttribute_WhisperMonitorCall_Target = 512,
    CtiApiCallAttribute_BIBCall = 1024, CtiApiCallAttribute_ServerCall = 2048,
    CtiApiCallAttribute_SendMediaToBIBCall = 4096, CtiApiCallAttribute_DVOCall = 8192,
    CtiApiCallAttribute_Persist = 16384, CtiApiCallAttribute_AnnouncementCall = 32768,
    CtiApiCallAttribute_NuRDCall = 65536,
};
typedef uint32_t CtiApiCallAttributeTypes;

enum CtiCallReason : uint32_t {
    CtiReasonDirectCall = 1,
    CtiReasonTransferredCall = 2,
    CtiReasonForwardNoAnswer = 3,
    CtiReasonForwardBusy = 4,
    CtiReasonForwardAll = 5,
    CtiReasonRedirect = 6,
    CtiReasonBlindTransfer = 7,
    CtiReasonC8 = 8,
    CtiReasonC9 = 9,
    CtiReasonPark = 10,
    CtiReasonCallPickup = 11,
    CtiReasonNormal = 12,
    CtiReasonForward = 13,
    CtiReasonMeetMeC = 14,
    CtiReasonParkReminder = 15,
    CtiReasonUnPark = 16,
    CtiReasonTransferFailed = 17,
    CtiReasonC18 = 18,
    CtiReasonBlindTransferFailed = 19,
    CtiReasonBarge = 20,
    CtiReasonImmediateDivert = 21,
    CtiReasonFAC_CMC = 22,
    CtiReasonPathReplacement = 23,
    CtiReasonRefer = 24,
    CtiReasonReplaces = 25,
    CtiReasonDVNRedirection = 26,
    CtiReasonDirectedCallPark = 27,
    CtiReasonDirectedParkReminder = 28,
    CtiReasonDirectedUnPark = 29,
    CtiReasonTalkback = 30,
    CtiReasonCallMonitoring = 31,
    CtiReasonRecording = 32,
    CtiReasonMobility = 33,
    CtiReasonMobilityIVR = 34,
    CtiReasonMobilityCellPickup = 35,
    CtiReasonMobilityHandIn = 36,
    CtiReasonMobilityHandOut = 37,
    CtiReasonMobilityFollowMe = 38,
    CtiReasonClickToC = 39,
    CtiReasonForwardNoRetrieve = 40,
    CtiReasonSwap = 41,
    CtiReasonExt = 42,
    CtiReasonSAF_CCD_PSTNFailover = 43,
    CtiReasonSendMediaToBIB = 44,
    CtiReasonQueue = 45,
    CtiReasonDeQueue = 46,
    CtiReasonDeQueueTimerExpired = 47,
    CtiReasonDeQueueAgentsBusy = 48,
    CtiReasonDeQueueAgentsUnavailable = 49,
    CtiReasonPlayAnnouncement = 50,
    CtiReasonUnknown = 99,
};
typedef CtiCallReason CtiApiCallReason;

// Q.850 causes, precedence and bandwidth causes, call-control causes, and SIP
// final responses (top byte: the response, low byte: its Q.850 cause).
enum CtiCallStateChangeCause : uint32_t {
    CtiCauseNoError = 0,
    CtiUnallocatedNumber = 1,
    CtiNoRouteToTransitNet = 2,
    CtiNoRouteToDDestination = 3,
    CtiSendSpecialInformationTone = 4,
    CtiChanUnacceptable = 6,
    CtiCallBeingDelivered = 7,
    CtiPreemptNoReuse = 8,
    CtiPreemptForReuse = 9,
    CtiNormalCallClearing = 16,
    CtiUserBusy = 17,
    CtiNoUserResponding = 18,
    CtiNoAnswerFromUser = 19,
    CtiSubscriberAbsent = 20,
    CtiCallRejected = 21,
    CtiNumberChanged = 22,
    CtiExchangeRoutingError = 25,
    CtiNonSelectedUserClearing = 26,
    CtiDDestinationOutOfOrder = 27,
    CtiInvalidNumberFormat = 28,
    CtiFacilityRejected = 29,
    CtiResponseToStatusEnquiry = 30,
    CtiNormalUnspecified = 31,
    CtiNoCircAvail = 34,
    CtiNetOutOfOrder = 38,
    CtiTemporaryFailure = 41,
    CtiSwitchingEquipmentCongestion = 42,
    CtiAccessInformationDiscarded = 43,
    CtiReqCircNAvail = 44,
    CtiPrecedenceCallBlocked = 46,
    CtiResourcesNAvail = 47,
    CtiQualOfServNAvail = 49,
    CtiReqFacilityNotSubscribed = 50,
    CtiServOpOutgoingBarred = 53,
    CtiIncomingCallBarred = 54,
    CtiBCNAuthorized = 57,
    CtiBCNPresentlyAvail = 58,
    CtiServNotAvailUnspecified = 63,
    CtiBearerCapNImpl = 65,
    CtiChanTypeNImpl = 66,
    CtiReqFacilityNImpl = 69,
    CtiOnlyRDIBearerCapAvail = 70,
    CtiServOrOptNAvailOrImpl = 79,
    CtiInvalidCallRefValue = 81,
    CtiIdentifiedChanDoesNotExist = 82,
    CtiSuspCallButNotThisOne = 83,
    CtiCallIdInUse = 84,
    CtiNoCallSuspended = 85,
    CtiReqCallIdHasBeenCleared = 86,
    CtiIncompatableDDestination = 88,
    CtiDestNumMissAndDCNotSub = 90,
    CtiInvalidTransitNetSel = 91,
    CtiInvalidMessageUnspecified = 95,
    CtiMandatoryIeMissing = 96,
    CtiMsgTypeNImpl = 97,
    CtiMsgTypeNCompatWCS = 98,
    CtiIENImpl = 99,
    CtiInvalidIeContents = 100,
    CtiMsgNCompatableWCS = 101,
    CtiRecoveryOnTimerExpiry = 102,
    CtiProtocolErrorUnspecified = 111,
    CtiPrecedenceLevelExceeded = 122,
    CtiDeviceNotPreemptable = 123,
    CtiOutOfBandwidth = 125,
    CtiInterworkingUnspecified = 127,
    CtiPrecedenceOutOfBandwidth = 129,
    CtiRedirected = 200,
    CtiCauseKind4 = 0x00040000,
    CtiCallSplit = 0x00060000,
    CtiDropCauseKind7 = 0x00070000,
    CtiDvnSip400BadRequest = 0x01000029,
    CtiDvnSip401Unauthorized = 0x02000015,
    CtiDvnSip402PaymentRequired = 0x03000015,
    CtiDvnSip403Forbidden = 0x04000015,
    CtiDvnSip404NotFound = 0x05000001,
    CtiDvnSip405MethodNotAllowed = 0x0600003F,
    CtiDvnSip406NotAcceptable = 0x0700004F,
    CtiDvnSip407ProxyAuthenticationRequired = 0x08000015,
    CtiDvnSip408RequestTimeout = 0x09000066,
    CtiDvnSip410Gone = 0x0B000016,
    CtiDvnSip411LengthRequired = 0x0C00007F,
    CtiDvnSip413RequestEntityTooLong = 0x0E00007F,
    CtiDvnSip414RequestUriTooLong = 0x0F00007F,
    CtiDvnSip415UnsupportedMediaType = 0x1000004F,
    CtiDvnSip416UnsupportedUriScheme = 0x1100007F,
    CtiDvnSip420BadExtension = 0x1500007F,
    CtiDvnSip421ExtensionRequired = 0x1600007F,
    CtiDvnSip423IntervalTooBrief = 0x1800007F,
    CtiDvnSip433AnonymityDisallowed = 0x22000015,
    CtiDvnSip480TemporarilyUnavailable = 0x40000012,
    CtiDvnSip481CallLegDoesNotExist = 0x41000029,
    CtiDvnSip482LoopDetected = 0x42000019,
    CtiDvnSip483TooManyHoops = 0x43000019,
    CtiDvnSip484AddressIncomplete = 0x4400001C,
    CtiDvnSip485Ambiguous = 0x45000001,
    CtiDvnSip486BusyHere = 0x46000011,
    CtiDvnSip487RequestTerminated = 0x4700001F,
    CtiDvnSip488NotAcceptableHere = 0x4800001F,
    CtiDvnSip491RequestPending = 0x4B000011,
    CtiDvnSip493Undecipherable = 0x4D000011,
    CtiDvnSip500ServerInternalError = 0x54000029,
    CtiDvnSip501NotImplemented = 0x5500004F,
    CtiDvnSip502BadGateway = 0x56000026,
    CtiDvnSip503ServiceUnavailable = 0x57000029,
    CtiDvnSip504ServerTimeOut = 0x58000066,
    CtiDvnSip505SipVersionNotSupported = 0x5900007F,
    CtiDvnSip513MessageTooLarge = 0x5A00007F,
    CtiDvnSip600BusyEverywhere = 0xA1000011,
    CtiDvnSip603Decline = 0xA2000015,
    CtiDvnSip604DoesNotExistAnywhere = 0xA3000001,
    CtiDvnSip606NotAcceptable = 0xA400001F,
    CtiDvnSip200CallCompletedElsewhere = 0xA500001F,
    CtiDvnSip503ServiceNotavailable = 0xA700003F,
};

enum CtiCallOrigin : uint32_t {
    CtiCallOrigin_Kind1 = 1, CtiCallOrigin_Kind2 = 2, CtiCallOrigin_Kind3 = 3, CtiCallOrigin_OutBound = 4,
    CtiCallOrigin_Hold_OutBound = 5, CtiCallOrigin_Kind6 = 6, CtiCallOrigin_Transfer_OutBound = 7,
    CtiCallOrigin_Park_OutBound = 8, CtiCallOrigin_Unavailable = 99,
};

enum CtiChangeNotificationType : uint32_t {
    CtiUnknownNotification = 0, CtiAddDeviceNotification = 1, CtiDeAssociateDeviceNotification = 2,
    CtiUserDeleteNotification = 8, CtiDeleteDeviceFromDbNotification = 9, CtiUserQLMXDeleteNotification = 128,
    CtiUserQLMXUpdateNotification = 256, CtiAddDeviceByEMNotification = 257, CtiRemoveDeviceByEMNotification = 258,
    CtiAddDeviceByAddProfileNotification = 259, CtiRemoveDeviceByDeleteProfileNotification = 260,
    CtiAutoCallPickupEnabledNotification = 261, CtiAppDeviceAcquireNotification = 262,
    CtiAppDeviceDeacquireNotification = 263,
};

enum CtiMediaTerminationType : uint32_t {
    CtiTerminateMedia_None = 0, CtiTerminateMedia_Static = 1, CtiTerminateMedia_DynamicRTP = 2,
    CtiTerminateMedia_Exclusive = 3, CtiTerminateMedia_Kind4 = 4, CtiTerminateMedia_NoRegistration = 5,
    CtiTerminateMedia_Static_With_GetPort_Support = 6, CtiTerminateMedia_DynamicRTP_With_GetPort_Support = 7,
};
typedef CtiMediaTerminationType CtiApiMediaTerminationType;

enum CtiApiHuntListCallDispositionType : uint32_t {
    CtiApiHLCallDisposition_Kind1 = 1, CtiApiHLCallDisposition_Terminated = 2, CtiApiHLCallDisposition_FwdNoAnswer = 3,
    CtiApiHLCallDisposition_FwdBusy = 4,
};

enum CCtiApiMediaType : uint32_t {
    CCtiApiMediaType_Unknown = 0, CCtiApiMediaType_Audio = 1, CCtiApiMediaType_Main_Video = 2,
    CCtiApiMediaType_Presentation_Video = 3,
};

enum CCtiApiSDPModeType : uint32_t {
    CCtiApiSDP_SENDRECV = 0, CCtiApiSDP_SENDONLY = 1, CCtiApiSDP_RECVONLY = 2, CCtiApiSDP_INACTIVE = 3,
};

enum MediaEncryptionAlgorithmType : uint32_t {
    NO_ENCRYPTION = 0, DVN_AES_CM_128_HMAC_SHA1_32 = 1, DVN_AES_CM_128_HMAC_SHA1_80 = 2, DVN_F8_128_HMAC_SHA1_32 = 3,
    DVN_F8_128_HMAC_SHA1_80 = 4, DVN_AEAD_AES_128_GCM = 5, DVN_AEAD_AES_256_GCM = 6,
};

enum CtiAlgorithmIdType : uint32_t {
    CtiAlgorithmIdType_NoEncryption = 0, CtiAlgorithmIdType_AES128COUNTER = 1, CtiAlgorithmIdType_AES128COUNTER80 = 2,
    CtiAlgorithmIdType_F8128COUNTER32 = 3, CtiAlgorithmIdType_F8128COUNTER80 = 4,
    CtiAlgorithmIdType_AEAD128COUNTER = 5, CtiAlgorithmIdType_AEAD256COUNTER = 6,
    CtiAlgorithmIdType_Max = 7,   // the count, not an algorithm
};

enum CTISecurityIndicator : uint32_t {
    MEDIA_ENCRYPT_KEYS_AVAILABLE = 0, MEDIA_ENCRYPT_USER_NOT_AUTH = 1, MEDIA_ENCRYPT_KEYS_UNAVAILABLE = 2,
    MEDIA_NOT_ENCRYPTED = 3,
};

// Kinds of address and transport of a party's URL.
enum CtiApiUrlType : uint32_t { CTI_NO_URL = 0, CTI_SIP_URL = 1, CTI_TEL_URL = 2 };
enum CtiApiTransType : uint32_t {
    CTI_TRANSPORT_UNKNOWN = 0, CTI_TRANSPORT_TCP = 1, CTI_TRANSPORT_UDP = 2, CTI_TRANSPORT_TLS = 3,
};

// Type of number (Q.931).
enum CCtiApiNumberType : uint32_t {
    CtiNumberType_Unknown = 0, CtiNumberType_International = 1, CtiNumberType_National = 2,
    CtiNumberType_NetSpecificNum = 3, CtiNumberType_Subscriber = 4, CtiNumberType_Abbreviated = 6,
};

// Numbers carried through unchanged whose values call control defines.
typedef uint32_t CtiApiPatternUsage;
typedef uint32_t CtiZqSsFeature;
typedef uint32_t CtiFeature;
