// The query process's requests: each copies what it needs out of the
// request, calls the procedures and, where the request expects one, sends
// the answer to its sender.

#include <algorithm>
#include <exception>
#include <iterator>

#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "db/DbTypes.h"
#include "dbaccess/query/DbLinePackets.h"
#include "dbaccess/query/DbQueryProcess.h"
#include "platform/dbl/Connector.h"

namespace {

// The one code this file reports for a failed database call, unless the procedure returns its own.
constexpr uint32_t kDbFailure = CTIERR_UNSPECIFIED;
constexpr const char* kPickupManagerName = "CTIPickupMgr";

// Nothing checks the type here: the cast holds because the state table pairs each handler with the
// id of the signal it expects.
template <class T>
const T& as(const SdlSignal& s)
{
    return static_cast<const T&>(s);
}

// The answer of an add, update or remove of a remote destination.
template <class Answer, class Request>
Answer remoteDestinationAnswer(const Request& request, uint32_t result)
{
    // The request's own identifiers are returned so that the requester can match the answer to
    // what it asked.
    Answer a;
    a.mAsyncResp = request.mAsyncResp;
    a.mTransactionId = request.mTransactionId;
    a.mCtiRemoteDeviceName = request.mCtiRemoteDeviceName;
    a.mResult = result;
    return a;
}

}  // namespace

template <class Build>
void Db::traceDetailed(Build&& build)
{
    // The flag is set before build writes to the stream. The stream belongs to the process, so
    // call this only from its transitions.
    CtiTrace.mSdiTraceDetailed = true;
    build(CtiTrace);
    WriteTraceToFile(CtiTrace);
}

// ---------------------------------------------------------------- lines of a device

void Db::initializing_DbDnReq(SdlSignal& s)
{
    // Answers with line packets, or with DbNoMoreDns when no line was sent. Each answer repeats
    // the request's sequence number and goes out at high priority.
    const DbDnReq& req = as<DbDnReq>(s);
    CtiDbDnResMsg msg;
    auto sendPacket = [&](const CtiDbDnResMsg& packet) {
        CtiDbDnRes res;
        res.mSeqNumb = req.mSeqNumb;
        res.varDbDnRes = packet;
        highPriorityOutput(res, s.mSenderPid);
    };
    try {
        // A request without a name is not looked up, even if it has a pkid; it falls through to
        // DbNoMoreDns.
        if (req.mDeviceName.isEmpty()) {
            appTrace("DID NOT CALL DBProcs::ReadLineInfoByDeviceNameOrPkid -        DEV = %s", req.mDeviceName.c_str());
        } else {
            std::vector<CtiDBLineInfo> lines;
            if (!dbuser.ReadLineInfoByDeviceNameOrPkid(req.mDeviceName, req.mDevicePkid, lines)) {
                // No line has been counted on this path, so the check further down sends
                // DbNoMoreDns after this failure packet.
                msg.mResult = kDbFailure;
                sendPacket(msg);
            } else {
                traceDetailed([&](CtiLogStream& t) {
                    t << "db::ready_DbDnReq" << " dbLineInfoList.size()=" << static_cast<unsigned>(lines.size());
                });
                // Set before paging, so that each packet carries the total. A device without lines
                // produces no packet at all and gets only DbNoMoreDns; otherwise the packet whose
                // more flag is false ends the list.
                msg.mTotalLines = static_cast<uint32_t>(lines.size());
                dbaccess::sendInPackets(lines, msg, [](const CtiDBLineInfo& l) { return l.mLineInfo; }, sendPacket);
            }
        }
        if (msg.mLineInfoSentSoFar == 0) {
            appTrace("RETURNING  DbNoMoreDns -        DEV = %s", req.mDeviceName.c_str());
            DbNoMoreDns end;
            end.mSeqNumb = req.mSeqNumb;
            highPriorityOutput(end, s.mSenderPid);
        }
    } catch (const std::exception&) {
        // msg is declared outside the try so that it can be used here. If packets had already gone
        // out, this one still carries the counts reached by then.
        msg.mResult = kDbFailure;
        sendPacket(msg);
    }
}

void Db::initialized_CtiDbSingleLineInfoFetchReq(SdlSignal& s)
{
    const CtiDbSingleLineInfoFetchReq& req = as<CtiDbSingleLineInfoFetchReq>(s);
    CtiDBLineInfo line;
    // A line that cannot be read sends nothing back; the notice itself is the only sign of
    // success.
    if (!dbuser.ReadSingleLineInfoFromDB(req.mDevNumPlanPkid, line)) return;
    CtiDbChangeLineAddedToDeviceNotify notice;
    notice.mDevicePkid = req.mDevicePkid;
    notice.mDeviceNumPlanPkid = req.mDevNumPlanPkid;
    notice.mSingleLineInfo = line;
    output(notice, s.mSenderPid);
}

// ---------------------------------------------------------------- a device for the cache

void Db::initialized_CtiAddDeviceLineInfoToCacheReq(SdlSignal& s)
{
    // Reads the device, sends it to the cache process and then answers the requester, in that
    // order, so the cache notices are on their way before the requester hears of success.
    const CtiAddDeviceLineInfoToCacheReq& req = as<CtiAddDeviceLineInfoToCacheReq>(s);
    CtiDBDeviceInfo device;
    device.mDBDeviceName = req.mDeviceName;
    DBLTypeUserLocale locale = static_cast<DBLTypeUserLocale>(0);
    CCtiApiPKID cdcPkid, cpcPkid;
    bool intercom = false;
    std::vector<CtiDBLineInfo> deviceLines, profileLines;
    // Starts as failure and becomes 0 only after the last notice, so a failed read or an exception
    // at any step before that is reported as a failure.
    uint32_t result = kDbFailure;
    try {
        // Both reads share this connection. It is released at the end of the try block, before the
        // answer is sent.
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        if (dbuser.ReadDeviceAndLineInfoByDeviceName(req.mDeviceName, device, locale, cdcPkid, cpcPkid, intercom,
                                                     deviceLines, profileLines, connector)) {
            appTrace("ReadDevAndLineInfoByDeviceName - name=%s, devPKID=%s, local=%d, cdc=%s, devcpc=%s, icom=%d",
                     device.mDBDeviceName.c_str(), device.mDBpkID.c_str(), static_cast<int>(locale), cdcPkid.c_str(),
                     cpcPkid.c_str(), intercom ? 1 : 0);
            std::vector<CtiDBRemoteDestinationInfo> destinations;
            dbuser.ReadDeviceRdInfoByDevicePkidFromDB(device.mDBpkID, destinations, connector);
            // The reason here is not a login or logout, so profile lines go out marked as ordinary
            // Lines. The device's notices go before its destinations, which name the device only
            // by its pkid.
            sendDeviceLineAndProfileLineInfoUpdateCacheNotify(profileLines, deviceLines, device, locale, cdcPkid,
                                                              cpcPkid, CtiAddToCache_AcquiredByApplication);
            if (!destinations.empty()) sendDbRdFetchEvent(destinations, device.mDBpkID);
            result = 0;
        }
    } catch (const std::exception& e) {
        // The connection could not be had: the read failed.
        traceDetailed([&](CtiLogStream& t) { t << "Db::initialized_CtiAddDeviceLineInfoToCacheReq - " << e.what(); });
    }
    // The requester is answered on each path. The name and group come from the request; the pkid
    // and the intercom flag are filled in only after a successful read.
    CtiAddDeviceLineInfoToCacheRes res;
    res.mDeviceName = req.mDeviceName;
    res.mDeviceGroup = req.mDeviceGroup;
    if (result == 0) {
        res.mDevicePkid = device.mDBpkID;
        res.mbInt = intercom;
    }
    res.mResult = result;
    output(res, s.mSenderPid);
}

// ---------------------------------------------------------------- park numbers

bool Db::refreshParkNumbers()
{
    // Cleared before the read: a change flagged while it runs is read next time.
    if (!mbFetchParkDN.exchange(false, std::memory_order_acq_rel)) return true;
    // The old list is dropped before the read, so a failure leaves it empty and no outdated
    // numbers are served.
    mParkInfo.clear();
    std::list<ParkDNInfo> parks;
    int32_t count = 0;
    if (!dbuser.ReadCallParkRec(parks, count)) {
        // The read stays due, and the next park request tries again. After a success the list is
        // served from memory until requestParkNumberRead() sets the flag.
        mbFetchParkDN.store(true, std::memory_order_release);
        appTrace("ProcessCTIDatabase::initializing_CtiCallParkRetrieveParkDNReq(): ReadCallParkRec FAILED");
        return false;
    }
    for (const ParkDNInfo& p : parks)
        mParkInfo.push_back({p.nodeId, p.parkDN.c_str(), p.partition.c_str(), p.uniqueIdentifiers});
    return true;
}

void Db::initializing_CtiCallParkRetrieveParkDNReq(SdlSignal& s)
{
    if (!refreshParkNumbers()) {
        // The empty list makes a single page that carries the error, so the requester is not left
        // waiting.
        dbaccess::sendParkPages(*this, s, {}, kDbFailure);
        return;
    }
    dbaccess::sendParkPages(*this, s, mParkInfo, 0);
}

// ---------------------------------------------------------------- remote destinations

void Db::initialized_CtiDbAddRemoteDestinationReq(SdlSignal& s)
{
    // Adds a destination or, if a profile already has it, associates that one with the remote
    // device. Only a failure is answered from here.
    const CtiDbAddRemoteDestinationReq& req = as<CtiDbAddRemoteDestinationReq>(s);
    CtiDbAddRemoteDestinationMsg msg = req;
    uint32_t check = kDbFailure;
    const bool ofProfile = dbuser.CheckIfRemoteDestinationIsAssosciatedWithRDP(msg, check);
    // A destination of a profile with a check result other than duplicate is associated. One that
    // belongs to no profile, or that is a duplicate, goes to the ordinary add, whose result is
    // then reported.
    const uint32_t result = ofProfile && check != CTIERR_REMOTE_DESTINATION_DUPLICATE
                                ? dbuser.AssociateRemoteDestinationToCtiRemoteDevice(msg)
                                : dbuser.AddRemoteDestination(msg);
    if (result != 0) output(remoteDestinationAnswer<CtiDbAddRemoteDestinationRes>(req, result), s.mSenderPid);
}

void Db::initialized_CtiDbUpdateRemoteDestinationReq(SdlSignal& s)
{
    const CtiDbUpdateRemoteDestinationReq& req = as<CtiDbUpdateRemoteDestinationReq>(s);
    CtiDbUpdateRemoteDestinationMsg msg = req;
    // This has to run before the update: once the row is written it would match the request, and
    // each update would look unchanged. A request that sets the active flag skips the comparison
    // and counts as a change.
    const bool unchanged = !msg.mIsActiveRd && dbuser.CheckIfDuplicateUpdateRemoteDestinationRequest(msg);
    const uint32_t result = dbuser.UpdateRemoteDestination(msg);
    // A successful update that changed something gets no answer here. One that changed nothing is
    // answered with 0, and a failed one with its error.
    if (unchanged || result != 0)
        output(remoteDestinationAnswer<CtiDbUpdateRemoteDestinationRes>(req, result), s.mSenderPid);
}

void Db::initialized_CtiDbRemoveRemoteDestinationReq(SdlSignal& s)
{
    const CtiDbRemoveRemoteDestinationReq& req = as<CtiDbRemoveRemoteDestinationReq>(s);
    CtiDbRemoveRemoteDestinationMsg msg = req;
    // Unlike add and update, a removal is answered whether it succeeds or fails.
    output(remoteDestinationAnswer<CtiDbRemoveRemoteDestinationRes>(req, dbuser.RemoveRemoteDestination(msg)),
           s.mSenderPid);
}

void Db::initializing_CtiDbResetIsActiveRdInd(SdlSignal& s)
{
    // An indication, not a request: nothing is sent back and the outcome is not reported.
    CtiDbResetIsActiveRdMsg msg = as<CtiDbResetIsActiveRdInd>(s);
    dbuser.ResetIsActiveRd(msg);
}

void Db::initialized_CtiDbApplyADRAndQueryRerouteCSSReq(SdlSignal& s)
{
    const DbApplyADRAndQueryRerouteCSSMsg& req = as<CtiDbApplyADRAndQueryRerouteCSSReq>(s).varDbApplyADRAndQueryRerouteCSSReq;
    traceDetailed([&](CtiLogStream& t) {
        t << "db::initialized_CtiDbApplyADRAndQueryRerouteCSSReq red id=" << static_cast<int>(req.mAsyncResp)
          << "trans id = " << static_cast<unsigned>(req.mTransactionId) << "device=" << req.ctiRemoteDeviceName.c_str();
    });
    CCtiApiPKID css;
    // The outcome is kept for bResult, since the answer goes out whether or not the read
    // succeeded.
    const bool read = dbuser.queryRerouteCSSFromDb(req.ctiRemoteDeviceName, css);
    traceDetailed([&](CtiLogStream& t) {
        t << "db::initialized_CtiDbApplyADRAndQueryRerouteCSSReq rerouteCSS=" << css.c_str() << " for device="
          << req.ctiRemoteDeviceName.c_str();
    });
    CtiDbApplyADRAndQueryRerouteCSSRes res;
    DbApplyADRAndQueryRerouteCSSResMsg& answer = res.varDbApplyADRAndQueryRerouteCSSRes;
    // Copies the request's part of the answer in one step, so the requester gets its identifiers
    // and device name back; the two fields set next belong to the answer alone.
    static_cast<DbApplyADRAndQueryRerouteCSSMsg&>(answer) = req;
    answer.rerouteCSS = css;
    answer.bResult = read;
    output(res, s.mSenderPid);
}

// ---------------------------------------------------------------- forwarding

void Db::initialized_CtiDbQueryCFWCSSReq(SdlSignal& s)
{
    const DbQueryCFWCSSMsg request = as<CtiDbQueryCFWCSSReq>(s).varDbQueryCFWCSSReq;
    appTrace("DbQueryCFWCSSMsg.LocalHandle = %ld | %ld ", static_cast<long>(request.mLocalLineHandle.ctiHandlerId()),
             static_cast<long>(request.mLocalLineHandle.lineId()));
    CtiDbQueryCFWCSSRes res;
    DbQueryCFWCSSResMsg& answer = res.varDbQueryCFWCSSRes;
    // The result goes straight into the answer. If the query fails, the activation policy is set
    // to 0, and the answer is still sent.
    if (dbuser.QueryCFWCSS(request, answer))
        appTrace("DbQueryCFWCSSResMsg.LocalHandle = %ld | %ld , cfaCss=%s, cfasCss=%s, activationPolicy=%d, "
                 "linePkid=%s",
                 static_cast<long>(answer.mLocalLineHandle.ctiHandlerId()), static_cast<long>(answer.mLocalLineHandle.lineId()),
                 answer.FWDCSS.c_str(), answer.FWDsCSS.c_str(), static_cast<int>(answer.tkCFACSSActivationPolicy),
                 answer.LinePkid.c_str());
    else
        answer.tkCFACSSActivationPolicy = 0;
    output(res, s.mSenderPid);
}

void Db::initialized_DbFwdUpdtReq(SdlSignal& s)
{
    // The request is copied into a member, which is reused by the next forward update; that works
    // because requests are handled one at a time.
    dbFwdUpdt = as<DbFwdUpdtReq>(s);
    // The line answers its application once the write is done: a write that
    // finds no row is no forward.
    DbFwdUpdtRes answer;
    // The party number of the request comes back as the sequence number, by which the line finds
    // the update it is waiting for.
    answer.mSequenceNumber = dbFwdUpdt.ssParty;
    answer.mResult = dbuser.updateForwardRecord(dbFwdUpdt) ? 0 : kDbFailure;
    output(answer, s.mSenderPid);
}

void Db::initialized_DbVoiceMailUpdtReq(SdlSignal& s)
{
    // The message-waiting state is written without an answer, so the sender does not learn whether
    // it worked.
    dbVoiceMailUpdtReq = as<DbVoiceMailUpdtReq>(s);
    dbuser.UpdateMWRecord(dbVoiceMailUpdtReq.partition, dbVoiceMailUpdtReq.path,
                          static_cast<int>(dbVoiceMailUpdtReq.stateFlag));
}

// ---------------------------------------------------------------- certificate logins

uint32_t Db::loginHistoryResult(const CtiDbVerifyUserLoginHistoryMsg& msg)
{
    // The order of checks decides the code returned. A valid certificate is refused only if
    // compromised. An invalid one passes only if it is third-party and can be recorded; the
    // compromise check is not made for it. Both paths then need the login history check, and 0
    // means that all of it passed.
    if (dbuser.CheckValidityOfCertificate(msg)) {
        if (dbuser.CheckIfCertCompromised(msg)) return kCtiLoginCertCompromised;
    } else {
        if (!msg.mIsThirdPartyCert) return kCtiLoginCertNotValid;
        if (!dbuser.insertQLMXtableForThirdPartyCert(msg)) return kCtiLoginThirdPartyNotRecorded;
    }
    return dbuser.VerifyUserLoginHistory(msg) ? 0 : kCtiLoginHistoryRefused;
}

void Db::initialized_CtiDbVerifyUserLoginHistory(SdlSignal& s)
{
    const CtiDbVerifyUserLoginHistoryMsg msg = as<CtiDbVerifyUserLoginHistory>(s).varDbVerifyUserLoginHistory;
    CtiDbVerifyUserLoginHistoryRes res;
    res.mInstanceId = msg.mInstanceId;
    // The answer goes out for a refusal too, with the instance id that tells the requester which
    // login it concerns.
    res.mResult = loginHistoryResult(msg);
    output(res, s.mSenderPid);
}

void Db::initialized_CtiResetNodeIDandState(SdlSignal& s)
{
    const CtiResetNodeIDandStateMsg msg = as<CtiResetNodeIDandState>(s).varResetNodeIDandState;
    // After a restart of CTI the reset goes by node id alone; otherwise the whole message is
    // passed to the other overload. Neither case is answered.
    if (msg.mCTIRestart)
        dbuser.ResetNodeIDandState(static_cast<int32_t>(msg.mNodeId));
    else
        dbuser.ResetNodeIDandState(msg);
}

// ---------------------------------------------------------------- bridges and pickup groups

void Db::initializing_DbBridgeInfoReq(SdlSignal& s)
{
    const DbBridgeInfoReq& req = as<DbBridgeInfoReq>(s);
    // Both start at 0, so the answer has defined values even if the lookup fills in nothing.
    unsigned long ports = 0;
    DeviceType type = 0;
    const bool found = dbuser.getBridgeInfo(req.mDeviceName, ports, type);
    DbBridgeInfoRes res;
    res.mAsyncResp = req.mSeqNumb;
    res.mNumPorts = static_cast<CTI_ULONG>(ports);
    res.mDeviceType = type;
    res.mDeviceName = req.mDeviceName;
    // Here 1 means found and 0 not found, the reverse of the other answers in this file, where 0
    // is success.
    res.mResult = found ? 1 : 0;
    output(res, s.mSenderPid);
}

void Db::initialized_DbPickupGroupUpdtReq(SdlSignal& s)
{
    DbPickupGroupUpdtRes res;
    // The request is copied into the answer first, and the procedure then works on the answer
    // itself, so whatever it changes there is sent as well.
    static_cast<DbPickupGroupUpdtMsg&>(res) = as<DbPickupGroupUpdtReq>(s);
    const bool written = dbuser.UpdatePickupGroupSubscription(res);
    res.mResult = written ? 0 : CTIERR_PICKUP_GROUP_UPDATE_FAILED;
    appTrace("initialized_DbPickupGroupUpdtReq updatePickupGroupSubbscription returned %d ", written ? 1 : 0);
    // The answer goes to the pickup manager by name, whichever process sent the request.
    output(res, SdlProcessId(kPickupManagerName));
}
