// Heartbeats both ways, the client's request timer and the capabilities
// query.

#include "db/MmmanService.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "signals/SignalsPlxr.h"

namespace {
constexpr long kMsPerSecond = 1000;
}  // namespace

// Client and server beats share one interval, held between the service's minimum and maximum. The
// server's timer starts here; the client's waits for enterReady, which reads the value set here
// and so has to come after.
void CTIHandler::setHeartbeatIntervals(unsigned requestedSeconds)
{
    unsigned interval = session::clampHeartbeatInterval(requestedSeconds,
                                                        MmmanService::getCtiApplicationHeartBeatMinInterval(),
                                                        MmmanService::getCtiApplicationHeartBeatMaxInterval());
    mClientHeartbeatTimerValue = interval;
    mServerHeartbeatTimerValue = interval;
    CtiServerHeartbeatTimer server;
    // Seconds become milliseconds in long: 30 gives 30000.
    startTimer(server, static_cast<long>(mServerHeartbeatTimerValue) * kMsPerSecond);
}

void CTIHandler::enterReady()
{
    CtiClientHeartbeatTimer client;
    startTimer(client, static_cast<long>(mClientHeartbeatTimerValue) * kMsPerSecond);
    nextState(ready());
}

// A provider closes on the second tick in a row that saw no frame.
void CTIHandler::ready_CtiClientHeartbeatTimer(SdlSignal&)
{
    // Take a 30 second interval and a last frame at second 40: the tick at 60 clears the flag, the
    // one at 90 marks a miss, the one at 120 closes. With another frame at 100, the tick at 120
    // would clear the miss instead.
    if (mClientHeartbeatReceived) {
        mClientHeartbeatReceived = false;
        mClientHeartbeatMissed = false;
    } else if (mClientHeartbeatMissed) {
        appError("CTI Heartbeat Timeout -- Provider closing...");
        raiseAlarm("CtiProviderCloseHeartbeatTimeout");
        requestShutdown(CtiHandlerShutdownReason_HeartbeatMissed, 0);
        nextState(shutting_down());
    } else {
        appError("CTI Missed a Heartbeat");
        mClientHeartbeatMissed = true;
    }
    // This restart also happens after a close was requested; QBE_ProviderCleanup stops the timer
    // when the shutdown request is handled.
    CtiClientHeartbeatTimer again;
    startTimer(again, static_cast<long>(mClientHeartbeatTimerValue) * kMsPerSecond);
}

void CTIHandler::star_CtiServerHeartbeatTimer(SdlSignal&)
{
    // The timer restarts itself before the beat is sent, and goes on doing so until
    // QBE_ProviderCleanup stops it.
    CtiServerHeartbeatTimer again;
    startTimer(again, static_cast<long>(mServerHeartbeatTimerValue) * kMsPerSecond);
    CCtiApiHeartbeat beat;
    beat.mApplicationName = mApplicationID;
    beat.mbServerHeartbeat = true;
    OutputCtiMessage(beat);
    traceInfo(tracelevel::kApp, "star_CtiServerHeartbeatTimer", "Send CTI  Server Heartbeat");
}

// The frame that brought the heartbeat has already been counted.
void CTIHandler::ready_CtiHeartbeat(SdlSignal&) {}

void CTIHandler::ready_CtiProviderTimerChangeReq(SdlSignal& s)
{
    const auto& request = static_cast<const CtiProviderTimerChangeReq&>(s);
    // The answer carries the value in force after the change, which requestTimerAfterChange may
    // set apart from the one asked for. It goes to the session itself, and
    // ready_CtiProviderTimerChangeRes turns it into the client's response.
    mCtiRequestTimer = session::requestTimerAfterChange(request.mCtiRequestTimer, MmmanService::getCTIRequestTimeout());
    CtiProviderTimerChangeRes response;
    response.mAsyncResp = request.mAsyncResp;
    response.mResult = 0;
    response.mCtiRequestTimer = mCtiRequestTimer;
    output(response, processId(), kNormalPriority);
}

void CTIHandler::ready_CtiProviderTimerChangeRes(SdlSignal& s)
{
    const auto& response = static_cast<const CtiProviderTimerChangeRes&>(s);
    const auto sequence = static_cast<uint32_t>(response.mAsyncResp);
    if (response.mResult != 0) {
        GenerateCtiGenericFailureResponse(sequence, response.mResult, "Unknown Error");
        return;
    }
    auto answer = session::answerFor<CCtiApiTimerChangeResponse>(sequence, 0);
    answer.mCtiRequestTimer = response.mCtiRequestTimer;
    OutputCtiMessage(answer);
}

void CTIHandler::ready_CtiProviderGetCapabilitiesReq(SdlSignal& s)
{
    const auto& request = static_cast<const CtiProviderGetCapabilitiesReq&>(s);
    // The rights come from the user's settings and the two system-wide switches from MmmanService,
    // so the answer is complete and leaves within this call.
    auto answer =
        session::answerFor<CCtiApiProviderGetCapabilitiesResponse>(static_cast<uint32_t>(request.mAsyncResp), 0);
    answer.mbSuperProvider = mCtiUserSettings.get().mbSuperProvider;
    // A fixed 0, whatever the user's settings say.
    answer.mMaxDevicesOpened = 0;
    answer.mbMonitorParkDNs = mCtiUserSettings.get().mbCallParkDnMonitor;
    answer.mbModifyCallingParty = mCtiUserSettings.get().mbModifyingCallingNumber;
    answer.mbCallMonitoringAllowed = mCtiUserSettings.get().mbCallMonitoringEnabled;
    answer.mbCallRecordingAllowed = mCtiUserSettings.get().mbCallRec;
    answer.mEnableIpv6 = MmmanService::getEnableIpv6();
    answer.mUserPermAndSysCapabilities = mCtiUserSettings.get().mUserPermAndSysC;
    answer.mAutoCallPickupEnabled = MmmanService::getAutoCallPickupEnabled();
    OutputCtiMessage(answer);
}
