// Provider session messages: init, open with its response and its completed
// and failure events, heartbeat, close, closed event and the generic failure
// response.


#include "CtiInterface/CtiInterface_Provider.h"
#include "qbe/QbeCodec.h"
#include "qbe/QbeElements.h"
#include "qbe/QbeSettings.h"

namespace {

using namespace QbeWire;
using QbeVersion::kC_0;

struct QbeMsg_ProviderInitRequest {
    using Class = CCtiApiProviderInitRequest;
    static constexpr uint32_t kPdu = 310, kFixedPart = 68;
    static constexpr bool kAdaptsVersion = true;
    static constexpr auto fields =
        QbeWire::list(word(32, &Class::mApiRequestID), text(36, &Class::mProviderName),
                        text(44, &Class::mQbeClientVersion), text(52, &Class::mApplicationName),
                        text(60, &Class::mPluginName));
};

struct QbeMsg_ProviderCloseRequest {
    using Class = CCtiApiProviderCloseRequest;
    static constexpr uint32_t kPdu = 9, kFixedPart = 36;
    static constexpr auto fields = QbeWire::list(word(32, &Class::mApiRequestID));
};

// One description serves the heartbeat both ways; a received one carries no
// object name.
struct QbeMsg_Heartbeat {
    using Class = CCtiApiHeartbeat;
    static constexpr uint32_t kPdu = 120, kFixedPart = 32;
    static constexpr const char* kObjectName = "";
    static constexpr auto fields = QbeWire::list();
};

struct QbeMsg_ProviderInitResponse {
    using Class = CCtiApiProviderInitResponse;
    static constexpr uint32_t kPdu = 311, kFixedPart = 84;
    static constexpr auto fields = QbeWire::list(
        word(32, &Class::mApiRequestID), text(40, &Class::mZQVersion), text(48, &Class::mPluginVersion),
        text(56, &Class::mPluginLocation), word(64, &Class::mProviderId), text(68, &Class::mNonce),
        bytes(76, &Class::mDVNCertificate));
};

struct QbeMsg_ProviderOpenResponse {
    using Class = CCtiApiProviderOpenResponse;
    static constexpr uint32_t kPdu = 4, kFixedPart = 84;
    static constexpr auto fields = QbeWire::list(
        word(32, &Class::mApiRequestID), text(40, &Class::mZQVersion), word(48, &Class::mClientHeartbeat),
        word(52, &Class::mServerHeartbeat), word(56, &Class::mCtiTimer), text(60, &Class::mPluginVersion),
        text(68, &Class::mPluginLocation), word(76, &Class::mProviderId), flag(80, &Class::mIsFIPSEnabled));
};

// Completed and failure events share PDU 126 and one layout; the word at 32
// is 0 for the completed event and the failure code otherwise.
struct QbeMsg_ProviderOpenCompletedEvent {
    using Class = CCtiApiProviderOpenCompletedEvent;
    static constexpr uint32_t kPdu = 126, kFixedPart = 112;
    static constexpr auto fields = QbeWire::list(
        constant(32, 0), word(36, &Class::mApiRequestID), text(40, &Class::mZQVersion),
        word(48, &Class::mClientHeartbeat), word(52, &Class::mServerHeartbeat), emptyItem(56),
        flag(64, &Class::mbMonitorCallParkDNs), word(68, &Class::mProviderId), word(72, &Class::mDSCPForCTI2Apps),
        flag(76, &Class::mEnableIpv6), wide(80, &Class::mLoginUserID, since(kC_0)),
        word(96, &Class::mNoOfDaysPwdToExp), word(100, &Class::mTotalControllableDevices),
        text(104, &Class::mClusterId));
};

// A failure with reason 0 would read as the completed event: it goes out
// with the general failure code.
constexpr uint32_t kUnspecifiedFailure = 0x8CCC0000;
uint32_t failureReason(uint32_t reason, uint32_t)
{
    if (reason != 0) return reason;
    QbeTrace::tracef(Qbe::kTraceDetailed, "ProviderOpenFailureEvent with reason 0 sent as 0x%08X", kUnspecifiedFailure);
    return kUnspecifiedFailure;
}

struct QbeMsg_ProviderOpenFailureEvent {
    using Class = CCtiApiProviderOpenFailureEvent;
    static constexpr uint32_t kPdu = 126, kFixedPart = 112;
    static constexpr auto fields = QbeWire::list(
        word(32, &Class::mReason, kAll, &failureReason), word(36, &Class::mApiRequestID),
        text(40, &Class::mZQVersion), text(56, &Class::mDescriptionText), flag(64, &Class::mbMonitorCallParkDNs), word(68, &Class::mProviderId),
        flag(76, &Class::mEnableIpv6), emptyWide(80, since(kC_0)), word(96, &Class::mNoOfDaysPwdToExp),
        constText(104, ""));
};

using QbeMsg_ProviderCloseResponse = QbeShape::ResultResponse<CCtiApiProviderCloseResponse, 10>;

struct QbeMsg_ProviderClosedEvent {
    using Class = CCtiApiProviderClosedEvent;
    static constexpr uint32_t kPdu = 155, kFixedPart = 36;
    static constexpr auto fields = QbeWire::list(word(32, &Class::mReason));
};

struct QbeMsg_GenericFailureResponse {
    using Class = CCtiApiGenericFailureResponse;
    static constexpr uint32_t kPdu = 0, kFixedPart = 48;
    static constexpr auto fields =
        QbeWire::list(word(32, &Class::mApiRequestID), text(40, &Class::mDescriptionText));
};

// The provider-open request: its checks come in a stated order, its password
// limit follows the frame's own version, its login kind decides which
// secrets are kept, and the area holds the default request unless the whole
// parse succeeds. The request is new when it is read, so a secret member is
// stored and wiped only when the frame gave it bytes: an empty one is all
// zero already.
struct ProviderOpen {
    using Class = CCtiApiProviderOpenRequest;
    static constexpr uint32_t kFixedPart = 156;
    static constexpr uint32_t kMaxLoginUnits = 129;
    static constexpr uint32_t kMaxTicket = 16384;
    static constexpr uint32_t kMaxKeyData = 1024;
    static constexpr uint32_t kMaxEncryptedData = 12288;

    // The items of the fixed part, read by the offset of their reference.
    struct Items {
        const QbeFrameView& f;
        uint32_t check(uint32_t off) const { return f.validate(f.fixedWord(off), f.fixedWord(off + 4)); }
        template <class Dest>
        void text(uint32_t off, Dest& dest) const
        {
            f.readText(f.fixedWord(off), f.fixedWord(off + 4), dest);
        }
        template <class Dest>
        uint32_t checkedText(uint32_t off, Dest& dest) const
        {
            uint32_t e = check(off);
            if (e == 0) text(off, dest);
            return e;
        }
        // Secret bytes into a new, empty member.
        template <class Dest>
        void bytes(uint32_t off, Dest& dest) const
        {
            if (f.fixedWord(off + 4)) f.readBytes(f.fixedWord(off), f.fixedWord(off + 4), dest);
        }
        // Secret data whose size is checked against its limit before its item.
        template <class Dest>
        uint32_t limitedBytes(uint32_t off, uint32_t max, Dest& dest) const
        {
            if (f.fixedWord(off + 4) > max) return QbeResult::kDataTooLong;
            if (uint32_t e = check(off)) return e;
            bytes(off, dest);
            return QbeResult::kOk;
        }
    };
    template <class Secret>
    static void wipeHeld(Secret& s)
    {
        if (!s.isEmpty()) s.reset();
    }

    static uint32_t parse(CQBEParser& parser, const QbeFrameView& f, QbeRequestArea& area)
    {
        if (area.capacity() < sizeof(Class)) return QbeResult::kRequestAreaTooSmall;
        Class& out = area.emplace<Class>();
        out.mApiRequestID = f.fixedWord(32);
        const Items items{f};
        if (f.fixedSize() > kFixedPart - Qbe::kHeaderSize) {
            if (items.check(108) == 0) items.text(108, out.mPluginName);
            return QbeResult::kFixedPartTooLarge;
        }
        // Read in place; a failure puts the default request back.
        if (uint32_t e = read(parser, items, out)) {
            area.emplace<Class>().mApiRequestID = f.fixedWord(32);
            return e;
        }
        return QbeResult::kOk;
    }

    static uint32_t read(CQBEParser& parser, const Items& items, Class& r)
    {
        const QbeFrameView& f = items.f;
        if (uint32_t e = items.check(36)) return e;
        if (f.fixedWord(60) > kMaxLoginUnits) return QbeResult::kItemAboveLimit;
        items.text(36, r.mProviderName);
        if (uint32_t e = items.check(52)) return e;
        f.readWide(f.fixedWord(52), f.fixedWord(56), f.fixedWord(60), r.mLoginId, 128);
        if (uint32_t e = items.check(68)) return e;
        uint32_t passwordMax = f.header().dwProtocolVersion < QbeVersion::kF_0 ? 127 : 1023;
        if (f.fixedWord(72) > passwordMax) return QbeResult::kItemAboveLimit;
        items.bytes(68, r.mPassword);
        if (f.fixedWord(80) == 0) return QbeResult::kEventFilterMissing;
        if (uint32_t e = items.check(76)) return e;
        if (uint32_t e = items.checkedText(88, r.mApplicationName)) return e;
        if (uint32_t e = items.checkedText(108, r.mPluginName)) return e;

        parser.adaptFromFrame(f.header().dwProtocolVersion);
        uint32_t version = parser.clientProtocolVersion();
        uint32_t authType = 0;
        if (version >= QbeVersion::kC_0) {
            authType = f.fixedWord(132);
            if (version >= QbeVersion::kD_1 && f.fixedWord(128) > QbeSettingsStore::get().getCtiSSOTokenSize())
                return QbeResult::kSsoTokenTooLong;
            if (uint32_t e = items.check(124)) return e;
            f.readText(f.fixedWord(124), f.fixedWord(128), r.mSingleSignOnTicket, kMaxTicket);
        }
        r.mbRequestOldDeviceLineFetch = version >= QbeVersion::kD_1 ? f.fixedWord(136) == Qbe::kTrue : true;
        if (version >= QbeVersion::kF_0) {
            if (authType == AuthType_UserName || authType == AuthType_encryptedSSOoAuthToken)
                if (uint32_t e = items.limitedBytes(140, kMaxKeyData, r.mAsymmetricEncryptedKeyData)) return e;
            if (authType == AuthType_encryptedSSOoAuthToken)
                if (uint32_t e = items.limitedBytes(148, kMaxEncryptedData, r.mEncryptedSingleSignOnData)) return e;
        }
        QbeFilters::readProvider(f, f.fixedWord(76), version, r.mProviderEventFilter);
        r.mClientVersion.set(r.mProviderName.c_str(), 49);
        r.mWantServerHeartbeat = f.fixedWord(96);
        r.mCtiRequestTimer = f.fixedWord(100);
        r.mZQAssignedApplicationId = f.fixedWord(104);
        r.mbLightWeightProviderOpen = f.fixedWord(120) == Qbe::kTrue;
        r.mApplicationPriority = 0;

        if (version < QbeVersion::kC_0 || authType == AuthType_UserName) {
            if (!r.mSingleSignOnTicket.isEmpty()) r.mSingleSignOnTicket.clear();
            wipeHeld(r.mEncryptedSingleSignOnData);
            r.mAuthType = AuthType_UserName;
        } else if (authType <= AuthType_encryptedSSOoAuthToken) {
            wipeHeld(r.mPassword);
            if (authType != AuthType_encryptedSSOoAuthToken) wipeHeld(r.mEncryptedSingleSignOnData);
            r.mAuthType = authType;
        } else {
            return QbeResult::kUnknownAuthenticationType;
        }
        return QbeResult::kOk;
    }
};

// The reverse of ProviderOpen::parse, for a client: every item at the offset
// the parse reads it from, the filter as its six words.
void providerFilterItem(BuildContext& c, uint64_t base, const CCtiApiProviderOpenRequest& r)
{
    QbeFilters::writeProvider(c, base + 76, r.mProviderEventFilter);
}
struct QbeMsg_ProviderOpenRequest {
    using Class = CCtiApiProviderOpenRequest;
    static constexpr uint32_t kPdu = 3, kFixedPart = ProviderOpen::kFixedPart;
    static constexpr auto fields = QbeWire::list(
        word(32, &Class::mApiRequestID), text(36, &Class::mProviderName), wide(52, &Class::mLoginId),
        bytes(68, &Class::mPassword), custom<Class>(&providerFilterItem), text(88, &Class::mApplicationName),
        word(96, &Class::mWantServerHeartbeat), word(100, &Class::mCtiRequestTimer),
        word(104, &Class::mZQAssignedApplicationId), text(108, &Class::mPluginName),
        flag(120, &Class::mbLightWeightProviderOpen), text(124, &Class::mSingleSignOnTicket),
        word(132, &Class::mAuthType), flag(136, &Class::mbRequestOldDeviceLineFetch),
        bytes(140, &Class::mAsymmetricEncryptedKeyData), bytes(148, &Class::mEncryptedSingleSignOnData));
};

// The completed and the failure event share PDU 126: the word at 32 tells
// them apart, so a client reads the frame with the description it names.
uint32_t readOpenOutcome(const QbeFrameView& frame, std::unique_ptr<CCtiApiObject>& out)
{
    if (frame.fixedWord(32) == 0) return QbeCodec::readMessage<QbeMsg_ProviderOpenCompletedEvent>(frame, out);
    return QbeCodec::readMessage<QbeMsg_ProviderOpenFailureEvent>(frame, out);
}

}  // namespace

namespace QbeProviderSession {

const std::vector<QbeParseEntry>& parsers()
{
    static const std::vector<QbeParseEntry> all = {
        QbeCodec::parser<QbeMsg_ProviderInitRequest>(),
        {3, &ProviderOpen::parse, CCtiApiProviderOpenRequest::kApiObjectID, &QbeCodec::buildMessage<QbeMsg_ProviderOpenRequest>},
        QbeCodec::parser<QbeMsg_ProviderCloseRequest>(),
        QbeCodec::parser<QbeMsg_Heartbeat>(),
    };
    return all;
}

const std::vector<QbeBuildEntry>& builders()
{
    static const std::vector<QbeBuildEntry> all = {
        QbeCodec::builder<QbeMsg_ProviderInitResponse>(),
        QbeCodec::builder<QbeMsg_ProviderOpenResponse>(),
        {CCtiApiProviderOpenCompletedEvent::kApiObjectID, &QbeCodec::buildMessage<QbeMsg_ProviderOpenCompletedEvent>, 126,
         &readOpenOutcome},
        {CCtiApiProviderOpenFailureEvent::kApiObjectID, &QbeCodec::buildMessage<QbeMsg_ProviderOpenFailureEvent>, 126,
         &readOpenOutcome},
        QbeCodec::builder<QbeMsg_ProviderCloseResponse>(),
        QbeCodec::builder<QbeMsg_ProviderClosedEvent>(),
        QbeCodec::builder<QbeMsg_Heartbeat>(),
        QbeCodec::builder<QbeMsg_GenericFailureResponse>(),
    };
    return all;
}

}  // namespace QbeProviderSession
