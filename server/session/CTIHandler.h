#pragma once
// The provider session: one process per client connection after admission.
// It decodes the client's frames into request signals to itself, answers
// through one output path, supervises the client with heartbeats and cleans
// up on close. Its one state table is in CTIHandler.cpp; the handlers are
// split by concern: output and failures (CTIHandlerOutput.cpp), heartbeats
// and provider timers (CTIHandlerTimers.cpp), shutdown (CTIHandlerShutdown.cpp),
// frame dispatch (CTIHandlerDispatch.cpp) and the handlers of later work
// (CTIHandlerPending.cpp).

#include <cstdint>
#include <list>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CtiInterface/CtiInterface_Provider.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlStateMachine.h"
#include "CtiInterface/CtiHashMap.h"
#include "CtiInterface/CtiLazy.h"
#include "Utilities/CtiZqList.h"
#include "Utilities/CtiZqListShare.h"
#include "db/MmmanService.h"
#include "qbe/CQBEInterface.h"
#include "qbe/QbeWriteLane.h"
#include "server/base/TraceLevels.h"
#include "server/manager/CtiHandlerFactory.h"
#include "server/session/CtiSessionAlarms.h"
#include "server/session/CTIHandlerArgs.h"
#include "server/session/CTIHandlerCallRows.h"
#include "server/session/CTIHandlerRequests.h"
#include "server/manager/PeerCertificate.h"
#include "server/session/ProviderDeviceTable.h"
#include "server/session/RegUnRegQueue.h"
#include "server/session/SessionAcquires.h"
#include "server/session/RegistrationReasons.h"
#include "server/session/SessionDeviceRelease.h"
#include "server/session/SessionHandles.h"
#include "server/session/SessionParkNumbers.h"
#include "signals/SessionHandlerRecords.h"
#include "signals/DbSignalRecords.h"
#include "signals/SignalCertificate.h"
#include "signals/SignalsPlxrProvider.h"
#include "signals/SignalsRegManager.h"

class CtiLineOpenLineRes;
class CtiLineOpenLineReq;
class CtiDeviceRegisterNotify;
class CtiDeviceUnRegisterNotify;
class AcquireDeviceRes;
class DirDeviceChangeNotify;
struct CtiDbChangeInfo;
class QbeRequestArea;


namespace session {
struct FabricatedCall;
}

class CTIHandler : public SdlProcess {
public:
    static const SdlProcessType& myType();
    // The null id when the session cannot be built.
    static SdlProcessId create(const CTIHandlerArgs& args);
    // The manager's creator: the session of a connection it admits.
    static SdlProcessId createForConnection(const CtiHandlerCreateArgs& args);

    void fireSignal(SdlSignal& signal) override { sdlFireSignal(this, FSM(), signal); }

    // The states, each registered once by name.
    static const SdlState& started();
    static const SdlState& init_complete_await_provopen();
    static const SdlState& waiting();
    static const SdlState& init_complete_await_auth();
    static const SdlState& authenticating();
    static const SdlState& verifying();
    static const SdlState& initializing();
    static const SdlState& ready();
    static const SdlState& shutdown();
    static const SdlState& shutting_down();
    static SdlStateMachine<CTIHandler>& FSM();
    // One row of the state table as a reader lists it: the state, the
    // signal, what the session does with it, the state it enters next
    // (empty: it stays), and the file that declares the row beside its
    // handler (CTIHandlerStateListing.cpp).
    struct ListedRow {
        std::string state;
        std::string signal;
        std::string does;
        std::string next;
        std::string where;
    };
    // Every row of the table the sessions run, state by state in their
    // order and by signal name within a state.
    static std::vector<ListedRow> listStateTable();

    // Steps of the provider open that the login chain runs: the heartbeat
    // intervals from the client's request, and the session entering ready.
    void setHeartbeatIntervals(unsigned requestedSeconds);
    void enterReady();
    // Arms the first revocation check of the peer certificate, 12 to 24
    // hours from now (CTIHandlerCertificates.cpp).
    void startFirstRevocationCheck();
    const peercert::PeerCertificate& peerCertificate() const { return mPeerCertificate; }
    // The provider event filter of the client's open request.
    void setProviderFilter(const CCtiApiProviderEventFilter& filter) { mProviderFilter = filter; }

    uint32_t providerId() const { return mProviderId; }
    // The call-control nodes as this session knows them.
    const CtiZqList& zqList() const { return mZQList; }
    unsigned clientHeartbeatSeconds() const { return mClientHeartbeatTimerValue; }
    unsigned requestTimerSeconds() const { return mCtiRequestTimer; }
    const char* getCTIConnType() const { return mListenPort == session::kTlsPort ? "TLS" : "TCP"; }

    // ---------------------------------------------------------------- output
    // Writes one whole frame (prefix included) to the client.
    void OutputQbeMessage(unsigned char* frame, uint32_t length);
    // Encodes and writes the object; a build that fails writes nothing.
    void OutputCtiMessage(const CCtiApiObject& object);
    void GenerateCtiGenericFailureResponse(uint32_t sequence, uint32_t result, const char* text);
    void GenerateCtiGenericFailureResponseWithoutAlarm(uint32_t sequence, uint32_t result, const char* text);

private:
    explicit CTIHandler(const CTIHandlerArgs& args);

    void raiseAlarm(const char* name, const std::vector<AlarmValue>& params = {});
    void traceInfo(uint32_t level, const char* method, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void traceError(const char* method, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void appError(const char* text);
    // Sends the session itself the request to close, at high priority
    // unless said otherwise.
    void requestShutdown(CtiHandlerShutdownReason reason, uint32_t sequence,
                         SignalPriority priority = kHighPriority);
    // The two address parameters of an alarm: the peer's address in the one
    // its family names, the other empty.
    void addAddressParams(std::vector<AlarmValue>& params) const;
    void setAlarmCtiAppUniqueId(const char* applicationId);

    // ---------------------------------------------------------------- transitions
    void StartTransition(SdlSignal& s);

    void IncorrectStateResponse(SdlSignal& s);
    void failProviderOpenRequest(SdlSignal& s);

    void ready_CtiClientHeartbeatTimer(SdlSignal& s);
    void star_CtiServerHeartbeatTimer(SdlSignal& s);
    void ready_CtiHeartbeat(SdlSignal& s);
    void ready_CtiProviderTimerChangeReq(SdlSignal& s);
    void ready_CtiProviderTimerChangeRes(SdlSignal& s);
    void ready_CtiProviderGetCapabilitiesReq(SdlSignal& s);

    void star_CtiProviderCloseReq(SdlSignal& s);
    void star_CtiQbeProviderUnexpectedShutdown(SdlSignal& s);
    void shutting_down_CtiHandlerShutdownRequest(SdlSignal& s);
    void shutting_down_CtiProviderCleanUpTimer(SdlSignal& s);
    void shutting_down_CtiProviderClosingTimer(SdlSignal& s);
    void shutting_down_CtiDeviceCloseDeviceRes(SdlSignal& s);
    void shutting_down_repeatedShutdownRequest(SdlSignal& s);
    unsigned QBE_ProviderCleanup(CtiHandlerShutdownReason reason);

    void started_CtiQbeGenericMessage(SdlSignal& s);
    void ready_CtiQbeGenericMessage(SdlSignal& s);
    void star_CtiQbeGenericMessage(SdlSignal& s);
    void star_CtiApiGenericMessage(SdlSignal& s);
    // The frame's bytes as received, prefix included.
    void processIncomingMessage(const unsigned char* frame, size_t length);
    void processQbeMessage(const QBE_Header& header);
    void handleParseFailure(uint32_t result, const QBE_Header& header, const unsigned char* frame, size_t length,
                            const QbeRequestArea& area);
    void GenerateCtiUnrecognizablePDUtrace(uint32_t sequence, uint32_t code, const char* text);
    void raiseInvalidQbeMessage(const QBE_Header& header);
    void raiseIncompatibleProtocolVersion(const QBE_Header& header);
    void endSessionAfterBadFrame();
    // What the request table takes of the session (CTIHandlerDispatch.cpp).
    class SelfSink;
    CtiRequestContext requestContext() const;

    // ---------------------------------------------------------------- login chain
    // Provider init and open, the login check and the user's settings
    // (CTIHandlerLogin.cpp); the login history, the completion and the two
    // outcome events (CTIHandlerLoginCompletion.cpp).
    void started_ProviderInitRequest(SdlSignal& s);
    void started_ProviderOpenRequest(SdlSignal& s);
    void init_complete_await_provopen_ProviderOpenRequest(SdlSignal& s);
    void init_complete_await_provopen_CtiWaitForProviderOpenTimer(SdlSignal& s);
    void started_CtiLoginCompletionVerifyTimer(SdlSignal& s);
    void waiting_CtiProceedWithAppLogin(SdlSignal& s);
    void waiting_CtiLoginCompletionVerifyTimer(SdlSignal& s);
    void authenticating_CtiLoginCheckRes(SdlSignal& s);
    void authenticating_CtiLoginCheckTimeout(SdlSignal& s);
    void verifying_CtiUserSettingsRes(SdlSignal& s);
    void login_timedOut(SdlSignal& s);
    void star_CtiDbVerifyUserLoginHistoryRes(SdlSignal& s);

    void providerOpenRequest(const CtiProviderOpenReq& request);
    bool plainPasswordRefused(const CtiProviderOpenReq& request) const;
    void keepCredentials(const CtiProviderOpenReq& request);
    void classifyPlugin(const CCtiPluginName& name);
    std::string pluginLocation() const;
    void ctiProceedwithAppLogin();
    void handleLoginFailure(uint32_t reason, const CCtiApiDescriptionText& text);
    void handleLoginCompletionVerifyTimer();
    void startLoginCheckTimeout(unsigned seconds);
    void releaseTokens();
    void generateUserSessionKey(CCtiApiString_CaseSensitive<639>& key) const;
    bool verifyLoginName(const CCtiApiLoginUserId& login);
    void sendSubscriptionRegNotify();
    void subscribeToDRMForRegUnRegNotify();
    void checkInitializationCompletion(unsigned enumHandle);
    void completeInitialization();
    void GenerateQBEProviderOpenSuccess();
    void GenerateQBEProviderOpenFailure(uint32_t sequence, uint32_t reason, const CCtiApiDescriptionText& text);

    // Device, line and feature work still to come: each refuses the request
    // (CTIHandlerPending.cpp).
    void ready_notYetServed(SdlSignal& s);
    void ready_CtiProviderAllocateGlobalCallHandleReq(SdlSignal& s);
    void ready_GlobalCallHandleRes(SdlSignal& s);
    void ready_CallHandleTimer(SdlSignal& s);
    void ready_CtiProviderPickupNotificationRegisterResponse(SdlSignal& s);
    void ready_CtiProviderPickupNotificationUnRegisterResp(SdlSignal& s);
    void ready_CtiAdminSetMsgWaitingRes(SdlSignal& s);
    void ready_CtiCcNodeIdChangedNotify(SdlSignal& s);
    void ignoreSignal(SdlSignal& s);

    // Feature activation and the supplementary-services registration
    // (CTIHandlerFeatures.cpp).
    void star_SSAPIRegistrationNotificationReq(SdlSignal& s);
    void ready_CtiProviderRegisterFeatureActivationReq(SdlSignal& s);
    void ready_CtiProviderUnRegisterFeatureActivationReq(SdlSignal& s);
    void ready_SsRegisterFeatActRes(SdlSignal& s);
    void ready_SsRegisterFeatActErr(SdlSignal& s);
    void sendRegisterFeatAct(uint32_t featureId);
    uint32_t mSsType = 0;
    uint32_t mSsKey = 0;
    bool mIsSSAPIRegistered = false;

    // Supplementary-service information, redirects, orphan notices and
    // global call handle changes (CTIHandlerSupplementary.cpp).
    static void addSupplementaryRows(SdlStateMachine<CTIHandler>& f, std::set<uint32_t>& passedOn);
    void ready_SsInfoInd(SdlSignal& s);
    void ready_SsCallInfoRes(SdlSignal& s);
    void ready_SsCallInfoErr(SdlSignal& s);
    void ready_CtiGlobalCallHandleChangeNotify(SdlSignal& s);
    void ready_CtiCallOrphanPauseNotify(SdlSignal& s);
    void ready_CtiCallOrphanResumeNotify(SdlSignal& s);
    void ready_CtiLineCallRedirectReq(SdlSignal& s);
    void ready_CtiLineCallRedirectRes(SdlSignal& s);
    void ready_CtiCallInfoTimer(SdlSignal& s);
    // A feature activation waiting for its call's information, asked of a
    // node: given up at the request timer or with the node's link.
    struct SsapiRequestData {
        uint32_t ss = 0;
        uint32_t sequenceNumber = 0;
        uint32_t featureId = 0;
        uint32_t reasonForInfo = 1;
        CCtiApiProviderDeviceName initiatingDeviceName;
        SdlNodeId node = 0;
        uint32_t asked = 0;   // the session's count of askings when this one went
    };
    CtiHashMap<uint32_t, SsapiRequestData, UINT32Hash> mSsKeyToRequestData;
    uint32_t mCallInfoAsked = 0;
    void forgetCallInfo(uint32_t ssKey);
    void dropCallInfoAskedOf(SdlNodeId node);
    uint32_t mActiveSSZQNodeId = 0;

    // Configuration changes passed on by the manager (CTIHandlerChanges.cpp).
    void ready_CtiDbChangeNotify(SdlSignal& s);
    void ready_DbCtiUserChangeNotify(SdlSignal& s);
    void ready_CtiDbChangeAutoPickupEnabledChangedNotify(SdlSignal& s);
    void star_CtiQLMXChangeNotify(SdlSignal& s);
    void sendUserChangedEvent(uint32_t notificationType, const UserSettings& user,
                              const CCtiApiDeviceInfo& device = CCtiApiDeviceInfo(), uint32_t controlFlags = 0);
    // The event of a change of the user's devices, when the provider filter asks for it.
    void sendProviderUserChanged(uint32_t type, const CCtiApiDeviceInfo& device, uint32_t controlFlags);
    // Every table device that needs the withdrawn permission is closed.
    void accessToDevicesDisabledCloseDevicesAndLines();
    void closeDeviceWithRollOverMode();
    void closeTableDevices(bool (*matches)(const AppDeviceInfo&));

    // The user's devices changed in the database (CTIHandlerDirectory.cpp).
    void ready_DirDeviceChangeNotify(SdlSignal& s);
    void directoryDeviceAdded(const CtiDbChangeInfo& change);
    void directoryDeviceRemoved(const CtiDbChangeInfo& change);
    void directoryUserDeleted();
    void directoryLoginAdded(const DirDeviceChangeNotify& notice);
    void directoryLogoutRemoved(const DirDeviceChangeNotify& notice);
    void directoryProfileRemoved(const CtiDbChangeInfo& change);
    void sendDirectoryAcquire(const CtiDbChangeInfo& change, CtiDeviceGroup group);
    // Resumes a change that waited for the device's login and registration state.
    void processDelayedDirChangeNotify(const CCtiApiDeviceName& name, DeviceLoginStatus login,
                                       DeviceRegistrationStatus registration);

    // A device deleted, changed or renamed in the database, its addressing
    // mode and its remote destinations (CTIHandlerDeviceChanges.cpp).
    void ready_CtiDeviceDeletedFromDbNotify(SdlSignal& s);
    void ready_CtiDbDeviceConfigurationChangeNotify(SdlSignal& s);
    void ready_CtiIPAddrModeChangedNotify(SdlSignal& s);
    void ready_CtiDbRdConfigChangeNotify(SdlSignal& s);
    // Takes the device out of the table, telling the client when allowed.
    void deviceDeletedFromDb(const CCtiApiDeviceName& name);
    // The configuration event of an addressing mode, when the filter, IPv6
    // and the device type allow it.
    void sendDeviceConfigurationChanged(const CCtiApiDeviceName& name, uint32_t deviceType, CtiIpAddrMode mode,
                                        const char* method);

    // A super provider's acquire and de-acquire, the held acquire answers
    // and the delayed login and logout (CTIHandlerAcquire.cpp).
    void ready_ProviderAcquireDeviceReq(SdlSignal& s);
    void ready_ProviderDeAcquireDeviceReq(SdlSignal& s);
    void ready_AcquireDeviceRes(SdlSignal& s);
    void ready_CtiSubscribeRegUnRegNotificationRes(SdlSignal& s);
    void ready_DeAcquireDeviceNotify(SdlSignal& s);
    void ready_CtiDeviceEMLoginStatusChangeNotify(SdlSignal& s);
    void ready_CtiDeviceLoginStatusRes(SdlSignal& s);
    void sendFailedAcquireDeviceRes(const AcquireDeviceRes& answer);
    void processDelayedAcquireForEMLoginDevices(const AcquireDeviceRes& answer);
    void processDelayedAcquireForEMLogoutDevices(const DirDeviceChangeNotify& change);
    // The device information the client gets of a table entry, and of an acquire answer.
    CCtiApiDeviceInfo entryDeviceInfo(const CCtiApiDeviceName& name, const AppDeviceInfo& entry) const;
    CCtiApiDeviceInfo answerDeviceInfo(const AcquireDeviceRes& answer) const;
    session::SessionAcquires mAcquires;

    // Device, line and call requests passed on to the device and line
    // manager, checked against the handles this session opened
    // (CTIHandlerPassOn.cpp).
    void ready_passOnRequest(SdlSignal& s);
    // The handle check of every passed-on request: false when the request
    // names a handle this session did not open (and it is answered so).
    bool namesOwnHandle(const SdlSignal& s);
    // Sends a request that passed its checks to its destination.
    void passOnChecked(SdlSignal& s);
    void ready_CtiLineOpenLineRes(SdlSignal& s);

    // Device open and close (CTIHandlerDevices.cpp), the answers of the
    // device requests and the device events (CTIHandlerDeviceEvents.cpp).
    struct DeviceSignalRow {
        uint32_t signalId;
        void (*handle)(CTIHandler&, SdlSignal&);
    };
    static const std::vector<DeviceSignalRow>& deviceSignalRows();
    // The conference bridge's (CTIHandlerMediaResources.cpp).
    static std::vector<DeviceSignalRow> mediaResourceSignalRows();
    static void addDeviceRows(SdlStateMachine<CTIHandler>& f, std::set<uint32_t>& passedOn);
    // A device's line enumeration (CTIHandlerEnumeration.cpp).
    static void addEnumerationRows(SdlStateMachine<CTIHandler>& f, std::set<uint32_t>& passedOn);
    void ready_DeviceGetLinesReq(SdlSignal& s);
    void ready_DeviceGetLinesRes(SdlSignal& s);
    void ready_DeviceGetLinesFetchRes(SdlSignal& s);
    void ready_DeviceGetLinesCloseRes(SdlSignal& s);
    // A fetch or close is passed on only for a handle this session got.
    void ready_DeviceGetLinesFetchReq(SdlSignal& s);
    void ready_DeviceGetLinesCloseReq(SdlSignal& s);
    std::set<uint32_t> mLineEnumHandles;
    void ready_CtiDeviceOpenDeviceReq(SdlSignal& s);
    void ready_CtiDeviceOpenDeviceRes(SdlSignal& s);
    void ready_CtiDeviceCloseDeviceRes(SdlSignal& s);
    void ready_CtiDeviceCloseNotify(SdlSignal& s);
    void ready_deviceSignal(SdlSignal& s);
    void deviceOpenFailureAlarm(const CCtiApiDeviceName& name, uint32_t reason);
    void deviceClosedAlarm(const CCtiApiDeviceHandle& handle, uint32_t reason);
    bool GetDeviceInfoUsingDeviceHandle(const CCtiApiDeviceHandle& handle, AppDeviceInfo& out) const;
    void sendDeviceServiceEvent(const SdlSignal& notice);

public:
    // An existing-resource event that holds fewer connections than the bridge reported.
    void traceConnectionsCut(uint32_t reported, uint32_t kept);
    // A key notice's rights and lengths before its event is sent, or the
    // record's words after; never a key byte.
    void traceKeyNotice(const char* method, const CtiMediaEncryptionKeyInfo& key, bool sent);

private:

    // Line open and close, the line's events and the filter change's answer
    // (CTIHandlerLines.cpp).
    void ready_CtiLineOpenLineReq(SdlSignal& s);
    void sendLineOpenAnswer(const CtiLineOpenLineRes& answer);
    void ready_CtiLineCloseLineRes(SdlSignal& s);
    void ready_CtiLineCloseNotify(SdlSignal& s);
    void ready_CtiLineInServiceNotify(SdlSignal& s);
    void ready_CtiLineOutOfServiceNotify(SdlSignal& s);
    // Line settings: forward, message waiting, ringer, auto-accept, intercom speed dial.
    static void addLineSettingsRows(SdlStateMachine<CTIHandler>& f, std::set<uint32_t>& passedOn);
    void ready_CtiLineSetForwardRes(SdlSignal& s);
    void ready_CtiLineGetForwardInfoRes(SdlSignal& s);
    void ready_CtiLineInfoRes(SdlSignal& s);
    void ready_CtiLineSetMessageWaitingRes(SdlSignal& s);
    void ready_CtiLineRingerResp(SdlSignal& s);
    void ready_CtiLineUpdateAutoAcceptCallStatusRes(SdlSignal& s);
    void ready_CtiLineChangeIntercomSpeeddialRes(SdlSignal& s);
    void ready_CtiLineCfwdNotify(SdlSignal& s);
    void ready_CtiLineAutoAcceptCallStatusChangeNotify(SdlSignal& s);
    void ready_CtiLineIntercomSpeeddialChangeNotify(SdlSignal& s);
    void ready_CtiLineIntercomSpeeddialRestorationFailedNotify(SdlSignal& s);
    void ready_CtiUpdateLineFilterBitmapRes(SdlSignal& s);
    void ready_CtiExistingCallCompletedNotify(SdlSignal& s);

    // ---------------------------------------------------------------- call park and pickup
    // Park-number enumerations and lines, park notices, the park, unpark and
    // pickup answers, park status events and pickup alerts (CTIHandlerPark.cpp,
    // CTIHandlerParkLines.cpp).
    static void addParkRows(SdlStateMachine<CTIHandler>& f, std::set<uint32_t>& passedOn);
    void ready_CtiCallParkMonitorDNInfoReq(SdlSignal& s);
    void ready_CtiCallParkMonitorDNFetchReq(SdlSignal& s);
    void ready_CtiCallParkMonitorDNCloseReq(SdlSignal& s);
    void ready_CtiCallParkRetrieveParkDNRes(SdlSignal& s);
    void ready_CtiCallParkMonitorDNListFetchTimeout(SdlSignal& s);
    void sendParkDNMonitorFetchRes(uint32_t handle);
    void startParkFetchTimer(uint32_t handle);
    void stopParkFetchTimer(uint32_t handle);
    void ready_CtiLineCallParkRes(SdlSignal& s);
    void ready_CtiLineCallUnParkRes(SdlSignal& s);
    void ready_CtiLineCallPickupResponse(SdlSignal& s);
    void ready_CtiLineParkStatusEventNotify(SdlSignal& s);
    void ready_CtiProviderPickupAlertNotify(SdlSignal& s);
    void ready_CtiProviderPickupNotificationRegistrationClosedEvent(SdlSignal& s);
    void ready_CtiCallParkNotify(SdlSignal& s);
    // Park-number lines: true when the open named the park device and was handled.
    bool openParkLine(const CtiLineOpenLineReq& r, uint32_t lineId);
    void ready_CtiLineCloseLineReq(SdlSignal& s);
    void ready_CtiRegisterParkDNMonitorRes(SdlSignal& s);
    void ready_CtiUnRegisterParkDNMonitorRes(SdlSignal& s);
    // The clean-up's unregistration of every park-number line still open.
    void unregisterParkLines();
    session::SessionParkNumbers mParkNumbers;

    // ---------------------------------------------------------------- calls
    // The call rows (CTIHandlerCallRows.cpp): requests checked before they
    // go on (CTIHandlerCallRequests.cpp), answers (CTIHandlerCallResponses.cpp),
    // call events (CTIHandlerCallEvents.cpp), conference and transfer events
    // (CTIHandlerCallConference.cpp) and feature events (CTIHandlerCallFeatures.cpp).
    static void addCallRows(SdlStateMachine<CTIHandler>& f, std::set<uint32_t>& passedOn);
    static void addCallEventRows(SdlStateMachine<CTIHandler>& f);
    // A media device the user may name: none, any for a super provider, else one of the table's.
    bool mediaDeviceAllowed(const CCtiApiDeviceName& name) const;
    // A failed answer gives the client a generic failure: true when it did.
    bool failedAnswer(uint32_t requestId, uint32_t result, const char* text = "");
    // A list count kept within the 16 entries an event holds.
    uint32_t clampedListCount(const char* method, int64_t count);
    void traceConferenceParty(const char* label, const CCtiApiParticipantInfo& party);
    // One handler of each call row (CTIHandlerCallRows.h).
#define CTI_SESSION_DECLARE_CALL_HANDLER(state, Sig, handler) void handler(SdlSignal& s);
    CTI_SESSION_CALL_REQUESTS(CTI_SESSION_DECLARE_CALL_HANDLER)
    CTI_SESSION_CHECKED_REQUESTS(CTI_SESSION_DECLARE_CALL_HANDLER)
    CTI_SESSION_CALL_ANSWERS(CTI_SESSION_DECLARE_CALL_HANDLER)
    CTI_SESSION_CALL_EVENTS(CTI_SESSION_DECLARE_CALL_HANDLER)
#undef CTI_SESSION_DECLARE_CALL_HANDLER
    // The described call requests' answers by form, their rows, and the
    // answers with handlers of their own (CTIHandlerCallResponses.cpp).
    static void addDescribedAnswerRows(SdlStateMachine<CTIHandler>& f);
    template <class Answer, class Response, CallAnswerForm Form>
    void ready_callAnswer(SdlSignal& s);
    void ownAnswer(const class CtiLineCallHoldRetrieveRes& a);
    void ownAnswer(const class CtiLineCallInfoRes& a);
    void ownAnswer(const class CtiLineCallConferenceSetupRes& a);
    void ownAnswer(const class CtiLineCallTransferSetupRes& a);

    // Links to call-control nodes (CTIHandlerLinks.cpp).
    void ready_SdlLinkOOS(SdlSignal& s);
    void ready_SdlLinkISV(SdlSignal& s);

    // The peer certificate (CTIHandlerCertificates.cpp).
    void parseThirdPartyCert(const SdlX509Certificate& cert);
    void ready_CtiOCSPRevocationCheckTimer(SdlSignal& s);
    void ready_CtiOCSPRevocationCheckRes(SdlSignal& s);
    void ready_CtiHandleExpiryCheckReq(SdlSignal& s);

    // Identity and connection.
    uint32_t mProviderId = 0;
    CCtiConnectionHandle mConnHandle;
    QbeConnectionWriter mClientWriter;
    bool mIsSdl = false;
    unsigned mListenPort = 0;
    std::string mPeerIpAddr;
    unsigned mPeerPort = 0;
    bool mSdlConnV6 = false;
    CCtiApiInstanceId mInstanceId;
    unsigned mReconnectRetryCount = 0;
    std::string mX509Name;
    peercert::PeerCertificate mPeerCertificate;

    // Provider and login.
    CCtiApiApplicationName mApplicationID;
    // The plug-in's kind alone: its version and place are the node's settings for the kind.
    PluginType mPluginType = INVALID_PLUGIN_TYPE;
    CCtiApiZQVersion mZQVersion;
    CCtiNonce mNonce;
    bool mProviderInitDone = false;
    CtiAuthenticationType mAuthType = AuthType_UserName;
    // The login's user, and the user's settings once read: held on the heap
    // from the open on.
    CtiLazy<CCtiApiLoginUserId> mAppLoginUserId;
    // The password and the sealed key of a login, held only while the login
    // needs them (each wiped as it goes).
    std::unique_ptr<CCtiApiPasswordString> mPassword;
    // The token of a single-sign-on or OAuth login, held only until the
    // directory has answered.
    std::unique_ptr<CCtiApiSingleSignOnTicket> mSSOToken;
    std::unique_ptr<CCtiApiEncryptedSingleSignOnData> mEncryptedSSOData;
    std::unique_ptr<CCtiApiAsymmetricEncryptedKeyData> mAsymmetricEncryptedKeyData;
    uint32_t mZQAssignedApplicationID = 0;
    bool mbLightWeightProviderOpen = false;
    bool mbAppUsingOldDeviceLineFetch = false;
    uint32_t mNoOfDaysPwdExpires = 0xFFFFFFFF;
    // The initial device discovery.
    bool mInitialControllableDevicesQueryCompleted = false;
    bool mInitialLoggedInDevicesQueryCompleted = false;
    unsigned mOutstandingAcquireDeviceReqCount = 0;
    unsigned mTotalControllableDevices = 0;
    CtiLazy<UserSettings> mCtiUserSettings;
    CCtiApiProviderEventFilter mProviderFilter;
    bool mLoginVerificationDone = false;
    bool mIsProviderTerminating = false;
    bool mCleanUpDone = false;
    uint32_t mProviderOpenRequestSeqNum = 0;
    uint32_t mProviderOpenResp = 0;
    // The client's feature activators and the state of each.
    std::map<uint32_t, CtiFeatActRegState> mFeatActRegistrationList;

    // Timers and heartbeats.
    unsigned mCtiRequestTimer = 0;
    unsigned mClientHeartbeatTimerValue = 0;
    unsigned mServerHeartbeatTimerValue = 0;
    bool mClientHeartbeatReceived = false;
    bool mClientHeartbeatMissed = false;
    uint32_t mLastQBEPacket = 0;

    // Message path.
    CQBEInterface m_qbeInterface;
    // The buffer a frame is built into before it is copied out: one per
    // thread, shared by the sessions, not 16 KB in each of them.
    static CCtiInterfaceMsgBuffer& outputBuffer();

    std::shared_ptr<CtiSessionAlarms> pAlarmInstance;

    // The devices and lines this session opened.
    SessionHandles mOwnedHandles;
    // One line id per line open of any session, refused or not.
    static uint32_t mNextLineHandle;

public:
    // The devices the client can see, as line opens and call requests read them.
    session::ProviderDeviceTable& providerDevices() { return mCtiDeviceNameToAppDevices; }
    // A call the session makes up, queued to the session as the station's
    // notice would be (CTIHandlerCallFabricated.cpp).
    void sendNewCallEvent(const session::FabricatedCall& call);
    void sendCallStateChangedEvent(const session::FabricatedCall& call);
    void sendExistingCallEvent(const session::FabricatedCall& call);
    // The user's settings and the client's message interface, as the line
    // open reads them.
    UserSettings& userSettings() { return mCtiUserSettings.edit(); }
    CQBEInterface& qbeInterface() { return m_qbeInterface; }
    // Whether the client opened with the old device and line fetch.
    bool& appUsingOldDeviceLineFetch() { return mbAppUsingOldDeviceLineFetch; }

private:
    // The session's own copy of the call-control nodes and their service.
    CtiZqList mZQList;
    std::shared_ptr<const CtiZqListShare> mCTIList;
    // Global call handles asked of a node and not yet answered: a node whose
    // link goes takes its answers with it, so those are asked again elsewhere.
    struct PendingCallHandle {
        uint32_t sequence = 0;
        uint32_t callType = 0;
        SdlNodeId node = 0;
    };
    std::vector<PendingCallHandle> mPendingCallHandles;
    // The last requests that timed out: a late answer to one is not passed on.
    std::vector<uint32_t> mTimedOutCallHandles;
    void askCallHandle(const PendingCallHandle& pending);
    void reaskCallHandlesOf(SdlNodeId node);
    void failCallHandle(uint32_t sequence, uint32_t result);
    void forgetCallHandle(uint32_t sequence);
    // How long a request asked of a node is waited for.
    long nodeAnswerTimeoutMs() const;

    // The devices the client can see, and what the session sends when one
    // leaves the table.
    session::SessionDeviceRelease mDeviceRelease;
    session::ProviderDeviceTable mCtiDeviceNameToAppDevices;

public:
    // The devices the client can see.
    const session::ProviderDeviceTable& deviceTable() const { return mCtiDeviceNameToAppDevices; }

private:
    // ---------------------------------------------------------------- device discovery
    // The initial discovery in initializing (CTIHandlerDeviceDiscovery.cpp).
    void initializing_CtiSubscribeRegUnRegNotificationRes(SdlSignal& s);
    void initializing_CtiDbDeviceListFetchRes(SdlSignal& s);
    void initializing_DbLoggedInDeviceListRes(SdlSignal& s);
    void initializing_DbNoMoreLoggedInDeviceList(SdlSignal& s);
    void initializing_DbLoggedInDeviceListErr(SdlSignal& s);
    void initializing_AcquireDeviceRes(SdlSignal& s);
    void initializing_CtiInitialDbDeviceDiscoveryTimer(SdlSignal& s);
    void sendDiscoveryAcquire(uint32_t handle, const CCtiApiDeviceName& name, CtiDeviceGroup group,
                              const CCtiApiPKID& pkid, uint32_t emTypes);
    void startListFetchTimer(uint32_t handle, long milliseconds);
    void stopListFetchTimer(uint32_t handle);
    void startDiscoveryTimer(uint32_t handle, long milliseconds);
    // The alarm of a table above "MaxDevicesPerProvider", at each twentieth.
    void checkDeviceLimit(const char* method);
    // Names of the acquires not answered yet, in the order sent.
    std::list<CCtiApiDeviceName> mPendingAcquireDeviceRes;
    // Enumeration handles, shared by every session (router thread only).
    static uint32_t mDeviceInfoEnumHandle;

    // ---------------------------------------------------------------- device enumeration
    // Pages of the devices for a client of the old fetch
    // (CTIHandlerDeviceEnumeration.cpp).
    static void addDeviceEnumerationRows(SdlStateMachine<CTIHandler>& f);
    void ready_CtiProviderGetDeviceInfoReq(SdlSignal& s);
    void ready_CtiGetDeviceInfoFetchReq(SdlSignal& s);
    void ready_CtiGetDeviceInfoCloseReq(SdlSignal& s);
    void ready_CtiDbDeviceListFetchRes(SdlSignal& s);
    void ready_DbLoggedInDeviceListRes(SdlSignal& s);
    void ready_DbNoMoreLoggedInDeviceList(SdlSignal& s);
    void ready_DbLoggedInDeviceListErr(SdlSignal& s);
    void ready_CtiDeviceListFetchTimeout(SdlSignal& s);
    void ready_CtiDeviceInfoFetchReqTimeout(SdlSignal& s);
    uint32_t deviceInfoRequestCreate(CtiDeviceGroup group, uint32_t countdown);
    void deviceInfoRequestCleanUp(uint32_t handle);
    DeviceInfoRequestData* deviceInfoRequest(uint32_t handle);
    void stopDeviceInfoFetchTimer(uint32_t handle);
    // Sends the waiting page; true when the enumeration has ended with it.
    bool applDeviceInfoFetchRes(uint32_t handle);
    void sendDeviceInfoFetchRes(uint32_t handle);
    void listPacketEnded(uint32_t handle, bool more);
    // The end of an acquire an enumeration started; joined when the device
    // entered the table.
    void deviceInfoAcquireEnded(uint32_t handle, const CCtiApiDeviceName& name, const CCtiApiPKID& pkid, bool joined);
    // The devices of a list packet that the session reads: never more than
    // a packet holds, with a trace when it announces more.
    uint32_t listPacketCount(const char* method, uint32_t handle, uint32_t announced);
    std::map<uint32_t, DeviceInfoRequestData> mEnumHandleToDeviceInfoRequestData;

    // ---------------------------------------------------------------- information queries
    // All devices and lines, one device, its information and its
    // configuration (CTIHandlerDeviceQueries.cpp).
    static void addDeviceQueryRows(SdlStateMachine<CTIHandler>& f, std::set<uint32_t>& passedOn);
    void ready_CtiProviderGetAllDevicesAndLinesRequest(SdlSignal& s);
    void ready_CtiProviderGetSingleDeviceAndLinesRequest(SdlSignal& s);
    void ready_CtiProviderGetSingleDeviceAndLinesResponse(SdlSignal& s);
    void ready_CtiGetAllDevicesAndLinesTimer(SdlSignal& s);
    void ready_CtiProviderGetSingleDeviceInfoReq(SdlSignal& s);
    void ready_DeviceGetConfigReq(SdlSignal& s);
    void ready_DeviceGetConfigRes(SdlSignal& s);
    void ready_DbBridgeInfoRes(SdlSignal& s);
    // One batch; batches that send nothing are passed over, and the
    // completion goes out when the list is used up.
    void sendDeviceAndLineInfoFetchReq(uint32_t requestId);
    void sendAllDevicesAndLinesCompleted(uint32_t requestId, uint32_t result);
    void sendDeviceConfig(uint32_t requestId, uint32_t result, uint32_t type, uint32_t ports);
    // 0x8CCC00D5 for a super provider, else 0x8CCC0018.
    uint32_t notInTableResult() const;
    uint32_t mOutstandingDeviceLineInfoFetchReqCount = 0;
    std::list<CCtiApiDeviceName> mDeviceListForGetAllDevicesAndLinesReq;

    // ---------------------------------------------------------------- remote destinations
    // (CTIHandlerRemoteDestinations.cpp)
    static void addRemoteDestinationRows(SdlStateMachine<CTIHandler>& f);
    void ready_CtiProviderDeviceAddRemoteDestinationReq(SdlSignal& s);
    void ready_CtiProviderDeviceUpdateRemoteDestinationReq(SdlSignal& s);
    void ready_CtiProviderDeviceRemoveRemoteDestinationReq(SdlSignal& s);
    void ready_CtiDbAddRemoteDestinationRes(SdlSignal& s);
    void ready_CtiDbUpdateRemoteDestinationRes(SdlSignal& s);
    void ready_CtiDbRemoveRemoteDestinationRes(SdlSignal& s);
    template <class Req>
    void remoteDestinationRequest(const SdlSignal& s);
    template <class Answer, class Response>
    void remoteDestinationAnswer(const SdlSignal& s);

    // ---------------------------------------------------------------- registration notices
    // Queued during the discovery, paced after it, turned into client events
    // in ready (CTIHandlerDeviceNotices.cpp).
    void initializing_CtiDeviceRegisterNotifyWithLineInfo(SdlSignal& s);
    void initializing_CtiDeviceUnRegisterNotify(SdlSignal& s);
    void ready_CtiDeviceRegisterNotifyWithLineInfo(SdlSignal& s);
    void ready_CtiDeviceUnRegisterNotify(SdlSignal& s);
    void ready_CtiDeviceLineInfoNotify(SdlSignal& s);
    void ready_CtiUpdateDeviceRegisterInfoNotify(SdlSignal& s);
    void ready_CtiSendRegisterNotifyTimer(SdlSignal& s);
    void sendDeviceRegisterNotify(CtiDeviceRegisterNotify& notice);
    // The client's registered event of a register notice and the device's entry.
    CCtiApiDeviceRegisteredEvent registeredEvent(const CtiDeviceRegisterEventSigs& notice, const AppDeviceInfo& entry,
                                                 CtiDeviceRegisterReason reason) const;
    void sendDeviceUnRegisterNotify(CtiDeviceUnRegisterNotify& notice);
    // One batch of at most "CTIRegUnRegEventsPerIteration" records.
    void sendQueuedDeviceRegUnRegNotify();
    void sendQueuedRecord(const session::CCtiRegUnRegInfo& record);
    void sendQueuedNoticesOfDevice(const CCtiApiDeviceName& name);
    void startRegUnRegTimer();
    // True, with its trace line, for a remote device this client's version
    // may not see.
    bool hiddenFromClient(const AppDeviceInfo& entry, const char* method);
    // The same test without the trace, on a device type.
    bool remoteDeviceHidden(uint32_t deviceType) const;
    CtiIpAddrMode getIPAddrMode(CtiIpAddrMode mode) const;
    session::ReasonTrace reasonTrace();
    void closeDeviceOnRollOver(const CCtiApiDeviceName& name, uint32_t rollOverMode);
    session::RegUnRegQueue mSavedRegUnRegNotify;
    // The request id of the client's all-devices fetch; 0 while none runs.
    uint32_t mOutstandingGetAllDevicesAndLinesReqId = 0;
};
