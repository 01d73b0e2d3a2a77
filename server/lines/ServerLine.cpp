// The line object itself: construction, its tables, ids, traces and tags.

#include "server/lines/ServerLine.h"

#include <cstdio>

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "db/MmmanService.h"
#include "server/lines/LineTrace.h"
#include "signals/SignalsZQStationLine.h"

// A null manager leaves both pointers null; assertLine then answers false, and alarms, error
// traces and tags are dropped.
ServerLine::ServerLine(DeviceLineMgrServices* mgr) : mProcess(mgr ? &mgr->process() : nullptr), mpDeviceLineMgr(mgr) {}

bool ServerLine::assertLine(const char*) { return mProcess != nullptr; }

std::list<CCtiApiLineHandle> ServerLine::getOpenedAppLineHandles() const
{
    std::list<CCtiApiLineHandle> out;
    for (const auto& [handle, app] : mOpenedLines) out.push_back(handle);
    return out;
}

// The map keeps ownership: the pointer holds only while the entry does, and is null for an unknown
// handle. The cast relies on the map holding nothing but ServerOpenedLine objects.
ServerOpenedLine* ServerLine::openedLine(const CCtiApiLineHandle& appLineHandle) const
{
    auto it = mOpenedLines.find(appLineHandle);
    return it == mOpenedLines.end() ? nullptr : static_cast<ServerOpenedLine*>(it->second.get());
}

// Searches the opened lines one by one for the client's process id and stops at the first match.
// Without a match the handle is a default one, which isLineAlreadyOpen tells apart by its zero
// mCtiHandlerId.
CCtiApiLineHandle ServerLine::getOpenedLine(const SdlProcessId& clientPid) const
{
    // The trace methods are not const, hence the casts; they change nothing in the line.
    const_cast<ServerLine*>(this)->printObjectInfo("getOpenedLine", "Line::getOpenedLine");
    for (const auto& [handle, app] : mOpenedLines)
        if (static_cast<const ServerOpenedLine&>(*app).mClientPid == clientPid) {
            const_cast<ServerLine*>(this)->printSDLTraceInfo(linetrace::kArbitrary, "getOpenedLine",
                                                             "found OpenedLineHandle AppLineHandle=%d|%d",
                                                             handle.mCtiHandlerId, handle.mApiLineId);
            return handle;
        }
    return CCtiApiLineHandle();
}

bool ServerLine::isLineAlreadyOpen(const CtiLineOpenLineReq& request, CCtiApiLineHandle& existing) const
{
    existing = getOpenedLine(request.mCtiInterface);
    return existing.mCtiHandlerId != 0;
}

// The ids are drawn from MmmanService; the member only remembers the last one handed out.
uint32_t ServerLine::getNextAsyncID()
{
    sNextAsyncID = MmmanService::getNextAsyncID();
    return sNextAsyncID;
}

void ServerLine::raise(const char* name, std::vector<AlarmValue> values)
{
    if (mpDeviceLineMgr) mpDeviceLineMgr->raiseAlarm(name, std::move(values));
}

// ---------------------------------------------------------------- traces

const char* ServerLine::stateText(uint32_t state)
{
    // Indexed by the state's number, so the order must follow the state enumeration, and the 7 in
    // the return must grow with the list.
    static const char* const kTexts[] = {
        "lineState_start",
        "lineState_gettingRegistrationStatus",
        "lineState_Unregistered",
        "lineState_opening",
        "lineState_ready",
        "lineState_waitingForRegStatusNotify ",
        "lineState_closing",
    };
    return state < 7 ? kTexts[state] : "lineState_unknown";
}

std::string ServerLine::label() const
{
    char text[40];
    std::snprintf(text, sizeof text, "Line(%lu)", static_cast<unsigned long>(mLocalHandle.mApiLineId));
    return text;
}

// LT1 and LT4 count lists no operation fills.
std::string ServerLine::suffix() const
{
    // With two outstanding requests and three opened lines this gives :: LT1=0, LT2=2, LT3=3,
    // LT4=0.
    char text[96];
    std::snprintf(text, sizeof text, ":: LT1=%d, LT2=%d, LT3=%d, LT4=%d", 0,
                  static_cast<int>(mOutstandingLineRequests.size()), static_cast<int>(mOpenedLines.size()), 0);
    return text;
}

void ServerLine::printObjectInfo(const char* operation, const char* signalName)
{
    // Tested before formatting, which spares the work when the level is off. The dereference of
    // mProcess at the end rests on this test turning down a null process.
    if (!linetrace::enabled(mProcess, linetrace::kEntryExit)) return;
    char text[2049];
    std::snprintf(text, sizeof text,
                  "[CTI-APP] [Line(%lu)::%s]     (Signal=%s State=%s LineNumber=%s, LineHandle: CtiID=%lu:LineID=%lu, "
                  "LineRequestTimeout=%d)",
                  static_cast<unsigned long>(mLocalHandle.mApiLineId), operation, signalName, stateText(mState),
                  mDirectoryNumber.c_str(), static_cast<unsigned long>(mLocalHandle.mCtiHandlerId),
                  static_cast<unsigned long>(mLocalHandle.mApiLineId),
                  static_cast<int>(MmmanService::getCTIRequestTimeout()));
    linetrace::plain(*mProcess, text);
}

void ServerLine::printSDLTraceInfo(uint32_t level, const char* operation, const char* format, ...)
{
    if (!linetrace::enabled(mProcess, level)) return;
    va_list args;
    va_start(args, format);
    linetrace::info(*mProcess, level, label(), operation, suffix(), format, args);
    va_end(args);
}

void ServerLine::printSDLTraceError(const char* operation, const char* format, ...)
{
    // Errors pass no level test here; a missing process is the one thing that stops them.
    if (!mProcess) return;
    va_list args;
    va_start(args, format);
    linetrace::error(*mProcess, label(), operation, suffix(), format, args);
    va_end(args);
}

void ServerLine::updateSignalTagUserInfo()
{
    if (!mDeviceName.isEmpty()) SdlSystemLog::updateCurSignalTagUserInfo(mDeviceName.c_str(), nullptr);
}

void ServerLine::issueCorrelationTagMap(const SdlSignal& signal)
{
    if (!mProcess || !(linetrace::correlationTagMask() & linetrace::kLineTags)) return;
    const SdlProcessId& sender = signal.mSenderPid;
    char application[33];
    // The node goes in from bit 24 up, the instance's low 24 bits below it: node 2, instance 5
    // gives 0x02000005, printed as 33554437. Instances that differ only above bit 23 share an id.
    std::snprintf(application, sizeof application, "%lu",
                  static_cast<unsigned long>((sender.nodeId() << 24) | (sender.instance() & 0xFFFFFF)));
    // Name and value of the device pair go null together, so a line without a device name passes
    // no half-filled pair.
    mProcess->mapTag("CTIApplicationID", application, "CtiSignalName", signal.mSignalName,
                     mDeviceName.isEmpty() ? nullptr : "DeviceName", mDeviceName.isEmpty() ? nullptr : mDeviceName.c_str());
    if (!mDirectoryNumber.isEmpty())
        mProcess->mapTag("Directory Number", mDirectoryNumber.c_str(), nullptr, nullptr, nullptr, nullptr);
}
