// The line's call forward and message waiting: the relays to the
// application's opened line, the forward-all search spaces read once from
// the database (a set-forward waits for them), digit analysis's answers,
// call control's forward changes and the database's line changes.

#include <algorithm>

#include "Sdl/runtime/SdlProcessBase.h"
#include "server/lines/LineTrace.h"
#include "server/lines/ServerLine.h"
#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbWorker.h"
#include "signals/SignalsSupplementaryDigitAnalysis.h"
#include "signals/SignalsSupplementaryManager.h"

using namespace lineforward;

namespace {

// Passes forward and message waiting requests to the application's opened line and brings the
// answers back to it. Requests are checked for state, matched to an opened line and filed under a
// fresh id; later answers find the record by that id and remove it once the exchange is done. A
// set-forward also needs search spaces from the database, so the first one is parked in a single
// slot until updateFwdCSS releases it. The key lookup made at open uses the same query and answer
// types, and a flag tells the two answers apart. Destinations and search spaces are cached in the
// line, renewed by notices and read through forwardInfo or getCFWDInfo.
constexpr uint32_t kArbitrary = linetrace::kArbitrary;
// Answers a set-forward that arrives while another still occupies the single parking slot.
constexpr uint32_t kAlreadyWaiting = 0x8CCC0073;
// Answers a set-forward whose entry count is negative or above kCtiForwardEntries.
constexpr uint32_t kNotForwardAll = 0x8CCC00C9;

// The response type is named by the caller and the request type deduced. It works for any pair
// with these field names; other response fields keep their defaults.
template <class Res, class Req>
void answerAt(SdlProcessBase& process, const Req& request, uint32_t result)
{
    Res answer;
    answer.mAsyncResp = request.mAsyncResp;
    answer.mResult = result;
    answer.mLineHandle = request.mLineHandle;
    process.output(answer, request.mSenderPid, kNormalPriority);
}

}  // namespace

// Built afresh at each call from the line's current fields. updateFwdCSS relies on this: it stores
// the new search spaces first and then calls here for the parked request.
lineforward::LineCallForwardInfo ServerLine::forwardInfo() const
{
    lineforward::LineCallForwardInfo i;
    i.mFullyQualifiedDirNum = fullyQualifiedDirNum();
    i.mPath = path();
    i.mPartition = mPartition.c_str();
    i.mPartitionSearchSpace = mPartitionSearchSpace.str();
    i.mFWDAllCSS = mCFWACSS.c_str();
    i.mFWDAllsCSS = mCFWAsCSS.c_str();
    i.mtkCFACSSActivationPolicy = mtkCFACSSActivationPolicy;
    i.mDirectoryNumber = mDirectoryNumber.c_str();
    return i;
}

// ---------------------------------------------------------------- set forward

uint32_t ServerLine::setCFWD(CtiLineSetForwardReq& request, const CtiZqList& nodes)
{
    if (!assertLine("setCFWD")) return 0;
    printObjectInfo("setCFWD", "CtiLineSetForwardReq");
    updateSignalTagUserInfo();
    issueCorrelationTagMap(request);
    // The lambda runs when the line's state does not admit the operation, so a refused application
    // still gets an answer.
    if (!admits(opSetCFWD, "setCFWD", [&] { answerAt<CtiLineSetForwardRes>(*mProcess, request, kOutOfService); }))
        return 0;
    // The id is that of the filed record, also when the request is only parked, and 0 when nothing
    // was filed.
    const uint32_t id = star_setCFWD(request, nodes);
    printObjectInfo("star_setCFWD", "CtiLineSetForwardReq");
    return id;
}

// Ends in one of three ways: refused with an answer and 0, parked until the search spaces arrive,
// or handed to the opened line. Refusals come before any id is taken or query sent.
uint32_t ServerLine::star_setCFWD(CtiLineSetForwardReq& request, const CtiZqList& nodes)
{
    typedef CtiLineSetForwardRes Res;
    const CCtiApiLineHandle& handle = request.mLineHandle;
    ServerOpenedLine* app = openedLine(handle);
    if (!app) {
        answerAt<Res>(*mProcess, request, kNotOpen);
        printSDLTraceInfo(kArbitrary, "star_setCFWD", "couldn't find OpenLine with AppLineHandle:%d|%d",
                          handle.mCtiHandlerId, handle.mApiLineId);
        return 0;
    }
    // A request holds three entries at most; a count outside them names none.
    if (request.mlength < 0 || request.mlength > static_cast<int32_t>(kCtiForwardEntries)) {
        answerAt<Res>(*mProcess, request, kNotForwardAll);
        printSDLTraceError("star_setCFWD", "forward entries=%d in request of AppLineHandle:%d|%d",
                           static_cast<int>(request.mlength), handle.mCtiHandlerId, handle.mApiLineId);
        return 0;
    }
    // There is one slot for the whole line, so a second set-forward is refused even when it comes
    // from another application.
    if (bPendingSetForwardRequest) {
        answerAt<Res>(*mProcess, request, kAlreadyWaiting);
        printSDLTraceInfo(kArbitrary, "star_setCFWD", "there is already one pending request:%d|%d",
                          handle.mCtiHandlerId, handle.mApiLineId);
        return 0;
    }
    // The fetch sets bOutstandingCFWCSSReq, so the request that triggers it is itself parked by
    // the test below. Later ones skip the query once an answer has cleared mbFetchCFwdCSS.
    if (mbFetchCFwdCSS) fetchFwdCSSFromDb("");
    // Taken before the choice to park, because a parked request keeps this id and goes on under it
    // later.
    const uint32_t asyncId = getNextAsyncID();
    if (bOutstandingCFWCSSReq) {
        // Filed already while parked, so the release needs no new record and the id returned now
        // stays valid.
        fileRequest(CtiLineSetForwardReq::myType.id, *app, request.mAsyncResp, asyncId);
        printSDLTraceInfo(kArbitrary, "star_setCFWD", "Pending request to OpenLine with AppLineHandle:%d|%d",
                          handle.mCtiHandlerId, handle.mApiLineId);
        bPendingSetForwardRequest = true;
        // A copy is kept because the request is only a reference to the caller's signal, and the
        // answer comes in a later call.
        mPendingSetForwardDestRequest = std::make_unique<SetForwardDestReq>();
        SetForwardDestReq& p = *mPendingSetForwardDestRequest;
        p.mAppRequestId = request.mAsyncResp;
        p.mLocalRequestId = asyncId;
        p.mLength = static_cast<uint32_t>(request.mlength);
        // The range check above holds the length between 0 and kCtiForwardEntries, so the copy
        // stays inside the arrays. Without it a length of -1 would have become 4294967295 in the
        // cast.
        std::copy_n(request.mForwardInfo.entry, p.mLength, p.mForwardInfo.entry);
        p.mLineHandle = handle;
        return asyncId;
    }
    // A false return means there is no exchange to follow, so nothing is filed.
    if (!app->setCFWD(request, asyncId, nodes, forwardInfo())) return 0;
    // The record lets daRes and dbFwdUpdtRes find the application from the id alone.
    fileRequest(CtiLineSetForwardReq::myType.id, *app, request.mAsyncResp, asyncId);
    printSDLTraceInfo(kArbitrary, "star_setCFWD", "Sent request to OpenLine with AppLineHandle:%d|%d",
                      handle.mCtiHandlerId, handle.mApiLineId);
    return asyncId;
}

// An empty key asks for the row by path and partition; otherwise the key alone selects it.
void ServerLine::queryRow(const std::string& pkid)
{
    CtiDbQueryCFWCSSReq query;
    DbQueryCFWCSSMsg& m = query.varDbQueryCFWCSSReq;
    if (pkid.empty()) {
        m.dn = path();
        m.dnPartition = mPartition.c_str();
    } else {
        m.szPkid = pkid.c_str();
    }
    // The answer carries this handle back, naming the line it belongs to.
    m.mLocalLineHandle = mLocalHandle;
    mProcess->output(query, SdlProcessId("CTIDbAccess"), kNormalPriority);
}

void ServerLine::fetchFwdCSSFromDb(const std::string& pkid)
{
    queryRow(pkid);
    // While this is set, set-forwards are parked instead of passed on.
    bOutstandingCFWCSSReq = true;
}

// The database's notices about the line's row name it by its key: a line
// learns the key when it is open, not only from its first set-forward.
void ServerLine::askForKey()
{
    // A known key needs no query, and a second question would bring a second answer that
    // updateFwdCSS could not tell from a set-forward's.
    if (!mPKID.isEmpty() || mbKeyLookupOutstanding) return;
    queryRow("");
    // The answer has the same type as the search spaces' answer, so this flag is the only sign of
    // which question it settles.
    mbKeyLookupOutstanding = true;
}

// The search spaces' answer releases the set-forward that waited for them.
void ServerLine::updateFwdCSS(CtiDbQueryCFWCSSRes& answer)
{
    const DbQueryCFWCSSResMsg& a = answer.varDbQueryCFWCSSRes;
    if (mbKeyLookupOutstanding) {
        // The open's question, asked before any set-forward's: its key only.
        mbKeyLookupOutstanding = false;
        // Only the key is taken here. The search spaces in the answer are passed over and
        // mbFetchCFwdCSS stays as it was, so the first set-forward still asks for them.
        if (a.bResult && !a.LinePkid.isEmpty()) mPKID = a.LinePkid;
        printSDLTraceInfo(kArbitrary, "updateFwdCSS", "line key of localLineHandle:%d|%d %s: %s",
                          a.mLocalLineHandle.mCtiHandlerId, a.mLocalLineHandle.mApiLineId,
                          a.bResult ? "found" : "not found", mPKID.c_str());
        return;
    }
    if (!a.bResult) {
        printSDLTraceInfo(kArbitrary, "updateFwdCSS",
                          "CtiDbQueryCFWCSSReq failed for localLineHandle:%d|%d, Do not save CFWCSSinfo",
                          a.mLocalLineHandle.mCtiHandlerId, a.mLocalLineHandle.mApiLineId);
        bOutstandingCFWCSSReq = false;
        return;
    }
    // Must be stored before the parked request is released below, since forwardInfo reads these
    // fields.
    mCFWACSS = a.FWDCSS.c_str();
    mCFWAsCSS = a.FWDsCSS.c_str();
    mtkCFACSSActivationPolicy = a.tkCFACSSActivationPolicy;
    // An answer without a key leaves one learned earlier in place.
    if (!a.LinePkid.isEmpty()) mPKID = a.LinePkid;
    bOutstandingCFWCSSReq = false;
    if (bPendingSetForwardRequest && mPendingSetForwardDestRequest) {
        // A reference into the parked copy, so the slot may be reset only after the last use of p.
        const SetForwardDestReq& p = *mPendingSetForwardDestRequest;
        CtiLineSetForwardReq request;
        // The rebuilt request carries the application's own id, while the local id goes separately
        // to the opened line and matches the record filed at parking.
        request.mAsyncResp = p.mAppRequestId;
        request.mlength = static_cast<int32_t>(p.mLength);
        request.mForwardInfo = p.mForwardInfo;
        request.mLineHandle = p.mLineHandle;
        ServerOpenedLine* app = openedLine(p.mLineHandle);
        // An application that closed the line meanwhile hears nothing more.
        if (app && app->setCFWD(request, p.mLocalRequestId, mpDeviceLineMgr->zqClust(), forwardInfo()))
            printSDLTraceInfo(kArbitrary, "updateFwdCSS", "Sent request to OpenLine with AppLineHandle:%d|%d",
                              p.mLineHandle.mCtiHandlerId, p.mLineHandle.mApiLineId);
        else
            cleanupOutStandingRequest(answer.mSenderPid, p.mLocalRequestId);
        // The flag and the slot are cleared together, whether the request went on or its
        // application had gone, so the next set-forward is accepted.
        bPendingSetForwardRequest = false;
        mPendingSetForwardDestRequest.reset();
    }
    // The search spaces are now cached; from here on they change through lineInfoChangedNotify.
    mbFetchCFwdCSS = false;
}

// Answered from the line's cached destinations without asking anyone, so nothing is filed and the
// result is 0 in every case.
uint32_t ServerLine::getCFWDInfo(CtiLineGetForwardInfoReq& request)
{
    if (!assertLine("getCFWDInfo")) return 0;
    printObjectInfo("getCFWDInfo", "CtiLineGetForwardInfoReq");
    updateSignalTagUserInfo();
    issueCorrelationTagMap(request);
    if (!admits(opGetCFWDInfo, "getCFWDInfo",
                [&] { answerAt<CtiLineGetForwardInfoRes>(*mProcess, request, kOutOfService); }))
        return 0;
    CtiLineGetForwardInfoRes answer;
    answer.mAsyncResp = request.mAsyncResp;
    answer.mLineHandle = request.mLineHandle;
    if (openedLine(request.mLineHandle)) {
        answer.mlength = kCtiForwardEntries;
        // An empty destination means the forward is off. With 5001 as the forward-all destination
        // and the others empty, the entries are kAllOn with 5001, kBusyOff and kNoAnswerOff.
        auto entry = [](const CtiSparseText<>& destination, CTI_UINT off, CTI_UINT on) {
            CCtiApiCallForwardInfo e{{}, destination.empty() ? off : on};
            e.mForwardAddr.set(destination.data(), static_cast<unsigned>(destination.size()));
            return e;
        };
        // The position is fixed: all, busy, no answer. Forwards that are off are still listed, so
        // the length is the same for every open line.
        answer.mForwardInfo.entry[0] = entry(mCfwdAllDestn, kAllOff, kAllOn);
        answer.mForwardInfo.entry[1] = entry(mCfwdBusyDestn, kBusyOff, kBusyOn);
        answer.mForwardInfo.entry[2] = entry(mCfwdNoAnsDestn, kNoAnswerOff, kNoAnswerOn);
    } else {
        answer.mResult = kNotOpen;
        // The entries are blanked so that a refused request carries no forward data.
        for (CCtiApiCallForwardInfo& e : answer.mForwardInfo.entry) e = {};
        printSDLTraceInfo(kArbitrary, "star_getCFWDInfo", "couldn't find OpenLine with AppLineHandle:%d|%d",
                          request.mLineHandle.mCtiHandlerId, request.mLineHandle.mApiLineId);
    }
    mProcess->output(answer, request.mSenderPid, kNormalPriority);
    printObjectInfo("star_getCFWDInfo", "CtiLineGetForwardInfoReq");
    return 0;
}

// ---------------------------------------------------------------- message waiting

uint32_t ServerLine::setMWI(CtiLineSetMessageWaitingReq& request, const CtiZqList& nodes)
{
    if (!assertLine("setMWI")) return 0;
    printObjectInfo("setMWI", "CtiLineSetMessageWaitingReq");
    updateSignalTagUserInfo();
    issueCorrelationTagMap(request);
    if (!admits(opSetMWI, "setMWI",
                [&] { answerAt<CtiLineSetMessageWaitingRes>(*mProcess, request, kOutOfService); }))
        return 0;
    const CCtiApiLineHandle& handle = request.mLineHandle;
    ServerOpenedLine* app = openedLine(handle);
    uint32_t id = 0;
    if (!app) {
        answerAt<CtiLineSetMessageWaitingRes>(*mProcess, request, kNotOpen);
        printSDLTraceInfo(kArbitrary, "star_setMWI", "couldn't find OpenLine with AppLineHandle:%d|%d",
                          handle.mCtiHandlerId, handle.mApiLineId);
    } else {
        const uint32_t asyncId = getNextAsyncID();
        // Filed only when the opened line reports that it sent something; otherwise there is no
        // answer to wait for and the id stays 0.
        if (app->setMWI(request, asyncId, forwardInfo(), nodes)) {
            fileRequest(CtiLineSetMessageWaitingReq::myType.id, *app, request.mAsyncResp, asyncId);
            printSDLTraceInfo(kArbitrary, "star_setMWI", "Sent request to OpenLine with AppLineHandle:%d|%d",
                              handle.mCtiHandlerId, handle.mApiLineId);
            id = asyncId;
        }
    }
    printObjectInfo("star_setMWI", "CtiLineSetMessageWaitingReq");
    return id;
}

// ---------------------------------------------------------------- digit analysis's answer

void ServerLine::daRes(DaRes& answer, bool& done)
{
    if (!assertLine("daRes")) return;
    printObjectInfo("daRes", "DaRes");
    // No refusal answer is given here: this is itself an answer, so in a state that does not admit
    // it it is dropped and done keeps the caller's value.
    if (!admits(opDaRes, "daRes")) return;
    const uint32_t id = answer.varDaResMsg.requestID;
    CtiLineRequest record;
    if (!findRequest(id, record)) {
        printSDLTraceInfo(kArbitrary, "star_daRes", "Could not find seq#%d in mOutstandingLineRequests", id);
    } else if (ServerOpenedLine* app = openedLine(record.getAppLineHandle())) {
        // The opened line reports through done whether the exchange is over. Until then the record
        // stays, so a further answer under the same id still finds it.
        app->daRes(answer, record, forwardInfo(), done);
        printSDLTraceInfo(kArbitrary, "star_daRes",
                          "Sent request to OpenLine with AppLineHandle:%d|%d, Seq#:%d App Seq#:%d",
                          record.getAppLineHandle().mCtiHandlerId, record.getAppLineHandle().mApiLineId, id,
                          record.getAppRequestId());
        // Removed by the id in the record, the same one under which it was filed.
        if (done) cleanupOutStandingRequest(answer.mSenderPid, record.getLocalRequestId());
    } else {
        printSDLTraceInfo(kArbitrary, "star_daRes", "Could not find OpenLine %d|%d in mOpenedLines",
                          record.getAppLineHandle().mCtiHandlerId, record.getAppLineHandle().mApiLineId);
    }
    printObjectInfo("star_daRes", "DaRes");
}

void ServerLine::dbFwdUpdtRes(DbFwdUpdtRes& answer, bool& done)
{
    // Set first, so an unknown id or a closed application counts as finished; only the opened line
    // can say that more is to come.
    done = true;
    if (!assertLine("dbFwdUpdtRes")) return;
    CtiLineRequest record;
    if (!findRequest(answer.mSequenceNumber, record)) {
        printSDLTraceInfo(kArbitrary, "dbFwdUpdtRes", "Could not find seq#%u in mOutstandingLineRequests",
                          answer.mSequenceNumber);
        return;
    }
    if (ServerOpenedLine* app = openedLine(record.getAppLineHandle()))
        app->dbFwdUpdtRes(answer, record, done);
    // Also removes the record when the application has gone, since done is still true then.
    if (done) cleanupOutStandingRequest(answer.mSenderPid, record.getLocalRequestId());
}

// ---------------------------------------------------------------- changes made elsewhere

void ServerLine::cfwdInd(CFwdInd& indication)
{
    if (!assertLine("cfwdInd")) return;
    printObjectInfo("cfwdInd", "CFwdInd");
    if (!admits(opCfwdInd, "cfwdInd")) return;
    const CFwdIndDataSigsVar& k = indication.mData;
    // All three are replaced at once, and an empty one makes getCFWDInfo report that forward as
    // off.
    mCfwdAllDestn = k.mCFwdAllDestn.c_str();
    mCfwdBusyDestn = k.mCFwdBusyDestn.c_str();
    mCfwdNoAnsDestn = k.mCFwdNoAnsDestn.c_str();
    // Each opened line hears of the change, because the forward belongs to the line and not to the
    // application that set it.
    for (auto& [handle, opened] : mOpenedLines) {
        static_cast<ServerOpenedLine&>(*opened).cfwdInd(indication);
        printSDLTraceInfo(kArbitrary, "star_cfwdInd", "Sending CFwdInd to OpenedLine with AppLineHandle=%d|%d",
                          handle.mCtiHandlerId, handle.mApiLineId);
    }
    printObjectInfo("star_cfwdInd", "CFwdInd");
}

// Each flag is handled on its own, so one notice may change both search spaces and the intercom
// status. Values whose flag is not set are left alone.
void ServerLine::lineInfoChangedNotify(CtiDbLineInfoChangedNotify& notice)
{
    const LineInfoChangedFlags& f = notice.mLineInfoChangedFlags;
    if (f.mbCallFwdCSSChanged) {
        printSDLTraceInfo(kArbitrary, "lineInfoChangedNotify", "Line old CFWACSS=%s, old CFWAsCSS=%s", mCFWACSS.c_str(),
                          mCFWAsCSS.c_str());
        // Takes effect with the next forwardInfo call; a set-forward already handed on keeps what
        // it was given.
        mCFWACSS = notice.mLineCallFwdCSS.c_str();
        printSDLTraceInfo(kArbitrary, "lineInfoChangedNotify", "Line new CFWACSS=%s, old CFWAsCSS=%s", mCFWACSS.c_str(),
                          mCFWAsCSS.c_str());
    }
    if (f.mbCallFwdsCSSChanged) {
        printSDLTraceInfo(kArbitrary, "lineInfoChangedNotify", "Line old CFWACSS=%s, old CFWAsCSS=%s", mCFWACSS.c_str(),
                          mCFWAsCSS.c_str());
        mCFWAsCSS = notice.mLineCallFwdsCSS.c_str();
        printSDLTraceInfo(kArbitrary, "lineInfoChangedNotify", "Line old CFWACSS=%s, new CFWAsCSS=%s", mCFWACSS.c_str(),
                          mCFWAsCSS.c_str());
    }
    printSDLTraceInfo(kArbitrary, "line::LineInfoChangedNotify",
                      "IntercomDefDev for acquired device =%s and lineInfoChangeNotifyfwded to line, mState = %d",
                      notice.mOldIComDefDevPkid.c_str(), static_cast<int>(mState));
    // The state is asked only when the default device changed, so other notices do not touch the
    // intercom check.
    if (f.mbIComDefDevChanged && admits(opIntercomDefaultDeviceChange, "lineInfoChangedNotify")) {
        // sendInServiceNotify sets this again when an intercom line next comes into service.
        mIntercomActiveStatus = false;
        printSDLTraceInfo(kArbitrary, "line::LineInfoChangedNotify", " set mIntercomActiveStatus = false");
    }
}
