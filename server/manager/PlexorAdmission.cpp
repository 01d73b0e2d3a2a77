// Provider init and open: the connection's session process, the login it
// queues, and the clean-up that forgets a connection and closes it.

#include <algorithm>
#include <cwchar>

#include "Sdl/net/SdlNetSignals.h"
#include "db/MmmanService.h"
#include "server/base/ServerTrace.h"
#include "server/manager/CtiHandlerFactory.h"
#include "server/manager/Plexor.h"
#include "signals/SignalsPlxrProvider.h"

using namespace plexor_manager;
using server::kTraceDetailed;
using server::kTraceError;
using server::trace;

namespace {
constexpr uint32_t kNameBytesLimit = kMaxNameChars;
constexpr uint32_t kLoginUnitsKept = 128;

void traceNames(const char* method, const FrameView& frame, uint32_t applicationAt)
{
    const std::string provider = frame.text(at::kProviderName, kNameBytesLimit);
    const std::string application = frame.text(applicationAt, kNameBytesLimit);
    if (!provider.empty()) trace(kTraceDetailed, "%s: ProviderName=%s", method, provider.c_str());
    if (!application.empty()) trace(kTraceDetailed, "%s: applicationName=%s", method, application.c_str());
}
}  // namespace

CtiConnectionInfo* Plexor::requestingConnection(const CCtiConnectionHandle& handle, const char* method,
                                                const char* received, Family& family)
{
    CtiConnectionInfo* info = mCtiConnections.find(handle, &family);
    trace(info ? kTraceDetailed : kTraceError, "%s - %s", method, info ? received : "Unknown connection");
    return info;
}

// Refused only when the count, the requester included, is above the limit.
bool Plexor::refusedOverLimit(const CCtiConnectionHandle& handle, uint32_t requestId, const char* text)
{
    if (mCtiConnections.size() <= MmmanService::getMaxCTIConnections()) return false;
    raiseLimitAlarm();
    generateQBEFailureResponse(handle, requestId, code::kMaxProviders, text);
    return true;
}

SdlProcessId Plexor::createSession(const CtiConnectionInfo& info, Family family)
{
    CtiHandlerCreateArgs args;
    args.parent = processId();
    args.connHandle = info.mConnHandle;
    args.peerIpAddr = info.mPeerIpAddr;
    args.ipv6 = family == kFamilyV6;
    args.peerPort = info.mPeerPort;
    args.socketPid = info.mConnHandle.mConnectionPid;
    args.listenPort = info.mListenPort;
    args.tls = info.mTls;
    args.instanceId = info.mInstanceId;
    args.cipher = info.mCipher;
    args.x509Name = info.mX509Name;
    args.peerCert = info.mX509peerCert;
    auto it = mInstanceIdtoReconnectRetryCount.find(upperAscii(info.mInstanceId));
    args.reconnectRetryCount = it == mInstanceIdtoReconnectRetryCount.end() ? 0 : it->second;
    // The session starts from the manager's view of the call-control nodes.
    args.zqList = mZQList;
    args.ctiList = mCTIListShare;
    return createRegisteredProcess(kCtiHandlerTypeName, args);
}

void Plexor::processProviderInitRequest(const CCtiConnectionHandle& handle, const FrameView& frame)
{
    static constexpr const char* kMethod = "Plexor::providerInitRequest()";
    Family family = kFamilyV4;
    CtiConnectionInfo* info = requestingConnection(handle, kMethod, "PROVIDER_INIT_REQUEST received", family);
    if (!info) return;
    const uint32_t requestId = frame.requestId();
    if (frame.version() < kInitRequiredFrom) {
        if (validateAndHandleQbeMessage(frame, handle, requestId) != 0) return;
        traceNames("Plexor::processProviderInitRequest()", frame, at::kInitApplicationName);
        generateQBEFailureResponse(handle, requestId, code::kIllegalHeader, "Invalid PDU for Protocol Version");
        cleanupProviderInfo(handle);
        return;
    }
    if (refusedOverLimit(handle, requestId, "Maximum number of CTI providers reached -- provider Init rejected"))
        return;
    if (!info->mCtiHandlerPid.isNull()) {
        generateQBEFailureResponse(handle, requestId, code::kAlreadyInit, "Provider already Init -- message rejected");
        return;
    }
    trace(kTraceDetailed, "%s: X509Name=%s", kMethod, info->mX509Name.c_str());
    const SdlProcessId session = createSession(*info, family);
    if (session.isNull()) {
        generateQBEFailureResponse(handle, requestId, code::kHandlerNotCreated,
                                   "CTIHandler process creation failed -- Provider Init request rejected");
        return;
    }
    info->mCtiHandlerPid = session;
    forwardFrame(session, frame);
    trace(kTraceDetailed, "%s - Provider Initiated", kMethod);
}

void Plexor::processProviderOpenRequest(const CCtiConnectionHandle& handle, const FrameView& frame)
{
    static constexpr const char* kMethod = "Plexor::providerOpenRequest()";
    Family family = kFamilyV4;
    CtiConnectionInfo* info = requestingConnection(handle, kMethod, "PROVIDER_OPEN_REQUEST received", family);
    if (!info) return;
    // From now on it is never closed to make room for a newcomer.
    mCtiConnections.openArrived(handle);
    const uint32_t requestId = frame.requestId();
    if (refusedOverLimit(handle, requestId, "Maximum number of CTI providers reached -- provider open rejected"))
        return;
    if (info->mCtiHandlerPid.isNull() && frame.version() >= kInitRequiredFrom) {
        if (validateAndHandleQbeMessage(frame, handle, requestId) != 0) return;
        traceNames("Plexor::processProviderOpenRequest()", frame, at::kOpenApplicationName);
        generateQBEFailureResponse(handle, requestId, code::kInitNotDone, "Provider Init is not done -- Open rejected");
        cleanupProviderInfo(handle);
        return;
    }
    if (frame.checkReference(frame.word(at::kLoginName), frame.word(at::kLoginNameSize)) != 0) {
        generateQBEFailureResponse(handle, requestId, code::kIllegalFormat, "Illegal Message Format");
        return;
    }
    SdlProcessId session = info->mCtiHandlerPid;
    if (session.isNull()) {
        trace(kTraceDetailed, "%s: X509Name=%s", kMethod, info->mX509Name.c_str());
        session = createSession(*info, family);
        if (session.isNull()) {
            generateQBEFailureResponse(handle, requestId, code::kHandlerNotCreated,
                                       "CTIHandler process creation failed -- provider open request rejected");
            return;
        }
    }
    info->mCtiHandlerPid = session;
    recordLogin(*info, frame);
    forwardFrame(session, frame);
    trace(kTraceDetailed, "%s - Provider Open Initiated", kMethod);
    queueLogin(*info, family);
}

// The login's priority, type and, for a name-and-password login, its name.
void Plexor::recordLogin(CtiConnectionInfo& info, const FrameView& frame)
{
    info.mPriority = frame.word(at::kLoginPriority);
    info.mAuthType = frame.version() < kAuthTypeFrom ? AuthType_UserName
                                                      : static_cast<CtiAuthenticationType>(frame.word(at::kAuthType));
    info.mLoginUserId.clear();
    if (info.mAuthType != AuthType_UserName) return;
    const uint32_t offset = frame.word(at::kLoginName), size = frame.word(at::kLoginNameSize);
    const uint32_t units = frame.word(at::kLoginNameUnits);
    if (units > kMaxLoginUnits || size == 0) return;
    std::wstring name;
    for (uint32_t i = 0; i < units && i < kLoginUnitsKept && 2 * i + 1 < size; ++i) {
        const uint32_t unitAt = offset + 2 * i;
        if (unitAt + 1 >= frame.length()) break;
        const wchar_t unit = static_cast<wchar_t>(frame.bytes()[unitAt] | frame.bytes()[unitAt + 1] << 8);
        if (unit == 0) break;
        name.push_back(unit);
    }
    info.mLoginUserId = std::move(name);
}

void Plexor::queueLogin(const CtiConnectionInfo& info, Family family)
{
    mPendingLoginsQueue.add({info.mConnHandle, info.mConnectionId}, info.mPriority, family);
    const HandleText h(info.mConnHandle);
    trace(kTraceDetailed, "Plexor::providerOpenRequest(): Login Queued -- TcpHandle=[%d:%d:%d:%d]  Connection Id=%u  "
                          "Priority=%u  Login queue entries=%zu  Logins In Progress=%zu",
          h.node, h.app, h.number, h.instance, info.mConnectionId, info.mPriority, mPendingLoginsQueue.length(),
          mLoginsInProgress.size());
    if (activeTimer(mThrottlingTimer)) return;
    startTimer(mThrottlingTimer, static_cast<long>(mSdlClockResolutionMSec));
    trace(kTraceDetailed, "MX_DEBUG: Plexor: Login throttling timer started for %u milliseconds",
          mSdlClockResolutionMSec);
}

void Plexor::forgetSession(const CCtiConnectionHandle& handle, const SdlProcessId& session)
{
    auto named = mHandleToUserName.find(handle);
    const std::wstring name = named == mHandleToUserName.end() ? std::wstring() : named->second;
    auto it = mUserNameToCtiHandlerPids.find(name);
    if (it != mUserNameToCtiHandlerPids.end())
        it->second.erase(std::remove(it->second.begin(), it->second.end(), session), it->second.end());
    mHandleToUserName.eraseIt(handle);
}

void Plexor::cleanupProviderInfo(const CCtiConnectionHandle& handle)
{
    const CtiConnectionInfo* info = mCtiConnections.find(handle);
    if (!info) {
        trace(kTraceDetailed, "Plexor::CleanupProviderInfo() - connections=%zu", mCtiConnections.size());
        return;
    }
    stopNotificationTimer(info->mCtiHandlerPid);
    forgetSession(handle, info->mCtiHandlerPid);
    mCtiConnections.remove(handle);
    mLoginsInProgress.remove(handle);
    output(SdlCloseReq(), handle.mConnectionPid, kNormalPriority);
    trace(kTraceError, "Plexor::CleanupProviderInfo() - Provider has been closed");
    MmmanService::PlxrstatsUpdate(kConnectionsCounter, MmmanService::DECREMENT, "", 1);
}

void Plexor::ready_CtiQbeProviderClosing(SdlSignal& s)
{
    cleanupProviderInfo(static_cast<const CtiQbeProviderClosing&>(s).mConnHandle);
}
