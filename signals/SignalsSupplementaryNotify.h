#pragma once
// The notification request: what a line control process is to show and do
// for one supplementary service, with the CTI event the service produced,
// a mobility event, feature activations, feature data and the conference
// state. Registered only: a peer's request is read, traced and let go.

#include <optional>

#include "signals/SignalsSupplementaryConference.h"
#include "signals/SignalsSupplementaryInfo.h"
#include "signals/SignalsSupplementaryManager.h"

namespace CtiSig {

// A presence byte, and the record when it is not 0. A reader drops what
// was held before and makes a default record to read into.
template <class T>
struct Field<std::optional<T>> {
    static constexpr size_t kLeast = 1;
    static void put(SdlByteWriter& w, const std::optional<T>& v)
    {
        w.put8(v ? 1 : 0);
        if (v) Field<T>::put(w, *v);
    }
    static bool get(SdlByteReader& r, std::optional<T>& v)
    {
        uint8_t present;
        v.reset();
        if (!r.get8(present)) return false;
        if (present == 0) return true;
        return Field<T>::get(r, v.emplace());
    }
};

}  // namespace CtiSig

enum CtiEventType : uint32_t {
    NO_EVENT = 0, TRANSFER_START = 1, TRANSFER_END = 2, TRANSFER_ABANDONED = 3, CONFERENCE_START = 4, CONFERENCE_END = 5,
    BARGE_START = 6, BARGE_END = 7, CBARGE_START = 8, CBARGE_END = 9, CALL_PARK_NON_DIRECTED = 10, TALKBACK_END = 11,
    RECORDING_START = 12, RECORDING_PARTY_INFO = 13, RECORDING_END = 14, MONITORING_START = 15, MONITORING_PARTY_INFO = 16,
    MONITORED_PARTY_INFO = 17, MONITORING_END = 18, MONITORING_ERROR = 19, MONITORING_UPDATE = 20,
    MONITORING_UPDATE_ERROR = 21, CLICK2CONFERENCE_START = 22, CLICK2CONFERENCE_END = 23, CLICK2CONFERENCE_TERMINATING = 24,
    PICKUP_SUCCESS_ALERTING = 25, PICKUP_SUCCESS_CONNECTED = 26, RECORDING_ERROR = 27, RECORDING_MEDIA_START = 28,
    MONITOR_TERMINATION = 29, ANNOUNCEMENT_INITIATED = 30, ANNOUNCEMENT_COMPLETED = 31, START_SEND_MEDIA_TO_BIB = 32,
    START_SEND_MEDIA_TO_BIB_END = 33, START_SEND_MEDIA_TO_BIB_ERROR = 34, STOP_SEND_MEDIA_TO_BIB = 35,
    STOP_SEND_MEDIA_TO_BIB_ERROR = 36, RECORDING_REQ_ACK = 37, PLAY_ANNOUNCEMENT_STARTED = 38, PLAY_ANNOUNCEMENT_ENDED = 39,
    PLAY_ANNOUNCEMENT_ERROR = 40,
};
// Request errors of call control; carried as numbers.
enum CTIRequestError : uint32_t { CTI_REQUEST_ERROR_UNKNOWN = 0 };
enum MonitoringMode : uint32_t {
    MonitoringMode_None = 0, MonitoringMode_Silent = 1, MonitoringMode_Whisper = 2, MonitoringMode_Active = 3,
};
enum RecordingRequest : uint32_t {
    RecordingRequest_None = 0, RecordingRequest_StopFromAppSilent = 1, RecordingRequest_StartFromAppSilent = 2,
    RecordingRequest_StopFromAppUser = 3, RecordingRequest_StartFromAppUser = 4, RecordingRequest_StartFromPhone = 5,
    RecordingRequest_StopFromPhone = 6, RecordingRequest_Automatic = 7,
};
enum ForkingDeviceType : uint32_t {
    MediaForkingDeviceType_NONE = 0, MediaForkingDeviceType_PHONE = 1, MediaForkingDeviceType_GW = 2,
};
enum ApplyInstruction : uint32_t {
    ApplyToAllLineAppearances = 0, ApplyToPrimaryLineAppearance = 1, ApplyToActiveDeviceOnly = 2,
};
enum NotifyMessageInfoPresentDirection : uint32_t {
    DeviceOnly = 0, ApplicationOnly = 1, BothDeviceAndApplication = 2, NoDeviceOrApplication = 3,
};
enum SpecialInfo : uint32_t { SpecialInfoNone = 0, SpecialInfoOtherParam = 1 };
// Mobility events and hand-off results of call control; carried as numbers.
enum MOBILITY_EVENT_TYPE : uint32_t { MOBILITY_EVENT_NONE = 0 };
enum HO_CONNECT_RESULT : uint32_t { HO_CONNECT_RESULT_NO_ERROR = 0 };
enum class FeatActionFlag : uint32_t { Null = 0, add = 1, REMOVE = 2 };
// A set of feature call type bits; carried as a number.
enum FeatureCallType : uint32_t { NoFeatureCall = 0 };

// The feature data kind of a mobility event.
constexpr uint32_t MOBILITY_EVENT_FEATURE_DATA = 12;

struct MonitorParams {
    MonitoringMode activeMonitorMode = MonitoringMode_None;
    PlayToneDirection activeToneDirection = PlayToneDirection_NoLocalOrRemote;
    template <class S = MonitorParams> static constexpr auto wire() { return CtiSig::raw<8>(&S::activeMonitorMode, &S::activeToneDirection); }
};
struct RecordingParams {
    RecordingRequest recordingRequest = RecordingRequest_None;
};

// The names of the controller and requestor of a CTI event's start or end.
struct CtiEventParties {
    CtiEventParties()
    {
        controllerDisplayNameInfo.userLocale = USER_LOCALE_ENGLISH_UNITED_STATES;
        requestorDisplayNameInfo.userLocale = USER_LOCALE_ENGLISH_UNITED_STATES;
    }
    CiDVNString controllerLineCepn;
    CiDVNString requestorLineCepn;
    DVNString controllerDeviceName;
    DVNString requestorDeviceName;
    DVNString targetDeviceName;
    DisplayNameInfo controllerDisplayNameInfo;
    DisplayNameInfo requestorDisplayNameInfo;
    CiDVNString controllerHuntMemberLineCEPN;
    CiDVNString requestorHuntMemberLineCEPN;
    std::optional<MonitorParams> monitorParamsPtr;
    // The nine texts' bytes and the two wide names' characters.
    uint32_t countedTexts() const;
};

constexpr size_t kCtiEventCalls = 16;

struct StartData : CtiEventParties {
    GlobalCallIdentifier survivingGlobalCallId;
    uint32_t survivingCallCallType = 0;
    uint32_t numberOfOGCID = 0;
    GlobalCallIdentifier otherGlobalCallId[kCtiEventCalls];
    uint32_t otherCallCallType[kCtiEventCalls] = {};
    uint32_t secondaryControllerCi = 0;
    uint32_t primaryControllerCi = 0;
    uint32_t announcementID = 0;
    template <class S = StartData> static constexpr auto wire()
    {
        typedef S D;
        return CtiSig::form(CtiSig::raw<220>(&D::survivingGlobalCallId, &D::survivingCallCallType, &D::numberOfOGCID,
                                             &D::otherGlobalCallId, &D::otherCallCallType, &D::secondaryControllerCi,
                                             &D::primaryControllerCi, &D::announcementID),
                            CtiSig::fields(&D::controllerLineCepn, &D::requestorLineCepn, &D::controllerDeviceName,
                                           &D::requestorDeviceName, &D::targetDeviceName, &D::controllerDisplayNameInfo,
                                           &D::requestorDisplayNameInfo, &D::controllerHuntMemberLineCEPN,
                                           &D::requestorHuntMemberLineCEPN, &D::monitorParamsPtr));
    }
};

struct EndData : CtiEventParties {
    uint32_t numberOfIdleCi = 0;
    uint32_t idleCi[kCtiEventCalls] = {};
    bool success = false;
    uint32_t causeVal = 0;
    // The target's name travels twice; a reader keeps the second.
    template <class S = EndData> static constexpr auto wire()
    {
        typedef S D;
        return CtiSig::form(CtiSig::raw<76>(&D::numberOfIdleCi, &D::idleCi, &D::success, &D::causeVal),
                            CtiSig::fields(&D::controllerLineCepn, &D::requestorLineCepn, &D::controllerDeviceName,
                                           &D::requestorDeviceName, &D::targetDeviceName, &D::targetDeviceName,
                                           &D::controllerDisplayNameInfo, &D::requestorDisplayNameInfo,
                                           &D::controllerHuntMemberLineCEPN, &D::requestorHuntMemberLineCEPN,
                                           &D::monitorParamsPtr));
    }
};

// The cause a new error part holds.
constexpr uint32_t kDefaultCtiEventCause = 0x80000;

struct ErrorEventData {
    uint32_t causeVal = kDefaultCtiEventCause;
    CTIRequestError errorVal = CTI_REQUEST_ERROR_UNKNOWN;
    DVNString mDeviceName;
};
struct CtiParkData {
    DVNString parkPartition;
    DVNString parkDN;
};
struct MonitorTerminationData {
    uint32_t targetCi = 0;
    uint32_t causeVal = 0;
    CdPNumDigitsVar targetDn;
    DVNString origSupervisorDeviceName;
    DVNString targetPartition;
};

struct CtiPartyInfoData {
    uint32_t ci = 0;
    uint32_t transactionId = 0;
    RecordingParams recordingParams;
    ForkingDeviceType forkingDeviceType = MediaForkingDeviceType_NONE;
    MonitorParams monitorParams;
    CdPNumDigitsVar dn;
    DVNString partition;
    DVNString deviceName;
    DVNString targetDeviceName;
    DVNString forkingDeviceName;
    DVNString forkingClusterName;
    DVNString gatewaycallprotocolreference;
    PartyDisplayNameInfo partyDisplayNameInfo;
    // The two words without meaning hold the embedded records' identity elsewhere.
    template <class S = CtiPartyInfoData> static constexpr auto wire()
    {
        typedef S P;
        return CtiSig::form(
            CtiSig::raw<32>(&P::ci, &P::transactionId, CtiSig::slot<4>(), CtiSig::at(&P::recordingParams, &RecordingParams::recordingRequest),
                            &P::forkingDeviceType, CtiSig::slot<4>(), CtiSig::at(&P::monitorParams, &MonitorParams::activeMonitorMode),
                            CtiSig::at(&P::monitorParams, &MonitorParams::activeToneDirection)),
            CtiSig::fields(&P::dn, &P::partition, &P::deviceName, &P::targetDeviceName, &P::forkingDeviceName,
                           &P::forkingClusterName, &P::gatewaycallprotocolreference, &P::partyDisplayNameInfo));
    }
};

struct CtiMonitorUpdateData {
    uint32_t transactionId = 0;
    MonitorParams monitorParams;
    DVNString requestingDeviceName;
    DVNString targetDeviceName;
    template <class S = CtiMonitorUpdateData> static constexpr auto wire()
    {
        typedef S U;
        return CtiSig::form(CtiSig::raw<16>(&U::transactionId, CtiSig::slot<4>(), CtiSig::at(&U::monitorParams, &MonitorParams::activeMonitorMode),
                                            CtiSig::at(&U::monitorParams, &MonitorParams::activeToneDirection)),
                            CtiSig::fields(&U::requestingDeviceName, &U::targetDeviceName));
    }
};

struct CTIEvent {
    CtiEventType eventType = NO_EVENT;
    uint32_t transactionId = 0;
    StartData startData;
    EndData endData;
    ErrorEventData errorData;
    CtiParkData parkData;
    MonitorTerminationData monitorTerminationData;
    std::optional<CtiPartyInfoData> ctiPartyInfoDataPtr;
    std::optional<CtiMonitorUpdateData> ctiMonitorUpdateDataPtr;
    void resetCtiPartyInfoData() { ctiPartyInfoDataPtr.reset(); }
    template <class S = CTIEvent> static constexpr auto wire()
    {
        typedef S E;
        typedef ErrorEventData R;
        typedef MonitorTerminationData T;
        return CtiSig::form(
            CtiSig::raw<8>(&E::eventType, &E::transactionId), CtiSig::fields(&E::startData, &E::endData),
            CtiSig::raw<8>(CtiSig::at(&E::errorData, &R::causeVal), CtiSig::at(&E::errorData, &R::errorVal)),
            CtiSig::fields(CtiSig::at(&E::errorData, &R::mDeviceName), CtiSig::at(&E::parkData, &CtiParkData::parkPartition),
                           CtiSig::at(&E::parkData, &CtiParkData::parkDN)),
            CtiSig::raw<8>(CtiSig::at(&E::monitorTerminationData, &T::targetCi), CtiSig::at(&E::monitorTerminationData, &T::causeVal)),
            CtiSig::fields(CtiSig::at(&E::monitorTerminationData, &T::targetDn),
                           CtiSig::at(&E::monitorTerminationData, &T::origSupervisorDeviceName),
                           CtiSig::at(&E::monitorTerminationData, &T::targetPartition), &E::ctiPartyInfoDataPtr,
                           &E::ctiMonitorUpdateDataPtr));
    }
    uint32_t countedSize() const;
    void trace(CtiSig::SsTrace& t) const;
};

// A mobility feature event; inside the notification request it travels in
// place, not as a feature object.
class MobilityEvent : public AbstractFeatureData {
public:
    MOBILITY_EVENT_TYPE eventType = MOBILITY_EVENT_NONE;
    uint32_t cause = 0;
    HO_CONNECT_RESULT hoConnResult = HO_CONNECT_RESULT_NO_ERROR;
    DBLTypeUserLocale userLocale = static_cast<DBLTypeUserLocale>(0);
    bool isEmergency = false;
    CcPtyNum hoNumber;
    CcPtyNum callerId;

    AbstractFeatureData* clone() const override { return new MobilityEvent(*this); }
    uint32_t getFeatureDataType() const override { return MOBILITY_EVENT_FEATURE_DATA; }
    uint32_t dataSize() const override;
    bool extract(SdlByteReader& in) override;
    void insert(SdlByteWriter& out) const override;
    void dumpData(SdlDumpDataBuffer&) const override {}

    template <class S = MobilityEvent> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(CtiSig::raw<16>(&M::eventType, &M::cause, &M::hoConnResult, &M::userLocale), CtiSig::raw<1>(&M::isEmergency),
                            CtiSig::fields(&M::hoNumber, &M::callerId));
    }
};

struct FeatureActEntry {
    SdlProcessId ssManager;
    FeatureActivator fact;
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    DVNString ssName;
    template <class S = FeatureActEntry> static constexpr auto wire()
    {
        typedef S F;
        return CtiSig::form(CtiSig::raw<36>(&F::ssManager, &F::fact, &F::ssType, &F::ssKey), CtiSig::fields(&F::ssName));
    }
};

constexpr size_t kFeatureActEntries = 15;

// Every one of the 15 entries travels, whatever the count says.
struct FeatureActData {
    FeatActionFlag featActionFlag = FeatActionFlag::Null;
    uint32_t numOfEntry = 0;
    FeatureCallType callType = NoFeatureCall;
    FeatureActEntry feature[kFeatureActEntries];
};

namespace CtiSig {
// The flag and count words, then all 15 entries.
template <>
struct Field<FeatureActData> {
    static constexpr size_t kLeast = 12 + kFeatureActEntries * (36 + 2);
    static void put(SdlByteWriter& w, const FeatureActData& v);
    static bool get(SdlByteReader& r, FeatureActData& v);
};

}  // namespace CtiSig

struct SsNotifyReqMsg {
    SsNotifyReqMsg();
    virtual ~SsNotifyReqMsg() = default;
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    uint32_t ssNode = 0;
    uint32_t ss = 0;
    bool playToneRequest = false;
    bool changeDisplayIsSet = true;
    uint32_t rfr = 0;
    uint32_t signalVal = 0;
    ApplyInstruction applyInstruction = ApplyToAllLineAppearances;
    SdlProcessId lineControlPid;
    bool precLvlIsSet = false;
    Precedence precLvl;
    GlobalCallIdentifier globalCallId;
    SpecialInfo specialInfo = SpecialInfoNone;
    CallState ssCallState = TCC_CALL_IDLE;
    uint32_t ssCause = 0;
    NotifyMessageInfoPresentDirection notifyMessageInfoPresentDirection = BothDeviceAndApplication;
    ConfidentialAccessLevelInfo confidentialAccessLevelInfo;
    CcPtyNum dn;
    CcPtyNum rn;
    CTIEvent ctiEvent;
    MobilityEvent mobilityEvent;
    DVNString partitionSearchSpace;
    DVNString onBehalfOf;
    DVNString mDeviceName;
    CiDVNString deviceCepn;
    FeatureActData featActData;
    PartyDisplayNameInfo connectedDisplayNameInfo;
    DisplayNameInfo notifyMessageInfo;
    DisplayNameInfo promptStatusMessageInfo;
    DVNFeatureData dvnFeatureData;
    std::optional<ConferencePartyInfo> conferencePartyInfoPtr;

    // The held conference record, a default one made when none is held.
    ConferencePartyInfo& conferencePartyInfoInstance();

    template <class S = SsNotifyReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(
            CtiSig::raw<104>(&M::ssType, &M::ssKey, &M::ssNode, &M::ss, &M::playToneRequest, &M::changeDisplayIsSet, &M::rfr,
                             &M::signalVal, &M::applyInstruction, &M::lineControlPid, &M::precLvlIsSet, &M::precLvl,
                             &M::globalCallId, &M::specialInfo, &M::ssCallState, &M::ssCause,
                             &M::notifyMessageInfoPresentDirection, &M::confidentialAccessLevelInfo),
            CtiSig::fields(&M::dn, &M::rn, &M::ctiEvent, &M::mobilityEvent, &M::partitionSearchSpace, &M::onBehalfOf,
                           &M::mDeviceName, &M::deviceCepn, &M::featActData, &M::connectedDisplayNameInfo,
                           &M::notifyMessageInfo, &M::promptStatusMessageInfo, &M::conferencePartyInfoPtr,
                           &M::dvnFeatureData));
    }
};

class SsNotifyReq : public SdlSignal {
    CTI_SS(SsNotifyReq)
    SsNotifyReqMsg varSsNotifyReqMsg;
    uint32_t userData = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::varSsNotifyReqMsg, &S::userData); }
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsNotifyReqMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsNotifyReqMsg& m);
};

