#pragma once
// Images and byte forms of the database records the change notices carry:
// a device's settings whole or in brief, a device named in a do-not-disturb
// change, a phone button, the flags of what changed, and a line or remote
// destination of a device as an element of a list.

#include <cstdint>

#include "CtiInterface/DeviceRecords.h"
#include "signals/SignalsDeviceLineMgrTypes.h"

// Which fields of a line notice carry a change.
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
    static constexpr auto wire()
    {
        typedef LineInfoChangedFlags F;
        return CtiSig::raw<9>(&F::mbCallFwdCSSChanged, &F::mbCallFwdsCSSChanged, &F::mbActivationPolicyChanged,
                              &F::mbSpeeddialChanged, &F::mbIComDefDevChanged, &F::mbPickupGroupInfoChanged,
                              &F::mbLineAssociatedInfoChanged, &F::mbPartitionChanged, &F::mbDevNumPlanChanged);
    }
};

// What a remote-destination notice changes.
struct RdInfoChangedFlags {
    bool mbRdNameChanged = false;
    bool mbRdDestinationNumberChanged = false;
    bool mbIsActiveRdChanged = false;
    bool mbRemoteDestinationInfoAdded = false;
    bool mbRemoteDestinationDynamicInfoAdded = false;
    bool mbTransactionIdChanged = false;
    static constexpr auto wire()
    {
        typedef RdInfoChangedFlags F;
        return CtiSig::raw<6>(&F::mbRdNameChanged, &F::mbRdDestinationNumberChanged, &F::mbIsActiveRdChanged,
                              &F::mbRemoteDestinationInfoAdded, &F::mbRemoteDestinationDynamicInfoAdded,
                              &F::mbTransactionIdChanged);
    }
};

// The in-memory handle of an owned list or text keeps its slot in an image
// and carries nothing.
constexpr size_t kCtiListHandleBytes = 12;
constexpr size_t kCtiTextHandleBytes = 24;

namespace CtiSig {

// The user list of a device record stays in the process that holds it.
template <>
struct Record<CtiDBDeviceInfo> {
    static constexpr auto wire()
    {
        typedef CtiDBDeviceInfo D;
        return raw<1020>(&D::mDBDeviceType, &D::mDBHotelingFlag, &D::mDBDeviceId, &D::mDBLoginUserId, &D::mDBDevicePoolPkId,
                         &D::mDBDeviceName, &D::mDBpkID, &D::mDBMaxPorts, &D::mProtocol, &D::mProduct,
                         slot<kCtiListHandleBytes>(), &D::mbDBDeviceRestricted, &D::mPhoneTemplatePkID, &D::mbDNDStatus,
                         &D::mDBEMProfilePkId, &D::mDBMismatchedLoginFlag, &D::mDBMaxCallsSupported, &D::mDBEMBase,
                         &D::mOutboundCallRollOverMode, &D::mbBIBEnabled, &D::mDNDOption, &D::mEMPhoneTemplatePkID,
                         &D::mIpAddrMode, &D::mbDBIsVisitingDevice, &D::mRerouteCSS);
    }
};

template <>
struct Record<CtiDBDeviceInfoLite> {
    static constexpr auto wire()
    {
        typedef CtiDBDeviceInfoLite D;
        return raw<812>(&D::mDBDeviceName, &D::mDBDevicePkid, &D::mDBDeviceType, &D::mDBDeviceId, &D::mDBLoginUserId,
                        &D::mDBLoginUserPkid, &D::mDBEMProfilePkId, &D::mbDBIsVisitingDevice);
    }
};

template <>
struct Record<CtiDbDNDInfo> {
    static constexpr auto wire() { return raw<184>(&CtiDbDNDInfo::mDevicePkid, &CtiDbDNDInfo::mDeviceName); }
};

// The label's slot is its text handle; the label itself travels after the
// notice's image.
template <>
struct Record<CtiDBPhoneButtonInfo> {
    static constexpr auto wire()
    {
        typedef CtiDBPhoneButtonInfo B;
        return raw<80>(&B::mPBPkid, &B::mPBIndex, &B::mPBFeature, slot<kCtiTextHandleBytes>());
    }
};

// A line of a device in a list: its 364-byte head image, then the line's form.
template <>
struct Record<CtiDBLineInfo> {
    static constexpr auto wire()
    {
        typedef CtiDBLineInfo L;
        return form(raw<364>(&L::mDevNumPlanPkid, &L::mLinePkid, &L::mLinePartitionPkid, &L::mLinePartition,
                             &L::mLineCallFwdCSS, &L::mLineCallFwdsCSS, &L::mtkCFACSSActivationPolicy,
                             &L::mIntercomDefDevPkid),
                    fields(&L::mLineInfo));
    }
};

// A remote destination of a device in a list: its two keys, then its form.
template <>
struct Record<CtiDBRemoteDestinationInfo> {
    static constexpr auto wire()
    {
        typedef CtiDBRemoteDestinationInfo D;
        return form(raw<96>(&D::mRdPkid, &D::mRdDPkid), fields(&D::mRdInfo));
    }
};

// A dial rule: its key and numbers as an image, then its three texts.
template <>
struct Record<CtiADRInfo> {
    static constexpr auto wire()
    {
        typedef CtiADRInfo A;
        return form(raw<60>(&A::mPkid, &A::mNumDigitsToMatch, &A::mNumDigitsToRemove, &A::mPriority),
                    fields(&A::mName, &A::mNumBeginWith, &A::mPrefix));
    }
};

}  // namespace CtiSig

typedef uint32_t DBLTypeVtxClass;
typedef uint32_t DBLTypeProduct;
typedef uint32_t CTIDeviceSupportsFeature;   // 1, 2 alternate script, 4 call limit, 8 do-not-disturb, 16, 32 roll-over

constexpr size_t kCtiMaxNoticeEntries = 100;   // do-not-disturb devices and pool names per notice
constexpr size_t kCtiMaxTemplateButtons = 36;
constexpr size_t kCtiMaxPoolNodes = 5;
constexpr size_t kCtiUncapped = SIZE_MAX;   // a list whose count alone bounds it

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
