// The station's park, pickup, digit, tone and media requests.

#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationLinePark.h"
#include "sim/SimCallHandles.h"
#include "sim/SimResults.h"
#include "sim/SimStation.h"

using simcall::callHandle;
using simcall::gch;
using simcall::text;

void SimStation::ready_CtiLineCallParkReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallParkReq&>(s);
    std::string parkDn;
    const SimLine* parker = nullptr;
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [&](SimLine& line, uint32_t leg) {
        parker = &line;
        return mModel.calls().park(*this, leg, parkDn);
    });
    CtiLineCallParkRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mCallParkDN = parkDn.c_str();
    const SimParkNumber* slot = mModel.parkNumber(parkDn);
    if (slot) res.mParkPartition = slot->partition.c_str();
    res.mResult = result;
    answer(req, res, req.mSenderPid);
    // The parking line's openers hear where the call waits.
    const auto held = mModel.calls().parked(parkDn);
    if (result == simresult::kOk && parker && !held.empty())
        mModel.calls().sendLinePark(*this, *parker, *held.front(), CtiLineParkStatus_Parked);
}

void SimStation::ready_CtiLineCallUnParkReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallUnParkReq&>(s);
    uint32_t result = simresult::kOk;
    SimLine* line = lineOf(req, req.mLineHandle, result);
    result = resultFor(req, result);
    uint32_t leg = 0;
    if (result == simresult::kOk && line)
        result = mModel.calls().unpark(*this, *line, text(req.mCallParms.calledParty.c_str()), leg);
    CtiLineCallUnParkRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mCallHandle = callHandle(leg);
    res.mLineHandle = req.mLineHandle;
    res.mResult = result;
    answer(req, res, req.mSenderPid);
}

void SimStation::ready_CtiLineCallPickupRequest(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallPickupRequest&>(s);
    uint32_t result = simresult::kOk;
    SimLine* line = lineOf(req, req.mLineHandle, result);
    result = resultFor(req, result);
    uint32_t leg = 0;
    if (result == simresult::kOk && line) result = mModel.calls().pickup(*this, *line, leg);
    CtiLineCallPickupResponse res;
    res.mAsyncResp = req.mAsyncResp;
    res.mLineHandle = req.mLineHandle;
    res.mGlobalCallHandle = gch(mModel.calls(), leg);
    res.mResult = result;
    answer(req, res, req.mSenderPid);
}

void SimStation::ready_CtiLinePlayDTMF(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLinePlayDTMF&>(s);
    std::string digits;
    const int32_t n = std::min<int32_t>(req.mDtmfList.dtmfListSize, static_cast<int32_t>(CtiDTMFList::kMaxDigits));
    for (int32_t k = 0; k < n; ++k) {
        const int32_t d = req.mDtmfList.dtmfList[k];
        if (d == CtiDTMFList::kEnd) break;
        if (d > 0 && d < 128) digits.push_back(static_cast<char>(d));
    }
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle,
                                   [&](SimLine&, uint32_t leg) { return mModel.calls().playDtmf(*this, leg, digits); });
    CtiLinePlayDTMFRes res;
    res.mSequenceNumber = req.mSequenceNumber;
    res.mResult = result;
    answer(req, res, req.mSenderPid);
    if (result != simresult::kOk) return;
    CtiLinePlayDTMFCompleteNotify done;
    done.dorvaneId = sdlRuntime().nodeId();
    done.globalCallHandle = gch(mModel.calls(), legOf(req.mCallHandle, nullptr));
    done.callHandle = req.mCallHandle;
    done.lineHandle = req.mLineHandle;
    done.dwSequenceNumber = req.mSequenceNumber;
    output(done, req.mSenderPid);
}

void SimStation::ready_CtiLinePlayTone(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLinePlayTone&>(s);
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [](SimLine&, uint32_t) { return simresult::kOk; });
    CtiLinePlayToneRes res;
    res.mCallHandle = req.mCallHandle;
    res.mLineHandle = req.mLineHandle;
    res.mAsyncResp = req.mAsyncResp;
    res.mResult = result;
    answer(req, res, req.mSenderPid);
}

// Recording, monitoring and media to the built-in bridge: answered, then
// started or ended as the bridge reports it.
namespace {
template <class Notice>
void lineCallNotice(SimStation& station, const CCtiApiLineHandle& line, const CCtiApiCallHandle& call, const SdlProcessId& to)
{
    Notice n;
    n.mLineHandle = line;
    n.mCallHandle = call;
    station.emit(n, to);
}
}  // namespace

void SimStation::ready_CtiCallStartRecordingReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiCallStartRecordingReq&>(s);
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [](SimLine&, uint32_t) { return simresult::kOk; });
    answer(req, CtiCallStartRecordingRes(req.mAsyncResp, req.mCtiInterface, result), req.mSenderPid);
    if (result == simresult::kOk)
        lineCallNotice<CtiCallRecordingStartedNotify>(*this, req.mLineHandle, req.mCallHandle, req.mSenderPid);
}

void SimStation::ready_CtiCallStopRecordingReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiCallStopRecordingReq&>(s);
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [](SimLine&, uint32_t) { return simresult::kOk; });
    answer(req, CtiCallStopRecordingRes(req.mAsyncResp, req.mCtiInterface, result), req.mSenderPid);
    if (result == simresult::kOk)
        lineCallNotice<CtiCallRecordingEndedNotify>(*this, req.mLineHandle, req.mCallHandle, req.mSenderPid);
}

void SimStation::ready_CtiCallStartSendMediaToBIBReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiCallStartSendMediaToBIBReq&>(s);
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [](SimLine&, uint32_t) { return simresult::kOk; });
    answer(req, CtiCallStartSendMediaToBIBRes(req.mAsyncResp, req.mCtiInterface, result), req.mSenderPid);
    if (result == simresult::kOk)
        lineCallNotice<CtiCallSendMediaToBIBStartedNotify>(*this, req.mLineHandle, req.mCallHandle, req.mSenderPid);
}

void SimStation::ready_CtiCallStopSendMediaToBIBReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiCallStopSendMediaToBIBReq&>(s);
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [](SimLine&, uint32_t) { return simresult::kOk; });
    answer(req, CtiCallStopSendMediaToBIBRes(req.mAsyncResp, req.mCtiInterface, result), req.mSenderPid);
    if (result != simresult::kOk) return;
    CtiCallSendMediaToBIBEndedNotify n;
    n.mLineHandle = req.mLineHandle;
    n.mCallHandle = req.mCallHandle;
    n.mSuccess = true;
    output(n, req.mSenderPid);
}

void SimStation::ready_CtiLineCallStartMonitoringReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallStartMonitoringReq&>(s);
    uint32_t result = simresult::kOk;
    lineOf(req, req.mLineHandle, result);
    result = resultFor(req, result);
    CtiLineCallStartMonitoringRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mCtiInterface = req.mCtiInterface;
    res.mLineHandle = req.mLineHandle;
    res.mResult = result;
    answer(req, res, req.mSenderPid);
    if (result != simresult::kOk) return;
    CtiCallMonitoringStartedNotify n;
    n.mLineHandle = req.mLineHandle;
    n.mMonitorMode = req.mMonitorMode;
    output(n, req.mSenderPid);
}

void SimStation::ready_CtiCallMonitorUpdateReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiCallMonitorUpdateReq&>(s);
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [](SimLine&, uint32_t) { return simresult::kOk; });
    answer(req, CtiCallMonitorUpdateRes(req.mAsyncResp, req.mCtiInterface, result), req.mSenderPid);
}

void SimStation::ready_CtiRestartNCATimerReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiRestartNCATimerReq&>(s);
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [](SimLine&, uint32_t) { return simresult::kOk; });
    CtiRestartNCATimerRes res;
    res.mLineHandle = req.mLineHandle;
    res.mSsKey = req.mSsKey;
    res.mCallHandle = req.mCallHandle;
    res.mResult = result;
    answer(req, res, req.mSenderPid);
}

// ---------------------------------------------------------------- announcements

// The request names its call by the global handle; the leg is this line's
// party in that call. One announcement plays to a leg at a time, for the
// node's announcement length, unless it is stopped first.
std::map<uint32_t, SimStation::Announcement>::iterator SimStation::announcementAt(uint32_t leg)
{
    for (auto it = mAnnouncements.begin(); it != mAnnouncements.end(); ++it)
        if (it->second.leg == leg) return it;
    return mAnnouncements.end();
}

void SimStation::ready_CtiLinePlayAnnouncementReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLinePlayAnnouncementReq&>(s);
    uint32_t result = simresult::kOk;
    SimLine* line = lineOf(req, req.mLineHandle, result);
    uint32_t leg = 0;
    if (line)
        for (const SimLeg* l : mModel.calls().legsAt(*line))
            if (req.mGCH == gch(mModel.calls(), l->id)) leg = l->id;
    if (line && !leg) result = simresult::kUnknownCall;
    if (leg && announcementAt(leg) != mAnnouncements.end()) result = simresult::kInvalidCallState;
    result = resultFor(req, result);
    CtiLinePlayAnnouncementResMsg m;
    m.mCtiInterface = req.mCtiInterface;
    m.mCallHandle = callHandle(leg);
    m.mLineHandle = req.mLineHandle;
    m.mAsyncResp = req.mAsyncResp;
    m.mResult = result;
    answer(req, CtiLinePlayAnnouncementRes(m), req.mSenderPid);
    if (result != simresult::kOk) return;
    CtiCallAnnouncementStartedNotify started;
    started.mCtiInterface = req.mCtiInterface;
    started.mCallHandle = callHandle(leg);
    started.mLineHandle = req.mLineHandle;
    started.mAsyncResp = req.mAsyncResp;
    started.mAnnId = req.mAnnId.c_str();
    output(started, req.mSenderPid);
    const uint32_t id = ++mNextAnnouncement;
    mAnnouncements[id] = Announcement{leg, req.mCtiInterface, req.mLineHandle, req.mAsyncResp, req.mSenderPid};
    SimAnnouncementTimer t;
    t.mUserDefined = id;
    startTimer(t, static_cast<long>(mModel.calls().announcementMs));
}

void SimStation::ready_CtiCallStopAnnouncementReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiCallStopAnnouncementReq&>(s);
    uint32_t leg = 0;
    uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [&](SimLine&, uint32_t l) {
        leg = l;
        return announcementAt(l) == mAnnouncements.end() ? simresult::kInvalidCallState : simresult::kOk;
    });
    CtiCallStopAnnouncementResMsg m;
    m.mCtiInterface = req.mCtiInterface;
    m.mCallHandle = req.mCallHandle;
    m.mLineHandle = req.mLineHandle;
    m.mAsyncResp = req.mAsyncResp;
    m.mResult = result;
    answer(req, CtiCallStopAnnouncementRes(m), req.mSenderPid);
    if (result != simresult::kOk) return;
    auto it = announcementAt(leg);
    if (it == mAnnouncements.end()) return;
    CtiCallAnnouncementEndedNotify ended;
    ended.mCtiInterface = it->second.cti;
    ended.mCallHandle = callHandle(leg);
    ended.mLineHandle = it->second.line;
    ended.mAsyncResp = it->second.async;
    output(ended, it->second.to);
    mAnnouncements.erase(it);
}

// Played to its end: the ended notice carries the play request's id. A
// call gone meanwhile took its announcement with it.
void SimStation::ready_SimAnnouncementTimer(SdlSignal& s)
{
    auto it = mAnnouncements.find(static_cast<const SdlTimer&>(s).mUserDefined);
    if (it == mAnnouncements.end()) return;
    const Announcement a = it->second;
    mAnnouncements.erase(it);
    if (!mModel.calls().leg(a.leg)) return;
    CtiCallAnnouncementEndedNotify ended;
    ended.mCtiInterface = a.cti;
    ended.mCallHandle = callHandle(a.leg);
    ended.mLineHandle = a.line;
    ended.mAsyncResp = a.async;
    output(ended, a.to);
}
