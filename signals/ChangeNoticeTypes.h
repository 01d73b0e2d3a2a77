#pragma once
// Records read from the configuration database that change notices, the
// database signals and the device/line signals carry: a line with its
// number-plan keys, a device's settings, a remote destination, a dial rule,
// a phone button and the change flags. Each record's image is laid out once
// here; the line, line-list, remote-destination and remote-destination-list
// forms have byte forms of their own.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "CtiInterface/CtiDeviceLineInfo.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "Utilities/ZQUtility.h"
#include "signals/SignalFields.h"
#include "signals/SignalsDeviceLineMgrTypes.h"

// ---------------------------------------------------------------- value types

typedef uint32_t DeviceType;   // the device model code
constexpr DeviceType kDeviceTypeNotDefined = 255;

enum CtiDeviceProtocolType : uint32_t {
    CtiDeviceProtocolType_None = 0,
    CtiDeviceProtocolType_STATION = 1,
    CtiDeviceProtocolType_SIP = 2,
    CtiDeviceProtocolType_CTI_REMOTE_DEVICE = 3,
};

enum _DBLTypeDNDOption_ : uint32_t {
    DND_OPTION_RINGER_OFF = 0,
    DND_OPTION_CALL_REJECT = 1,
    DND_OPTION_COMMON_PROFILE = 2,
};
typedef _DBLTypeDNDOption_ DBLTypeDNDOption;

enum _DBLTypeIPAddressingMode_ : uint32_t {
    IPADDRESSINGMODE_IPV4_ONLY = 0,
    IPADDRESSINGMODE_IPV6_ONLY = 1,
    IPADDRESSINGMODE_IPV4_AND_IPV6 = 2,
};
typedef _DBLTypeIPAddressingMode_ DBLTypeIPAddressingMode;

// The database's product key; the procedures store the key as read.
typedef uint32_t DBLTypeProduct;
constexpr DBLTypeProduct kProductNotIdentified = 38;

typedef uint32_t CTIDeviceSupportsFeature;   // mask of supported features

enum DBLTypeVtxClass : uint32_t {
    VTX_CLASS_NOT_APPLICABLE = 0,
    VTX_CLASS_PHONE = 1,
    VTX_CLASS_GATEWAY = 2,
    VTX_CLASS_H323 = 3,
    VTX_CLASS_CTI = 4,
    VTX_CLASS_VOICE_MAIL = 5,
    VTX_CLASS_MEDIA_RESOURCES = 6,
    VTX_CLASS_HUNT_LIST = 7,
    VTX_CLASS_SIP = 8,
};

// Outbound call roll-over, as the database stores it.
typedef uint32_t CtiApiOutboundCallRollOver;
enum : CtiApiOutboundCallRollOver {
    CtiOutboundCallRollOver_None = 0,
    CtiOutboundCallRollOver_SameDN = 1,
    CtiOutboundCallRollOver_DifferentDN = 2,
};

// ---------------------------------------------------------------- records

// A line of a device with its number-plan keys.
struct CtiDBLineInfo {
    CCtiApiPKID mDevNumPlanPkid;
    CCtiApiPKID mLinePkid;
    CCtiApiPKID mLinePartitionPkid;
    CCtiApiPartition mLinePartition;
    CCtiApiPKID mLineCallFwdCSS;
    CCtiApiPKID mLineCallFwdsCSS;
    uint32_t mtkCFACSSActivationPolicy = 0;   // 0 default, 1 configured, 2 activating device
    CCtiApiPKID mIComDefDevPkid;
    CtiLineData mLineInfo;
    bool operator==(const CtiDBLineInfo&) const = default;
};

// A remote destination of a device.
struct CtiDBRemoteDestinationInfo {
    CCtiApiPKID mRdPkid;
    CCtiApiPKID mRdDPkid;
    CtiRemoteDestinationData mRdInfo;
    bool operator==(const CtiDBRemoteDestinationInfo&) const = default;
};

// A device's settings as the database cache keeps them.
struct CtiDBDeviceInfo {
    DeviceType mDBDeviceType = kDeviceTypeNotDefined;
    bool mDBHotelingFlag = false;
    uint32_t mDBDeviceId = 0;
    CCtiApiLoginUserId mDBLoginUserId;
    CCtiApiPKID mDBDevicePoolPkId;
    CCtiApiDeviceName mDBDeviceName;
    CCtiApiPKID mDBpkID;
    uint32_t mDBMaxPorts = 0;
    CtiDeviceProtocolType mProtocol = CtiDeviceProtocolType_STATION;
    DBLTypeProduct mProduct = kProductNotIdentified;
    std::list<CCtiApiPKID> mUserList;   // users whose control list holds the device
    bool mbDBDeviceRestricted = false;
    CCtiApiPKID mPhoneTemplatePkID;
    bool mbDNDStatus = false;
    CCtiApiPKID mDBEMProfilePkId;
    bool mDBMismatchedLoginFlag = false;
    uint32_t mDBMaxCallsSupported = 0;
    uint32_t mDBEMBase = 0;
    CtiApiOutboundCallRollOver mOutboundCallRollOverMode = CtiOutboundCallRollOver_None;
    bool mbBIBEnabled = false;
    DBLTypeDNDOption mDNDOption = DND_OPTION_RINGER_OFF;
    CCtiApiPKID mEMPhoneTemplatePkID;
    DBLTypeIPAddressingMode mIpAddrMode = IPADDRESSINGMODE_IPV4_ONLY;
    bool mbDBIsVisitingDevice = false;
    CCtiApiPKID mRerouteCSS;
    bool operator==(const CtiDBDeviceInfo&) const = default;
};

// A device as named in a control-list change.
struct CtiDBDeviceInfoLite {
    CCtiApiDeviceName mDBDeviceName;
    CCtiApiPKID mDBDevicePkid;
    DeviceType mDBDeviceType = kDeviceTypeNotDefined;
    uint32_t mDBDeviceId = 0;
    CCtiApiLoginUserId mDBLoginUserId;
    CCtiApiPKID mDBLoginUserPkid;
    CCtiApiPKID mDBEMProfilePkId;
    bool mbDBIsVisitingDevice = false;
    bool operator==(const CtiDBDeviceInfoLite&) const = default;
};

// A device named in a do-not-disturb change.
struct CtiDbDNDInfo {
    CCtiApiPKID mDevicePkid;
    CCtiApiDeviceName mDeviceName;
    bool operator==(const CtiDbDNDInfo&) const = default;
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
    bool operator==(const CtiADRInfo&) const = default;
};

// A button of a phone template.
struct CtiDBPhoneButtonInfo {
    CCtiApiPKID mPBPkid;
    uint32_t mPBIndex = 0;
    uint32_t mPBFeature = 0;
    std::string mPBLabel;
    bool operator==(const CtiDBPhoneButtonInfo&) const = default;
};

struct LineInfoChangedFlags {
    bool mbCallFwdCSSChanged = false;
    bool mbCallFwdsCSSChanged = false;
    bool mbActivationPolicyChanged = false;
    bool mbSpeeddialChanged = false;
    bool mbIComDefDevChanged = false;
    bool mbPickupGroupInfoChanged = false;
    bool mbLineAssociatedInfoChanged = false;
    bool mbPartitionChanged = false;
    bool mbDevNumPlanChanged = false;
    bool operator==(const LineInfoChangedFlags&) const = default;
};

struct RdInfoChangedFlags {
    bool mbRdNameChanged = false;
    bool mbRdDestinationNumberChanged = false;
    bool mbIsActiveRdChanged = false;
    bool mbRemoteDestinationInfoAdded = false;
    bool mbRemoteDestinationDynamicInfoAdded = false;
    bool mbTransactionIdChanged = false;
    bool operator==(const RdInfoChangedFlags&) const = default;
};

// ---------------------------------------------------------------- images and byte forms

// The in-memory handle of an owned list or text keeps its slot in an image
// and carries nothing.
constexpr size_t kCtiListHandleBytes = 12;
constexpr size_t kCtiTextHandleBytes = 24;

constexpr size_t kCtiMaxNoticeEntries = 100;   // do-not-disturb devices and pool names per notice
constexpr size_t kCtiMaxTemplateButtons = 36;
constexpr size_t kCtiMaxPoolNodes = 5;
constexpr size_t kCtiUncapped = SIZE_MAX;   // a list whose count alone bounds it

namespace CtiSig {

// The label's slot is its text handle; the label itself travels after the
// notice's image.
template <>
struct Record<CtiDBPhoneButtonInfo> {
    template <class S = CtiDBPhoneButtonInfo> static constexpr auto wire()
    {
        typedef S B;
        return raw<80>(&B::mPBPkid, &B::mPBIndex, &B::mPBFeature, slot<kCtiTextHandleBytes>());
    }
};

// A dial rule: its key and numbers as an image, then its three texts.
template <>
struct Record<CtiADRInfo> {
    template <class S = CtiADRInfo> static constexpr auto wire()
    {
        typedef S A;
        return form(raw<60>(&A::mPkid, &A::mNumDigitsToMatch, &A::mNumDigitsToRemove, &A::mPriority),
                    fields(&A::mName, &A::mNumBeginWith, &A::mPrefix));
    }
};

template <>
struct Record<CCtiApiIntercomSpeeddial> {
    template <class S = CCtiApiIntercomSpeeddial> static constexpr auto wire()
    {
        typedef S R;
        return raw<768>(&R::mSpeeddial, &R::mSpeeddialName, &R::mSpeeddialUnicodeName);
    }
};

template <>
struct Record<CtiLineData> {
    template <class S = CtiLineData> static constexpr auto wire()
    {
        typedef S L;
        return raw<kCtiLineDataImageSize>(&L::lineIdNumber, &L::maxNumCalls, &L::lineInstance, &L::busyTrigger,
                                          &L::dnRestrict, &L::dnAutoAnswer, &L::dnUsage, &L::recordingFlag,
                                          &L::lineNPIndex, &L::lineDir, &L::lineDisplayName, &L::unicodeLineDisplayName,
                                          &L::linePartition, &L::intercomSpeeddial, &L::pickupGroupDN,
                                          &L::pickupGroupPartition, &L::lineLabel, &L::unicodeLineLabel,
                                          &L::lineVMProfile, &L::lineVMPilot);
    }
};

// The number-plan keys in front of the line.
constexpr auto lineKeysImage()
{
    typedef CtiDBLineInfo I;
    return raw<364>(&I::mDevNumPlanPkid, &I::mLinePkid, &I::mLinePartitionPkid, &I::mLinePartition,
                    &I::mLineCallFwdCSS, &I::mLineCallFwdsCSS, &I::mtkCFACSSActivationPolicy, &I::mIComDefDevPkid);
}

template <>
struct Record<CtiDBLineInfo> {
    template <class S = CtiDBLineInfo> static constexpr auto wire()
    {
        typedef S I;
        return raw<2544>(&I::mDevNumPlanPkid, &I::mLinePkid, &I::mLinePartitionPkid, &I::mLinePartition,
                         &I::mLineCallFwdCSS, &I::mLineCallFwdsCSS, &I::mtkCFACSSActivationPolicy, &I::mIComDefDevPkid,
                         &I::mLineInfo);
    }
};

// As a list element: the 364-byte keys image, then the line's byte form.
template <>
struct Field<CtiDBLineInfo> {
    static constexpr size_t kLeast = decltype(lineKeysImage())::kSize + Field<CtiLineData>::kLeast;
    static void put(SdlByteWriter& w, const CtiDBLineInfo& v)
    {
        lineKeysImage().put(w, v);
        Field<CtiLineData>::put(w, v.mLineInfo);
    }
    static bool get(SdlByteReader& r, CtiDBLineInfo& v)
    {
        return lineKeysImage().get(r, v) && Field<CtiLineData>::get(r, v.mLineInfo);
    }
};

template <>
struct Record<CtiRemoteDestinationData> {
    template <class S = CtiRemoteDestinationData> static constexpr auto wire()
    {
        typedef S D;
        return raw<348>(&D::isActiveRD, &D::remoteDestinationName, &D::remoteDestinationNumber);
    }
};

constexpr auto rdKeysImage()
{
    return raw<96>(&CtiDBRemoteDestinationInfo::mRdPkid, &CtiDBRemoteDestinationInfo::mRdDPkid);
}

template <>
struct Record<CtiDBRemoteDestinationInfo> {
    template <class S = CtiDBRemoteDestinationInfo> static constexpr auto wire()
    {
        typedef S I;
        return raw<444>(&I::mRdPkid, &I::mRdDPkid, &I::mRdInfo);
    }
};

// As a list element: the two keys, then the remote destination's byte form.
template <>
struct Field<CtiDBRemoteDestinationInfo> {
    static constexpr size_t kLeast = decltype(rdKeysImage())::kSize + Field<CtiRemoteDestinationData>::kLeast;
    static void put(SdlByteWriter& w, const CtiDBRemoteDestinationInfo& v)
    {
        rdKeysImage().put(w, v);
        Field<CtiRemoteDestinationData>::put(w, v.mRdInfo);
    }
    static bool get(SdlByteReader& r, CtiDBRemoteDestinationInfo& v)
    {
        return rdKeysImage().get(r, v) && Field<CtiRemoteDestinationData>::get(r, v.mRdInfo);
    }
};

// The user list is a handle inside the process that holds the record: its
// 12 bytes carry nothing, and a reader never takes a list from them.
template <>
struct Record<CtiDBDeviceInfo> {
    template <class S = CtiDBDeviceInfo> static constexpr auto wire()
    {
        typedef S D;
        return raw<1020>(&D::mDBDeviceType, &D::mDBHotelingFlag, &D::mDBDeviceId, &D::mDBLoginUserId,
                         &D::mDBDevicePoolPkId, &D::mDBDeviceName, &D::mDBpkID, &D::mDBMaxPorts, &D::mProtocol,
                         &D::mProduct, slot<kCtiListHandleBytes>(), &D::mbDBDeviceRestricted, &D::mPhoneTemplatePkID, &D::mbDNDStatus,
                         &D::mDBEMProfilePkId, &D::mDBMismatchedLoginFlag, &D::mDBMaxCallsSupported, &D::mDBEMBase,
                         &D::mOutboundCallRollOverMode, &D::mbBIBEnabled, &D::mDNDOption, &D::mEMPhoneTemplatePkID,
                         &D::mIpAddrMode, &D::mbDBIsVisitingDevice, &D::mRerouteCSS);
    }
};

template <>
struct Record<CtiDBDeviceInfoLite> {
    template <class S = CtiDBDeviceInfoLite> static constexpr auto wire()
    {
        typedef S D;
        return raw<812>(&D::mDBDeviceName, &D::mDBDevicePkid, &D::mDBDeviceType, &D::mDBDeviceId, &D::mDBLoginUserId,
                        &D::mDBLoginUserPkid, &D::mDBEMProfilePkId, &D::mbDBIsVisitingDevice);
    }
};

template <>
struct Record<CtiDbDNDInfo> {
    template <class S = CtiDbDNDInfo> static constexpr auto wire() { return raw<184>(&S::mDevicePkid, &S::mDeviceName); }
};

template <>
struct Record<LineInfoChangedFlags> {
    template <class S = LineInfoChangedFlags> static constexpr auto wire()
    {
        typedef S F;
        return raw<9>(&F::mbCallFwdCSSChanged, &F::mbCallFwdsCSSChanged, &F::mbActivationPolicyChanged,
                      &F::mbSpeeddialChanged, &F::mbIComDefDevChanged, &F::mbPickupGroupInfoChanged,
                      &F::mbLineAssociatedInfoChanged, &F::mbPartitionChanged, &F::mbDevNumPlanChanged);
    }
};

template <>
struct Record<RdInfoChangedFlags> {
    template <class S = RdInfoChangedFlags> static constexpr auto wire()
    {
        typedef S F;
        return raw<6>(&F::mbRdNameChanged, &F::mbRdDestinationNumberChanged, &F::mbIsActiveRdChanged,
                      &F::mbRemoteDestinationInfoAdded, &F::mbRemoteDestinationDynamicInfoAdded,
                      &F::mbTransactionIdChanged);
    }
};

}  // namespace CtiSig

namespace CtiSig {

// A text of the line form as a list element: read back cut to its capacity.
template <class T>
struct LineTextField {
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const T& v) { putLineText(w, v); }
    static bool get(SdlByteReader& r, T& v) { return getLineText(r, v); }
};

// A list with no count before it: the first Cap elements, read back until
// the body ends; a body holding more than Cap elements fails the signal.
template <auto List, size_t Cap>
struct UncountedList {};

// The owned text Text of every element of the array Array, one after the
// other, each a length word and its bytes.
template <auto Array, auto Text>
struct ElementTexts {};

}  // namespace CtiSig

namespace SdlFields {

template <class C, class E, std::vector<E> C::*List, size_t Cap>
struct FieldItem<CtiSig::Codecs, CtiSig::UncountedList<List, Cap>> {
    static constexpr size_t kLeast = 0;
    template <class S> static void put(SdlByteWriter& w, const CtiSig::UncountedList<List, Cap>&, const S& s)
    {
        CtiSig::putElements<void>(w, s.*List, Cap);
    }
    template <class S> static bool get(SdlByteReader& r, const CtiSig::UncountedList<List, Cap>&, S& s)
    {
        std::vector<E>& v = s.*List;
        v.clear();
        while (r.remaining() > 0) {
            E e{};
            if (v.size() == Cap || !CtiSig::Field<E>::get(r, e)) return false;
            v.push_back(std::move(e));
        }
        return true;
    }
};

template <class C, class E, size_t K, E (C::*Array)[K], std::string E::*Text>
struct FieldItem<CtiSig::Codecs, CtiSig::ElementTexts<Array, Text>> {
    static constexpr size_t kLeast = 4 * K;
    template <class S> static void put(SdlByteWriter& w, const CtiSig::ElementTexts<Array, Text>&, const S& s)
    {
        for (const E& e : s.*Array) SdlSignal::insert(w, e.*Text);
    }
    template <class S> static bool get(SdlByteReader& r, const CtiSig::ElementTexts<Array, Text>&, S& s)
    {
        for (E& e : s.*Array)
            if (!SdlSignal::extract(r, e.*Text)) return false;
        return true;
    }
};

}  // namespace SdlFields
