// The manager's line tables: one Line per (device, number, partition),
// shared by every application that opened it there, kept in step with each
// open and close.

#include "server/devicelinemgr/ProcessCTIDeviceLineMgr.h"

#include <algorithm>

#include "signals/SignalsZQStationLine.h"

namespace {

// Partitions that agree in their first 64 bytes give the same key, so they share one entry in the
// table of keys.
constexpr size_t kPartitionKeyChars = 64;

int w0(const CCtiApiLineHandle& h) { return static_cast<int>(h.mCtiHandlerId); }
int w1(const CCtiApiLineHandle& h) { return static_cast<int>(h.mApiLineId); }

// The open and the cleanup both build their keys here, so a long partition is cut the same way
// when an entry is made, looked up and erased. An uncut key would miss its entry. Text may be any
// type with c_str() and length(), which lets the cleanup pass a plain std::string.
template <class Text>
DeviceLineId lineKey(const CCtiApiDeviceName& device, const CCtiApiCtiLineDir& number, const Text& partition)
{
    DeviceLineId key;
    key.mDeviceName = device;
    key.mLineDN = number;
    // The count is the smaller of the length and the limit, so the copy never reads past a short
    // text: 10 bytes stay 10, 70 are cut to 64.
    std::string cut(partition.c_str(), std::min<size_t>(partition.length(), kPartitionKeyChars));
    key.mLinePartition = cut.c_str();
    return key;
}

DeviceLineId lineKeyOf(const Line& line) { return lineKey(line.mDeviceName, line.mDirectoryNumber, line.mPartition); }

}  // namespace

// An open either joins the Line already entered under its key or makes a new one. In both cases
// the tables are written only after openLine has returned a handle with a non-zero mCtiHandlerId,
// so a failed open leaves no entry behind.
void ProcessCTIDeviceLineMgr::ready_CtiLineOpenLineReq(SdlSignal& s)
{
    auto& request = static_cast<CtiLineOpenLineReq&>(s);
    static constexpr const char* kOp = "ready_CtiLineOpenLineReq";
    // The router is looked up before any Line is touched. Without one there is no Line to answer
    // for the request, so the refusal goes straight to the sender, carrying its mAsyncResp.
    DeviceEventRouter* router = findDeviceEventRouter(request.mDeviceName);
    if (!router) {
        CtiLineOpenLineRes answer;
        answer.mAsyncResp = request.mAsyncResp;
        answer.mResult = CTIERR_INTERNAL_FAILURE;
        output(answer, request.mSenderPid, kNormalPriority);
        printSDLTraceError(kOp, "CRITICAL ERROR -- DER not found for dev=%s", request.mDeviceName.c_str());
        return;
    }
    const DeviceLineId key = lineKey(request.mDeviceName, request.mLinePatt, request.mLinePartition);
    CCtiApiLineHandle local;
    // Both tests are needed, because the subscript below relies on the Line being present. A key
    // whose handle is no longer in mLines falls through to the making of a new Line, and its entry
    // is then overwritten.
    if (mDeviceLineIdToLocalLineHandle.findValue(key, local) && mLines.contains(local)) {
        const CCtiApiLineHandle app = mLines[local]->openLine(request, router);
        // The Line stays as it was in the tables, since other applications may still have it open.
        if (app.mCtiHandlerId == 0) return;
        mAppLineHandleToLocalLineHandle[app] = local;
        mDeviceLineIdToLocalLineHandle[key] = local;
        printSDLTraceInfo(kLevelArbitrary, kOp, "Updating Line, DeviceName:%s, LocalLH:%d|%d ",
                          request.mDeviceName.c_str(), w0(local), w1(local));
        return;
    }
    std::unique_ptr<Line> line = mFactory.makeLine(*this);
    if (!line) {
        printSDLTraceError(kOp, "No line objects on this node: open of a line of device=%s dropped",
                           request.mDeviceName.c_str());
        return;
    }
    const CCtiApiLineHandle app = line->openLine(request, router);
    // The new Line is still owned by the local pointer here, so returning destroys it.
    if (app.mCtiHandlerId == 0) return;
    // Read before the pointer is moved into mLines. It also replaces whatever handle the failed
    // lookup may have left in local.
    local = line->getLocalLineHandle();
    mAppLineHandleToLocalLineHandle[app] = local;
    // Joining an existing Line does not add to this list. The cleanup counts on that, as it takes
    // out a single entry per Line.
    mDeviceNameToLineHandleList[request.mDeviceName].push_back(local);
    mLines[local] = std::move(line);
    mDeviceLineIdToLocalLineHandle[key] = local;
    printSDLTraceInfo(kLevelArbitrary, kOp, "Adding Line, DeviceName:%s, LocalLH:%d|%d ", request.mDeviceName.c_str(),
                      w0(local), w1(local));
}

void ProcessCTIDeviceLineMgr::ready_CtiLineOpenLineRes(SdlSignal& s)
{
    if (saveSignalAndMoveToThrottleState(s)) return;
    auto& answer = static_cast<CtiLineOpenLineRes&>(s);
    static constexpr const char* kOp = "ready_CtiLineOpenLineRes";
    const CCtiApiLineHandle local = answer.mLineHandle;
    auto it = mLines.find(local);
    if (it == mLines.end()) {
        printSDLTraceError(kOp, "Could not find line %d|%d not in mLines", w0(local), w1(local));
        return;
    }
    // True keeps the Line. False removes it together with the handles of all applications that had
    // opened it, which is why no single application handle is passed to the cleanup.
    if (it->second->openLineResp(answer)) return;
    printSDLTraceError(kOp, "LineOpen failed. Removing Line. Device=%s Local LH=%d|%d",
                       it->second->mDeviceName.c_str(), w0(local), w1(local));
    cleanupLineData(local, CCtiApiLineHandle());
}

void ProcessCTIDeviceLineMgr::ready_CtiLineCloseLineReq(SdlSignal& s)
{
    auto& request = static_cast<CtiLineCloseLineReq&>(s);
    static constexpr const char* kOp = "ready_CtiLineCloseLineReq";
    const CCtiApiLineHandle app = request.mLineHandle;
    // Used just for the two failed lookups below, before a Line has been found. Once closeLine is
    // called, no answer is sent from here.
    auto refuse = [&](uint32_t result) {
        CtiLineCloseLineRes answer;
        answer.mAsyncResp = request.mAsyncResp;
        answer.mLineHandle = request.mLineHandle;
        answer.mResult = result;
        output(answer, request.mSenderPid, kNormalPriority);
    };
    CCtiApiLineHandle local;
    if (!mAppLineHandleToLocalLineHandle.findValue(app, local)) {
        // The two refusals differ: a handle the manager does not know is the caller's error, while
        // a known handle without a Line is an internal failure.
        refuse(CTIERR_ILLEGAL_HANDLE);
        printSDLTraceError(kOp, "Could not find AppLineHandle %d|%d in mAppLineHandleToLocalLineHandle", w0(app),
                           w1(app));
        return;
    }
    auto it = mLines.find(local);
    if (it == mLines.end()) {
        refuse(CTIERR_INTERNAL_FAILURE);
        printSDLTraceError(kOp, "Could not find Line object for appLineHandle %d|%d in mAppLineHandleToLocalLineHandle",
                           w0(app), w1(app));
        return;
    }
    // False means that others still have the Line open. If two applications share it, the first
    // close forgets that application's handle alone, and the second returns true and takes the
    // whole Line away.
    if (!it->second->closeLine(request)) {
        forgetAppLineHandle(app);
        return;
    }
    printSDLTraceInfo(kLevelArbitrary, kOp, "All Opened Lines are closed. Removing Line.  LocalLH: %d|%d", w0(local),
                      w1(local));
    cleanupLineData(local, app);
}

void ProcessCTIDeviceLineMgr::ready_CtiLineCloseLineRes(SdlSignal&) {}

// Takes a Line out of every table that refers to it. A set application handle means the last
// opening was just closed, so that one handle is forgotten; a zero mCtiHandlerId means the Line
// goes while still open, and all handles it reports are forgotten.
void ProcessCTIDeviceLineMgr::cleanupLineData(const CCtiApiLineHandle& localIn, const CCtiApiLineHandle& appIn)
{
    static constexpr const char* kOp = "cleanupLineData";
    // Copies: the arguments may point into the tables emptied below.
    const CCtiApiLineHandle local = localIn, app = appIn;
    printSDLTraceInfo(kLevelArbitrary, kOp, "LocalLH=%d|%d, AppLH=%d|%d", w0(local), w1(local), w0(app), w1(app));
    auto it = mLines.find(local);
    if (it == mLines.end()) {
        printSDLTraceError(kOp, "cleanupLineData - Cannot find Line for localLH=%d|%d", w0(local), w1(local));
        return;
    }
    // This reference is good until mLines.erase(local) below destroys the Line. Whatever needs its
    // name, number, partition or opened handles has to come before that.
    Line& line = *it->second;
    // A line is entered under the key its first open named. An open that
    // named no partition has it filled in by call control's answer, so the
    // line's own key is then not the one it was entered under; and another
    // line may be entered under this one's key. Only this line's entries go.
    for (const DeviceLineId& key : {lineKeyOf(line), lineKey(line.mDeviceName, line.mDirectoryNumber, std::string())}) {
        CCtiApiLineHandle entered;
        if (mDeviceLineIdToLocalLineHandle.findValue(key, entered) && entered == local)
            mDeviceLineIdToLocalLineHandle.erase(key);
    }
    auto list = mDeviceNameToLineHandleList.find(line.mDeviceName);
    if (list == mDeviceNameToLineHandleList.end()) {
        printSDLTraceError(kOp, "cleanupLineData - Device=%s not found in mDeviceNameToLineHandleList",
                           line.mDeviceName.c_str());
    } else if (auto at = std::find(list->second.begin(), list->second.end(), local); at != list->second.end()) {
        printSDLTraceInfo(kLevelArbitrary, kOp, "Removing line from DeviceNameToLineHandleList map LocalLH=%d|%d",
                          w0(local), w1(local));
        // A line is listed once, when it is made. Closing a device's lines
        // in their order finds each at the front: no walk of the whole list
        // per line (a device of 66,000 lines took half a minute to close).
        list->second.erase(at);
        if (list->second.empty()) {
            // An empty list is not kept, so a device missing from this table is one without lines.
            // The walks over a device's lines read it that way.
            mDeviceNameToLineHandleList.erase(list);
            fitAfterBurst(mDeviceNameToLineHandleList);
        }
    }
    if (app.mCtiHandlerId != 0) {
        forgetAppLineHandle(app);
    } else {
        for (const CCtiApiLineHandle& h : line.getOpenedAppLineHandles()) {
            printSDLTraceInfo(kLevelArbitrary, kOp, "Removing line from AppLineHandleToLocalLineHandle map AppLH=%d|%d",
                              w0(h), w1(h));
            forgetAppLineHandle(h);
        }
    }
    // Requests of this line that were never answered, and the dialled-codes
    // marks its dials set, go with it.
    std::erase_if(mSequenceNumberToLocalLineHandle, [&](const auto& entry) { return entry.second == local; });
    std::erase_if(mCallHandleToCodesFlag, [&](const auto& entry) { return entry.second == local; });
    mLines.erase(local);
    fitAfterBurst(mLines);
    fitAfterBurst(mDeviceLineIdToLocalLineHandle);
    fitAfterBurst(mSequenceNumberToLocalLineHandle);
    fitAfterBurst(mCallHandleToCodesFlag);
    // Called last, when the tables no longer hold the Line, so the hook sees the finished state.
    if (mSetup.lineRemoved) mSetup.lineRemoved();
}

// Ends one application's hold on a Line without touching the Line itself. Its outstanding call
// requests go too, since they would otherwise name a handle that no longer leads anywhere.
void ProcessCTIDeviceLineMgr::forgetAppLineHandle(const CCtiApiLineHandle& appIn)
{
    // A copy, because the argument may be a reference into an entry erased by the next statement,
    // and the handle is still compared after that.
    const CCtiApiLineHandle app = appIn;
    mAppLineHandleToLocalLineHandle.erase(app);
    std::erase_if(mOutstandingCallRequests, [&](const auto& entry) { return entry.second.getAppLineHandle() == app; });
    fitAfterBurst(mAppLineHandleToLocalLineHandle);
    fitAfterBurst(mOutstandingCallRequests);
}

void ProcessCTIDeviceLineMgr::ready_CtiLineCloseNotify(SdlSignal& s)
{
    auto& n = static_cast<CtiLineCloseNotify&>(s);
    static constexpr const char* kOp = "ready_CtiLineCloseNotify";
    const CCtiApiLineHandle local = n.lineHandle;
    Line* line = openLineOf(local);
    if (!line) {
        printSDLTraceError(kOp, "Could not find Line %d|%d in mLines", w0(local), w1(local));
        return;
    }
    // False leaves the Line in place. On true it is removed for all applications at once, not just
    // for one.
    if (!line->closeNotify(n)) return;
    printSDLTraceInfo(kLevelArbitrary, kOp, "Line closed by call control. Removing Line.  LocalLH: %d|%d", w0(local),
                      w1(local));
    cleanupLineData(local, CCtiApiLineHandle());
}

// Closes what one client has open on a device and leaves other clients' openings alone. A Line
// that is missing, or that this client has not opened, is traced and skipped, so the rest are
// still closed.
void ProcessCTIDeviceLineMgr::closeLinesForApp(const CCtiApiDeviceName& deviceName, const SdlProcessId& clientPid)
{
    static constexpr const char* kOp = "closeLinesForApp";
    auto list = mDeviceNameToLineHandleList.find(deviceName);
    if (list == mDeviceNameToLineHandleList.end()) {
        printSDLTraceInfo(kLevelArbitrary, kOp, "closeLinesForApp - Devce=%s NOT found in DeviceNameToLineHandList",
                          deviceName.c_str());
        return;
    }
    // A copy: closing a line takes it off the device's list.
    const std::list<CCtiApiLineHandle> handles = list->second;
    for (const CCtiApiLineHandle& local : handles) {
        auto it = mLines.find(local);
        if (it == mLines.end()) {
            printSDLTraceError(kOp, "closeLinesForApp - Cannot find Line for localLH=%d|%d", w0(local), w1(local));
            continue;
        }
        const CCtiApiLineHandle app = it->second->getOpenedLine(clientPid);
        if (app.mCtiHandlerId == 0) {
            printSDLTraceError(kOp, "closeLinesForApp - Cannot find appLineHandle for localLH=%d|%d", w0(local),
                               w1(local));
            continue;
        }
        // closeLine takes a request, so one is built here. No application asked for it, hence the
        // zero mAsyncResp and reason.
        CtiLineCloseLineReq close;
        close.mAsyncResp = 0;
        close.mLineHandle = app;
        close.mLineCloseReason = 0;
        if (it->second->closeLine(close)) {
            printSDLTraceInfo(kLevelArbitrary, kOp, "Removing Line. Device=%s, localLH=%d|%d", deviceName.c_str(),
                              w0(local), w1(local));
            // The iterator is dead after this call, as the Line has left mLines. The loop goes on
            // with the next handle of the copy and looks it up afresh.
            cleanupLineData(local, app);
        } else {
            forgetAppLineHandle(app);
        }
    }
}
