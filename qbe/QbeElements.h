#pragma once
// The element structures shared by the message groups, each described once
// by its fields (offsets from the structure's start) and its fixed size for
// a client version. Messages place them with QbeWire::element, ::array and
// ::inlined; the event filters, which are read word by word, have readers of
// their own.

#include "CtiInterface/CtiInterface_Device.h"
#include "CtiInterface/CtiInterface_Line.h"
#include "CtiInterface/CtiInterface_Provider.h"
#include "qbe/QbeWire.h"

namespace QbeVersion {
constexpr uint32_t k9_0 = 0x90000;
constexpr uint32_t k9_2 = 0x90002;
constexpr uint32_t kA_0 = 0xA0000;
constexpr uint32_t kA_2 = 0xA0002;
constexpr uint32_t kB_0 = 0xB0000;
constexpr uint32_t kC_0 = 0xC0000;
constexpr uint32_t kD_1 = 0xD0001;
constexpr uint32_t kE_0 = 0xE0000;
constexpr uint32_t kF_0 = 0xF0000;
}  // namespace QbeVersion

// Element descriptions of one fixed size.
template <uint32_t Size>
struct QbeFixedElement {
    static constexpr uint32_t fixedSize(uint32_t) { return Size; }
};

struct QbeElem_RTPDestination : QbeFixedElement<8> {
    using V = CCtiApiRTPDestination;
    static constexpr auto fields = QbeWire::list(QbeWire::word(0, &V::mIpAddr), QbeWire::word(4, &V::mRtpPortNumber));
};

struct QbeElem_RTPDestinationV6 : QbeFixedElement<12> {
    using V = CCtiApiRTPDestinationV6;
    static constexpr auto fields =
        QbeWire::list(QbeWire::bytes(0, &V::mIpAddr), QbeWire::word(8, &V::mRtpPortNumber));
};

struct QbeElem_SipURLInfo : QbeFixedElement<28> {
    using V = CCtiApiURL;
    static constexpr auto fields =
        QbeWire::list(QbeWire::text(0, &V::user), QbeWire::text(8, &V::host), QbeWire::word(16, &V::port),
                        QbeWire::word(20, &V::transport), QbeWire::word(24, &V::urlType));
};

// Both URL structures are built from the one URL.
struct QbeElem_PartyDNInfo : QbeFixedElement<44> {
    using V = CCtiApiPartyDnInfo;
    static constexpr auto fields = QbeWire::list(
        QbeWire::element<QbeElem_SipURLInfo>(0, &V::url), QbeWire::element<QbeElem_SipURLInfo>(12, &V::url),
        QbeWire::text(24, &V::partition), QbeWire::text(32, &V::voiceMailbox), QbeWire::word(40, &V::numberType));
};

struct QbeElem_PartyDNInfoV2 : QbeFixedElement<32> {
    using V = CCtiApiPartyDnInfo;
    static constexpr auto fields =
        QbeWire::list(QbeWire::element<QbeElem_SipURLInfo>(0, &V::url), QbeWire::text(12, &V::partition),
                        QbeWire::text(20, &V::voiceMailbox), QbeWire::word(28, &V::numberType));
};

// One conference participant. Items: number, unmodified number, name, wide
// name, the number element with its items, the hunt member's number and
// partition, the bridge participant id.
struct QbeElem_ParticipantInfo : QbeFixedElement<104> {
    using V = CCtiApiParticipantInfo;
    using Dn = CCtiApiPartyDnInfo;
    using Name = CCtiApiPartyDisplayNameInfo;
    using Hunt = CtiApiHuntMemberInfo;
    template <auto... F>
    using In = QbeWire::Within<104, F...>;
    static constexpr auto fields = QbeWire::list(
        QbeWire::inlined<In<QbeWire::text(0, &Dn::dn), QbeWire::text(8, &Dn::unmodifiedDn), QbeWire::flag(24, &Dn::pi)>>(
            0, &V::mParticipantDnInfo),
        QbeWire::inlined<In<QbeWire::text(16, &Name::displayName), QbeWire::flag(28, &Name::pi),
                            QbeWire::wide(40, &Name::unicodeDisplayName), QbeWire::word(56, &Name::userLocale)>>(
            0, &V::mParticipantName),
        QbeWire::word(32, &V::mEndDeviceType), QbeWire::word(36, &V::mCallState),
        QbeWire::element<QbeElem_PartyDNInfo>(60, &V::mParticipantDnInfo), QbeWire::handle(72, &V::mParticipantCH),
        QbeWire::inlined<In<QbeWire::text(80, &Hunt::mDn), QbeWire::text(88, &Hunt::mPartition)>>(
            0, &V::mPartyHuntMemberInfo),
        QbeWire::text(96, &V::mBridgeParticipantID));
};

// Views of a party's display name inside the party structure.
struct QbeElem_PartyInfoName : QbeFixedElement<80> {
    using V = CCtiApiPartyDisplayNameInfo;
    static constexpr auto fields = QbeWire::list(QbeWire::text(44, &V::displayName));
};
struct QbeElem_PartyInfoWideName : QbeFixedElement<80> {
    using V = CCtiApiPartyDisplayNameInfo;
    static constexpr auto fields =
        QbeWire::list(QbeWire::wide(60, &V::unicodeDisplayName), QbeWire::word(76, &V::userLocale));
};

struct QbeElem_PartyInfo : QbeFixedElement<80> {
    using V = CCtiApiPartyInfo;
    static constexpr auto fields = QbeWire::list(
        QbeWire::word(0, &V::mCause), QbeWire::handle(4, &V::mCallHandle), QbeWire::word(12, &V::mDeviceType),
        QbeWire::flag(16, &V::mIsHolding), QbeWire::text(20, &V::mPartition), QbeWire::text(28, &V::mPath),
        QbeWire::text(36, &V::mPartyDN), QbeWire::inlined<QbeElem_PartyInfoName>(0, &V::mDisplayName),
        QbeWire::text(52, &V::mVoiceMailbox), QbeWire::inlined<QbeElem_PartyInfoWideName>(0, &V::mDisplayName));
};

struct QbeElem_RedirectPartyInfo : QbeFixedElement<80> {
    using V = CCtiApiRedirectPartyInfo;
    static constexpr auto fields = QbeWire::list(
        QbeWire::word(0, &V::mOriginalCause), QbeWire::word(4, &V::mOriginalCalledPartyRedirectReason),
        QbeWire::text(8, &V::mOriginalPartition), QbeWire::text(16, &V::mOriginalPath),
        QbeWire::text(24, &V::mOriginalCalledPartyDN), QbeWire::text(32, &V::mOriginalCalledPartyVoiceMailbox),
        QbeWire::word(40, &V::mLastRedirectingCause), QbeWire::word(44, &V::mLastRedirectingRedirectReason),
        QbeWire::text(48, &V::mLastRedirectingPartition), QbeWire::text(56, &V::mLastRedirectingPath),
        QbeWire::text(64, &V::mLastRedirectingNumber), QbeWire::text(72, &V::mLastRedirectingNumberVoiceMailbox));
};

struct QbeElem_IntercomSpeeddialInfo : QbeFixedElement<32> {
    using V = CCtiApiIntercomSpeeddial;
    static constexpr auto fields = QbeWire::list(QbeWire::text(0, &V::mSpeeddial, QbeWire::kAll, 49),
                                                   QbeWire::text(8, &V::mSpeeddialName, QbeWire::kAll, 99),
                                                   QbeWire::wide(16, &V::mSpeeddialUnicodeName, QbeWire::kAll, 99));
    static void traceRead(const V& v)
    {
        QbeTrace::tracef(Qbe::kTraceDetailed, "CQBEParser::qbeGet(Speeddial): DN=%s, Name=%s", v.mSpeeddial.c_str(),
                         v.mSpeeddialName.c_str());
    }
};

struct QbeElem_GlobalCallHandle : QbeFixedElement<8> {
    using V = CCtiApiGlobalCallHandle;
    static constexpr auto fields = QbeWire::list(QbeWire::word(0, &V::mDorvaneId), QbeWire::word(4, &V::mCallId));
};

// One 4-byte number of a list.
struct QbeElem_Word : QbeFixedElement<4> {
    static constexpr auto fields = QbeWire::list(QbeWire::selfWord(0));
};

struct QbeElem_CallHandle : QbeFixedElement<8> {
    using V = CCtiApiCallHandle;
    static constexpr auto fields = QbeWire::list(QbeWire::word(0, &V::mDorvaneId), QbeWire::word(4, &V::mCallLegId));
};

// A forward entry: a type and its destination, which follows the element.
// An "on" type without a destination goes out as its "off" type; an "off"
// type, and a type outside the known ones (the unset 255), goes out as held
// with an empty destination.
struct QbeElem_ForwardInfo : QbeFixedElement<12> {
    using V = CCtiApiCallForwardInfo;
    static constexpr bool isOnType(CTI_UINT t) { return t == 1 || t == 2 || t == 4; }
    static bool withDestination(const V& v) { return isOnType(v.mcfwdType) && v.mForwardAddr.length() > 0; }
    static bool withoutDestination(const V& v) { return !withDestination(v); }
    // 1 -> 0, 2 -> 3, 4 -> 5; other types unchanged.
    static constexpr uint32_t offType(uint32_t t, uint32_t)
    {
        return t == 1 ? 0 : t == 2 ? 3 : t == 4 ? 5 : t;
    }
    static constexpr auto fields = QbeWire::list(
        QbeWire::when(&withDestination, QbeWire::word(0, &V::mcfwdType)),
        QbeWire::when(&withDestination, QbeWire::text(4, &V::mForwardAddr)),
        QbeWire::when(&withoutDestination, QbeWire::word(0, &V::mcfwdType, QbeWire::kAll, &offType)),
        QbeWire::when(&withoutDestination, QbeWire::constText(4, "")));
};

struct QbeElem_DeviceInfo {
    using V = CCtiApiDeviceInfo;
    // 48 bytes below 9.0, 60 to 9.x, 68 to 10.x, 72 from 11.0.
    static constexpr uint32_t fixedSize(uint32_t version)
    {
        return version < QbeVersion::k9_0 ? 48 : version < QbeVersion::kA_0 ? 60 : version < QbeVersion::kB_0 ? 68 : 72;
    }
    static uint32_t dndOption(uint32_t value, uint32_t) { return value + 1; }
    static uint32_t dndOptionRead(uint32_t value, uint32_t) { return value ? value - 1 : 0; }
    static constexpr auto fields = QbeWire::list(
        QbeWire::text(0, &V::mDeviceName), QbeWire::word(8, &V::mDeviceType), QbeWire::flag(12, &V::mbRegistrationAllowed),
        QbeWire::word(16, &V::mDeviceId), QbeWire::word(20, &V::mDeviceLocale), QbeWire::word(24, &V::mProtocol),
        QbeWire::flag(28, &V::mbDeviceRestricted), QbeWire::text(32, &V::mAltScript),
        QbeWire::text(40, &V::mDeviceTypeName), QbeWire::word(48, &V::mDNDOption, QbeWire::since(QbeVersion::k9_0), &dndOption, &dndOptionRead),
        QbeWire::word(52, &V::mOutboundCallRollOverMode, QbeWire::since(QbeVersion::k9_0)),
        QbeWire::flag(56, &V::mbBIBEnabled, QbeWire::since(QbeVersion::k9_0)),
        QbeWire::word(60, &V::mDeviceIpAddrMode, QbeWire::since(QbeVersion::kA_0)),
        QbeWire::word(64, &V::mDeviceSupportsFeature, QbeWire::since(QbeVersion::kA_0)),
        QbeWire::flag(68, &V::mbIsVisitingDevice, QbeWire::since(QbeVersion::kB_0)));
};

struct QbeElem_LineInfo {
    using V = CCtiApiLineInfo;
    static constexpr uint32_t fixedSize(uint32_t version) { return version < QbeVersion::k9_0 ? 108 : 132; }
    // Older clients know recording types 0, 1 and "other" (2).
    static uint32_t recordType(uint32_t value, uint32_t version)
    {
        return version >= QbeVersion::kE_0 || value <= 1 ? value : 2;
    }
    static constexpr auto fields = QbeWire::list(
        QbeWire::word(16, &V::mPermanentLineId), QbeWire::word(20, &V::mMaxNumCalls),
        QbeWire::word(24, &V::mLineInstance), QbeWire::word(28, &V::mBusyTrigger),
        QbeWire::flag(56, &V::mbDNRestricted), QbeWire::word(60, &V::mAutoAnswer, QbeWire::since(QbeVersion::k9_0)),
        QbeWire::word(64, &V::mDNUsage, QbeWire::since(QbeVersion::k9_0)),
        QbeWire::word(80, &V::mRecordingFlag, QbeWire::since(QbeVersion::k9_0), &recordType),
        QbeWire::text(0, &V::mDN), QbeWire::text(8, &V::mDisplayName), QbeWire::wide(32, &V::mUnicodeDisplayName),
        QbeWire::text(48, &V::mPartition),
        QbeWire::element<QbeElem_IntercomSpeeddialInfo>(68, &V::mIntercomSpeeddial, QbeWire::since(QbeVersion::k9_0)),
        QbeWire::text(84, &V::mLineLabel, QbeWire::since(QbeVersion::kA_2)),
        QbeWire::wide(92, &V::mUnicodeLineLabel, QbeWire::since(QbeVersion::kA_2)),
        QbeWire::text(108, &V::mVMPilotDir, QbeWire::since(QbeVersion::kA_2)),
        QbeWire::text(116, &V::mPickupGroupDN, QbeWire::since(QbeVersion::kB_0)),
        QbeWire::text(124, &V::mPickupGroupPartition, QbeWire::since(QbeVersion::kB_0)));
};

// A device's IP addressing mode, one per device of an enumeration batch.
struct QbeElem_DeviceConfigInfo : QbeFixedElement<4> {
    using V = CCtiApiDeviceConfigInfo;
    static constexpr auto fields = QbeWire::list(QbeWire::word(0, &V::mDeviceIpAddrMode));
};

// One call of a device snapshot and its security indicator.
struct QbeElem_DeviceSecurityInfo : QbeFixedElement<12> {
    using V = CCtiApiSnapshotCall;
    static constexpr auto fields =
        QbeWire::list(QbeWire::handle(0, &V::callHandle), QbeWire::word(8, &V::securityIndicator));
};

struct QbeElem_DeviceInfoStatic : QbeFixedElement<28> {
    using V = CCtiApiDeviceInfoStatic;
    static constexpr auto fields = QbeWire::list(
        QbeWire::word(0, &V::mDeviceType), QbeWire::text(4, &V::mDeviceTypeName), QbeWire::word(12, &V::mDeviceId),
        QbeWire::word(16, &V::mProtocol), QbeWire::word(20, &V::mSpecialDeviceCapabilities),
        QbeWire::flag(24, &V::mbIsVisitingDevice));
};

struct QbeElem_DeviceInfoDynamic : QbeFixedElement<36> {
    using V = CCtiApiDeviceInfoDynamic;
    static constexpr auto fields = QbeWire::list(
        QbeWire::word(0, &V::mDeviceLocale), QbeWire::text(4, &V::mAltScript),
        QbeWire::word(12, &V::mDNDOption, QbeWire::kAll, &QbeElem_DeviceInfo::dndOption,
                      &QbeElem_DeviceInfo::dndOptionRead),
        QbeWire::word(16, &V::mConfiguredIpAddrMode), QbeWire::flag(20, &V::mbHotelingAllowed),
        QbeWire::flag(24, &V::mbDeviceRestricted), QbeWire::word(28, &V::mOutboundCallRollOverMode),
        QbeWire::flag(32, &V::mbBIBEnabled));
};

struct QbeElem_DeviceMultiMediaCapability : QbeFixedElement<12> {
    using V = CCtiApiDeviceMultiMediaInfo;
    static constexpr auto fields = QbeWire::list(QbeWire::word(0, &V::mDeviceVideoCapability),
                                                   QbeWire::word(4, &V::mTelepresenceInfo),
                                                   QbeWire::word(8, &V::mScreenCount));
};

// Telepresence is a flag sent as 1 or 0.
struct QbeElem_DeviceCallMultiMediaCapInfo : QbeFixedElement<12> {
    using V = CCtiApiDeviceCallMultiMediaCap;
    static constexpr uint32_t oneOrZero(uint32_t v, uint32_t) { return v ? 1 : 0; }
    static constexpr auto fields = QbeWire::list(QbeWire::word(0, &V::mVideoCap),
                                                   QbeWire::word(4, &V::mbTelepresenceInfo, QbeWire::kAll, &oneOrZero),
                                                   QbeWire::word(8, &V::mScreenCount));
};

// Word 44 (the device user type) is filled by the messages that carry it.
struct QbeElem_DeviceRegistrationInfo : QbeFixedElement<72> {
    using V = CCtiApiDeviceRegistrationInfo;
    static constexpr auto fields = QbeWire::list(
        QbeWire::word(0, &V::mTerminateMedia), QbeWire::word(4, &V::mActiveIpAddrMode), QbeWire::word(8, &V::mIPv4Addr),
        QbeWire::bytes(12, &V::mIPv6Addr), QbeWire::wide(20, &V::mLoginUserId), QbeWire::word(36, &V::mEncodingType),
        QbeWire::word(40, &V::mCtiControllable), QbeWire::word(48, &V::mAppDeviceCapabilityPolicy),
        QbeWire::word(52, &V::mDeviceMultiMediaCapabilityBitMask),
        QbeWire::element<QbeElem_DeviceMultiMediaCapability>(56, &V::mDeviceMultiMediaInfo),
        QbeWire::word(68, &V::mHuntLogStatus));
};

struct QbeElem_MultiMediaEncryptionKeyInfo : QbeFixedElement<48> {
    using V = CtiApiMultiMediaEncryptionKeyInfo;
    static constexpr auto fields = QbeWire::list(
        QbeWire::word(0, &V::mAlgorithmID), QbeWire::bytes(4, &V::mKeyDataTx), QbeWire::bytes(12, &V::mSaltDataTx),
        QbeWire::bytes(20, &V::mKeyDataRx), QbeWire::bytes(28, &V::mSaltDataRx), QbeWire::word(36, &V::mIsMKIPresentTx),
        QbeWire::word(40, &V::mIsMKIPresentRx), QbeWire::word(44, &V::mSecurityIndicator));
};

// One direction's key. Its key and salt items hold the bytes in use of the
// record's two halves; a length above its half's 32 bytes is taken as 32
// (with a trace line), and the length words (written with the items) carry
// the lengths sent.
struct QbeElem_MediaEncryptionKeyInfo : QbeFixedElement<40> {
    using V = CtiMediaEncryptionKeyInfo;
    using K = MediaEncryptionKeyInfo;
    static void keyAndSalt(QbeWire::BuildContext& c, uint64_t base, const V& v);
    // The reverse, for a client: at most each half's 32 bytes, and no more
    // than its item holds.
    static uint32_t readKeyAndSalt(const QbeWire::ReadContext& c, uint64_t base, V& v);
    static constexpr auto fields = QbeWire::list(
        QbeWire::inlined<QbeWire::Within<40, QbeWire::word(0, &K::algorithmID), QbeWire::word(28, &K::isMKIPresent),
                                         QbeWire::word(32, &K::keyDerivationRate)>>(0, &V::mediaEncryptionKeyInfo),
        QbeWire::custom<V>(&keyAndSalt, &readKeyAndSalt), QbeWire::word(36, &V::securityIndicator));
};

// The key structure is written whether or not key information is present.
struct QbeElem_VideoStreamInfo : QbeFixedElement<84> {
    using V = CTIVideoInfo;
    static constexpr auto fields = QbeWire::list(
        QbeWire::word(0, &V::mStreamId), QbeWire::word(4, &V::mCompressionType), QbeWire::word(8, &V::mMaxBitRate),
        QbeWire::word(12, &V::mSDPModeType), QbeWire::word(16, &V::mMediaType), QbeWire::flag(20, &V::mbKeyInfoPresent),
        QbeWire::element<QbeElem_RTPDestinationV6>(24, &V::mRtpDestinationV6Rx),
        QbeWire::inlined<QbeElem_RTPDestination>(36, &V::mRtpDestinationRx), QbeWire::word(44, &V::mMediaIPAddrModeRx),
        QbeWire::element<QbeElem_RTPDestinationV6>(48, &V::mRtpDestinationV6Tx),
        QbeWire::inlined<QbeElem_RTPDestination>(60, &V::mRtpDestinationTx), QbeWire::word(68, &V::mMediaIPAddrModeTx),
        QbeWire::element<QbeElem_MultiMediaEncryptionKeyInfo>(72, &V::mMultiMediaEncryptionKeyInfo));
};

// Readers of the event filters. Each word is a boolean that counts only when
// all its bits are set; words past the bytes received read as 0.
namespace QbeFilters {
// Six words at offset; word 4 only from 14.0; the pick-up flag is always set.
void readProvider(const QbeFrameView& frame, uint32_t offset, uint32_t version, CCtiApiProviderEventFilter& out);
// One word per started 4 bytes of structSize, at most 33; the media-port flag
// only from 12.0.
void readDevice(const QbeFrameView& frame, uint32_t offset, uint32_t structSize, uint32_t version,
                CCtiApiDeviceEventFilter& out);
// 41 words at offset; words the client's version lacks are false.
void readLine(const QbeFrameView& frame, uint32_t offset, uint32_t version, CCtiApiLineEventFilter& out);

// The reverses, for a client: each filter appended as a structure of its
// words (true all bits set), referenced {offset, size, fixed size} at ref.
void writeProvider(QbeWire::BuildContext& c, uint64_t ref, const CCtiApiProviderEventFilter& filter);
void writeDevice(QbeWire::BuildContext& c, uint64_t ref, const CCtiApiDeviceEventFilter& filter);
void writeLine(QbeWire::BuildContext& c, uint64_t ref, const CCtiApiLineEventFilter& filter);
}  // namespace QbeFilters
