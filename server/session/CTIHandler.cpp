/*
 * Builds the one state table that sessions share, creates a session for a connection and holds
 * small steps its handlers have in common, such as alarms, traces and the shutdown request a
 * session sends itself. createForConnection() turns the manager's arguments into CTIHandlerArgs
 * for create(), which makes sure the table exists, then builds the session and starts it as a
 * process. The start signal runs StartTransition(), which fixes the session's id and arms the
 * login timer. After that fireSignal() runs signals through FSM(), where the row for the current
 * state decides between a handler, keeping the signal and dropping it.
 */
#include "server/session/CTIHandler.h"

#include "server/base/CtiTraceLine.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/runtime/SdlException.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "db/MmmanService.h"
#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsChangeNotifyPools.h"
#include "signals/SignalsCtiDirectory.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbRemoteDestinations.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxr.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsSupplementaryManager.h"
#include "server/session/CTIHandlerRequests.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLinePark.h"
#include "signals/SignalsZQStationLineDevice.h"

namespace session {

namespace {
// The shift and the mask below belong together: 24 low bits for the instance, the rest for the
// node. Changing one without the other lets the two parts overlap or leaves bits unused.
constexpr uint32_t kNodeShift = 24;
constexpr uint32_t kInstanceMask = 0xFFFFFF;
// Highest request timer a client may ask for. A larger value is not cut down to it but replaced by
// the service default, see requestTimerAfterChange().
constexpr unsigned kMaxRequestTimer = 300;
constexpr long kCleanUpBaseMs = 250;
constexpr long kCleanUpStepMs = 25;
}  // namespace

// Packs node and instance into one number: node 2 with instance 5 gives 0x02000005. Only the low
// 24 bits of the instance are kept, so they cannot spill into the node's part; instance 0x1000001
// therefore gets the same id as instance 1 on that node.
uint32_t ctiHandlerUniqueID(const SdlProcessId& pid)
{
    return pid.nodeId() << kNodeShift | (pid.instance() & kInstanceMask);
}

// Keeps a requested interval within the two limits, both included. With limits 10 and 300, a
// request of 5 gives 10, 400 gives 300 and 60 stays 60; a request of 0 is raised to the minimum
// like any other low value. The minimum is tested first, so callers should pass limits in the
// right order.
unsigned clampHeartbeatInterval(unsigned requested, unsigned minimum, unsigned maximum)
{
    if (requested < minimum) return minimum;
    if (requested > maximum) return maximum;
    return requested;
}

// Gives one timeout plus as many whole request timeouts as fit into a quarter of the login
// timeout. With 60 and 5 this is (5 + 15) / 5 = 4. Without a request timeout, half the login
// timeout takes its place: 60 and 0 give (30 + 15) / 30 = 1.
unsigned maxFetchTimeouts(unsigned loginTimeout, unsigned requestTimeout)
{
    unsigned divisor = requestTimeout ? requestTimeout : loginTimeout / 2;
    // A login timeout of 0 or 1 with no request timeout leaves 0 here, which would be a division
    // by zero below. With 1 the result is (1 + 0) / 1 = 1.
    if (divisor == 0) divisor = 1;
    return (divisor + loginTimeout / 4) / divisor;
}

// Accepts 1 to 300 as asked. Anything outside, such as 0 or 301, gives the service default instead
// of the nearest limit, unlike the heartbeat clamp above.
unsigned requestTimerAfterChange(unsigned requested, unsigned serviceDefault)
{
    return requested >= 1 && requested <= kMaxRequestTimer ? requested : serviceDefault;
}

// The wait grows with the work still open: 250 ms with nothing left, 500 ms with 10 items. The
// cast keeps the arithmetic in signed long, the type of the constants and of the result.
long cleanUpWaitMs(unsigned itemsLeft) { return kCleanUpBaseMs + kCleanUpStepMs * static_cast<long>(itemsLeft); }

}  // namespace session

// ---------------------------------------------------------------- states

#define CTI_HANDLER_STATE(name)                 \
    const SdlState& CTIHandler::name()          \
    {                                           \
        static const SdlState s(#name);         \
        return s;                               \
    }
// Each line defines one state accessor. The state is a function-local static, built at the first
// call and returned by reference from then on, so the calls in the table and in the handlers mean
// the same object. Its text name is the method's own name through #name, so renaming a method also
// renames the state.
CTI_HANDLER_STATE(started)
CTI_HANDLER_STATE(init_complete_await_provopen)
CTI_HANDLER_STATE(waiting)
CTI_HANDLER_STATE(init_complete_await_auth)
CTI_HANDLER_STATE(authenticating)
CTI_HANDLER_STATE(verifying)
CTI_HANDLER_STATE(initializing)
CTI_HANDLER_STATE(ready)
CTI_HANDLER_STATE(shutdown)
CTI_HANDLER_STATE(shutting_down)
#undef CTI_HANDLER_STATE

const SdlProcessType& CTIHandler::myType()
{
    // Created at the first call and shared by all sessions. FSM() takes the process number from
    // this same type, so the table and the processes it drives agree on it.
    static SdlProcessType t = SdlProcessControl::createProcessType("CTIHandler", sizeof(CTIHandler));
    return t;
}

// The session's one table, grouped by state in the order the session goes
// through them. Until a state is left, what it does not take is kept for the
// next one (save); from waiting on it is dropped (discard). Rows of the
// star state hold in every state without a row of its own for the signal.
SdlStateMachine<CTIHandler>& CTIHandler::FSM()
{
    // The lambda runs once, when FSM() is first called. If it throws, the static stays
    // uninitialised and the next call builds the table again. The finished table is never deleted,
    // so it outlasts every session that refers to it.
    static SdlStateMachine<CTIHandler>* machine = [] {
        typedef CTIHandler C;
        typedef SdlStateRow<C> R;
        constexpr SdlSignalFate save = SdlSignalFate::save;
        constexpr SdlSignalFate discard = SdlSignalFate::discard;
        auto* f = new SdlStateMachine<C>("CTIHandler", myType()->sdlProcessNumber);
        // Each file that adds rows names itself; these are the session's own.
        f->origin(__FILE__);
        const SdlState& start = SdlState::start;
        const SdlState& star = SdlState::star;
        // In this block only the start row names a next state. The timer armed in
        // StartTransition() has a row in each state from started to initializing, so a login that
        // stalls anywhere along the way still meets a handler; a new login state needs such a row
        // too. A second CtiProviderInitReq is discarded by name because the save row after it
        // would otherwise keep it for a later state. DirDeviceChangeNotify is saved in
        // initializing so that ready, which has a handler for it, gets it once the discovery is
        // over.
        f->rows({
            R(start, SdlStartSig::myType.id, &C::StartTransition, started()),
            R(start, kAllSignals, save),

            R(started(), CtiProviderInitReq::myType.id, &C::started_ProviderInitRequest),
            R(started(), CtiProviderOpenReq::myType.id, &C::started_ProviderOpenRequest),
            R(started(), CtiLoginCompletionVerifyTimer::myType.id, &C::started_CtiLoginCompletionVerifyTimer),
            R(started(), CtiQbeGenericMessage::myType.id, &C::started_CtiQbeGenericMessage),
            R(started(), kAllSignals, save),

            R(init_complete_await_provopen(), CtiProviderOpenReq::myType.id,
              &C::init_complete_await_provopen_ProviderOpenRequest),
            R(init_complete_await_provopen(), CtiWaitForProviderOpenTimer::myType.id,
              &C::init_complete_await_provopen_CtiWaitForProviderOpenTimer),
            R(init_complete_await_provopen(), CtiLoginCompletionVerifyTimer::myType.id,
              &C::started_CtiLoginCompletionVerifyTimer),
            R(init_complete_await_provopen(), CtiQbeGenericMessage::myType.id, &C::started_CtiQbeGenericMessage),
            R(init_complete_await_provopen(), CtiProviderInitReq::myType.id, discard),
            R(init_complete_await_provopen(), kAllSignals, save),

            R(waiting(), CtiProceedWithAppLogin::myType.id, &C::waiting_CtiProceedWithAppLogin),
            R(waiting(), CtiLoginCompletionVerifyTimer::myType.id, &C::waiting_CtiLoginCompletionVerifyTimer),

            R(init_complete_await_auth(), CtiProceedWithAppLogin::myType.id, &C::waiting_CtiProceedWithAppLogin),
            R(init_complete_await_auth(), CtiLoginCompletionVerifyTimer::myType.id,
              &C::waiting_CtiLoginCompletionVerifyTimer),

            R(authenticating(), CtiLoginCheckRes::myType.id, &C::authenticating_CtiLoginCheckRes),
            R(authenticating(), CtiLoginCheckTimeout::myType.id, &C::authenticating_CtiLoginCheckTimeout),
            R(authenticating(), CtiLoginCompletionVerifyTimer::myType.id, &C::login_timedOut),

            R(verifying(), CtiUserSettingsRes::myType.id, &C::verifying_CtiUserSettingsRes),
            R(verifying(), CtiLoginCheckTimeout::myType.id, &C::login_timedOut),
            R(verifying(), CtiLoginCompletionVerifyTimer::myType.id, &C::login_timedOut),

            R(initializing(), CtiLoginCompletionVerifyTimer::myType.id, &C::login_timedOut),
            R(initializing(), CtiRegistrationInfoRes::myType.id, &C::ignoreSignal),
            R(initializing(), DirDeviceChangeNotify::myType.id, save),
        });
        // From provider open to initialising the states share these rows.
        for (const SdlState* login : {&waiting(), &init_complete_await_auth(), &authenticating(), &verifying(),
                                      &initializing()})
            f->rows({
                // Heartbeats go to the handler that ready uses, so the client is supervised during
                // login as well. CtiHandleExpiryCheckReq is handled in ready, so it is saved here;
                // without its own row the discard at the end would lose it. A device acquire or a
                // second provider open goes to a handler that refuses it rather than being
                // dropped.
                R(*login, CtiHeartbeat::myType.id, &C::ready_CtiHeartbeat),
                R(*login, ProviderAcquireDeviceReq::myType.id, &C::IncorrectStateResponse),
                R(*login, CtiProviderOpenReq::myType.id, &C::failProviderOpenRequest),
                R(*login, CtiHandleExpiryCheckReq::myType.id, save),
                R(*login, kAllSignals, discard),
            });
        // A login timer that expires only after the session became ready has no row of its own
        // here and falls to the discard row. The shutdown state drops whatever arrives, while
        // shutting_down still takes the shutdown request, its two timers and the answers to device
        // closes.
        f->rows({
            R(ready(), CtiHandleExpiryCheckReq::myType.id, &C::ready_CtiHandleExpiryCheckReq),
            R(ready(), CtiOCSPRevocationCheckTimer::myType.id, &C::ready_CtiOCSPRevocationCheckTimer),
            R(ready(), CtiOCSPRevocationCheckRes::myType.id, &C::ready_CtiOCSPRevocationCheckRes),
            R(ready(), CtiAdminSetMsgWaitingRes::myType.id, &C::ready_CtiAdminSetMsgWaitingRes),
            R(ready(), CtiCcNodeIdChangedNotify::myType.id, &C::ready_CtiCcNodeIdChangedNotify),
            R(ready(), CtiClientHeartbeatTimer::myType.id, &C::ready_CtiClientHeartbeatTimer),
            R(ready(), CtiHeartbeat::myType.id, &C::ready_CtiHeartbeat),
            R(ready(), CtiProviderTimerChangeReq::myType.id, &C::ready_CtiProviderTimerChangeReq),
            R(ready(), CtiProviderTimerChangeRes::myType.id, &C::ready_CtiProviderTimerChangeRes),
            R(ready(), CtiProviderGetCapabilitiesReq::myType.id, &C::ready_CtiProviderGetCapabilitiesReq),
            R(ready(), CtiProviderChangeFilterReq::myType.id, &C::ignoreSignal),
            R(ready(), CtiQbeGenericMessage::myType.id, &C::ready_CtiQbeGenericMessage),
            R(ready(), CtiProviderOpenReq::myType.id, &C::failProviderOpenRequest),
            R(ready(), GlobalCallHandleReq::myType.id, &C::ready_CtiProviderAllocateGlobalCallHandleReq),
            R(ready(), GlobalCallHandleRes::myType.id, &C::ready_GlobalCallHandleRes),
            R(ready(), CtiRequestTimer::myType.id, &C::ready_CallHandleTimer),
            R(ready(), CtiProviderRegisterFeatureActivationReq::myType.id,
              &C::ready_CtiProviderRegisterFeatureActivationReq),
            R(ready(), CtiProviderUnRegisterFeatureActivationReq::myType.id,
              &C::ready_CtiProviderUnRegisterFeatureActivationReq),
            R(ready(), SsRegisterFeatActRes::myType.id, &C::ready_SsRegisterFeatActRes),
            R(ready(), SsRegisterFeatActErr::myType.id, &C::ready_SsRegisterFeatActErr),
            R(ready(), ProviderAcquireDeviceReq::myType.id, &C::ready_ProviderAcquireDeviceReq),
            R(ready(), ProviderDeAcquireDeviceReq::myType.id, &C::ready_ProviderDeAcquireDeviceReq),
            R(ready(), AcquireDeviceRes::myType.id, &C::ready_AcquireDeviceRes),
            R(ready(), CtiSubscribeRegUnRegNotificationRes::myType.id, &C::ready_CtiSubscribeRegUnRegNotificationRes),
            R(ready(), DeAcquireDeviceNotify::myType.id, &C::ready_DeAcquireDeviceNotify),
            R(ready(), CtiDeviceEMLoginStatusChangeNotify::myType.id, &C::ready_CtiDeviceEMLoginStatusChangeNotify),
            R(ready(), CtiDeviceLoginStatusRes::myType.id, &C::ready_CtiDeviceLoginStatusRes),
            R(ready(), DirDeviceChangeNotify::myType.id, &C::ready_DirDeviceChangeNotify),
            R(ready(), CtiDeviceDeletedFromDbNotify::myType.id, &C::ready_CtiDeviceDeletedFromDbNotify),
            R(ready(), CtiDbDeviceConfigurationChangeNotify::myType.id, &C::ready_CtiDbDeviceConfigurationChangeNotify),
            R(ready(), CtiIPAddrModeChangedNotify::myType.id, &C::ready_CtiIPAddrModeChangedNotify),
            R(ready(), CtiDbRdConfigChangeNotify::myType.id, &C::ready_CtiDbRdConfigChangeNotify),
            R(ready(), CtiProviderPickupNotificationRegisterResponse::myType.id,
              &C::ready_CtiProviderPickupNotificationRegisterResponse),
            R(ready(), CtiProviderPickupNotificationUnRegisterResponse::myType.id,
              &C::ready_CtiProviderPickupNotificationUnRegisterResp),
            R(ready(), kAllSignals, discard),

            R(shutdown(), kAllSignals, discard),

            R(shutting_down(), CtiHandlerShutdownRequest::myType.id, &C::shutting_down_CtiHandlerShutdownRequest),
            R(shutting_down(), CtiProviderCleanUpTimer::myType.id, &C::shutting_down_CtiProviderCleanUpTimer),
            R(shutting_down(), CtiProviderClosingTimer::myType.id, &C::shutting_down_CtiProviderClosingTimer),
            R(shutting_down(), CtiDeviceCloseDeviceRes::myType.id, &C::shutting_down_CtiDeviceCloseDeviceRes),
            R(shutting_down(), kAllSignals, discard),

            R(star, CtiServerHeartbeatTimer::myType.id, &C::star_CtiServerHeartbeatTimer),
            R(star, CtiQbeProviderUnexpectedShutdown::myType.id, &C::star_CtiQbeProviderUnexpectedShutdown),
            R(star, CtiQbeGenericMessage::myType.id, &C::star_CtiQbeGenericMessage),
            R(star, CtiApiGenericMessage::myType.id, &C::star_CtiApiGenericMessage),
            R(star, SSAPIRegistrationNotificationReq::myType.id, &C::star_SSAPIRegistrationNotificationReq),
            R(star, CtiProviderCloseReq::myType.id, &C::star_CtiProviderCloseReq),
            R(star, CtiQLMXChangeNotify::myType.id, &C::star_CtiQLMXChangeNotify),
            R(star, CtiDbVerifyUserLoginHistoryRes::myType.id, &C::star_CtiDbVerifyUserLoginHistoryRes),
        });
        // Device, line and call requests go on to the device and line manager,
        // pickup notifications to the pickup manager; persistent connections
        // in every state.
        // The line open is checked here before it goes on.
        std::set<uint32_t> passedOn = {CtiLineOpenLineReq::myType.id};
        // CtiLineOpenLineReq is already in passedOn, so the loop over CTIHandlerRequests::rows()
        // further down skips it and ready_CtiLineOpenLineReq stays its one handler in ready.
        f->rows({
            R(ready(), CtiLineOpenLineReq::myType.id, &C::ready_CtiLineOpenLineReq),
            R(ready(), CtiLineCloseLineRes::myType.id, &C::ready_CtiLineCloseLineRes),
            R(ready(), CtiLineCloseNotify::myType.id, &C::ready_CtiLineCloseNotify),
            R(ready(), CtiLineInServiceNotify::myType.id, &C::ready_CtiLineInServiceNotify),
            R(ready(), CtiLineOutOfServiceNotify::myType.id, &C::ready_CtiLineOutOfServiceNotify),
            R(ready(), CtiUpdateLineFilterBitmapRes::myType.id, &C::ready_CtiUpdateLineFilterBitmapRes),
            R(ready(), CtiExistingCallCompletedNotify::myType.id, &C::ready_CtiExistingCallCompletedNotify),
        });
        // These calls have to come before the loop below. A helper that gives a passed-on request
        // its own row can record the id in passedOn, and the loop leaves recorded ids out. A
        // request with its own row in ready but no entry in the set would get a second, generic
        // row.
        addParkRows(*f, passedOn);
        addSupplementaryRows(*f, passedOn);
        addCallRows(*f, passedOn);
        addDeviceRows(*f, passedOn);
        addEnumerationRows(*f, passedOn);
        addDeviceEnumerationRows(*f);
        addDeviceQueryRows(*f, passedOn);
        addRemoteDestinationRows(*f);
        addLineSettingsRows(*f, passedOn);
        // The helpers name their own files as origin, so this file is named again; otherwise the
        // rows below would be listed under the file of the last helper.
        f->origin(__FILE__);
        // Gives the remaining requests that have a destination the generic handler. The
        // destination is tested first, so a row without one is neither added nor recorded.
        // insert().second is true only for an id not yet in the set, so an id handled above, or
        // listed twice in the request table, gets no further row.
        for (const CtiRequestRow& r : CTIHandlerRequests::rows())
            if (r.destination && passedOn.insert(r.signalId).second)
                f->rows({R(ready(), r.signalId, &C::ready_passOnRequest)});
        f->rows({
            R(ready(), CtiLineOpenLineRes::myType.id, &C::ready_CtiLineOpenLineRes),
            R(ready(), SdlLinkOOS::myType.id, &C::ready_SdlLinkOOS),
            R(ready(), SdlLinkISV::myType.id, &C::ready_SdlLinkISV),
        });
        // Configuration changes passed on by the manager.
        f->rows({
            R(ready(), CtiDbChangeNotify::myType.id, &C::ready_CtiDbChangeNotify),
            R(ready(), DbCtiUserChangeNotify::myType.id, &C::ready_DbCtiUserChangeNotify),
            R(ready(), CtiDbChangeAutoPickupEnabledChangedNotify::myType.id,
              &C::ready_CtiDbChangeAutoPickupEnabledChangedNotify),
        });
        // The initial device discovery.
        f->rows({
            R(initializing(), CtiSubscribeRegUnRegNotificationRes::myType.id,
              &C::initializing_CtiSubscribeRegUnRegNotificationRes),
            R(initializing(), CtiDbDeviceListFetchRes::myType.id, &C::initializing_CtiDbDeviceListFetchRes),
            R(initializing(), DbLoggedInDeviceListRes::myType.id, &C::initializing_DbLoggedInDeviceListRes),
            R(initializing(), DbNoMoreLoggedInDeviceList::myType.id, &C::initializing_DbNoMoreLoggedInDeviceList),
            R(initializing(), DbLoggedInDeviceListErr::myType.id, &C::initializing_DbLoggedInDeviceListErr),
            R(initializing(), AcquireDeviceRes::myType.id, &C::initializing_AcquireDeviceRes),
            R(initializing(), CtiInitialDbDeviceDiscoveryTimer::myType.id,
              &C::initializing_CtiInitialDbDeviceDiscoveryTimer),
        });
        // Registration notices of the provider's devices.
        f->rows({
            R(initializing(), CtiDeviceRegisterNotifyWithLineInfo::myType.id,
              &C::initializing_CtiDeviceRegisterNotifyWithLineInfo),
            R(initializing(), CtiDeviceUnRegisterNotify::myType.id, &C::initializing_CtiDeviceUnRegisterNotify),
            R(ready(), CtiDeviceRegisterNotifyWithLineInfo::myType.id, &C::ready_CtiDeviceRegisterNotifyWithLineInfo),
            R(ready(), CtiDeviceUnRegisterNotify::myType.id, &C::ready_CtiDeviceUnRegisterNotify),
            R(ready(), CtiDeviceLineInfoNotify::myType.id, &C::ready_CtiDeviceLineInfoNotify),
            R(ready(), CtiUpdateDeviceRegisterInfoNotify::myType.id, &C::ready_CtiUpdateDeviceRegisterInfoNotify),
            R(ready(), CtiSendRegisterNotifyTimer::myType.id, &C::ready_CtiSendRegisterNotifyTimer),
        });
        // Comes after the last rows() call. The static pointer is set only when the lambda
        // returns, so no session works with a half-filled table.
        f->definitionDone();
        return f;
    }();
    return *machine;
}

// ---------------------------------------------------------------- creation

SdlProcessId CTIHandler::create(const CTIHandlerArgs& args)
{
    // One session built at a time, so the table is built once.
    static std::mutex creation;
    // Held until create() returns, so building the table, constructing the session and starting it
    // happen for one connection at a time. The guard also frees the mutex when an exception leaves
    // the function.
    std::lock_guard<std::mutex> hold(creation);
    try {
        // Called for its effect alone: a fault in the table shows here, before a session has been
        // allocated, and not at the session's first signal.
        FSM();
        // The pointer is not kept or handed out; callers know the session only by the process id
        // that startProcess() returns.
        CTIHandler* session = new CTIHandler(args);
        return session->startProcess();
    } catch (const SdlExceptionStateMachine& e) {
        // The runtime may have no system log, in which case the failure shows only in the null id
        // returned. Exceptions of other types are not caught here and reach the caller.
        if (SdlSystemLog* log = sdlRuntime().systemLog()) log->sdlError(e, args.parent);
        return SdlProcessId();
    }
}

// Copies the manager's view of a connection into the session's own arguments. The result is that
// of create(), so the null id means that no session was built.
SdlProcessId CTIHandler::createForConnection(const CtiHandlerCreateArgs& args)
{
    CTIHandlerArgs a;
    a.parent = args.parent;
    a.connection = args.connHandle;
    a.peerAddress = args.peerIpAddr;
    a.ipv6 = args.ipv6;
    a.peerPort = static_cast<unsigned>(args.peerPort);
    // The port is derived from the TLS flag, not read from the connection. getCTIConnType() later
    // compares it with kTlsPort to name the connection "TLS" or "TCP", so it has to be one of
    // these two constants.
    a.listenPort = args.tls ? session::kTlsPort : session::kTcpPort;
    a.instanceId = args.instanceId.c_str();
    a.reconnectRetryCount = args.reconnectRetryCount;
    a.x509Name = args.x509Name;
    a.peerCert = args.peerCert;
    a.alarms = makeCatalogSessionAlarms();
    a.zqList = args.zqList;
    a.ctiList = args.ctiList;
    return create(a);
}

// Members are initialised in the order the header declares them, whatever the order here.
// mDeviceRelease must stay declared before mCtiDeviceNameToAppDevices, because the device table is
// handed the release object. The lambdas capture this and ask for the process id when they are
// called, not while the session is still being constructed.
CTIHandler::CTIHandler(const CTIHandlerArgs& args)
    : SdlProcess(myType(), args.parent),
      mConnHandle(args.connection),
      mIsSdl(args.connection.mConnectionType == session::kConnectionSdl),
      mListenPort(args.listenPort),
      mPeerIpAddr(args.peerAddress),
      mPeerPort(args.peerPort),
      mSdlConnV6(args.ipv6),
      mInstanceId(args.instanceId),
      mReconnectRetryCount(args.reconnectRetryCount),
      mX509Name(args.x509Name),
      pAlarmInstance(args.alarms),
      mZQList(args.zqList),
      mCTIList(args.ctiList),
      mDeviceRelease([this] { return processId(); }, session::clientIpAddr(args.peerAddress, args.ipv6),
                     [this](const SdlSignal& signal, const char* to) { output(signal, SdlProcessId(to), kNormalPriority); },
                     [this](bool error, const char* method, const std::string& text) {
                         // The text goes through "%s" and is never used as the format itself, so a
                         // percent sign inside it is printed and not read as a conversion.
                         if (error)
                             traceError(method, "%s", text.c_str());
                         else
                             traceInfo(tracelevel::kInfo, method, "%s", text.c_str());
                     },
                     [] { return ctitrace::infoLog(tracelevel::kInfo) != nullptr; }),
      mCtiDeviceNameToAppDevices(mDeviceRelease)
{
    // Parsed in the body, once all members are built. With an empty certificate the step is
    // skipped and mPeerCertificate stays as its default constructor left it.
    if (!args.peerCert.isEmpty()) parseThirdPartyCert(args.peerCert);
}

// Runs on the start signal, before the session enters started. Signals that arrive earlier are
// saved by the table, so they are handled only after the id and the timer below are set.
void CTIHandler::StartTransition(SdlSignal&)
{
    mProviderId = session::ctiHandlerUniqueID(processId());
    CtiLoginCompletionVerifyTimer verify;
    // No open request has been handled yet, so this is still the member's initial 0.
    verify.mSequenceNumber = mProviderOpenRequestSeqNum;
    constexpr long kMsPerSecond = 1000;
    // The setting is in seconds and the timer takes milliseconds: 30 becomes 30000. The cast makes
    // the multiplication run in long.
    startTimer(verify, static_cast<long>(MmmanService::getCTILoginRequestTimeout()) * kMsPerSecond);
}

// ---------------------------------------------------------------- shared steps

void CTIHandler::raiseAlarm(const char* name, const std::vector<AlarmValue>& params)
{
    // The alarm object is optional. Without one the alarm is dropped, so handlers can raise alarms
    // without testing for it themselves.
    if (pAlarmInstance) pAlarmInstance->raise(name, params);
}

void CTIHandler::setAlarmCtiAppUniqueId(const char* applicationId)
{
    if (pAlarmInstance) pAlarmInstance->setApplicationId(applicationId);
}

// Appends both parameters each time, so an alarm carries the same names for either family and
// exactly one of them is given the peer's address. They go behind what the caller has already put
// in the list, which matters where the order of an alarm's parameters does.
void CTIHandler::addAddressParams(std::vector<AlarmValue>& params) const
{
    params.emplace_back("IPAddress", mSdlConnV6 ? "" : mPeerIpAddr.c_str());
    params.emplace_back("IPv6Address", mSdlConnV6 ? mPeerIpAddr.c_str() : "");
}

// The printf attribute in the header lets the compiler check the arguments. It counts the hidden
// this as argument 1, which makes format number 4 and the first value number 5; a change of the
// parameters has to change those numbers too.
void CTIHandler::traceInfo(uint32_t level, const char* method, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ctitrace::writeInfo(processId(), level, "CTIHandler", method, format, args);
    va_end(args);
}

// Has no level parameter, so format is argument 3 in the header's attribute, against 4 for
// traceInfo().
void CTIHandler::traceError(const char* method, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ctitrace::writeError(processId(), "CTIHandler", method, format, args);
    va_end(args);
}

// Without a system log the text is dropped silently.
void CTIHandler::appError(const char* text)
{
    if (SdlSystemLog* log = sdlRuntime().systemLog()) log->deprecatedAppError(processId(), text);
}

// Sends the request to the session itself, so the closing work starts from a later signal and not
// inside the handler that calls this. Among the rows listed in FSM(), only shutting_down has a
// handler for it; ready and the login states from waiting on drop it through their discard rows,
// so the session has to be in shutting_down when the request is taken.
void CTIHandler::requestShutdown(CtiHandlerShutdownReason reason, uint32_t sequence, SignalPriority priority)
{
    CtiHandlerShutdownRequest request;
    request.mUserPkid = mCtiUserSettings.get().mPkid;
    // The cast carries the bare number from one enum to the other, so a reason must have the same
    // value in both.
    request.mShutdownReason = static_cast<CtiShutdownReason>(reason);
    request.mSequenceNumber = sequence;
    output(request, processId(), priority);
}

// For signals that are accepted without any effect: CtiRegistrationInfoRes in initializing and
// CtiProviderChangeFilterReq in ready. Nothing is sent, so a client that asks for a filter change
// gets no answer from this handler.
void CTIHandler::ignoreSignal(SdlSignal&) {}
