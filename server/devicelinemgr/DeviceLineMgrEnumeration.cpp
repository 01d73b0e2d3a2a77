// Signals the manager routes to a device's router by name: line
// enumeration, device and line information, the router's set-up answer and
// remote destinations; and the lines' restriction flags from line lists.

#include "server/devicelinemgr/ProcessCTIDeviceLineMgr.h"

#include <algorithm>
#include <cctype>

#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbRemoteDestinations.h"
#include "signals/SignalsDbWorker.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStationLineDevice.h"

namespace {

constexpr size_t kRestrictionLines = 36;
constexpr size_t kPartitionKeyChars = 64;

}  // namespace

bool sameNumberIgnoringCase(const CCtiApiRemoteDestinationNumber& a, const CCtiApiRemoteDestinationNumber& b)
{
    if (a.length() != b.length()) return false;
    for (size_t i = 0; i < a.length(); ++i)
        if (std::toupper(static_cast<unsigned char>(a.c_str()[i])) !=
            std::toupper(static_cast<unsigned char>(b.c_str()[i])))
            return false;
    return true;
}

// ------------------------------------------------------------ line enumeration

void ProcessCTIDeviceLineMgr::ready_DeviceGetLinesReq(SdlSignal& s)
{
    auto& request = static_cast<DeviceGetLinesReq&>(s);
    static constexpr const char* kOp = "ready_DeviceGetLinesReq";
    const CCtiApiDeviceName name = request.mDeviceName;
    DeviceEventRouter* router = findDeviceEventRouter(name);
    if (!router) {
        printSDLTraceError(kOp, "Could not find DER for Dev=%s in mDeviceNameToDER", name.c_str());
        printSDLTraceError(kOp, "CRITICAL ERROR -- DER is NULL for dev=%s", name.c_str());
        return;
    }
    const uint32_t handle = ++mEnumHandleIndex;
    router->getLinesReq(request, handle);
    mEnumHandleToDeviceName[handle] = name;
    printSDLTraceInfo(kLevelArbitrary, kOp, "Saving in mEnumdHandleToDeviceName DeviceName:%s, EnumHandle:%d",
                      name.c_str(), static_cast<int>(handle));
}

// The router of an enumeration handle; null after the traces when the
// handle or its router is missing. found tells whether the handle is known.
DeviceEventRouter* ProcessCTIDeviceLineMgr::enumerationRouter(uint32_t handle, const char* handler, bool& found,
                                                              bool fromPacket)
{
    CCtiApiDeviceName name;
    found = mEnumHandleToDeviceName.findValue(handle, name);
    if (!found) {
        if (fromPacket)
            printSDLTraceError(handler, "Could not find sequence number %d in mEnumHandleToDeviceName",
                               static_cast<int>(handle));
        else
            printSDLTraceError(handler, "Couldn't find DevName in mEnumHandleToDeviceName table EnumHandle:%d",
                               static_cast<int>(handle));
        return nullptr;
    }
    DeviceEventRouter* router = findDeviceEventRouter(name);
    if (!router) {
        printSDLTraceError(handler, "Could not find DER for Dev=%s in mDeviceNameToDER", name.c_str());
        printSDLTraceError(handler, "CRITICAL ERROR -- DER is NULL for dev=%s", name.c_str());
    }
    return router;
}

void ProcessCTIDeviceLineMgr::ready_DeviceGetLinesFetchReq(SdlSignal& s)
{
    auto& request = static_cast<DeviceGetLinesFetchReq&>(s);
    bool found = false;
    DeviceEventRouter* router =
        enumerationRouter(request.mEnumerationHandle, "ready_DeviceGetLinesFetchReq", found, false);
    if (router) {
        router->getLinesFetchReq(request);
        return;
    }
    DeviceGetLinesFetchRes answer;
    answer.mAsyncResp = request.mAsyncResp;
    answer.mLineCountInThisPacket = 0;
    answer.bMore = false;
    answer.mResult = found ? CTIERR_ILLEGAL_HANDLE : CTIERR_INVALID_DEVICE_NAME;
    output(answer, request.mSenderPid, kNormalPriority);
}

void ProcessCTIDeviceLineMgr::ready_DeviceGetLinesCloseReq(SdlSignal& s)
{
    auto& request = static_cast<DeviceGetLinesCloseReq&>(s);
    const uint32_t handle = request.mEnumerationHandle;
    bool found = false;
    DeviceEventRouter* router = enumerationRouter(handle, "ready_DeviceGetLinesCloseReq", found, false);
    if (!router) {
        DeviceGetLinesCloseRes answer;
        answer.mAsyncResp = request.mAsyncResp;
        answer.mResult = CTIERR_ILLEGAL_HANDLE;
        output(answer, request.mSenderPid, kNormalPriority);
        return;
    }
    router->getLinesCloseReq(request);
    mEnumHandleToDeviceName.erase(handle);
}

// The router of an open enumeration a database answer names; an unknown
// number traced.
DeviceEventRouter* ProcessCTIDeviceLineMgr::enumerationAnswerRouter(uint32_t handle, const char* handler,
                                                                     const char* text)
{
    if (!mEnumHandleToDeviceName.contains(handle)) {
        printSDLTraceError(handler, "Could not find sequence number %d in mEnumHandleToDeviceName",
                           static_cast<int>(handle));
        return nullptr;
    }
    printSDLTraceInfo(kLevelArbitrary, handler, "%s", text);
    bool found = false;
    return enumerationRouter(handle, handler, found, true);
}

void ProcessCTIDeviceLineMgr::ready_DbDnRes(SdlSignal& s)
{
    auto& answer = static_cast<CtiDbDnRes&>(s);
    if (DeviceEventRouter* router = enumerationAnswerRouter(answer.mSeqNumb, "ready_DbDnRes", "DbDnRes"))
        router->dbDnRes(answer);
}

void ProcessCTIDeviceLineMgr::ready_DbNoMoreDns(SdlSignal& s)
{
    auto& answer = static_cast<DbNoMoreDns&>(s);
    if (DeviceEventRouter* router = enumerationAnswerRouter(answer.mSeqNumb, "ready_DbNoMoreDns", "NoMoreDNs"))
        router->dbNoMoreDns(answer);
}

void ProcessCTIDeviceLineMgr::ready_CtiDeviceLineAssignmentsRes(SdlSignal& s)
{
    auto& answer = static_cast<CtiDeviceLineAssignmentsRes&>(s);
    static constexpr const char* kOp = "ready_CtiDeviceLineAssignmentsRes";
    bool found = false;
    DeviceEventRouter* router = enumerationRouter(answer.mAsyncResp, kOp, found, true);
    if (!router) return;
    const CCtiApiDeviceName name = mEnumHandleToDeviceName[answer.mAsyncResp];
    printSDLTraceInfo(kLevelArbitrary, kOp, "lineCount=%d", static_cast<int>(answer.mLineInfoSentSoFar));
    const size_t n = std::min({static_cast<size_t>(answer.lineCountInThisPacket), kRestrictionLines,
                               answer.mLineInfo.size()});
    for (size_t i = 0; i < n; ++i) {
        printSDLTraceInfo(kLevelArbitrary, kOp, "mLines.size()=%d", static_cast<int>(mLines.size()));
        const CtiLineData& l = answer.mLineInfo[i];
        CCtiApiLineHandle local;
        if (setLineRestriction(name, l, local))
            printSDLTraceInfo(kLevelArbitrary, kOp, "updating DN restriction status to %d", l.dnRestrict ? 1 : 0);
    }
    router->deviceLineAssignmentsRes(answer);
}

// ------------------------------------------------------------ line restriction

bool ProcessCTIDeviceLineMgr::setLineRestriction(const CCtiApiDeviceName& deviceName, const CtiLineData& line,
                                                 CCtiApiLineHandle& local)
{
    DeviceLineId key;
    key.mDeviceName = deviceName;
    key.mLineDN = line.lineDir;
    std::string cut(line.linePartition.c_str(), std::min<size_t>(line.linePartition.length(), kPartitionKeyChars));
    key.mLinePartition = cut.c_str();
    if (!mDeviceLineIdToLocalLineHandle.findValue(key, local)) return false;
    auto it = mLines.find(local);
    if (it == mLines.end()) return false;
    it->second->mDNRestricted = line.dnRestrict;
    return true;
}

void ProcessCTIDeviceLineMgr::updateLineRestrictionStatusForDevice(const CtiDeviceAndLineInfoMsg& info)
{
    static constexpr const char* kOp = "updateLineRestrictionStatusForDevice";
    const size_t n = std::min({static_cast<size_t>(info.mLineCount), kRestrictionLines, info.mLineInfo.size()});
    for (size_t i = 0; i < n; ++i) {
        const CtiLineData& l = info.mLineInfo[i];
        CCtiApiLineHandle local;
        if (!setLineRestriction(info.mDeviceName, l, local)) continue;
        printSDLTraceInfo(kLevelArbitrary, kOp, "updating DN restriction status to %d for LH=%d|%d",
                          l.dnRestrict ? 1 : 0, static_cast<int>(local.mCtiHandlerId),
                          static_cast<int>(local.mApiLineId));
    }
}

// ------------------------------------------------------------ device and line information

void ProcessCTIDeviceLineMgr::ready_CtiProviderGetSingleDeviceAndLinesRequest(SdlSignal& s)
{
    auto& request = static_cast<CtiProviderGetSingleDeviceAndLinesRequest&>(s);
    DeviceEventRouter* router = findDeviceEventRouter(request.mDeviceName);
    if (!router) {
        printSDLTraceInfo(kLevelArbitrary, "ready_CtiProviderGetSingleDeviceAndLinesRequest",
                          "Could not find DER for: DevName = %s", request.mDeviceName.c_str());
        return;
    }
    router->providerGetSingleDeviceAndLinesRequest(request);
}

void ProcessCTIDeviceLineMgr::ready_CtiGetDeviceAndLineInfoRes(SdlSignal& s)
{
    auto& answer = static_cast<CtiGetDeviceAndLineInfoRes&>(s);
    DeviceEventRouter* router = findDeviceEventRouter(answer.mResMsg.mDeviceName);
    if (!router) {
        printSDLTraceInfo(kLevelArbitrary, "ready_CtiGetDeviceAndLineInfoRes", "Could not find DER for: DevName = %s",
                          answer.mResMsg.mDeviceName.c_str());
        return;
    }
    router->getDeviceAndLineInfoRes(answer);
    updateLineRestrictionStatusForDevice(answer.mResMsg);
}

void ProcessCTIDeviceLineMgr::ready_DbSimpleDeviceServerRes(SdlSignal& s)
{
    auto& answer = static_cast<DbSimpleDeviceServerRes&>(s);
    static constexpr const char* kOp = "ready_DbSimpleDeviceServerRes";
    const CCtiApiDeviceName name = answer.mDeviceName;
    DeviceEventRouter* router = findDeviceEventRouter(name);
    if (!router) {
        printSDLTraceError(kOp, "Could not find DER for Dev=%s in mDeviceNameToDER", name.c_str());
        printSDLTraceError(kOp, "CRITICAL ERROR -- DER is NULL for dev=%s", name.c_str());
        return;
    }
    if (router->dbSimpleDeviceServerRes(answer)) return;
    destroyRouter(name);
    printSDLTraceError(kOp, "Deleted DER for dev=%s, dbSimple failed", name.c_str());
}

void ProcessCTIDeviceLineMgr::ready_CtiUpdateDeviceMultiMediaCapabilityInfoNotify(SdlSignal& s)
{
    auto& notice = static_cast<CtiUpdateDeviceMultiMediaCapabilityInfoNotify&>(s);
    DeviceEventRouter* router = findDeviceEventRouter(notice.mInfo.deviceName);
    if (!router) return;
    router->updateDeviceMultiMediaCapabilityNotify(notice);
    printSDLTraceInfo(kLevelArbitrary, "ready_CtiUpdateDeviceMultiMediaCapabilityInfoNotify",
                      "DLM::ready_CtiUpdateDeviceMultiMediaCapabilityInfoNotify sent to DER:DevName = %s ",
                      notice.mInfo.deviceName.c_str());
}

// ------------------------------------------------------------ remote destinations

// The router that may take a remote-destination change of the device, or
// null after the request's failure answer.
template <class Answer, class Request>
DeviceEventRouter* ProcessCTIDeviceLineMgr::remoteDestinationRouter(const Request& request)
{
    DeviceEventRouter* router = findDeviceEventRouter(request.mCtiRemoteDeviceName);
    uint32_t result = 0;
    if (!router) {
        result = CTIERR_INVALID_DEVICE_NAME;
    } else {
        DbDeviceInfoStatic info;
        router->getDeviceInfoStatic(info);
        if (info.mDeviceType != CtiRemoteDevice && info.mDeviceType != CtiTavikRemoteDevice)
            result = CTIERR_OPERATION_NOT_ALLOWED;
        else if (router->pendingRemoteDestinationTransaction() != 0)
            result = CTIERR_REQUEST_ALREADY_PENDING;
    }
    if (result == 0) return router;
    Answer answer;
    answer.mAsyncResp = request.mAsyncResp;
    answer.mTransactionId = request.mTransactionId;
    answer.mCtiRemoteDeviceName = request.mCtiRemoteDeviceName;
    answer.mResult = result;
    output(answer, request.mSenderPid, kNormalPriority);
    return nullptr;
}

void ProcessCTIDeviceLineMgr::ready_CtiDbAddRemoteDestinationReq(SdlSignal& s)
{
    auto& request = static_cast<CtiDbAddRemoteDestinationReq&>(s);
    DeviceEventRouter* router = remoteDestinationRouter<CtiDbAddRemoteDestinationRes>(request);
    if (!router) return;
    mDevicesPendingVerifyList.push_back(request.mCtiRemoteDeviceName);
    router->sendAddToDb(request);
    printSDLTraceInfo(kLevelArbitrary, "ready_CtiDbAddRemoteDestinationReq",
                      "DLM::ready_CtiDbAddRemoteDestinationReq sent to DER: DevName = %s ",
                      request.mCtiRemoteDeviceName.c_str());
}

void ProcessCTIDeviceLineMgr::ready_CtiDbUpdateRemoteDestinationReq(SdlSignal& s)
{
    auto& request = static_cast<CtiDbUpdateRemoteDestinationReq&>(s);
    DeviceEventRouter* router = remoteDestinationRouter<CtiDbUpdateRemoteDestinationRes>(request);
    if (!router) return;
    if (sameNumberIgnoringCase(request.mRemoteDestinationNumber, request.mNewRemoteDestinationNumber)) {
        printSDLTraceInfo(kLevelArbitrary, "In DLM UpdateRD", "RemoteDestinationNumber has not changed");
    } else {
        printSDLTraceInfo(kLevelArbitrary, "In DLM UpdateRD", "RemoteDestinationNumber has changed");
        mDevicesPendingVerifyList.push_back(request.mCtiRemoteDeviceName);
    }
    router->sendUpdateToDb(request);
    printSDLTraceInfo(kLevelArbitrary, "ready_CtiDbUpdateRemoteDestinationReq",
                      "DLM::ready_CtiDbUpdateRemoteDestinationReq sent to DER: DevName = %s ",
                      request.mCtiRemoteDeviceName.c_str());
}

void ProcessCTIDeviceLineMgr::ready_CtiDbRemoveRemoteDestinationReq(SdlSignal& s)
{
    auto& request = static_cast<CtiDbRemoveRemoteDestinationReq&>(s);
    DeviceEventRouter* router = remoteDestinationRouter<CtiDbRemoveRemoteDestinationRes>(request);
    if (!router) return;
    router->sendRemoveToDb(request);
    printSDLTraceInfo(kLevelArbitrary, "ready_CtiDbRemoveRemoteDestinationReq",
                      "DLM::ready_CtiDbRemoveRemoteDestinationReq sent to DER: DevName = %s ",
                      request.mCtiRemoteDeviceName.c_str());
}

void ProcessCTIDeviceLineMgr::ready_CtiDbApplyADRAndQueryRerouteCSSRes(SdlSignal& s)
{
    auto& answer = static_cast<CtiDbApplyADRAndQueryRerouteCSSRes&>(s);
    static constexpr const char* kOp = "ready_CtiDbApplyADRAndQueryRerouteCSSRes";
    const DbApplyADRAndQueryRerouteCSSResMsg& m = answer.varDbApplyADRAndQueryRerouteCSSRes;
    DeviceEventRouter* router = findDeviceEventRouter(m.ctiRemoteDeviceName);
    if (!router) return;
    // A failed query goes to the router too: it ends the pending request at
    // once instead of leaving it to a time-out that may never run.
    if (router->pendingRemoteDestinationTransaction() != 0) {
        if (m.bResult)
            printSDLTraceInfo(kLevelArbitrary, kOp, "pending RD transaction and query for reroute css success trans id=%d",
                              static_cast<int>(m.mTransactionId));
        else
            printSDLTraceError(kOp, "DLM::ready_CtiDbApplyADRAndQueryRerouteCSSRes: db query fail for req id = %d",
                               static_cast<int>(m.mAsyncResp));
        router->verifyRemoteDestinationReachable(answer, m.ctiRemoteDestinationNumber);
        return;
    }
    printSDLTraceError(kOp,
                       "DLM::ready_CtiDbApplyADRAndQueryRerouteCSSRes: no pending RD requests or db query fail for "
                       "req id = %d",
                       static_cast<int>(m.mAsyncResp));
}

// The database's answer to a remote-destination change goes to the
// device's router.
#define DLM_REMOTE_DESTINATION_ANSWER(Kind, Operation)                                                        \
    void ProcessCTIDeviceLineMgr::ready_CtiDb##Kind##RemoteDestinationRes(SdlSignal& s)                       \
    {                                                                                                         \
        auto& answer = static_cast<CtiDb##Kind##RemoteDestinationRes&>(s);                                    \
        static constexpr const char* kOp = "ready_CtiDb" #Kind "RemoteDestinationRes";                        \
        DeviceEventRouter* router = findDeviceEventRouter(answer.mCtiRemoteDeviceName);                       \
        if (!router) {                                                                                        \
            printSDLTraceInfo(kLevelArbitrary, kOp,                                                           \
                              "DLM::ready_CtiDb" #Kind "RemoteDestinationRes: could not find DER for: DevName = %s ", \
                              answer.mCtiRemoteDeviceName.c_str());                                           \
            return;                                                                                           \
        }                                                                                                     \
        router->Operation(answer);                                                                            \
        printSDLTraceInfo(kLevelArbitrary, kOp, "DLM::ready_CtiDb" #Kind "RemoteDestinationRes sent to DER: DevName = %s ", \
                          answer.mCtiRemoteDeviceName.c_str());                                               \
    }

DLM_REMOTE_DESTINATION_ANSWER(Add, addRemoteDestinationRes)
DLM_REMOTE_DESTINATION_ANSWER(Update, updateRemoteDestinationRes)
DLM_REMOTE_DESTINATION_ANSWER(Remove, removeRemoteDestinationRes)

#undef DLM_REMOTE_DESTINATION_ANSWER
