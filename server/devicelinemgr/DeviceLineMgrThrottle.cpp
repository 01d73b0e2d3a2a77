// The manager's throttle: while the router's normal queue is long, what
// reaches the manager is held in order and served a few signals a turn once
// the queue is short again; a held signal of a session that has ended is
// dropped unless it gives something back, and an acquire held past the login
// time-out is dropped.

#include "server/devicelinemgr/ProcessCTIDeviceLineMgr.h"

#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlTimers.h"
#include "db/MmmanService.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLine.h"

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kTurnLostUs = kMicrosPerSecond;

// What a session sends to give back what it holds: served also once the
// session has ended, so nothing stays acquired or open for it.
bool givesBack(uint32_t id)
{
    return id == DeAcquireDeviceReq::myType.id || id == CtiDeviceCloseDeviceReq::myType.id ||
           id == CtiCloseDeviceAndLineReq::myType.id || id == CtiLineCloseLineReq::myType.id ||
           id == DeviceGetLinesCloseReq::myType.id;
}

}  // namespace

uint32_t ProcessCTIDeviceLineMgr::normalQueueSize() const
{
    SdlRouter* router = sdlRuntime().router();
    const int32_t n = router ? router->queue().size(kNormalPriority) : 0;
    return n > 0 ? static_cast<uint32_t>(n) : 0;
}

int64_t ProcessCTIDeviceLineMgr::nowUs() const
{
    SdlTimers* timers = sdlRuntime().timers();
    return sdlMicros(timers ? timers->now() : SdlTime::get_timevalue());
}

void ProcessCTIDeviceLineMgr::fireSignal(SdlSignal& s)
{
    if (!mHeld.empty() && currentState() == ready() && s.mSignalId != CtiThrottleTimeout::myType.id &&
        s.mSignalId != CtiPacedOutputTurn::myType.id) {
        holdSignal(s, false);
        return;
    }
    sdlFireSignal(this, FSM(), s);
}

void ProcessCTIDeviceLineMgr::holdSignal(SdlSignal& s, bool first)
{
    SdlSignal* copy = s.createCopy();
    if (!copy) crashBecauseWeCannotCopySignal("NULL returned from signal create copy");
    HeldSignal held{std::unique_ptr<SdlSignal>(copy), nowUs()};
    if (first)
        mHeld.push_front(std::move(held));
    else
        mHeld.push_back(std::move(held));
    consumeSignal(s);
    scheduleHeldSignalsTurn();
}

void ProcessCTIDeviceLineMgr::throttle_holdSignal(SdlSignal& s) { holdSignal(s, false); }

void ProcessCTIDeviceLineMgr::star_CtiPacedOutputTurn(SdlSignal&) { mPaced.turn(); }

bool ProcessCTIDeviceLineMgr::saveSignalAndMoveToThrottleState(SdlSignal& s)
{
    if (normalQueueSize() <= CtiDeviceLineMgrThrottle::kEnterAbove) return false;
    // Held again while the throttle runs: its check keeps its time.
    if (!activeTimer(mThrottleTimer)) {
        mThrottleTimer.mUserDefined = kThrottleCheck;
        startTimer(mThrottleTimer, CtiDeviceLineMgrThrottle::kPeriodMs);
    }
    nextState(throttle());
    if (mServing == &s)
        mHeldBack = true;
    else
        holdSignal(s, true);
    return true;
}

void ProcessCTIDeviceLineMgr::throttle_CtiThrottleTimeout(SdlSignal& s)
{
    if (static_cast<CtiThrottleTimeout&>(s).mUserDefined == kHeldSignalsTurn) {
        serveHeldSignals();
        return;
    }
    const uint32_t queued = normalQueueSize();
    printSDLTraceInfo(kLevelArbitrary, "throttle_CtiThrottleTimeout", "SdlRouter Normal Piority Queue Size %d ",
                      static_cast<int>(queued));
    if (queued > CtiDeviceLineMgrThrottle::kReturnAtMost) {
        startTimer(mThrottleTimer, CtiDeviceLineMgrThrottle::kPeriodMs);
        scheduleHeldSignalsTurn();
        return;
    }
    nextState(ready());
    serveHeldSignals();
}

void ProcessCTIDeviceLineMgr::ready_CtiThrottleTimeout(SdlSignal& s)
{
    if (static_cast<CtiThrottleTimeout&>(s).mUserDefined == kHeldSignalsTurn) serveHeldSignals();
}

void ProcessCTIDeviceLineMgr::scheduleHeldSignalsTurn()
{
    if (mHeld.empty()) return;
    // A turn the router refused (its queue full) is asked for again.
    const int64_t now = nowUs();
    if (mTurnPending && now - mTurnAskedUs < kTurnLostUs) return;
    mTurnPending = true;
    mTurnAskedUs = now;
    CtiThrottleTimeout turn;
    turn.mUserDefined = kHeldSignalsTurn;
    // Under load the turn waits until the router has nothing more urgent.
    const bool loaded = normalQueueSize() > CtiDeviceLineMgrThrottle::kEnterAbove;
    output(turn, processId(), loaded ? kLowPriority : kNormalPriority);
}

bool ProcessCTIDeviceLineMgr::dropsHeld(const HeldSignal& held)
{
    static constexpr const char* kOp = "serveHeldSignals";
    const SdlSignal& s = *held.signal;
    const SdlProcessId& sender = s.mSenderPid;
    if (sender.isLocal() && !(sender == processId()) && !givesBack(s.mSignalId) &&
        !SdlProcessControl::getProcessInstance(sender)) {
        ++mDroppedForEndedSenders;
        printSDLTraceInfo(kLevelArbitrary, kOp, "dropped %s of ended process %d|%d", s.mSignalName,
                          static_cast<int>(sender.mSdlProcessNumber), static_cast<int>(sender.instance()));
        return true;
    }
    if (s.mSignalId != AcquireDeviceReq::myType.id) return false;
    const int64_t limitUs = static_cast<int64_t>(MmmanService::getCTILoginRequestTimeout()) * kMicrosPerSecond;
    if (limitUs <= 0 || nowUs() - held.heldAtUs <= limitUs) return false;
    ++mDroppedPastLoginTimeOut;
    printSDLTraceInfo(kLevelArbitrary, kOp, "dropped the acquire of device=%s held past the login time-out",
                      static_cast<const AcquireDeviceReq&>(s).mDeviceName.c_str());
    return true;
}

void ProcessCTIDeviceLineMgr::serveHeldSignals()
{
    mTurnPending = false;
    const bool loaded = normalQueueSize() > CtiDeviceLineMgrThrottle::kEnterAbove;
    size_t served = 0, dropped = 0;
    while (!mHeld.empty() && dropped < kDroppedPerTurn) {
        if (dropsHeld(mHeld.front())) {
            mHeld.pop_front();
            ++dropped;
            continue;
        }
        if (loaded || served == kServedPerTurn) break;
        HeldSignal held = std::move(mHeld.front());
        mHeld.pop_front();
        ++served;
        if (!serveHeld(held)) {
            mHeld.push_front(std::move(held));
            break;
        }
    }
    scheduleHeldSignalsTurn();
}

bool ProcessCTIDeviceLineMgr::serveHeld(HeldSignal& held)
{
    SdlSignal& s = *held.signal;
    const SdlState before = currentState();
    mServing = &s;
    mHeldBack = false;
    // Served as in ready; the state it was held in comes back after.
    nextState(ready());
    try {
        sdlFireSignal(this, FSM(), s);
    } catch (...) {
        printSDLTraceError("serveHeldSignals", "handling of held %s failed", s.mSignalName);
    }
    mServing = nullptr;
    if (mHeldBack) return false;
    if (currentState() == ready()) nextState(before);
    return true;
}
