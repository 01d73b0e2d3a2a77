// An application's call and line requests at its opened line: the gate by
// line usage or device type, the gate by state, the checks of single
// members, the forwarding to the station under the line's async id and
// local handle, the refusals answered here, and the station's answers
// handed back with the application's own request id.

#include <array>
#include <string>

#include "server/objects/DeviceLineResults.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "server/lines/LineSignalFields.h"
#include "server/lines/LineTrace.h"
#include "server/lines/ServerOpenedLine.h"
#include "signals/SignalsSupplementaryDigitAnalysis.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLinePark.h"

using namespace linefamily;

namespace {

constexpr uint32_t kArbitrary = linetrace::kArbitrary;
constexpr uint32_t kDoesNotFitLine = 0x8CCC009D;
constexpr uint32_t kDoesNotFitDevice = 0x8CCC0099;
constexpr uint32_t kUnknownCall = 0x8CCC0004;
constexpr uint32_t kCallInUse = 0x8CCC0009;
constexpr uint32_t kDirectedPark = 0x8CCC0080;
constexpr uint32_t kTooManyConsultCalls = 0x8CCC001F;
constexpr uint32_t kTooManyDigits = 0x8CCC0052;
constexpr uint32_t kNodeOutOfService = 0x8CCC001E;
constexpr uint32_t kNoCurrentNode = 0x8CCC0017;
constexpr uint32_t kBargeFeature = 21;
constexpr uint32_t kIntercomUsage = 1;
constexpr uint32_t kMaxConsultCalls = 16;
constexpr int32_t kMaxDigits = 1024;

template <class T>
constexpr uint32_t idOf()
{
    return T::myType.id;
}

// The requests that do not fit a CTI route point or an intercom line.
bool refusedOnRoutePoint(uint32_t id)
{
    static const uint32_t kIds[] = {
        idOf<CtiLineCallTransferSetupReq>(),     idOf<CtiLineCallConferenceSetupReq>(),
        idOf<CtiLineCallTransferCompleteReq>(),  idOf<CtiLineCallConferenceCompleteReq>(),
        idOf<CtiLineCallJoinReq>(),              idOf<CtiLineCallDirectTransferReq>(),
        idOf<CtiLineCallParkReq>(),              idOf<CtiCallStartSendMediaToBIBReq>(),
        idOf<CtiCallStopSendMediaToBIBReq>(),
    };
    for (uint32_t k : kIds)
        if (k == id) return true;
    return false;
}

bool isMediaToBridge(uint32_t id)
{
    return id == idOf<CtiCallStartSendMediaToBIBReq>() || id == idOf<CtiCallStopSendMediaToBIBReq>();
}


}  // namespace

// ---------------------------------------------------------------- gates

uint32_t ServerOpenedLine::gateCode(Gate gate) const
{
    switch (gate) {
    case Gate::None:
        return 0;
    case Gate::Intercom:
        return mDnUsage == kIntercomUsage ? kDoesNotFitLine : 0;
    case Gate::NotIntercom:
        return mDnUsage != kIntercomUsage ? kDoesNotFitLine : 0;
    case Gate::Remote:
        return mDeviceType != CtiRemoteDevice ? kDoesNotFitDevice : 0;
    case Gate::Announcement:
        return mDeviceType != CtiRemoteDevice && mDeviceType != CtiTavikRemoteDevice ? kDoesNotFitDevice : 0;
    }
    return 0;
}

bool ServerOpenedLine::isAllowedOperation(uint32_t signalTypeId, uint32_t& code) const
{
    code = 0;
    if (mDnUsage == kIntercomUsage || mDeviceType == DeviceTapiRoutePoint) {
        if (signalTypeId == idOf<CtiLineCallPickupRequest>() && mDeviceType == DeviceTapiRoutePoint)
            code = kDoesNotFitLine;
        else if (refusedOnRoutePoint(signalTypeId))
            code = mDnUsage == kIntercomUsage ? kDoesNotFitLine : kDoesNotFitDevice;
    } else if (mDeviceType == DeviceTapiPort && isMediaToBridge(signalTypeId)) {
        code = kDoesNotFitLine;
    }
    return code == 0;
}

// ---------------------------------------------------------------- the shared steps

template <class Req, class Res, class Forward>
bool ServerOpenedLine::requestEntry(Req& request, const Row& row, const char* op, const char* signalName,
                                    Forward&& forwardStep)
{
    if (!assertOpenedLine(op)) return false;
    printObjectInfo(op, signalName);
    Req copy(request);
    if (const uint32_t code = gateCode(row.gate)) {
        refuse<Req, Res>(copy, code, row, op);
        return false;
    }
    if (const uint32_t code = requestCode(opCallRequest)) {
        refuse<Req, Res>(copy, code, row, op);
        return false;
    }
    return forwardStep(copy);
}

template <class Req, class Res>
bool ServerOpenedLine::forward(Req& request, uint32_t asyncId, const CCtiApiLineHandle& localHandle, const Row& row,
                               const char* op)
{
    uint32_t code = 0;
    if (row.usageCheck && !isAllowedOperation(Req::myType.id, code)) {
        refuse<Req, Res>(request, code, row, op);
        return false;
    }
    if ((code = callCheck(request)) != 0) {
        refuse<Req, Res>(request, code, row, op);
        return false;
    }
    const CCtiApiLineHandle requestLine = linefields::lineHandle(request);
    linefields::setRequestId(request, asyncId);
    if constexpr (requires { request.mLineHandle; }) request.mLineHandle = localHandle;
    if constexpr (requires { request.mCtiInterface; })
        request.mCtiInterface = mpDeviceLineMgr->process().processId();
    send(request, mStationPid);
    forwardTrace(row.forwardTrace, op, requestLine, asyncId);
    return true;
}

template <class Req, class Res>
void ServerOpenedLine::refuse(const Req& request, uint32_t code, const Row& row, const char* op)
{
    const std::string name = std::string("fail_") + op;
    if (row.refusalTrace == Trace::Named)
        printSDLTraceError(name.c_str(), "OpenedLine App%d|%d - %s, Seq=%d Error=0x%x", mAppLineHandle.mCtiHandlerId,
                           mAppLineHandle.mApiLineId, name.c_str(), linefields::requestId(request), code);
    else if (row.refusalTrace == Trace::Short)
        printSDLTraceError(name.c_str(), "OpenedLine App%d|%d Seq=%d Error=0x%x", mAppLineHandle.mCtiHandlerId,
                           mAppLineHandle.mApiLineId, linefields::requestId(request), code);
    const Res answer = linefields::answerFrom<Res>(request, row.refusalFields, code);
    SdlProcessId to = request.mSenderPid;
    if (row.refusalTo == To::Client) to = mClientPid;
    if constexpr (requires { request.mCtiInterface; })
        if (row.refusalTo == To::Carried) to = request.mCtiInterface;
    send(answer, to);
}

template <class Res>
void ServerOpenedLine::answerEntry(Res& answer, CtiLineRequest& record, const Row& row, const char* op,
                                   const char* signalName)
{
    if (!assertOpenedLine(op)) return;
    if (row.answerObjectTrace) printObjectInfo(op, signalName);
    Res out(answer);
    linefields::setRequestId(out, record.getAppRequestId());
    if constexpr (requires { out.mLineHandle; })
        if (row.restoresLineHandle) out.mLineHandle = record.getAppLineHandle();
    if constexpr (std::is_same_v<Res, CtiLineInfoRes>) leaveOutEndedCalls(out.mLineInfo);
    send(out, mClientPid);
}

void ServerOpenedLine::forwardTrace(ForwardTrace trace, const char* op, const CCtiApiLineHandle& requestLine,
                                    uint32_t asyncId)
{
    if (trace == ForwardTrace::Quiet) return;
    const std::string name = std::string("inService_") + op;
    const std::string filter = mLineFilter.text();
    switch (trace) {
    case ForwardTrace::LocalSeq:
        printSDLTraceInfo(kArbitrary, name.c_str(),
                          "OpenedLine App%d|%d- %s, Filter=%s CTIHandler=%d StationPid =%d|%d|%d Timeout=%d "
                          "LocalSeq=%d",
                          requestLine.mCtiHandlerId, requestLine.mApiLineId, name.c_str(), filter.c_str(),
                          mClientPid.instance(), mStationPid.nodeId(), mStationPid.appId(), mStationPid.instance(),
                          mTimeout, asyncId);
        return;
    case ForwardTrace::WithSeq:
        printSDLTraceInfo(kArbitrary, name.c_str(),
                          "OpenedLine App%d|%d - %s, Filter=%s CTIHandler=%d StationPid =%d|%d|%d Timeout=%d Seq=%d",
                          mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId, name.c_str(), filter.c_str(),
                          mClientPid.instance(), mStationPid.nodeId(), mStationPid.appId(), mStationPid.instance(),
                          mTimeout, asyncId);
        return;
    case ForwardTrace::Plain:
        printSDLTraceInfo(kArbitrary, name.c_str(),
                          "OpenedLine App%d|%d- %s, Filter=%s CTIHandler=%d StationPid =%d|%d|%d Timeout=%d",
                          mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId, name.c_str(), filter.c_str(),
                          mClientPid.instance(), mStationPid.nodeId(), mStationPid.appId(), mStationPid.instance(),
                          mTimeout);
        return;
    case ForwardTrace::Quiet: return;
    }
}

// ---------------------------------------------------------------- checks of single members

uint32_t ServerOpenedLine::callCheck(CtiLineCallParkReq& request)
{
    CCtiApiCtiCallInfo info;
    if (mCallHandleToCtiCallInfo.findValue(request.mCallHandle, info) &&
        (info.bCallIsRemoteInUse || info.mCallWithFeature == kBargeFeature))
        return kCallInUse;
    return request.mCallParkType != CtiCallParkType_NonDirected ? kDirectedPark : 0;
}

uint32_t ServerOpenedLine::callCheck(CtiLineCallJoinReq& request)
{
    return request.mNumConsultCalls > kMaxConsultCalls ? kTooManyConsultCalls : 0;
}

uint32_t ServerOpenedLine::callCheck(CtiLinePlayDTMF& request)
{
    return request.mDtmfList.dtmfListSize > kMaxDigits ? kTooManyDigits : 0;
}

uint32_t ServerOpenedLine::callCheck(CtiLineInfoReq&)
{
    return mpDeviceLineMgr->zqClust().IsNodeInService(mStationPid.nodeId()) ? 0 : kNodeOutOfService;
}

uint32_t ServerOpenedLine::callCheck(CtiLineCloseCallReq& request)
{
    if (!knowsCall(request.mCallHandle)) return kUnknownCall;
    // Later events of the call no longer reach this application.
    closeCallHandle(request.mCallHandle);
    return 0;
}

// ---------------------------------------------------------------- the family

template <class Call>
bool ServerOpenedLine::enterCall(typename Call::Request& request, uint32_t asyncId, const CCtiApiLineHandle& localHandle)
{
    using Req = typename Call::Request;
    using Res = typename Call::Answer;
    constexpr const CallRequest& row = Call::row;
    return requestEntry<Req, Res>(request, row.line, row.entry, Req::myType.name(), [&](Req& copy) {
        return forward<Req, Res>(copy, asyncId, localHandle, row.line, row.entry);
    });
}

template <class Call>
void ServerOpenedLine::answerCall(typename Call::Answer& answer, CtiLineRequest& record)
{
    answerEntry(answer, record, Call::row.line, Call::row.answerEntry, Call::Answer::myType.name());
}

template <class Call>
bool ServerOpenedLine::enterCallFrom(SdlSignal& request, uint32_t asyncId, const CCtiApiLineHandle& localHandle)
{
    return enterCall<Call>(static_cast<typename Call::Request&>(request), asyncId, localHandle);
}

template <class Call>
void ServerOpenedLine::answerCallFrom(SdlSignal& answer, CtiLineRequest& record)
{
    answerCall<Call>(static_cast<typename Call::Answer&>(answer), record);
}

namespace {

// Each call request's entry and answer entry, at its place in kCallRequests.
template <class... Calls, class Make>
constexpr auto entriesOf(CallList<Calls...>, Make make)
{
    return std::array{make(std::type_identity<Calls>{})...};
}

}  // namespace

bool ServerOpenedLine::callRequest(const CallRequest& row, SdlSignal& request, uint32_t asyncId,
                                   const CCtiApiLineHandle& localHandle)
{
    const size_t i = callPlace(row);
    static constexpr auto kEntries = entriesOf(
        CallRequestList{}, []<class Call>(std::type_identity<Call>) { return &ServerOpenedLine::enterCallFrom<Call>; });
    return i < kEntries.size() && (this->*kEntries[i])(request, asyncId, localHandle);
}

void ServerOpenedLine::callAnswer(const CallRequest& row, SdlSignal& answer, CtiLineRequest& record)
{
    const size_t i = callPlace(row);
    static constexpr auto kEntries = entriesOf(
        CallRequestList{}, []<class Call>(std::type_identity<Call>) { return &ServerOpenedLine::answerCallFrom<Call>; });
    if (i < kEntries.size()) (this->*kEntries[i])(answer, record);
}

bool ServerOpenedLine::parkCall(CtiLineCallParkReq& request, uint32_t asyncId, const CCtiApiLineHandle& localHandle)
{
    return enterCall<callrequest::ParkCall>(request, asyncId, localHandle);
}
void ServerOpenedLine::parkCallResp(CtiLineCallParkRes& answer, CtiLineRequest& record)
{
    answerCall<callrequest::ParkCall>(answer, record);
}
bool ServerOpenedLine::unparkCall(CtiLineCallUnParkReq& request, uint32_t asyncId, const CCtiApiLineHandle& localHandle)
{
    return enterCall<callrequest::UnparkCall>(request, asyncId, localHandle);
}
void ServerOpenedLine::unparkCallResp(CtiLineCallUnParkRes& answer, CtiLineRequest& record)
{
    answerCall<callrequest::UnparkCall>(answer, record);
}
bool ServerOpenedLine::playDTMF(CtiLinePlayDTMF& request, uint32_t asyncId, const CCtiApiLineHandle& localHandle)
{
    return enterCall<callrequest::PlayDigits>(request, asyncId, localHandle);
}
void ServerOpenedLine::playDTMFResp(CtiLinePlayDTMFRes& answer, CtiLineRequest& record)
{
    answerCall<callrequest::PlayDigits>(answer, record);
}
bool ServerOpenedLine::setRinger(CtiLineRingerReq& request, uint32_t asyncId, const CCtiApiLineHandle& localHandle)
{
    return enterCall<callrequest::SetRinger>(request, asyncId, localHandle);
}
void ServerOpenedLine::setRingerResp(CtiLineRingerResp& answer, CtiLineRequest& record)
{
    answerCall<callrequest::SetRinger>(answer, record);
}
bool ServerOpenedLine::lineInfo(CtiLineInfoReq& request, uint32_t asyncId, const CCtiApiLineHandle& localHandle)
{
    return enterCall<callrequest::LineInfo>(request, asyncId, localHandle);
}
void ServerOpenedLine::lineInfoResp(CtiLineInfoRes& answer, CtiLineRequest& record)
{
    answerCall<callrequest::LineInfo>(answer, record);
}
bool ServerOpenedLine::pickupCall(CtiLineCallPickupRequest& request, uint32_t asyncId,
                                  const CCtiApiLineHandle& localHandle)
{
    return enterCall<callrequest::PickupCall>(request, asyncId, localHandle);
}
void ServerOpenedLine::pickupCallResp(CtiLineCallPickupResponse& answer, CtiLineRequest& record)
{
    answerCall<callrequest::PickupCall>(answer, record);
}

// The device's router is handed on by the line; the decision rests on the
// device type the opened line keeps.
bool ServerOpenedLine::createPersistentConnection(CtiLineCreatePersistentConnectionReq& request, uint32_t asyncId,
                                                  const CCtiApiLineHandle& localHandle, DeviceEventRouter*)
{
    typedef CtiLineCreatePersistentConnectionReq Req;
    return requestEntry<Req, CtiLineCreatePersistentConnectionRes>(
        request, callrequest::CreatePersistentConnection::row.line, "createPersistentConnection", "CtiLineCreatePersistentConnectionReq",
        [&](Req& copy) {
            return forward<Req, CtiLineCreatePersistentConnectionRes>(copy, asyncId, localHandle,
                                                                      callrequest::CreatePersistentConnection::row.line,
                                                                      "createPersistentConnection");
        });
}

bool ServerOpenedLine::disconnectPersistentConnection(CtiLineDisconnectPersistentConnectionReq& request,
                                                      uint32_t asyncId, const CCtiApiLineHandle& localHandle,
                                                      DeviceEventRouter*)
{
    typedef CtiLineDisconnectPersistentConnectionReq Req;
    return requestEntry<Req, CtiLineDisconnectPersistentConnectionRes>(
        request, callrequest::DisconnectPersistentConnection::row.line, "disconnectPersistentConnection",
        "CtiLineDisconnectPersistentConnectionReq", [&](Req& copy) {
            return forward<Req, CtiLineDisconnectPersistentConnectionRes>(copy, asyncId, localHandle,
                                                                          callrequest::DisconnectPersistentConnection::row.line,
                                                                          "disconnectPersistentConnection");
        });
}

void ServerOpenedLine::createPersistentConnectionResp(CtiLineCreatePersistentConnectionRes& answer,
                                                      CtiLineRequest& record)
{
    answerEntry(answer, record, callrequest::CreatePersistentConnection::row.line, "createPersistentConnectionResp",
                "CtiLineCreatePersistentConnectionRes");
}

void ServerOpenedLine::disconnectPersistentConnectionResp(CtiLineDisconnectPersistentConnectionRes& answer,
                                                          CtiLineRequest& record)
{
    answerEntry(answer, record, callrequest::DisconnectPersistentConnection::row.line, "disconnectPersistentConnectionResp",
                "CtiLineDisconnectPersistentConnectionRes");
}

void ServerOpenedLine::changeIntercomSpeeddialRes(CtiLineChangeIntercomSpeeddialRes& answer, CtiLineRequest& record)
{
    answerEntry(answer, record, callrequest::ChangeIntercomSpeeddial::row.line, "changeIntercomSpeeddialRes",
                "CtiLineChangeIntercomSpeeddialRes");
}

// An empty number goes straight to the station; any other one must pass
// call control's digit analysis first, which answers through the line.
bool ServerOpenedLine::changeIntercomSpeeddialReq(CtiLineChangeIntercomSpeeddialReq& request, uint32_t asyncId,
                                                  const CCtiApiLineHandle&, const std::string& path,
                                                  const std::string& fullyQualifiedDirNum,
                                                  const std::string& partitionSearchSpace, const CtiZqList& nodes)
{
    typedef CtiLineChangeIntercomSpeeddialReq Req;
    typedef CtiLineChangeIntercomSpeeddialRes Res;
    const Row& row = callrequest::ChangeIntercomSpeeddial::row.line;
    return requestEntry<Req, Res>(request, row, "changeIntercomSpeeddialReq", "CtiLineChangeIntercomSpeeddialReq",
                                  [&](Req& copy) {
        if (copy.mIntercomSpeeddial.mSpeeddial.length() == 0) {
            copy.mAsyncResp = asyncId;
            copy.mCtiInterface = mpDeviceLineMgr->process().processId();
            send(copy, mStationPid);
            printSDLTraceInfo(kArbitrary, "changeIntercomSpeeddialReq",
                              "OpenedLine App%d|%d- inService_changeIntercomSpeeddialReq, CTIHandler=%d StationPid "
                              "=%d|%d|%d LocalSeq=%d",
                              copy.mAppLineHandle.mCtiHandlerId, copy.mAppLineHandle.mApiLineId,
                              mClientPid.instance(), mStationPid.nodeId(), mStationPid.appId(),
                              mStationPid.instance(), asyncId);
            return true;
        }
        const SdlNodeId node = nodes.GetCurrentNode();
        if (node == 0) {
            refuse<Req, Res>(copy, kNoCurrentNode, row, "changeIntercomSpeeddialReq");
            return false;
        }
        DaReqMsg m;
        m.ci = 0x8CCC0002;
        m.partitionSearchSpaceInstruction = static_cast<CSSAnalysisInstructions>(1);
        m.requestID = asyncId;
        m.ignoreInt = 0xFFFFFFFF;
        m.overLapFlag = static_cast<OverlapFlag>(1);
        convertDialStringToPtyNumNoUnescape(fullyQualifiedDirNum, m.fullyQualifiedCallingNumber);
        resetCcPtyNum(m.callingNumber, path);
        resetCcPtyNum(m.dialedDigits, copy.mIntercomSpeeddial.mSpeeddial.c_str());
        printSDLTraceInfo(kArbitrary, "inService_changeIntercomSpeeddialReq", "ChangeIntercomSpeeddial to DN=%s",
                          copy.mIntercomSpeeddial.mSpeeddial.c_str());
        m.partitionSearchSpace = partitionSearchSpace.c_str();
        lineforward::SeqNoNode entry;
        entry.dwSequenceNumber = asyncId;
        entry.reqType = lineforward::kIntercomSpeeddialRequest;
        SeldomTables& t = mSeldom.edit();
        t.mDaResP[asyncId].push_back(entry);
        t.mPendingChangeSpeeddialReq.insertKeyAndValue(asyncId, copy);
        printSDLTraceInfo(kArbitrary, "changeIntercomSpeeddialReq",
                          "OpenedLine entries in mDaResPendingList changeIntercomSpeeddialReq=%d",
                          static_cast<int>(t.mDaResP.size()));
        send(DaReq(m), SdlProcessId(node, 100, "Da", 0, 1));
        return true;
    });
}
