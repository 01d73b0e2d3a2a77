// Every way a session ends: the request it sends itself, the release of
// what it registered elsewhere, the word to the client and the manager, and
// the stop.

#include "server/base/ServerMemory.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "server/session/SessionDeviceCleanup.h"
#include "signals/SignalsCtiDirectory.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsPlxr.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsZQStation.h"

namespace {
constexpr long kClosingDelayMs = 250;
constexpr const char* kDbAccess = "CTIDbAccess";
}  // namespace

// The sequence number of the close request travels with the shutdown request, then with the
// clean-up timer, and comes back in the close response, so the client can match the answer to its
// request.
void CTIHandler::star_CtiProviderCloseReq(SdlSignal& s)
{
    const auto& close = static_cast<const CtiProviderCloseReq&>(s);
    requestShutdown(CtiHandlerShutdownReason_ApplicationRequest, static_cast<uint32_t>(close.mAsyncResp));
    nextState(shutting_down());
}

void CTIHandler::star_CtiQbeProviderUnexpectedShutdown(SdlSignal&)
{
    // A session already closing keeps the reason it closes for: no second request goes out and no
    // further alarm is raised. A close the client asked for stays one when its connection drops
    // afterwards.
    if (currentState() == shutting_down()) return;
    requestShutdown(CtiHandlerShutdownReason_UnexpectedShutdown, 0);
    raiseAlarm("ApplicationConnectionDropped", {AlarmValue("LastPDUNumber", static_cast<unsigned int>(mLastQBEPacket))});
    nextState(shutting_down());
}

// The clean-up runs once. A later request (a close from the client while
// closing) only adds its answer: the close response goes out with the
// closed alarm, as for a close that came first.
void CTIHandler::shutting_down_CtiHandlerShutdownRequest(SdlSignal& s)
{
    const auto& request = static_cast<const CtiHandlerShutdownRequest&>(s);
    if (mCleanUpDone) {
        shutting_down_repeatedShutdownRequest(s);
        return;
    }
    // Set before any of the work below; from now on a further request takes the branch above.
    mCleanUpDone = true;
    output(request, SdlProcessId(kDbAccess), kNormalPriority);

    for (const auto& [feature, state] : mFeatActRegistrationList) {
        traceInfo(tracelevel::kInfo, "shutting_down_CtiHandlerShutdownRequest",
                  "UnRegistering Feature Activator. Feature Id = %u", feature);
        // One request per feature held, with the feature id as both key and fid: feature 7 goes
        // out with ssKey 7 and fid 7.
        SsUnregisterFeatActReq unregister;
        unregister.varSsUnregisterFeatActReqMsg.ssKey = feature;
        unregister.varSsUnregisterFeatActReqMsg.fact.fid = feature;
        unregister.varSsUnregisterFeatActReqMsg.fact.factBroadcastInd = DoNotBroadcastToSsMgr;
        output(unregister, SdlProcessId("Plexor"), kNormalPriority);
    }
    mFeatActRegistrationList.clear();

    DbLoggedInDeviceListCleanupNotify cleanup;
    cleanup.mCtiPid = processId();
    output(cleanup, SdlProcessId(kDbAccess), kNormalPriority);

    const auto reason = static_cast<CtiHandlerShutdownReason>(request.mShutdownReason);
    unsigned itemsLeft = QBE_ProviderCleanup(reason);

    // The reset needs both an X509 name and a finished login verification; a session that ends
    // without either sends Db none.
    if (!mX509Name.empty() && mLoginVerificationDone) {
        CtiResetNodeIDandState reset;
        reset.varResetNodeIDandState.mNodeId = processId().nodeId();
        reset.varResetNodeIDandState.mInstanceId = mInstanceId;
        reset.varResetNodeIDandState.mbEndUser = mCtiUserSettings.get().mbEndUser;
        reset.varResetNodeIDandState.mCTIRestart = false;
        output(reset, SdlProcessId("Db"), kNormalPriority);
    }

    unregisterParkLines();
    CtiClearSubscriptions clear;
    clear.mCtiHandlerPid = processId();
    output(clear, SdlProcessId("CTIPickupMgr"), kNormalPriority);

    // The request is gone when the timer fires, so the timer carries its reason and sequence
    // number; the handler decides from them whether a close response is due.
    CtiProviderCleanUpTimer wait;
    wait.mShutdownReason = request.mShutdownReason;
    wait.mSequenceNumber = request.mSequenceNumber;
    startTimer(wait, session::cleanUpWaitMs(itemsLeft));
}

// Answers at once, with the later request's own number. If a close numbered 5 began the clean-up
// and one numbered 9 follows, 9 is answered here and 5 when the clean-up timer fires. Requests for
// other reasons, such as a dropped connection, have no client waiting and end without an answer.
void CTIHandler::shutting_down_repeatedShutdownRequest(SdlSignal& s)
{
    const auto& request = static_cast<const CtiHandlerShutdownRequest&>(s);
    if (request.mShutdownReason != CtiShutdownReason_ApplicationRequest) return;
    auto answer = session::answerFor<CCtiApiProviderCloseResponse>(request.mSequenceNumber, 0);
    OutputCtiMessage(answer);
}

unsigned CTIHandler::QBE_ProviderCleanup(CtiHandlerShutdownReason reason)
{
    mIsProviderTerminating = true;
    // A client that asked to close gets its close response instead.
    if (reason != CtiHandlerShutdownReason_ApplicationRequest) {
        CCtiApiProviderClosedEvent closed;
        closed.mReason = reason;
        OutputCtiMessage(closed);
    }
    // Each timer is stopped through a fresh signal of its type. The server heartbeat restarts
    // itself on each tick, so it would go on beating in the closing session if it were not stopped
    // here.
    CtiClientHeartbeatTimer client;
    stopTimer(client);
    CtiServerHeartbeatTimer server;
    stopTimer(server);
    CtiLoginCompletionVerifyTimer verify;
    verify.mSequenceNumber = mProviderOpenRequestSeqNum;
    stopTimer(verify);
    CtiStationRegistrationTimer registration;
    stopTimer(registration);
    CtiDbLineFetchTimer lineFetch;
    stopTimer(lineFetch);
    CtiLoginCheckTimeout loginCheck;
    stopTimer(loginCheck);
    CtiWaitForProviderOpenTimer waitForOpen;
    stopTimer(waitForOpen);
    CtiOCSPRevocationCheckTimer revocation;
    stopTimer(revocation);

    ProviderSubscriptionUnRegNotify unsubscribe;
    unsubscribe.mUserId = mAppLoginUserId.get();
    output(unsubscribe, SdlProcessId(kDbAccess), kNormalPriority);
    traceInfo(tracelevel::kInfo, "QBE_ProviderCleanup", "sent ProviderSubscriptionUnRegNotify for user %s",
              mAppLoginUserId.get().toUTF8(false).c_str());

    // Every device held and every acquire in flight, kept a while by the
    // manager when the client may come back.
    const bool delayRelease = reason == CtiHandlerShutdownReason_HeartbeatMissed ||
                              reason == CtiHandlerShutdownReason_UnexpectedShutdown;
    // After a missed heartbeat or a dropped connection delayRelease is true; a close the client
    // asked for passes false, and the devices go without that delay.
    session::releaseAcquiredDevices(
        mCtiDeviceNameToAppDevices, mPendingAcquireDeviceRes, processId(),
        session::clientIpAddr(mPeerIpAddr, mSdlConnV6), delayRelease,
        [this](const SdlSignal& signal, const char* to) { output(signal, SdlProcessId(to), kNormalPriority); },
        [this](bool, const char* method, const std::string& text) {
            // The text goes in as an argument, not as the format, so a percent sign in it is
            // printed as it is.
            traceInfo(tracelevel::kInfo, method, "%s", text.c_str());
        });

    CtiUnsubscribeRegUnRegNotificationInd registrations;
    registrations.mCtiHandlerPid = processId();
    registrations.mLoginUserId = static_cast<const wchar_t*>(mAppLoginUserId.get());
    output(registrations, SdlProcessId("CTIDeviceRegManager"), kNormalPriority);
    // No item is counted as left, so the caller's wait is what cleanUpWaitMs gives for 0.
    return 0;
}

void CTIHandler::shutting_down_CtiProviderCleanUpTimer(SdlSignal& s)
{
    const auto& timer = static_cast<const CtiProviderCleanUpTimer&>(s);
    // The response waits for the clean-up, so a client that gets it can take the release messages
    // as already sent.
    if (timer.mShutdownReason == CtiShutdownReason_ApplicationRequest) {
        auto answer = session::answerFor<CCtiApiProviderCloseResponse>(timer.mSequenceNumber, 0);
        OutputCtiMessage(answer);
    }
    std::vector<AlarmValue> params = {
        AlarmValue("LoginUserId", mAppLoginUserId.get().toUTF8(false)),
        AlarmValue("SeqNumber", static_cast<long>(timer.mSequenceNumber)),
        AlarmValue("CTIconnectionId", static_cast<long>(processId().instance())),
    };
    addAddressParams(params);
    params.emplace_back("Reason", static_cast<int>(timer.mShutdownReason));
    raiseAlarm("CtiProviderClosed", params);

    CtiQbeProviderClosing closing;
    closing.mConnHandle = mConnHandle;
    // Names the connection by its handle. The process itself lives on until the closing timer
    // fires, 250 ms later.
    highPriorityOutput(closing, SdlProcessId("Plexor"));
    CtiProviderClosingTimer last;
    startTimer(last, kClosingDelayMs);
}

// What the session and its lines held goes back to the system soon after.
void CTIHandler::shutting_down_CtiProviderClosingTimer(SdlSignal&)
{
    stopProcess(true);
    server::trimSoon();
}

// Late close answers are absorbed.
void CTIHandler::shutting_down_CtiDeviceCloseDeviceRes(SdlSignal&) {}
