// Park-number lines: a line open on the pseudo device "CtiParkDevice"
// registers the number with the park manager and is answered from that
// registration; the close unregisters it, and the clean-up unregisters what
// is still open.

#include <cctype>
#include <cstring>

#include "CtiInterface/CtiInterface_Line.h"
#include "db/MmmanService.h"
#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLinePark.h"

namespace {

constexpr size_t kDnChars = 49, kPartitionChars = 64;
constexpr const char* kParkDevice = "CtiParkDevice";
constexpr const char* kParkManager = "CTICallParkManager";
// The open-lines counter, which park-number lines count in as well.
constexpr unsigned kOpenLinesCounter = 4;

void countOpenLine(MmmanService::StatAction action)
{
    MmmanService::PlxrstatsUpdate(kOpenLinesCounter, action, "", 1);
}

bool namesParkDevice(const char* name)
{
    const size_t n = std::strlen(kParkDevice);
    if (std::strlen(name) != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != std::toupper(static_cast<unsigned char>(kParkDevice[i])))
            return false;
    return true;
}

session::LineKey keyOf(const CCtiApiLineHandle& h) { return {h.mCtiHandlerId, h.mApiLineId}; }

}  // namespace

bool CTIHandler::openParkLine(const CtiLineOpenLineReq& r, uint32_t lineId)
{
    if (!namesParkDevice(r.mDeviceName.c_str())) return false;
    const std::string dn = std::string(r.mLinePatt.c_str()).substr(0, kDnChars);
    const std::string partition = std::string(r.mLinePartition.c_str()).substr(0, kPartitionChars);
    const std::optional<uint32_t> node = mParkNumbers.nodeOf(dn, partition);
    if (!node) {
        GenerateCtiGenericFailureResponse(r.mAsyncResp, CTIERR_NOT_PARK_NUMBER, "not a Call Park DN.");
        return true;
    }
    const CCtiApiLineHandle handle(mProviderId, lineId);
    session::ParkLine line;
    line.dn = dn;
    line.partition = partition;
    line.node = *node;
    line.openSeq = r.mAsyncResp;
    mParkNumbers.lines[keyOf(handle)] = line;
    CtiRegisterParkDNMonitorReq reg;
    reg.mCtiInterface = processId();
    reg.mLineHandle = handle;
    reg.mParkDNToMonitor = dn.c_str();
    reg.mParkPartition = partition.c_str();
    reg.mAsyncResp = r.mAsyncResp;
    output(reg, SdlProcessId(kParkManager), kNormalPriority);
    traceInfo(tracelevel::kInfo, "ready_CtiLineOpenLineReq", "park number %s:%s on node %u registered as line %u|%u",
              partition.c_str(), dn.c_str(), *node, mProviderId, lineId);
    return true;
}

// The open is answered here, from the park manager's answer, so one open
// gets one answer.
void CTIHandler::ready_CtiRegisterParkDNMonitorRes(SdlSignal& s)
{
    const auto& r = static_cast<const CtiRegisterParkDNMonitorRes&>(s);
    auto it = mParkNumbers.lines.find(keyOf(r.mLineHandle));
    if (it == mParkNumbers.lines.end()) {
        traceError("ready_CtiLineOpenLineRes", "invalid line handle %u|%u", r.mLineHandle.mCtiHandlerId,
                   r.mLineHandle.mApiLineId);
        GenerateCtiGenericFailureResponse(r.mAsyncResp, CTIERR_INVALID_LINE_HANDLE, "invalid line handle.");
        return;
    }
    if (r.mResult != 0) {
        mParkNumbers.lines.erase(it);
        GenerateCtiGenericFailureResponse(r.mAsyncResp, r.mResult, "RegisterParkDNMonitorRequest failed.");
        return;
    }
    if (it->second.registered) return;
    it->second.registered = true;
    ++mParkNumbers.openLines;
    countOpenLine(MmmanService::INCREMENT);
    mOwnedHandles.add({CtiHandleKind::Line, r.mLineHandle.mCtiHandlerId, r.mLineHandle.mApiLineId});
    OutputCtiMessage(session::lineAnswer<CCtiApiLineOpenResponse>(r));
}

void CTIHandler::ready_CtiLineCloseLineReq(SdlSignal& s)
{
    const auto& r = static_cast<const CtiLineCloseLineReq&>(s);
    auto it = mParkNumbers.lines.find(keyOf(r.mLineHandle));
    if (it == mParkNumbers.lines.end() || !it->second.registered) {
        ready_passOnRequest(s);
        return;
    }
    CtiUnRegisterParkDNMonitorReq unreg;
    unreg.mCtiInterface = processId();
    unreg.mLineHandle = r.mLineHandle;
    unreg.mAsyncResp = r.mAsyncResp;
    output(unreg, SdlProcessId(kParkManager), kNormalPriority);
}

void CTIHandler::ready_CtiUnRegisterParkDNMonitorRes(SdlSignal& s)
{
    const auto& r = static_cast<const CtiUnRegisterParkDNMonitorRes&>(s);
    if (failedAnswer(r.mAsyncResp, r.mResult, "")) return;
    auto it = mParkNumbers.lines.find(keyOf(r.mLineHandle));
    if (it != mParkNumbers.lines.end()) {
        // Counted down here only, when the line goes, so a refused close
        // leaves it counted and the clean-up finds nothing left to count.
        if (it->second.registered && mParkNumbers.openLines > 0) {
            --mParkNumbers.openLines;
            countOpenLine(MmmanService::DECREMENT);
        }
        mParkNumbers.lines.erase(it);
    }
    mOwnedHandles.remove({CtiHandleKind::Line, r.mLineHandle.mCtiHandlerId, r.mLineHandle.mApiLineId});
    OutputCtiMessage(session::lineAnswer<CCtiApiLineCloseResponse>(r));
}

void CTIHandler::unregisterParkLines()
{
    for (const auto& [key, line] : mParkNumbers.lines) {
        CtiUnRegisterParkDNMonitorReq unreg;
        unreg.mCtiInterface = processId();
        unreg.mLineHandle = CCtiApiLineHandle(key.first, key.second);
        output(unreg, SdlProcessId(kParkManager), kNormalPriority);
        mOwnedHandles.remove({CtiHandleKind::Line, key.first, key.second});
        if (line.registered && mParkNumbers.openLines > 0) {
            --mParkNumbers.openLines;
            countOpenLine(MmmanService::DECREMENT);
        }
    }
    mParkNumbers.lines.clear();
    mParkNumbers.openLines = 0;
}
