// The session's line settings of state ready: the answers to call
// forward, message waiting, ringer, auto-accept and intercom speed-dial
// requests, the forward information frame the session writes itself, and
// the change notices of forward, auto-accept and intercom speed dial.

#include <algorithm>
#include <iterator>

#include "CtiInterface/CtiInterface_Line.h"
#include "qbe/QbeFrameWriter.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStationLine.h"

namespace {

constexpr uint32_t kForwardInfoPdu = 125;
constexpr uint32_t kForwardInfoFixedPart = 32;
constexpr uint32_t kForwardEntryAt = 64;
constexpr uint32_t kForwardEntrySize = 12;

// The type a client reads for the first forward entry of an answer: an
// "on" type without a destination is its "off" type.
uint32_t clientForwardType(uint32_t type, bool hasDestination)
{
    if (hasDestination) return type;
    switch (type) {
        case 1: return 0;
        case 2: return 3;
        case 4: return 5;
        default: return type;
    }
}

}  // namespace

void CTIHandler::addLineSettingsRows(SdlStateMachine<CTIHandler>& f, std::set<uint32_t>&)
{
    f.origin(__FILE__);
    typedef CTIHandler C;
    typedef SdlStateRow<C> R;
    f.rows({
        R(ready(), CtiLineSetForwardRes::myType.id, &C::ready_CtiLineSetForwardRes),
        R(ready(), CtiLineGetForwardInfoRes::myType.id, &C::ready_CtiLineGetForwardInfoRes),
        R(ready(), CtiLineInfoRes::myType.id, &C::ready_CtiLineInfoRes),
        R(ready(), CtiLineSetMessageWaitingRes::myType.id, &C::ready_CtiLineSetMessageWaitingRes),
        R(ready(), CtiLineRingerResp::myType.id, &C::ready_CtiLineRingerResp),
        R(ready(), CtiLineUpdateAutoAcceptCallStatusRes::myType.id, &C::ready_CtiLineUpdateAutoAcceptCallStatusRes),
        R(ready(), CtiLineChangeIntercomSpeeddialRes::myType.id, &C::ready_CtiLineChangeIntercomSpeeddialRes),
        R(ready(), CtiLineCfwdNotify::myType.id, &C::ready_CtiLineCfwdNotify),
        R(ready(), CtiLineAutoAcceptCallStatusChangeNotify::myType.id,
          &C::ready_CtiLineAutoAcceptCallStatusChangeNotify),
        R(ready(), CtiLineIntercomSpeeddialChangeNotify::myType.id, &C::ready_CtiLineIntercomSpeeddialChangeNotify),
        R(ready(), CtiLineIntercomSpeeddialRestorationFailedNotify::myType.id,
          &C::ready_CtiLineIntercomSpeeddialRestorationFailedNotify),
    });
}

// ---------------------------------------------------------------- answers

void CTIHandler::ready_CtiLineSetForwardRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineSetForwardRes&>(s);
    if (failedAnswer(a.mAsyncResp, a.mResult, "")) return;
    OutputCtiMessage(session::lineAnswer<CCtiApiLineSetForwardResponse>(a));
}

// The line's capabilities, calls and forward settings as call control
// answered them; a refused or timed-out query is a failure under the
// client's id.
void CTIHandler::ready_CtiLineInfoRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineInfoRes&>(s);
    if (failedAnswer(a.mAsyncResp, a.mResult, "Line get info request failure")) return;
    const CtiLineInfoSigs& i = a.mLineInfo;
    auto r = session::lineAnswer<CCtiApiLineGetInfoResponse>(a);
    r.mLineHandle = a.mLineHandle;
    r.mbCanBlindTransfer = i.blindtransfer;
    r.mbCanCompleteCall = i.callCompletion;
    r.mbCanConference = i.conf;
    r.mbCanForward = i.callForward;
    r.mbCanHold = i.hold;
    r.mbCanPark = i.callPark;
    r.mbCanTransfer = i.transfer;
    const uint32_t calls = std::min<uint32_t>(i.numCalls, CtiLineInfoSigs::kMaxCalls);
    r.mNumActiveCalls = calls;
    r.mMaxActiveCalls = static_cast<CTI_UINT>(i.MaxActiveCalls);
    r.mNumCallsOnHold = static_cast<CTI_UINT>(i.numCallsOnHold);
    r.mMaxCallsOnHold = static_cast<CTI_UINT>(i.MaxCallsOnHold);
    r.mNumHoldPending = static_cast<CTI_UINT>(i.numHoldPending);
    r.mMaxHoldPending = static_cast<CTI_UINT>(i.MaxHoldPending);
    r.mMessageWaitingLampMode = i.messageWaitingLampMode;
    r.mDeviceName = i.deviceName;
    r.mLineDir = i.lineDir;
    for (uint32_t n = 0; n < calls; ++n) r.mCallHandles[n] = i.callHandle[n];
    r.mNumCalls = calls;
    const struct {
        const CCtiApiAddress& destination;
        bool active;
        uint32_t on, off;
    } forwards[] = {{i.cFwdAllDestn, i.forwardAllActive, 1, 0},
                    {i.cFwdBusyDestn, i.forwardBusyActive, 2, 3},
                    {i.cFwdNoAnsDestn, i.forwardNoAnsActive, 4, 5}};
    for (size_t n = 0; n < std::size(forwards); ++n) {
        r.mCallForwardInfo[n].mForwardAddr = forwards[n].destination;
        r.mCallForwardInfo[n].mcfwdType = forwards[n].active ? forwards[n].on : forwards[n].off;
    }
    r.mNumFwdInfo = static_cast<CTI_UINT>(std::size(forwards));
    r.mNumParkedCalls = static_cast<CTI_UINT>(i.numParkedCalls);
    r.mPartition = i.partition;
    OutputCtiMessage(r);
}

void CTIHandler::ready_CtiLineSetMessageWaitingRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineSetMessageWaitingRes&>(s);
    if (failedAnswer(a.mAsyncResp, a.mResult, "")) return;
    OutputCtiMessage(session::lineAnswer<CCtiApiLineSetMessageWaitingResponse>(a));
}

void CTIHandler::ready_CtiLineRingerResp(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineRingerResp&>(s);
    if (failedAnswer(a.mAsyncResp, a.mResult, "lineRingerResp request failed")) return;
    OutputCtiMessage(session::lineAnswer<CCtiApiLineRingerResponse>(a));
}

void CTIHandler::ready_CtiLineUpdateAutoAcceptCallStatusRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineUpdateAutoAcceptCallStatusRes&>(s);
    if (failedAnswer(a.mAsyncResp, a.mResult, "Auto-accept Change Request has failed ")) return;
    auto r = session::lineAnswer<CCtiApiLineChangeAutoAcceptCallStatusResponse>(a);
    r.mAutoAcceptCallStatus = a.mAutoAcceptCallStatus;
    OutputCtiMessage(r);
}

// The answer's speed dial and override flag stay with the server.
void CTIHandler::ready_CtiLineChangeIntercomSpeeddialRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineChangeIntercomSpeeddialRes&>(s);
    if (failedAnswer(a.mAsyncResp, a.mResult, "")) return;
    OutputCtiMessage(session::lineAnswer<CCtiApiLineChangeIntercomSpeeddialResponse>(a));
}

// The forward information goes out as a frame of its own with the first
// entry alone; its result travels inside it, failure or not.
void CTIHandler::ready_CtiLineGetForwardInfoRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineGetForwardInfoRes&>(s);
    const CCtiApiCallForwardInfo& first = a.mForwardInfo.entry[0];
    const char* destination = first.mForwardAddr.c_str();
    const uint32_t type = clientForwardType(first.mcfwdType, first.mForwardAddr.length() != 0);
    const bool known = type == 1 || type == 2 || type == 4;
    const uint32_t length = known ? first.mForwardAddr.length() : 0;

    CCtiInterfaceMsgBuffer& built = outputBuffer();
    built.mBufferSize = Qbe::kOutputBufferSize;
    QbeFrameWriter out(built);
    for (uint32_t at = 0; at < kForwardEntryAt; at += 4) out.put32(at, 0);
    out.put32(Qbe::kOffCookie, Qbe::kMagicCookie);
    out.put32(Qbe::kOffVersion, Qbe::kServerVersion);
    out.put32(Qbe::kOffPdu, kForwardInfoPdu);
    out.put32(Qbe::kOffHeaderSize, Qbe::kHeaderSize);
    out.put32(Qbe::kOffFixedSize, kForwardInfoFixedPart);
    out.put32(32, a.mAsyncResp);
    out.put32(36, a.mResult);
    out.put32(40, a.mLineHandle.mCtiHandlerId);
    out.put32(44, a.mLineHandle.mApiLineId);
    out.put32(48, kForwardEntryAt);
    out.put32(52, kForwardEntrySize);
    out.put32(56, 1);
    out.put32(60, kForwardEntrySize);
    out.setPosition(kForwardEntryAt);
    uint32_t entry = 0, text = 0;
    if (!out.reserve(kForwardEntrySize, entry) || !out.appendText(destination, length, text)) {
        traceError("ready_CtiLineGetForwardInfoRes", "forward information does not fit: nothing sent");
        return;
    }
    out.put32(entry, type);
    out.put32(entry + 4, text);
    out.put32(entry + 8, length + 1);
    out.put32(Qbe::kOffVariableSize, out.position() - Qbe::kHeaderSize - kForwardInfoFixedPart);
    traceInfo(tracelevel::kSdl, "ready_CtiLineGetForwardInfoRes",
              "CTI  LineGetForwardInfoResponse (Line=%lu|%lu , fwdDestDN=%s TYPE=%d)",
              static_cast<unsigned long>(a.mLineHandle.mCtiHandlerId),
              static_cast<unsigned long>(a.mLineHandle.mApiLineId), known ? destination : "",
              static_cast<int>(first.mcfwdType));
    OutputQbeMessage(built.mBuffer, out.position());
}

// ---------------------------------------------------------------- change notices

void CTIHandler::ready_CtiLineCfwdNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiLineCfwdNotify&>(s);
    CCtiApiLineSetForwardEvent event;
    event.mApiLineHandle = n.mLineHandle;
    event.mLineHandle = n.mLineHandle;
    for (size_t i = 0; i < kCtiForwardEntries; ++i) event.mCallForwardInfo[i] = n.mForwardInfo.entry[i];
    event.mNumFwdInfo = kCtiForwardEntries;
    OutputCtiMessage(event);
}

void CTIHandler::ready_CtiLineAutoAcceptCallStatusChangeNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiLineAutoAcceptCallStatusChangeNotify&>(s);
    CCtiApiLineChangeAutoAcceptCallStatusEvent event;
    event.mApiLineHandle = n.mLineHandle;
    event.mAutoAcceptCallStatus = n.mAutoAcceptCallStatus;
    OutputCtiMessage(event);
}

void CTIHandler::ready_CtiLineIntercomSpeeddialChangeNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiLineIntercomSpeeddialChangeNotify&>(s);
    CCtiApiLineIntercomSpeeddialChangedEvent event;
    event.mApiLineHandle = n.mLineHandle;
    event.mDBIntercomSpeeddial = n.mDbIntercomSpeeddial;
    event.mCurrentIntercomSpeeddial = n.mCurrIntercomSpeeddial;
    event.mbIsIntercomSpeeddialOverridden = n.mbAppOverride;
    OutputCtiMessage(event);
}

void CTIHandler::ready_CtiLineIntercomSpeeddialRestorationFailedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiLineIntercomSpeeddialRestorationFailedNotify&>(s);
    CCtiApiLineIntercomSpeeddialRestorationFailedEvent event;
    event.mApiLineHandle = n.mLineHandle;
    event.mReason = n.mReason;
    OutputCtiMessage(event);
}
