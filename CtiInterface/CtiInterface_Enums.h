#pragma once
// Value enumerations of the CTI interface. Their numbering is part of the
// client protocol: values from call control are passed on unchanged, so
// every enumeration is a 32-bit type that also carries values not listed.
// Each is declared once as its list (CtiEnum.h), which names its values too.

#include <cstdint>

#include "CtiInterface/CtiEnum.h"

#define CtiCallState_VALUES(X)                                                                                    \
    X(CtiUnknownState, 0) X(CtiIdleState, 1) X(CtiOfferingState, 2) X(CtiAcceptedState, 3) X(CtiDialtoneState, 4) \
    X(CtiDialingState, 5) X(CtiRingbackState, 6) X(CtiBusyState, 7) X(CtiConnectedState, 8)                       \
    X(CtiProceedingState, 9) X(CtiOnholdState, 10) X(CtiOnholdPendingState, 11) X(CtiTransferOnHoldState, 12)     \
    X(CtiTransferOnholdPendingState, 13) X(CtiDisconnectedState, 14) X(CtiCallWaitingState, 15)                   \
    X(CtiRemoteInUseState, 16) X(CtiProgressingState, 17) X(CtiWhisperState, 18)
CTI_ENUM(CtiCallState, CtiCallState_VALUES)

#define CtiEndpointType_VALUES(X)                                                            \
    X(CtiEndpointType_Unknown, 0) X(CtiEndpointType_In_Cluster, 1) X(CtiEndpointType_Ext, 2) \
    X(CtiEndpointType_ServerCall, 3)
CTI_ENUM(CtiEndpointType, CtiEndpointType_VALUES)

#define CtiApiCallSelectStatus_VALUES(X)                                   \
    X(CtiCallSelectStatus_None, 0) X(CtiCallSelectStatus_SelectedLocal, 1) \
    X(CtiCallSelectStatus_SelectedRemote, 2)
CTI_ENUM(CtiApiCallSelectStatus, CtiApiCallSelectStatus_VALUES)

#define CtiOverallCallSecurityStatus_VALUES(X)                                                     \
    X(CtiOverallCallSecurityStatus_Unknown, 0) X(CtiOverallCallSecurityStatus_NotAuthenticated, 1) \
    X(CtiOverallCallSecurityStatus_Authenticated, 2) X(CtiOverallCallSecurityStatus_Encrypted, 3)
CTI_ENUM(CtiOverallCallSecurityStatus, CtiOverallCallSecurityStatus_VALUES)

#define CtiIpAddrMode_VALUES(X)                                                            \
    X(DeviceIpAddrMode_ipv4, 0) X(DeviceIpAddrMode_ipv6, 1) X(DeviceIpAddrMode_ipv4_v6, 2) \
    X(DeviceIpAddrMode_unknown, 3) X(DeviceIpAddrMode_unknown_ANATRed, 4)
CTI_ENUM(CtiIpAddrMode, CtiIpAddrMode_VALUES)

#define CtiApiOutOfServiceReason_VALUES(X)                                                              \
    X(CtiOutOfServiceReason_Unknown, 0) X(CtiOutOfServiceReason_DorvaneFailure, 1)                      \
    X(CtiOutOfServiceReason_ReHomeToHigherPriorityZQ, 2) X(CtiOutOfServiceReason_NoDorvaneAvailable, 3) \
    X(CtiOutOfServiceReason_DeviceFailure, 4) X(CtiOutOfServiceReason_DeviceUnregistered, 5)            \
    X(CtiOutOfServiceReason_VoltmarkPowerSavePlus, 6)
CTI_ENUM(CtiApiOutOfServiceReason, CtiApiOutOfServiceReason_VALUES)

#define CtiApiHuntListCallClearedAtMember_VALUES(X)                                                             \
    X(CtiApiHuntListCallClearedAtMember_NotApplicable, 0) X(CtiApiHuntListCallClearedAtMember_NonLastMember, 1) \
    X(CtiApiHuntListCallClearedAtMember_LastMember, 2)
CTI_ENUM(CtiApiHuntListCallClearedAtMember, CtiApiHuntListCallClearedAtMember_VALUES)

// Bits of CtiApiCallAttributeTypes.
#define CtiApiCallAttribute_VALUES(X)                                                                    \
    X(CtiApiCallAttribute_Normal, 0) X(CtiApiCallAttribute_Int1, 1) X(CtiApiCallAttribute_Int2, 2)       \
    X(CtiApiCallAttribute_SilentMonitorCall, 4) X(CtiApiCallAttribute_SilentMonitorCall_Target, 8)       \
    X(CtiApiCallAttribute_RecordedCall, 16) X(CtiApiCallAttribute_ChaperoneCall, 32)                     \
    X(CtiApiCallAttribute_CallForwardAllSet, 64) X(CtiApiCallAttribute_CallForwardAllClear, 128)         \
    X(CtiApiCallAttribute_WhisperMonitorCall, 256) X(CtiApiCallAttribute_WhisperMonitorCall_Target, 512) \
    X(CtiApiCallAttribute_BIBCall, 1024) X(CtiApiCallAttribute_ServerCall, 2048)                         \
    X(CtiApiCallAttribute_SendMediaToBIBCall, 4096) X(CtiApiCallAttribute_DVOCall, 8192)                 \
    X(CtiApiCallAttribute_Persist, 16384) X(CtiApiCallAttribute_AnnouncementCall, 32768)                 \
    X(CtiApiCallAttribute_NuRDCall, 65536)
CTI_ENUM(CtiApiCallAttribute, CtiApiCallAttribute_VALUES)
typedef uint32_t CtiApiCallAttributeTypes;

#define CtiCallReason_VALUES(X)                                                                                   \
    X(CtiReasonDirectCall, 1) X(CtiReasonTransferredCall, 2) X(CtiReasonForwardNoAnswer, 3)                       \
    X(CtiReasonForwardBusy, 4) X(CtiReasonForwardAll, 5) X(CtiReasonRedirect, 6) X(CtiReasonBlindTransfer, 7)     \
    X(CtiReasonC8, 8) X(CtiReasonC9, 9) X(CtiReasonPark, 10) X(CtiReasonCallPickup, 11) X(CtiReasonNormal, 12)    \
    X(CtiReasonForward, 13) X(CtiReasonMeetMeC, 14) X(CtiReasonParkReminder, 15) X(CtiReasonUnPark, 16)           \
    X(CtiReasonTransferFailed, 17) X(CtiReasonC18, 18) X(CtiReasonBlindTransferFailed, 19) X(CtiReasonBarge, 20)  \
    X(CtiReasonImmediateDivert, 21) X(CtiReasonFAC_CMC, 22) X(CtiReasonPathReplacement, 23) X(CtiReasonRefer, 24) \
    X(CtiReasonReplaces, 25) X(CtiReasonDVNRedirection, 26) X(CtiReasonDirectedCallPark, 27)                      \
    X(CtiReasonDirectedParkReminder, 28) X(CtiReasonDirectedUnPark, 29) X(CtiReasonTalkback, 30)                  \
    X(CtiReasonCallMonitoring, 31) X(CtiReasonRecording, 32) X(CtiReasonMobility, 33) X(CtiReasonMobilityIVR, 34) \
    X(CtiReasonMobilityCellPickup, 35) X(CtiReasonMobilityHandIn, 36) X(CtiReasonMobilityHandOut, 37)             \
    X(CtiReasonMobilityFollowMe, 38) X(CtiReasonClickToC, 39) X(CtiReasonForwardNoRetrieve, 40)                   \
    X(CtiReasonSwap, 41) X(CtiReasonExt, 42) X(CtiReasonSAF_CCD_PSTNFailover, 43) X(CtiReasonSendMediaToBIB, 44)  \
    X(CtiReasonQueue, 45) X(CtiReasonDeQueue, 46) X(CtiReasonDeQueueTimerExpired, 47)                             \
    X(CtiReasonDeQueueAgentsBusy, 48) X(CtiReasonDeQueueAgentsUnavailable, 49) X(CtiReasonPlayAnnouncement, 50)   \
    X(CtiReasonUnknown, 99)
CTI_ENUM(CtiCallReason, CtiCallReason_VALUES)
typedef CtiCallReason CtiApiCallReason;

// Q.850 causes, precedence and bandwidth causes, call-control causes, and SIP
// final responses (top byte: the response, low byte: its Q.850 cause).
#define CtiCallStateChangeCause_VALUES(X)                                                                          \
    X(CtiCauseNoError, 0) X(CtiUnallocatedNumber, 1) X(CtiNoRouteToTransitNet, 2) X(CtiNoRouteToDDestination, 3)   \
    X(CtiSendSpecialInformationTone, 4) X(CtiChanUnacceptable, 6) X(CtiCallBeingDelivered, 7)                      \
    X(CtiPreemptNoReuse, 8) X(CtiPreemptForReuse, 9) X(CtiNormalCallClearing, 16) X(CtiUserBusy, 17)               \
    X(CtiNoUserResponding, 18) X(CtiNoAnswerFromUser, 19) X(CtiSubscriberAbsent, 20) X(CtiCallRejected, 21)        \
    X(CtiNumberChanged, 22) X(CtiExchangeRoutingError, 25) X(CtiNonSelectedUserClearing, 26)                       \
    X(CtiDDestinationOutOfOrder, 27) X(CtiInvalidNumberFormat, 28) X(CtiFacilityRejected, 29)                      \
    X(CtiResponseToStatusEnquiry, 30) X(CtiNormalUnspecified, 31) X(CtiNoCircAvail, 34) X(CtiNetOutOfOrder, 38)    \
    X(CtiTemporaryFailure, 41) X(CtiSwitchingEquipmentCongestion, 42) X(CtiAccessInformationDiscarded, 43)         \
    X(CtiReqCircNAvail, 44) X(CtiPrecedenceCallBlocked, 46) X(CtiResourcesNAvail, 47) X(CtiQualOfServNAvail, 49)   \
    X(CtiReqFacilityNotSubscribed, 50) X(CtiServOpOutgoingBarred, 53) X(CtiIncomingCallBarred, 54)                 \
    X(CtiBCNAuthorized, 57) X(CtiBCNPresentlyAvail, 58) X(CtiServNotAvailUnspecified, 63) X(CtiBearerCapNImpl, 65) \
    X(CtiChanTypeNImpl, 66) X(CtiReqFacilityNImpl, 69) X(CtiOnlyRDIBearerCapAvail, 70)                             \
    X(CtiServOrOptNAvailOrImpl, 79) X(CtiInvalidCallRefValue, 81) X(CtiIdentifiedChanDoesNotExist, 82)             \
    X(CtiSuspCallButNotThisOne, 83) X(CtiCallIdInUse, 84) X(CtiNoCallSuspended, 85)                                \
    X(CtiReqCallIdHasBeenCleared, 86) X(CtiIncompatableDDestination, 88) X(CtiDestNumMissAndDCNotSub, 90)          \
    X(CtiInvalidTransitNetSel, 91) X(CtiInvalidMessageUnspecified, 95) X(CtiMandatoryIeMissing, 96)                \
    X(CtiMsgTypeNImpl, 97) X(CtiMsgTypeNCompatWCS, 98) X(CtiIENImpl, 99) X(CtiInvalidIeContents, 100)              \
    X(CtiMsgNCompatableWCS, 101) X(CtiRecoveryOnTimerExpiry, 102) X(CtiProtocolErrorUnspecified, 111)              \
    X(CtiPrecedenceLevelExceeded, 122) X(CtiDeviceNotPreemptable, 123) X(CtiOutOfBandwidth, 125)                   \
    X(CtiInterworkingUnspecified, 127) X(CtiPrecedenceOutOfBandwidth, 129) X(CtiRedirected, 200)                   \
    X(CtiCauseKind4, 0x00040000) X(CtiCallSplit, 0x00060000) X(CtiDropCauseKind7, 0x00070000)                      \
    X(CtiDvnSip400BadRequest, 0x01000029) X(CtiDvnSip401Unauthorized, 0x02000015)                                  \
    X(CtiDvnSip402PaymentRequired, 0x03000015) X(CtiDvnSip403Forbidden, 0x04000015)                                \
    X(CtiDvnSip404NotFound, 0x05000001) X(CtiDvnSip405MethodNotAllowed, 0x0600003F)                                \
    X(CtiDvnSip406NotAcceptable, 0x0700004F) X(CtiDvnSip407ProxyAuthenticationRequired, 0x08000015)                \
    X(CtiDvnSip408RequestTimeout, 0x09000066) X(CtiDvnSip410Gone, 0x0B000016)                                      \
    X(CtiDvnSip411LengthRequired, 0x0C00007F) X(CtiDvnSip413RequestEntityTooLong, 0x0E00007F)                      \
    X(CtiDvnSip414RequestUriTooLong, 0x0F00007F) X(CtiDvnSip415UnsupportedMediaType, 0x1000004F)                   \
    X(CtiDvnSip416UnsupportedUriScheme, 0x1100007F) X(CtiDvnSip420BadExtension, 0x1500007F)                        \
    X(CtiDvnSip421ExtensionRequired, 0x1600007F) X(CtiDvnSip423IntervalTooBrief, 0x1800007F)                       \
    X(CtiDvnSip433AnonymityDisallowed, 0x22000015) X(CtiDvnSip480TemporarilyUnavailable, 0x40000012)               \
    X(CtiDvnSip481CallLegDoesNotExist, 0x41000029) X(CtiDvnSip482LoopDetected, 0x42000019)                         \
    X(CtiDvnSip483TooManyHoops, 0x43000019) X(CtiDvnSip484AddressIncomplete, 0x4400001C)                           \
    X(CtiDvnSip485Ambiguous, 0x45000001) X(CtiDvnSip486BusyHere, 0x46000011)                                       \
    X(CtiDvnSip487RequestTerminated, 0x4700001F) X(CtiDvnSip488NotAcceptableHere, 0x4800001F)                      \
    X(CtiDvnSip491RequestPending, 0x4B000011) X(CtiDvnSip493Undecipherable, 0x4D000011)                            \
    X(CtiDvnSip500ServerInternalError, 0x54000029) X(CtiDvnSip501NotImplemented, 0x5500004F)                       \
    X(CtiDvnSip502BadGateway, 0x56000026) X(CtiDvnSip503ServiceUnavailable, 0x57000029)                            \
    X(CtiDvnSip504ServerTimeOut, 0x58000066) X(CtiDvnSip505SipVersionNotSupported, 0x5900007F)                     \
    X(CtiDvnSip513MessageTooLarge, 0x5A00007F) X(CtiDvnSip600BusyEverywhere, 0xA1000011)                           \
    X(CtiDvnSip603Decline, 0xA2000015) X(CtiDvnSip604DoesNotExistAnywhere, 0xA3000001)                             \
    X(CtiDvnSip606NotAcceptable, 0xA400001F) X(CtiDvnSip200CallCompletedElsewhere, 0xA500001F)                     \
    X(CtiDvnSip503ServiceNotavailable, 0xA700003F)
CTI_ENUM(CtiCallStateChangeCause, CtiCallStateChangeCause_VALUES)

#define CtiCallOrigin_VALUES(X)                                                                                \
    X(CtiCallOrigin_Kind1, 1) X(CtiCallOrigin_Kind2, 2) X(CtiCallOrigin_Kind3, 3) X(CtiCallOrigin_OutBound, 4) \
    X(CtiCallOrigin_Hold_OutBound, 5) X(CtiCallOrigin_Kind6, 6) X(CtiCallOrigin_Transfer_OutBound, 7)          \
    X(CtiCallOrigin_Park_OutBound, 8) X(CtiCallOrigin_Unavailable, 99)
CTI_ENUM(CtiCallOrigin, CtiCallOrigin_VALUES)

#define CtiChangeNotificationType_VALUES(X)                                                                       \
    X(CtiUnknownNotification, 0) X(CtiAddDeviceNotification, 1) X(CtiDeAssociateDeviceNotification, 2)            \
    X(CtiUserDeleteNotification, 8) X(CtiDeleteDeviceFromDbNotification, 9) X(CtiUserQLMXDeleteNotification, 128) \
    X(CtiUserQLMXUpdateNotification, 256) X(CtiAddDeviceByEMNotification, 257)                                    \
    X(CtiRemoveDeviceByEMNotification, 258) X(CtiAddDeviceByAddProfileNotification, 259)                          \
    X(CtiRemoveDeviceByDeleteProfileNotification, 260) X(CtiAutoCallPickupEnabledNotification, 261)               \
    X(CtiAppDeviceAcquireNotification, 262) X(CtiAppDeviceDeacquireNotification, 263)
CTI_ENUM(CtiChangeNotificationType, CtiChangeNotificationType_VALUES)

#define CtiMediaTerminationType_VALUES(X)                                                                       \
    X(CtiTerminateMedia_None, 0) X(CtiTerminateMedia_Static, 1) X(CtiTerminateMedia_DynamicRTP, 2)              \
    X(CtiTerminateMedia_Exclusive, 3) X(CtiTerminateMedia_Kind4, 4) X(CtiTerminateMedia_NoRegistration, 5)      \
    X(CtiTerminateMedia_Static_With_GetPort_Support, 6) X(CtiTerminateMedia_DynamicRTP_With_GetPort_Support, 7)
CTI_ENUM(CtiMediaTerminationType, CtiMediaTerminationType_VALUES)
typedef CtiMediaTerminationType CtiApiMediaTerminationType;

#define CtiApiHuntListCallDispositionType_VALUES(X)                                 \
    X(CtiApiHLCallDisposition_Kind1, 1) X(CtiApiHLCallDisposition_Terminated, 2)    \
    X(CtiApiHLCallDisposition_FwdNoAnswer, 3) X(CtiApiHLCallDisposition_FwdBusy, 4)
CTI_ENUM(CtiApiHuntListCallDispositionType, CtiApiHuntListCallDispositionType_VALUES)

#define CCtiApiMediaType_VALUES(X)                                                                \
    X(CCtiApiMediaType_Unknown, 0) X(CCtiApiMediaType_Audio, 1) X(CCtiApiMediaType_Main_Video, 2) \
    X(CCtiApiMediaType_Presentation_Video, 3)
CTI_ENUM(CCtiApiMediaType, CCtiApiMediaType_VALUES)

#define CCtiApiSDPModeType_VALUES(X)                                                                        \
    X(CCtiApiSDP_SENDRECV, 0) X(CCtiApiSDP_SENDONLY, 1) X(CCtiApiSDP_RECVONLY, 2) X(CCtiApiSDP_INACTIVE, 3)
CTI_ENUM(CCtiApiSDPModeType, CCtiApiSDPModeType_VALUES)

#define MediaEncryptionAlgorithmType_VALUES(X)                                              \
    X(NO_ENCRYPTION, 0) X(DVN_AES_CM_128_HMAC_SHA1_32, 1) X(DVN_AES_CM_128_HMAC_SHA1_80, 2) \
    X(DVN_F8_128_HMAC_SHA1_32, 3) X(DVN_F8_128_HMAC_SHA1_80, 4) X(DVN_AEAD_AES_128_GCM, 5)  \
    X(DVN_AEAD_AES_256_GCM, 6)
CTI_ENUM(MediaEncryptionAlgorithmType, MediaEncryptionAlgorithmType_VALUES)

// CtiAlgorithmIdType_Max is the count, not an algorithm.
#define CtiAlgorithmIdType_VALUES(X)                                                 \
    X(CtiAlgorithmIdType_NoEncryption, 0) X(CtiAlgorithmIdType_AES128COUNTER, 1)     \
    X(CtiAlgorithmIdType_AES128COUNTER80, 2) X(CtiAlgorithmIdType_F8128COUNTER32, 3) \
    X(CtiAlgorithmIdType_F8128COUNTER80, 4) X(CtiAlgorithmIdType_AEAD128COUNTER, 5)  \
    X(CtiAlgorithmIdType_AEAD256COUNTER, 6) X(CtiAlgorithmIdType_Max, 7)
CTI_ENUM(CtiAlgorithmIdType, CtiAlgorithmIdType_VALUES)

#define CTISecurityIndicator_VALUES(X)                                                                        \
    X(MEDIA_ENCRYPT_KEYS_AVAILABLE, 0) X(MEDIA_ENCRYPT_USER_NOT_AUTH, 1) X(MEDIA_ENCRYPT_KEYS_UNAVAILABLE, 2) \
    X(MEDIA_NOT_ENCRYPTED, 3)
CTI_ENUM(CTISecurityIndicator, CTISecurityIndicator_VALUES)

// Kinds of address and transport of a party's URL.
#define CtiApiUrlType_VALUES(X)                          \
    X(CTI_NO_URL, 0) X(CTI_SIP_URL, 1) X(CTI_TEL_URL, 2)
CTI_ENUM(CtiApiUrlType, CtiApiUrlType_VALUES)
#define CtiApiTransType_VALUES(X)                                                                       \
    X(CTI_TRANSPORT_UNKNOWN, 0) X(CTI_TRANSPORT_TCP, 1) X(CTI_TRANSPORT_UDP, 2) X(CTI_TRANSPORT_TLS, 3)
CTI_ENUM(CtiApiTransType, CtiApiTransType_VALUES)

// Type of number (Q.931).
#define CCtiApiNumberType_VALUES(X)                                                                   \
    X(CtiNumberType_Unknown, 0) X(CtiNumberType_International, 1) X(CtiNumberType_National, 2)        \
    X(CtiNumberType_NetSpecificNum, 3) X(CtiNumberType_Subscriber, 4) X(CtiNumberType_Abbreviated, 6)
CTI_ENUM(CCtiApiNumberType, CCtiApiNumberType_VALUES)

// Numbers carried through unchanged whose values call control defines.
typedef uint32_t CtiApiPatternUsage;
typedef uint32_t CtiZqSsFeature;
typedef uint32_t CtiFeature;
