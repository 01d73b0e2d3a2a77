#pragma once
// "Plexor", the manager process: opens the client listeners once the
// database worker has loaded its caches, admits connections and checks
// their first frames, creates one session process per connection on
// provider init or open, releases queued logins at a bounded rate and
// relays every later frame to the connection's session.

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "AlarmInterface/AlarmValue.h"
#include "qbe/QbeWriteLane.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlStateMachine.h"
#include "server/manager/PlexorTables.h"
#include "server/manager/PlexorWire.h"
#include "signals/SignalsPlxrProvider.h"
#include "signals/SignalsPlxrTimers.h"
#include "Utilities/CtiZqListShare.h"
#include "Utilities/CtiZqList.h"

struct SsRegisterManagerReqMsg;

struct PlexorSetup {
    static constexpr unsigned kTcpPort = 2748;
    static constexpr unsigned kTlsPort = 2749;
    unsigned tcpPort = kTcpPort;   // 0: a port of the system's choosing
    unsigned tlsPort = kTlsPort;
    // Empty: every address of the host, IPv6 with mapped IPv4 when enabled.
    std::string bindAddress;
    int bindFamily = 0;
    // Null: the program's alarm interface.
    std::function<void(const char* name, std::vector<AlarmValue>& values)> alarm;
    // Null: call control's supplementary-services process on the node.
    std::function<SdlProcessId(uint32_t node)> servicesProcess;
    // A listen that fails is asked again listenRetryMs later, up to
    // listenAttempts tries in all. Each failure is reported (null: traced
    // only): Retrying, then GivenUp while the other listener listens or is
    // still asked, or NoListener when none is left, which ends the server.
    enum class ListenFailure { Retrying, GivenUp, NoListener };
    unsigned listenAttempts = 3;
    unsigned listenRetryMs = 2000;
    std::function<void(unsigned port, unsigned attempt, ListenFailure)> listenFailed;
    // Called once, when no listener asked for is still waiting for its
    // answer and at least one listens.
    std::function<void()> listening;

    // The stated ports, or those of PLEXOR_QBE_TCP_PORT and PLEXOR_QBE_TLS_PORT
    // (1 to 65535), so several servers can run side by side on one host.
    static PlexorSetup fromEnvironment();
};

class Plexor : public SdlProcess {
public:
    // The correlators of the two listeners, carried by their connections.
    static constexpr uint32_t kTcpListenerCorr = 0;
    static constexpr uint32_t kTlsListenerCorr = 1;

    // The null id when the state table cannot be built.
    static SdlProcessId create(const SdlProcessId& parent, const PlexorSetup& setup = PlexorSetup());
    static const SdlProcessType& myType();

    void fireSignal(SdlSignal& s) override;

    // The ports the listeners were given (0 until they answered).
    unsigned tcpPort() const { return mBoundTcpPort.load(); }
    unsigned tlsPort() const { return mBoundTlsPort.load(); }
    // The listeners' socket processes (for whoever closes them).
    std::vector<SdlProcessId> listeners() const;

    void StartTransition(SdlSignal& s);
    void initializing_CtiDbAccessInitComplete(SdlSignal& s);
    void ready_SdlListenRsp(SdlSignal& s);
    void ready_SdlListenErrRsp(SdlSignal& s);
    void ready_CtiQbeListenRetryTimer(SdlSignal& s);
    void ready_SdlCloseRsp(SdlSignal& s);
    void ready_SdlAcceptShedInd(SdlSignal& s);
    void ready_SdlConnectionInd(SdlSignal& s);
    void ready_SdlDataInd(SdlSignal& s);
    void ready_SdlCloseInd(SdlSignal& s);
    void ready_CtiConnectionVerifyTimer(SdlSignal& s);
    void ready_CtiQbeGenericMessage(SdlSignal& s);
    void ready_CtiQbeProviderClosing(SdlSignal& s);
    void ready_CtiProviderOpenCompleted(SdlSignal& s);
    void ready_CtiLoginsThrottlingTimer(SdlSignal& s);
    void ready_CtiLoginsInProgressAuditTimer(SdlSignal& s);
    void ready_CtiInstanceIdRetryCounterCleanupTimer(SdlSignal& s);
    void ready_SdlCertificateInfo(SdlSignal& s);
    void ready_CertificateValidityCheckChangeNotify(SdlSignal& s);
    void ready_CtiConnectionPeerCertExpiryCheckTimer(SdlSignal& s);

    // Supplementary-service registration and the feature broker
    // (PlexorSupplementary.cpp).
    void ready_SsRegisterManagerRes(SdlSignal& s);
    void ready_SsRegisterManagerErr(SdlSignal& s);
    void ready_SSAPIRegistrationNotificationRes(SdlSignal& s);
    void ready_PlxrCtiHandlerSSAPIRegNotificationTimer(SdlSignal& s);
    void ready_PlxrCtiDevLineMgrSSAPIRegNotificationTimer(SdlSignal& s);
    void ready_SsRegisterFeatActReq(SdlSignal& s);
    void ready_SsUnregisterFeatActReq(SdlSignal& s);
    void ready_SsRegisterFeatActRes(SdlSignal& s);
    void ready_SsRegisterFeatActErr(SdlSignal& s);
    void ready_SsCallInfoRes(SdlSignal& s);
    void ready_SsCallInfoErr(SdlSignal& s);
    void ready_SsInfoInd(SdlSignal& s);
    void ready_toDeviceLineMgr(SdlSignal& s);
    // The rows of both files' handlers.
    static void callControlRows(SdlStateMachine<Plexor>& f, const SdlState& ready);
    static void getDefSsRegisterManagerReq(SsRegisterManagerReqMsg& msg);
    void SendUnregisterManagerReqToAllDVNNodes();

    // Change notices and link status (PlexorChanges.cpp).
    void ready_CtiDbChangeNotify(SdlSignal& s);
    void ready_CtiDbChangeAutoPickupEnabledChangedNotify(SdlSignal& s);
    void ready_DbCtiUserChangeNotify(SdlSignal& s);
    void ready_DirDeviceChangeNotify(SdlSignal& s);
    void ready_CtiQLMXChangeNotify(SdlSignal& s);
    void ready_CtiUpdateUserNameForSSONotify(SdlSignal& s);
    void ready_SdlLinkISV(SdlSignal& s);
    void ready_SdlLinkOOS(SdlSignal& s);

    // The certificate issued through the cluster's proxy that the trust
    // folder holds under this name marks proxy-issued client certificates.
    static constexpr const char* kProxyCaCertFileName = "cluster-proxy-ca.pem";
    // The issuer's common name, read by field id; empty when there is none.
    static std::string getIssuer(X509* cert);
    static std::string generateInstanceId(X509* cert);
    // A client frame's body, its prefix made again, in the signal that
    // carries it to its session.
    static std::unique_ptr<CtiQbeGenericMessage> frameSignal(const unsigned char* body, uint32_t length);

private:
    Plexor(const SdlProcessId& parent, const PlexorSetup& setup);
    static SdlStateMachine<Plexor>& FSM();

    // Listeners.
    void sendListenRequests();
    bool sendTlsListenRequest(const std::string& address, int family);
    void sendTcpListenRequest(const std::string& address, int family);
    void sendListenRequest(uint32_t listenerCorr);
    void noteListening();

    // Intake.
    void processIncomingCtiMessage(const CCtiConnectionHandle& handle, const unsigned char* body, uint32_t length);
    void handleFrame(const CCtiConnectionHandle& handle, const plexor_manager::CtiConnectionInfo& info,
                     const plexor_manager::FrameView& frame);
    uint32_t validateAndHandleQbeMessage(const plexor_manager::FrameView& frame, const CCtiConnectionHandle& handle,
                                         uint32_t requestId);
    void refuseHeader(uint32_t result, const plexor_manager::FrameView& frame, const CCtiConnectionHandle& handle,
                      uint32_t requestId);
    void generateQBEFailureResponse(const CCtiConnectionHandle& handle, uint32_t requestId, uint32_t result,
                                    const std::string& text);
    void raiseInvalidQbeMessage(uint32_t pdu, uint32_t instance, const plexor_manager::CtiConnectionInfo& info);
    void raiseAlarm(const char* name, std::vector<AlarmValue> values);
    void raiseLimitAlarm();
    void raiseBacklogDropped(const plexor_manager::CtiConnectionInfo& info);
    // Room for a new connection, made by closing the oldest connection that
    // has sent no provider open where needed; false when none can be made.
    bool makeRoom();
    // A new connection must have a provider within the login timeout and
    // its grace; the one timer runs for the earliest of them.
    void startVerifyTimer(const CCtiConnectionHandle& handle);
    void armVerifyTimer(int64_t nowUs);
    void forwardFrame(const SdlProcessId& session, const plexor_manager::FrameView& frame);
    const char* connectionType(const plexor_manager::CtiConnectionInfo& info) const;

    // Admission.
    void processProviderInitRequest(const CCtiConnectionHandle& handle, const plexor_manager::FrameView& frame);
    void processProviderOpenRequest(const CCtiConnectionHandle& handle, const plexor_manager::FrameView& frame);
    // The requester's record and family; null (traced) when unknown.
    plexor_manager::CtiConnectionInfo* requestingConnection(const CCtiConnectionHandle& handle, const char* method,
                                                            const char* received, plexor_manager::Family& family);
    bool refusedOverLimit(const CCtiConnectionHandle& handle, uint32_t requestId, const char* text);
    SdlProcessId createSession(const plexor_manager::CtiConnectionInfo& info, plexor_manager::Family family);
    void recordLogin(plexor_manager::CtiConnectionInfo& info, const plexor_manager::FrameView& frame);
    void queueLogin(const plexor_manager::CtiConnectionInfo& info, plexor_manager::Family family);
    void cleanupProviderInfo(const CCtiConnectionHandle& handle);
    void forgetSession(const CCtiConnectionHandle& handle, const SdlProcessId& session);

    // Logins.
    void releaseLogins(plexor_manager::Family family, uint32_t count);

    // Certificates (PlexorCertificates.cpp).
    bool proxyIssued(X509* cert) const;
    // Starts the expiry sweep for the configured hours; false when they are 0.
    bool startExpiryCheckTimer();
    void startExpiryCheckOnFirstOpen();

    // Supplementary services (PlexorSupplementary.cpp).
    SdlProcessId servicesProcess(uint32_t node) const;
    void startSsapiRegistration();
    void sendRegisterManagerReq(uint32_t node);
    void loseSsapiRegistration();
    void notifyRegistration(const SdlProcessId& session);
    void startNotificationTimer(const SdlProcessId& session);
    void routeByFeatureId(uint32_t featureId, const SdlSignal& s);
    // For the login release and the provider clean-up.
    void announceRegistrationTo(const SdlProcessId& session);
    void stopNotificationTimer(const SdlProcessId& session);
    // Change notices (PlexorChanges.cpp).
    void registerLinkStatusNotices();
    template <class F>
    void forEachUserSession(const CCtiApiLoginUserId& user, F f) const;

    PlexorSetup mSetup;
    std::atomic<unsigned> mBoundTcpPort{0};
    std::atomic<unsigned> mBoundTlsPort{0};
    mutable std::mutex mListenersLock;
    std::vector<SdlProcessId> mListeners;
    // Per listener (by its correlator): where it listens, its failed tries
    // so far and the timer that asks again.
    std::string mListenAddress;
    int mListenFamily = 0;
    enum class ListenerState { Unasked, Asked, Listening, Failed };
    ListenerState mListenerState[2] = {ListenerState::Unasked, ListenerState::Unasked};
    unsigned mListenFailures[2] = {0, 0};
    bool mListeningNoted = false;
    CtiQbeListenRetryTimer mListenRetry[2];
    bool mCtiActivated = false;
    uint32_t mSdlClockResolutionMSec = 0;
    // The client frame being handled, in the signal that carries it on to
    // its session unless it is answered here.
    std::unique_ptr<CtiQbeGenericMessage> mFrameInHand;
    plexor_manager::CtiConnections mCtiConnections;
    // The connections' verify deadlines (clock microseconds), earliest
    // first; an entry whose connection has gone or has its provider is
    // passed over when it is due.
    struct VerifyDue {
        int64_t dueUs;
        CCtiConnectionHandle handle;
    };
    std::deque<VerifyDue> mVerifyDue;
    CtiConnectionVerifyTimer mVerifyTimer;
    plexor_manager::CtiLoginQueue mPendingLoginsQueue;
    plexor_manager::CtiLoginsInProgress mLoginsInProgress;
    // Keys of both maps are the upper-cased user names.
    CtiHashMap<CCtiConnectionHandle, std::wstring, CCtiConnectionHandleHash, CCtiConnectionHandleEq> mHandleToUserName;
    std::map<std::wstring, std::vector<SdlProcessId>> mUserNameToCtiHandlerPids;
    // Keys upper-cased.
    std::map<std::string, uint32_t> mInstanceIdtoReconnectRetryCount;
    CtiLoginsThrottlingTimer mThrottlingTimer;
    CtiLoginsInProgressAuditTimer mAuditTimer;
    CtiConnectionPeerCertExpiryCheckTimer mExpiryCheckTimer;
    bool mExpiryCheckStarted = false;

    // Supplementary-service registration: at most one, at one node.
    bool mIsSSAPIRegistered = false;
    uint32_t mSSAPIRegPendingNodeId = 0;
    uint32_t mActiveSSZQNodeId = 0;
    uint32_t mSsType = 0;
    uint32_t mSsKey = 0;
    CtiZqList mZQList;    // call-control nodes
    CtiZqList mCTIList;   // peer CTI servers
    // mCTIList as the sessions read it (their certificate login history).
    std::shared_ptr<CtiZqListShare> mCTIListShare = std::make_shared<CtiZqListShare>();
    std::map<uint32_t, std::vector<SdlProcessId>> mFeatureIdToCtiHandlerPids;
    // Failure responses to clients go through their connection's lane, as the sessions' frames do.
    QbeConnectionWriter mClientWriter;
    // Call-control nodes whose link is in service; the in-service counter
    // follows its changes only.
    std::set<uint32_t> mCcNodesInService;
};
