// The device/line manager's frame: creation, its one state table, the start
// transition, its trace operations and the notices that touch neither a
// line nor a request.

#include "server/devicelinemgr/ProcessCTIDeviceLineMgr.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/runtime/SdlException.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "server/base/ProcessMaking.h"
#include "Sdl/runtime/SdlTimers.h"
#include "db/MmmanService.h"
#include "server/base/CtiTraceLine.h"
#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsSupplementaryBridge.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbRemoteDestinations.h"
#include "signals/SignalsDbWorker.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsSupplementaryDigitAnalysis.h"
#include "signals/SignalsSupplementaryRedirect.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationLinePark.h"
#include "signals/SignalsZQStationMedia.h"
#include "signals/SignalsZQStationNotify.h"

namespace {
constexpr const char* kLabel = "ProcessCTIDeviceLineMgr";
constexpr size_t kInitialLineTables = 10;
constexpr size_t kInitialCallFlags = 20;
}  // namespace

uint32_t DeviceNameKeyHash::operator()(const DeviceNameKey& name) const
{
    uint32_t h = 0;
    for (const char* s = name.c_str(); *s; ++s)
        h = h * 5u + static_cast<uint32_t>(static_cast<int32_t>(
                         static_cast<signed char>(std::toupper(static_cast<unsigned char>(*s)))));
    return h;
}

// ------------------------------------------------------------ states and table

const SdlState& ProcessCTIDeviceLineMgr::ready() { return managerState<"ready">(); }

const SdlState& ProcessCTIDeviceLineMgr::shutting_down() { return managerState<"shutting_down">(); }

const SdlState& ProcessCTIDeviceLineMgr::throttle() { return managerState<"throttle">(); }

const SdlProcessType& ProcessCTIDeviceLineMgr::myType()
{
    return managerProcessType<ProcessCTIDeviceLineMgr>("CTIDeviceLineMgr");
}

SdlStateMachine<ProcessCTIDeviceLineMgr>& ProcessCTIDeviceLineMgr::FSM()
{
    return managerStateMachine<ProcessCTIDeviceLineMgr>("CTIDeviceLineMgr", [](auto& f) {
        typedef ProcessCTIDeviceLineMgr C;
        typedef SdlStateRow<C> R;
        f.rows({
            R(throttle(), CtiPacedOutputTurn::myType.id, &C::star_CtiPacedOutputTurn),
            R(ready(), CtiPacedOutputTurn::myType.id, &C::star_CtiPacedOutputTurn),
            R(shutting_down(), CtiPacedOutputTurn::myType.id, &C::star_CtiPacedOutputTurn),
            R(throttle(), CtiThrottleTimeout::myType.id, &C::throttle_CtiThrottleTimeout),
            R(throttle(), kAllSignals, &C::throttle_holdSignal),
            R(ready(), CtiThrottleTimeout::myType.id, &C::ready_CtiThrottleTimeout),
            // The manager's own notices.
            R(ready(), DirDeviceChangeNotify::myType.id, &C::ready_DirDeviceChangeNotify),
            R(ready(), CtiStationShutdownNotify::myType.id, &C::ready_CtiStationShutdownNotify),
            R(ready(), CtiPauseTimeout::myType.id, &C::ready_CtiPauseTimeout),
            R(ready(), CheckDeviceOwnerAliveReq::myType.id, &C::ready_CheckDeviceOwnerAliveReq),
            R(ready(), DbBridgeInfoRes::myType.id, &C::ready_DbBridgeInfoRes),
            // Links and supplementary-services registration.
            R(ready(), SdlLinkISV::myType.id, &C::ready_SdlLinkISV),
            R(ready(), SdlLinkOOS::myType.id, &C::ready_SdlLinkOOS),
            R(ready(), SsRegisterManagerRes::myType.id, &C::ready_SsRegisterManagerRes),
            R(ready(), SsRegisterManagerErr::myType.id, &C::ready_SsRegisterManagerErr),
            // Lines.
            R(ready(), CtiLineOpenLineReq::myType.id, &C::ready_CtiLineOpenLineReq),
            R(ready(), CtiLineOpenLineRes::myType.id, &C::ready_CtiLineOpenLineRes),
            R(ready(), CtiLineCloseLineReq::myType.id, &C::ready_CtiLineCloseLineReq),
            R(ready(), CtiLineCloseLineRes::myType.id, &C::ready_CtiLineCloseLineRes),
            // Line requests, answers, events, database notices and timers.
            R(ready(), CtiUpdateLineFilterBitmapReq::myType.id, &C::ready_CtiUpdateLineFilterBitmapReq),
            R(ready(), CtiUpdateLineFilterBitmapRes::myType.id, &C::ready_CtiUpdateLineFilterBitmapRes),
            R(ready(), CtiLineGetForwardInfoReq::myType.id, &C::ready_CtiLineGetForwardInfoReq),
            R(ready(), CtiLineSetForwardReq::myType.id, &C::ready_CtiLineSetForwardReq),
            R(ready(), CtiLineSetMessageWaitingReq::myType.id, &C::ready_CtiLineSetMessageWaitingReq),
            R(ready(), CtiLineRingerReq::myType.id, &C::ready_CtiLineRingerReq),
            R(ready(), CtiLineRingerResp::myType.id, &C::ready_CtiLineRingerResp),
            R(ready(), CtiLineInfoReq::myType.id, &C::ready_CtiLineInfoReq),
            R(ready(), CtiLineInfoRes::myType.id, &C::ready_CtiLineInfoRes),
            R(ready(), CtiLineChangeIntercomSpeeddialReq::myType.id, &C::ready_CtiLineChangeIntercomSpeeddialReq),
            R(ready(), CtiLineChangeIntercomSpeeddialRes::myType.id, &C::ready_CtiLineChangeIntercomSpeeddialRes),
            R(ready(), CtiLineUpdateAutoAcceptCallStatusReq::myType.id, &C::ready_CtiLineUpdateAutoAcceptCallStatusReq),
            R(ready(), CtiLineUpdateAutoAcceptCallStatusRes::myType.id, &C::ready_CtiLineUpdateAutoAcceptCallStatusRes),
            R(ready(), CtiLineCreatePersistentConnectionReq::myType.id, &C::ready_CtiLineCreatePersistentConnectionReq),
            R(ready(), CtiLineCreatePersistentConnectionRes::myType.id, &C::ready_CtiLineCreatePersistentConnectionRes),
            R(ready(), CtiLineDisconnectPersistentConnectionReq::myType.id, &C::ready_CtiLineDisconnectPersistentConnectionReq),
            R(ready(), CtiLineDisconnectPersistentConnectionRes::myType.id, &C::ready_CtiLineDisconnectPersistentConnectionRes),
            R(ready(), CtiLineInServiceNotify::myType.id, &C::ready_CtiLineInServiceNotify),
            R(ready(), CtiLineOutOfServiceNotify::myType.id, &C::ready_CtiLineOutOfServiceNotify),
            R(ready(), CtiLineAutoAcceptCallStatusChangeNotify::myType.id, &C::ready_CtiLineAutoAcceptCallStatusChangeNotify),
            R(ready(), CtiLineIntercomSpeeddialChangeNotify::myType.id, &C::ready_CtiLineIntercomSpeeddialChangeNotify),
            R(ready(), CtiLineIntercomSpeeddialRestorationFailedNotify::myType.id, &C::ready_CtiLineIntercomSpeeddialRestorationFailedNotify),
            R(ready(), CtiLineHuntCallStatusNotify::myType.id, &C::ready_CtiLineHuntCallStatusNotify),
            R(ready(), HuntCallClearDelayTimer::myType.id, &C::ready_HuntCallClearDelayTimer),
            R(ready(), CtiCcNodeIdChangedNotify::myType.id, &C::ready_CtiCcNodeIdChangedNotify),
            R(ready(), CFwdInd::myType.id, &C::ready_CFwdInd),
            R(ready(), CtiDbLineInfoChangedNotify::myType.id, &C::ready_CtiDbLineInfoChangedNotify),
            R(ready(), CtiDbQueryCFWCSSRes::myType.id, &C::ready_CtiDbQueryCFWCSSRes),
            R(ready(), CtiDbChangeNotify::myType.id, &C::ready_CtiDbChangeNotify),
            R(ready(), CtiRequestTimer::myType.id, &C::ready_CtiRequestTimer),
            R(ready(), CtiEventDelayTimer::myType.id, &C::ready_CtiEventDelayTimer),
            // Devices.
            R(ready(), AcquireDeviceReq::myType.id, &C::ready_AcquireDeviceReq),
            R(ready(), DeAcquireDeviceReq::myType.id, &C::ready_DeAcquireDeviceReq),
            R(ready(), DeAcquireDeviceNotify::myType.id, &C::ready_DeAcquireDeviceNotify),
            R(ready(), CtiDeviceOpenDeviceReq::myType.id, &C::ready_CtiDeviceOpenDeviceReq),
            R(ready(), CtiDeviceOpenDeviceRes::myType.id, &C::ready_CtiDeviceOpenDeviceRes),
            R(ready(), CtiDeviceCloseDeviceReq::myType.id, &C::ready_CtiDeviceCloseDeviceReq),
            R(ready(), CtiCloseDeviceAndLineReq::myType.id, &C::ready_CtiCloseDeviceAndLineReq),
            R(ready(), CtiDeviceCloseDeviceRes::myType.id, &C::ready_CtiDeviceCloseDeviceRes),
            R(ready(), CtiResetDeviceCloseNotify::myType.id, &C::ready_CtiResetDeviceCloseNotify),
            R(ready(), CtiCleanupFirstPartyDevice::myType.id, &C::ready_CtiCleanupFirstPartyDevice),
            R(ready(), CtiCleanupThirdPartyDevice::myType.id, &C::ready_CtiCleanupThirdPartyDevice),
            // Device registration notices and device changes.
            R(ready(), CtiDeviceRegisterNotify::myType.id, &C::ready_CtiDeviceRegisterNotify),
            R(ready(), CtiDeviceUnRegisterNotify::myType.id, &C::ready_CtiDeviceUnRegisterNotify),
            R(ready(), CtiDeviceRegisterNotifyWithLineInfo::myType.id, &C::ready_CtiDeviceRegisterNotifyWithLineInfo),
            R(ready(), CtiDeviceRegistrationStatusNotify::myType.id, &C::ready_CtiDeviceRegistrationStatusNotify),
            R(ready(), CtiDeviceRegistrationStatusRes::myType.id, &C::ready_CtiDeviceRegistrationStatusRes),
            R(ready(), CtiUpdateDeviceRegisterInfoNotify::myType.id, &C::ready_CtiUpdateDeviceRegisterInfoNotify),
            R(ready(), CtiDeviceInServiceNotify::myType.id, &C::ready_CtiDeviceISVOrOOSNotify),
            R(ready(), CtiDeviceOutOfServiceNotify::myType.id, &C::ready_CtiDeviceISVOrOOSNotify),
            R(ready(), CtiDeviceLineAssociatedInfoChangedNotify::myType.id, &C::ready_CtiDeviceLineAssociatedInfoChangedNotify),
            R(ready(), CtiDeviceDeletedFromDbNotify::myType.id, &C::ready_CtiDeviceDeletedFromDbNotify),
            R(ready(), CtiDeviceEMLoginStatusChangeNotify::myType.id, &C::ready_CtiDeviceEMLoginStatusChangeNotify),
            R(ready(), CtiDbDeviceDNDOptionChangeNotify::myType.id, &C::ready_CtiDbDeviceDNDOptionChangeNotify),
            R(ready(), CtiDbDeviceDNDStatusChangeNotify::myType.id, &C::ready_CtiDbDeviceDNDStatusChangeNotify),
            R(ready(), CtiDbDevicePoolChangeNotify::myType.id, &C::ready_CtiDbDevicePoolChangeNotify),
            R(ready(), CtiDbIntercomLineChangeNotify::myType.id, &C::ready_CtiDbIntercomLineChangeNotify),
            R(ready(), CtiIPAddrModeChangedNotify::myType.id, &C::ready_CtiIPAddrModeChangedNotify),
            R(ready(), CtiDbDeviceConfigurationChangeNotify::myType.id, &C::ready_CtiDbDeviceConfigurationChangeNotify),
            R(ready(), CtiDbRdConfigChangeNotify::myType.id, &C::ready_CtiDbRdConfigChangeNotify),
            // Line enumeration, device and line information, remote destinations.
            R(ready(), DeviceGetLinesReq::myType.id, &C::ready_DeviceGetLinesReq),
            R(ready(), DeviceGetLinesFetchReq::myType.id, &C::ready_DeviceGetLinesFetchReq),
            R(ready(), DeviceGetLinesCloseReq::myType.id, &C::ready_DeviceGetLinesCloseReq),
            R(ready(), CtiDeviceLineAssignmentsRes::myType.id, &C::ready_CtiDeviceLineAssignmentsRes),
            R(ready(), CtiDbDnRes::myType.id, &C::ready_DbDnRes),
            R(ready(), DbNoMoreDns::myType.id, &C::ready_DbNoMoreDns),
            R(ready(), DbSimpleDeviceServerRes::myType.id, &C::ready_DbSimpleDeviceServerRes),
            R(ready(), CtiProviderGetSingleDeviceAndLinesRequest::myType.id,
              &C::ready_CtiProviderGetSingleDeviceAndLinesRequest),
            R(ready(), CtiGetDeviceAndLineInfoRes::myType.id, &C::ready_CtiGetDeviceAndLineInfoRes),
            R(ready(), CtiUpdateDeviceMultiMediaCapabilityInfoNotify::myType.id,
              &C::ready_CtiUpdateDeviceMultiMediaCapabilityInfoNotify),
            R(ready(), CtiDbAddRemoteDestinationReq::myType.id, &C::ready_CtiDbAddRemoteDestinationReq),
            R(ready(), CtiDbAddRemoteDestinationRes::myType.id, &C::ready_CtiDbAddRemoteDestinationRes),
            R(ready(), CtiDbUpdateRemoteDestinationReq::myType.id, &C::ready_CtiDbUpdateRemoteDestinationReq),
            R(ready(), CtiDbUpdateRemoteDestinationRes::myType.id, &C::ready_CtiDbUpdateRemoteDestinationRes),
            R(ready(), CtiDbRemoveRemoteDestinationReq::myType.id, &C::ready_CtiDbRemoveRemoteDestinationReq),
            R(ready(), CtiDbRemoveRemoteDestinationRes::myType.id, &C::ready_CtiDbRemoveRemoteDestinationRes),
            R(ready(), CtiDbApplyADRAndQueryRerouteCSSRes::myType.id, &C::ready_CtiDbApplyADRAndQueryRerouteCSSRes),
            // Device requests, answers and events.
#define DLM_DEVICE_ROW(Handler, Sig, ...) R(ready(), Sig::myType.id, &C::ready_##Handler),
            DLM_DEVICE_REQUEST_ROWS(DLM_DEVICE_ROW)
            DLM_DEVICE_ANSWER_ROWS(DLM_DEVICE_ROW)
            DLM_DEVICE_EVENT_ROWS(DLM_DEVICE_ROW)
#undef DLM_DEVICE_ROW
#define DLM_MEDIA_RESOURCE_ROW(Req, ...) R(ready(), Req::myType.id, &C::ready_##Req),
            DLM_MEDIA_RESOURCE_ROWS(DLM_MEDIA_RESOURCE_ROW)
#undef DLM_MEDIA_RESOURCE_ROW
            // Calls: requests and answers by sequence number.
#define DLM_CALL_ROW(Sig, ...) R(ready(), Sig::myType.id, &C::ready_##Sig),
#define DLM_CALL_PAIR_ROWS(Request, Answer, ...) DLM_CALL_ROW(Request) DLM_CALL_ROW(Answer)
            DLM_OWN_CALL_ROWS(DLM_CALL_PAIR_ROWS)
#undef DLM_CALL_PAIR_ROWS
            R(ready(), CtiLinePlayDTMF::myType.id, &C::ready_CtiLinePlayDTMF),
            R(ready(), CtiLinePlayDTMFRes::myType.id, &C::ready_CtiLinePlayDTMFRes),
            R(ready(), CtiExistingCallEventRes::myType.id, &C::ready_CtiExistingCallEventRes),
            // Redirects, supplementary-service answers and digit analysis.
            R(ready(), CtiLineCallRedirectReq::myType.id, &C::ready_CtiLineCallRedirectReq),
            R(ready(), SsCallInfoRes::myType.id, &C::ready_SsCallInfoRes),
            R(ready(), SsCallInfoErr::myType.id, &C::ready_SsCallInfoErr),
            R(ready(), CtiDbQueryDevicePkidRes::myType.id, &C::ready_CtiDbQueryDevicePkidRes),
            R(ready(), CtiRestartNCATimerRes::myType.id, &C::ready_CtiRestartNCATimerRes),
            R(ready(), SsRedirectCallRes::myType.id, &C::ready_SsRedirectCallRes),
            R(ready(), SsRedirectCallErr::myType.id, &C::ready_SsRedirectCallErr),
            R(ready(), CtiDelayRedirectTimer::myType.id, &C::ready_CtiDelayRedirectTimer),
            R(ready(), DaRes::myType.id, &C::ready_daRes),
            R(ready(), DbFwdUpdtRes::myType.id, &C::ready_DbFwdUpdtRes),
            // Call events: to the line, or fanned out here.
            R(ready(), CtiCallStateNotify::myType.id, &C::ready_CtiCallStateNotify),
            R(ready(), CtiToneChangeNotify::myType.id, &C::ready_CtiToneChangeNotify),
            DLM_CALL_EVENT_ROWS(DLM_CALL_ROW)
            R(ready(), CtiCallWithEarlyAnnouncementNotify::myType.id, &C::ready_CtiCallWithEarlyAnnouncementNotify),
            R(ready(), CtiCallOrphanPauseNotify::myType.id, &C::ready_CtiCallOrphanPauseNotify),
            R(ready(), CtiCallOrphanResumeNotify::myType.id, &C::ready_CtiCallOrphanResumeNotify),
            DLM_MEDIA_EVENT_ROWS(DLM_CALL_ROW)
#undef DLM_CALL_ROW
#define DLM_DROPPED_ROW(Sig) R(ready(), Sig::myType.id, SdlSignalFate::discard),
            DLM_CALL_DROPPED_ROWS(DLM_DROPPED_ROW)
#undef DLM_DROPPED_ROW
            R(ready(), CtiLineCloseNotify::myType.id, &C::ready_CtiLineCloseNotify),
            // Answers and notices nobody here waits for.
            R(ready(), StationDeviceNotificationRegResp::myType.id, SdlSignalFate::discard),
            R(ready(), StationDeviceNotificationUnRegResp::myType.id, SdlSignalFate::discard),
            R(ready(), SdlProcessNE::myType.id, SdlSignalFate::discard),
            R(ready(), CtiResetLineCloseNotify::myType.id, SdlSignalFate::discard),
            R(ready(), kAllSignals, SdlSignalFate::discard),
            R(shutting_down(), kAllSignals, SdlSignalFate::discard),
        });
        addCallRequestRows(f);
    });
}

// ------------------------------------------------------------ life

namespace {

// The factory of a manager given none: it makes no object, so the manager
// refuses every open.
class NoDeviceLineObjects final : public DeviceLineObjectFactory {
public:
    std::unique_ptr<DeviceEventRouter> makeDeviceEventRouter(DeviceLineMgrServices&, const CCtiApiDeviceName&) override
    {
        return nullptr;
    }
    std::unique_ptr<DeviceFirstParty> makeFirstParty(DeviceLineMgrServices&, DeviceEventRouter*,
                                                     const CCtiApiDeviceName&) override
    {
        return nullptr;
    }
    std::unique_ptr<DeviceThirdParty> makeThirdParty(DeviceLineMgrServices&, DeviceEventRouter*,
                                                     const CCtiApiDeviceName&) override
    {
        return nullptr;
    }
    std::unique_ptr<Line> makeLine(DeviceLineMgrServices&) override { return nullptr; }
};

DeviceLineObjectFactory& noDeviceLineObjects()
{
    static NoDeviceLineObjects none;
    return none;
}

}  // namespace

SdlProcessId ProcessCTIDeviceLineMgr::create(const SdlProcessId& parent, DeviceLineMgrSetup setup)
{
    return makeManagerProcess<ProcessCTIDeviceLineMgr>(SdlProcessId(0, 0), [&] {
        FSM();
        return new ProcessCTIDeviceLineMgr(parent, std::move(setup));
    });
}

ProcessCTIDeviceLineMgr::ProcessCTIDeviceLineMgr(const SdlProcessId& parent, DeviceLineMgrSetup setup)
    : SdlProcess(myType(), parent),
      mSetup(std::move(setup)),
      mFactory(mSetup.factory ? *mSetup.factory : noDeviceLineObjects()),
      mDeviceHandleToDeviceObjectRef(mFactory)
{
    mLines.reserve(kInitialLineTables);
    mAppLineHandleToLocalLineHandle.reserve(kInitialLineTables);
    mSequenceNumberToLocalLineHandle.reserve(kInitialLineTables);
    mDeviceLineIdToLocalLineHandle.reserve(kInitialLineTables);
    mDeviceNameToLineHandleList.reserve(kInitialLineTables);
    mEnumHandleToDeviceName.reserve(kInitialLineTables);
    mOutstandingCallRequests.reserve(kInitialLineTables);
    mCallHandleToCodesFlag.reserve(kInitialCallFlags);
    CtiTrace.mProcessPtr = this;
    CtiTrace.mProcessId = processId();
}

ProcessCTIDeviceLineMgr::~ProcessCTIDeviceLineMgr()
{
    // Text left in CtiTrace goes out as one error line when CtiTrace ends;
    // the tables empty in the reverse of their order. Lines and party
    // objects go before the routers they point to.
    mDevicesWereReset.clear();
    mDevicesPendingVerifyList.clear();
    mCallHandleToCodesFlag.clear();
    mOutstandingCallRequests.clear();
    mEnumHandleToDeviceName.clear();
    mDeviceNameToLineHandleList.clear();
    mDeviceLineIdToLocalLineHandle.clear();
    mSequenceNumberToLocalLineHandle.clear();
    mAppLineHandleToLocalLineHandle.clear();
    mLines.clear();
    mDeviceNameToLocalDeviceHandle.clear();
    mAppDeviceHandleToLocalDeviceHandle.clear();
    mDeviceHandleToDeviceObjectRef.clear();
    mDeviceNameToDeviceEventRouter.clear();
}

void ProcessCTIDeviceLineMgr::StartTransition(SdlSignal&)
{
    CtiTrace.mProcessId = processId();
    mZqClust.SetHighestPriorityNode(processId().nodeId());
    registerLinkStatus(SdlLinkId{0, kCallControlApp});
    mDeviceHandleToDeviceObjectRef.setManager(this);
    nextState(ready());
}

// ------------------------------------------------------------ tracing

std::vector<size_t> ProcessCTIDeviceLineMgr::tableCounts() const
{
    return {const_cast<DeviceObjectRefMgr&>(mDeviceHandleToDeviceObjectRef).size(),
            mAppDeviceHandleToLocalDeviceHandle.size(),
            mDeviceNameToLocalDeviceHandle.size(),
            mLines.size(),
            mAppLineHandleToLocalLineHandle.size(),
            mSequenceNumberToLocalLineHandle.size(),
            mDeviceLineIdToLocalLineHandle.size(),
            mEnumHandleToDeviceName.size(),
            mOutstandingCallRequests.size()};
}

namespace {

// The text, one blank and the nine counts, cut at the line's bound.
std::string withCounts(const std::string& text, const std::vector<size_t>& n)
{
    char counts[256];
    std::snprintf(counts, sizeof counts, ":: T1=%d, T2=%d, T3=%d, T4=%d, T5=%d, T6=%d, T7=%d, T8=%d, T9=%d",
                  static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]), static_cast<int>(n[3]),
                  static_cast<int>(n[4]), static_cast<int>(n[5]), static_cast<int>(n[6]), static_cast<int>(n[7]),
                  static_cast<int>(n[8]));
    std::string line = text + " " + counts;
    if (line.size() > ctitrace::kLineChars) line.resize(ctitrace::kLineChars);
    return line;
}

}  // namespace

std::string ProcessCTIDeviceLineMgr::traceLine(uint32_t level, const char* handler, bool& truncated,
                                               const char* format, ...)
{
    std::string text;
    va_list args;
    va_start(args, format);
    ctitrace::Outcome o = ctitrace::formatLine(text, ctitrace::levelTag(level), kLabel, handler, format, args);
    va_end(args);
    truncated = o == ctitrace::Outcome::Truncated;
    if (o == ctitrace::Outcome::FormatTooLong) return std::string();
    return truncated ? text : withCounts(text, tableCounts());
}

void ProcessCTIDeviceLineMgr::writeInfo(uint32_t level, const char* handler, const char* format, va_list args)
{
    SdlSystemLog* log = ctitrace::infoLog(level);
    if (!log || !log->willAppTrace(this, level)) return;
    std::string text;
    ctitrace::Outcome o = ctitrace::formatLine(text, ctitrace::levelTag(level), kLabel, handler, format, args);
    if (o == ctitrace::Outcome::FormatTooLong) return;
    if (o == ctitrace::Outcome::Truncated) {
        log->deprecatedAppError(processId(), ctitrace::kTruncated);
        log->deprecatedAppTrace(level, processId(), text.c_str());
        return;
    }
    log->deprecatedAppTrace(level, processId(), withCounts(text, tableCounts()).c_str());
}

void ProcessCTIDeviceLineMgr::printSDLTraceInfo(uint32_t level, const char* handler, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeInfo(level, handler, format, args);
    va_end(args);
}

void ProcessCTIDeviceLineMgr::printSDLTraceError(const char* handler, const char* format, ...)
{
    SdlSystemLog* log = ctitrace::errorLog();
    if (!log) return;
    std::string text;
    va_list args;
    va_start(args, format);
    ctitrace::Outcome o = ctitrace::formatLine(text, ctitrace::levelTag(kLevelError), kLabel, handler, format, args);
    va_end(args);
    if (o == ctitrace::Outcome::FormatTooLong) return;
    if (o == ctitrace::Outcome::Truncated) {
        log->deprecatedAppError(processId(), text.c_str());
        log->deprecatedAppError(processId(), ctitrace::kTruncated);
        return;
    }
    log->deprecatedAppError(processId(), withCounts(text, tableCounts()).c_str());
}

void ProcessCTIDeviceLineMgr::traceInfo(uint32_t level, const char* operation, const char* text)
{
    printSDLTraceInfo(level, operation, "%s", text);
}

void ProcessCTIDeviceLineMgr::traceError(const char* operation, const char* text)
{
    printSDLTraceError(operation, "%s", text);
}

// ------------------------------------------------------------ lookups

void ProcessCTIDeviceLineMgr::eraseAppDeviceHandle(const CCtiApiDeviceHandle& appDeviceHandle)
{
    mAppDeviceHandleToLocalDeviceHandle.erase(appDeviceHandle);
    fitAfterBurst(mAppDeviceHandleToLocalDeviceHandle);
}

DeviceEventRouter* ProcessCTIDeviceLineMgr::findDeviceEventRouter(const CCtiApiDeviceName& deviceName)
{
    auto it = mDeviceNameToDeviceEventRouter.find(deviceName);
    return it == mDeviceNameToDeviceEventRouter.end() ? nullptr : it->second.get();
}

DeviceEventRouter* ProcessCTIDeviceLineMgr::getDERForLine(const CCtiApiLineHandle& appLineHandle)
{
    CCtiApiLineHandle local;
    if (!mAppLineHandleToLocalLineHandle.findValue(appLineHandle, local)) return nullptr;
    if (!mLines.contains(local)) return nullptr;
    DeviceEventRouter* found = nullptr;
    for (const auto& [key, handle] : mDeviceLineIdToLocalLineHandle) {
        if (!(handle == local)) continue;
        if (DeviceEventRouter* r = findDeviceEventRouter(key.mDeviceName)) found = r;
    }
    return found;
}

bool ProcessCTIDeviceLineMgr::findDeviceNameFromLocalDH(const CCtiApiDeviceHandle& localHandle,
                                                         CCtiApiDeviceName& deviceName)
{
    deviceName.reset();
    DeviceObjectRef* e = mDeviceHandleToDeviceObjectRef.find(localHandle);
    if (!e) return false;
    deviceName = e->mDeviceName;
    return true;
}

DeviceFirstParty* ProcessCTIDeviceLineMgr::firstPartyOf(const CCtiApiDeviceHandle& localHandle, bool& found)
{
    DeviceObjectRef* e = mDeviceHandleToDeviceObjectRef.find(localHandle);
    found = e != nullptr;
    return e ? e->mpFirstPartyDev.get() : nullptr;
}

// ------------------------------------------------------------ the manager's own notices

void ProcessCTIDeviceLineMgr::ready_DirDeviceChangeNotify(SdlSignal& s)
{
    output(s, SdlProcessId("Plexor"), kNormalPriority);
}

void ProcessCTIDeviceLineMgr::ready_CtiStationShutdownNotify(SdlSignal& s)
{
    auto& notice = static_cast<CtiStationShutdownNotify&>(s);
    bool found = false;
    DeviceFirstParty* party = firstPartyOf(notice.mDeviceHandle, found);
    if (party)
        party->stationShutdownNotify(notice);
    else if (found)
        printSDLTraceInfo(kLevelArbitrary, "ready_CtiStationShutdownNotify", "Party object does not exist return");
    else
        printSDLTraceError("ready_CtiStationShutdownNotify",
                           "couldn't find device in mDeviceHandleToDeviceObjectRef table localDeviceHandle %d|%d ",
                           static_cast<int>(notice.mDeviceHandle.mCtiHandlerId),
                           static_cast<int>(notice.mDeviceHandle.mApiDeviceId));
}

void ProcessCTIDeviceLineMgr::ready_CtiPauseTimeout(SdlSignal& s)
{
    auto& timer = static_cast<CtiPauseTimeout&>(s);
    const int w0 = static_cast<int>(timer.mDeviceHandle.mCtiHandlerId);
    const int w1 = static_cast<int>(timer.mDeviceHandle.mApiDeviceId);
    bool found = false;
    DeviceFirstParty* party = firstPartyOf(timer.mDeviceHandle, found);
    if (party) {
        party->pauseTimerExpired(timer);
        printSDLTraceInfo(kLevelArbitrary, "ready_CtiPauseTimeout",
                          "ProcessCTIDeviceLineMgr::ready_CtiPauseTimeout: processed for device handle %d|%d", w0, w1);
    } else if (!found) {
        printSDLTraceError("ready_CtiPauseTimeout", "DeviceObject not found for deviceHandle %d|%d", w0, w1);
    }
}

void ProcessCTIDeviceLineMgr::ready_CheckDeviceOwnerAliveReq(SdlSignal& s)
{
    auto& request = static_cast<CheckDeviceOwnerAliveReq&>(s);
    bool found = false;
    if (DeviceFirstParty* party = firstPartyOf(request.mMediaTerminatingDeviceHandle, found))
        party->checkDeviceOwnerAliveReq(request);
}

void ProcessCTIDeviceLineMgr::ready_DbBridgeInfoRes(SdlSignal&) {}
