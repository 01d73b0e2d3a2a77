// One application's call forward and message waiting: the checks, the
// digit-analysis requests, what waits for their answers, the database's
// forward update and the answers to the application; and call control's
// forward changes as the application hears of them.

#include <algorithm>
#include <string>

#include "server/objects/DeviceLineResults.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "db/MmmanService.h"
#include "server/lines/LineTrace.h"
#include "server/lines/ServerOpenedLine.h"
#include "signals/SignalsDbWorker.h"
#include "signals/SignalsSupplementaryDigitAnalysis.h"
#include "signals/SignalsSupplementaryInfo.h"
#include "signals/SignalsSupplementaryManager.h"

using namespace lineforward;

namespace {

constexpr uint32_t kArbitrary = linetrace::kArbitrary;
// From here through kHighPriorityFaxCounts stand the codes a refused application gets back, one
// for each ground of refusal, so it can tell which check stopped its request.
constexpr uint32_t kIntercomLine = 0x8CCC009D;
constexpr uint32_t kNoCurrentNode = 0x8CCC0017;
constexpr uint32_t kNotForwardAll = 0x8CCC00C9;
constexpr uint32_t kDestinationRefused = 0x8CCC0074;
constexpr uint32_t kNumberRefused = 0x8CCC0078;
constexpr uint32_t kSpeeddialRefused = 0x8CCC00DC;
constexpr uint32_t kVoiceCounts = 0x8CCC0028;
constexpr uint32_t kHighPriorityVoiceCounts = 0x8CCC0029;
constexpr uint32_t kFaxCounts = 0x8CCC002A;
constexpr uint32_t kHighPriorityFaxCounts = 0x8CCC002B;
// The bound itself is allowed: a count of 65535 passes and 65536 is refused.
constexpr uint32_t kMostMessages = 65535;
constexpr uint32_t kIntercomUsage = 1;
constexpr uint32_t kCallControlApp = 100;
constexpr uint32_t kLampOff = 1;
constexpr uint32_t kDaCi = 0x8CCC0002;

// Builds the address of a call-control process from its node and name. Digit analysis ("Da") is
// reached on the current node, while "Cc" is reached on the node chosen from digit analysis's
// answer.
SdlProcessId callControl(SdlNodeId node, const char* process) { return SdlProcessId(node, kCallControlApp, process, 0, 1); }

// The digit-analysis request of a number from the line.
DaReqMsg daRequest(uint32_t requestId, const lineforward::LineCallForwardInfo& info, const std::string& number)
{
    // The search space is left unset here because the two callers differ: a forward uses
    // daSearchSpace, message waiting uses the line's own partition search space. A new caller has
    // to fill it before sending.
    DaReqMsg m;
    m.ci = kDaCi;
    // The answer brings this id back, and daRes finds the waiting entries by it, so it must equal
    // the key they are filed under in mDaResP.
    m.requestID = requestId;
    m.ignoreInt = 0xFFFFFFFF;
    m.overLapFlag = static_cast<OverlapFlag>(1);
    convertDialStringToPtyNumNoUnescape(info.mFullyQualifiedDirNum, m.fullyQualifiedCallingNumber);
    resetCcPtyNum(m.callingNumber, info.mPath);
    resetCcPtyNum(m.dialedDigits, number);
    return m;
}

// Counts of one kind above the most a lamp tells, or (for the
// high-priority ones) above the totals.
bool tooMany(const CtiMessageCounts& c) { return c.mPresent && (c.mNew > kMostMessages || c.mOld > kMostMessages); }
// High-priority messages are a part of the total, so each count is held against the total as well
// as the fixed bound. With 2 new messages in all, 3 new high-priority ones are refused though 3 is
// far below 65535. Counts that are not present pass unchecked.
bool tooManyOf(const CtiMessageCounts& c, const CtiMessageCounts& totals)
{
    return c.mPresent && (c.mNew > kMostMessages || c.mOld > kMostMessages || c.mNew > totals.mNew || c.mOld > totals.mOld);
}

}  // namespace

namespace lineforward {

// The line's own policy wins when it is 1 or 2; with another value the system-wide setting
// decides. That setting is passed on unchecked, so callers need a default branch for values other
// than 1 and 2.
int32_t effectivePolicy(int32_t linePolicy)
{
    if (linePolicy == 1 || linePolicy == 2) return linePolicy;
    return static_cast<int32_t>(MmmanService::getCfaCssActivationPolicy());
}

// Gives the one colon-separated list digit analysis searches for a forward destination. Policy 2
// takes the line's own space, policy 1 the two forward-all spaces, and another policy none.
std::string daSearchSpace(const lineforward::LineCallForwardInfo& info)
{
    switch (effectivePolicy(info.mtkCFACSSActivationPolicy)) {
        case 2: return info.mPartitionSearchSpace;
        case 1: {
            // With mFWDAllCSS "A" and mFWDAllsCSS "B" the result is "A:B". If the first is empty
            // it is "B", and if both are "A" it is "A" once, since the second is added only when
            // it differs. No stray colon appears when either is empty.
            std::string out = info.mFWDAllCSS.empty() ? info.mFWDAllsCSS : info.mFWDAllCSS;
            if (!info.mFWDAllsCSS.empty() && info.mFWDAllsCSS != out) out += ":" + info.mFWDAllsCSS;
            return out;
        }
        default: return "";
    }
}

// The counterpart of daSearchSpace for the database, which takes the two spaces in separate
// fields. Both follow the same policy, so a change to one usually needs the matching change in the
// other.
void databaseSearchSpaces(const lineforward::LineCallForwardInfo& info, std::string& css, std::string& secondary)
{
    // Both outputs are cleared first, so a policy other than 1 or 2 leaves them empty whatever the
    // caller passed in.
    css.clear();
    secondary.clear();
    switch (effectivePolicy(info.mtkCFACSSActivationPolicy)) {
        case 1:
            css = info.mFWDAllCSS;
            secondary = info.mFWDAllsCSS;
            break;
        case 2: {
            // The cut is at the first colon: "A:B:C" gives css "A" and secondary "B:C". Without a
            // colon, substr up to npos takes the whole string as css and secondary stays empty.
            const size_t colon = info.mPartitionSearchSpace.find(':');
            css = info.mPartitionSearchSpace.substr(0, colon);
            if (colon != std::string::npos) secondary = info.mPartitionSearchSpace.substr(colon + 1);
            break;
        }
        default: break;
    }
}

}  // namespace lineforward

// ---------------------------------------------------------------- set forward

// What refuses a forward request: an intercom line, or the table in the
// opened line's state; 0 where it goes on.
uint32_t ServerOpenedLine::forwardRefusal(Op op)
{
    // The intercom check comes before the state table, so an intercom line gets its own code in
    // whatever state it is.
    if (mDnUsage == kIntercomUsage) return kIntercomLine;
    return requestCode(op);
}

// Returns true when the request went on to digit analysis or the database, whose answer will
// settle it, and false when it stopped here.
bool ServerOpenedLine::setCFWD(CtiLineSetForwardReq& request, uint32_t asyncId, const CtiZqList& nodes,
                               const lineforward::LineCallForwardInfo& info)
{
    if (!assertOpenedLine("setCFWD")) return false;
    printObjectInfo("setCFWD", "CtiLineSetForwardReq");
    printSDLTraceInfo(kArbitrary, "setCFWD", "OpenedLine App%d|%d- setCFWD, requestID=%d AsycId = %d",
                      mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId, asyncId, request.mAsyncResp);
    if (const uint32_t code = forwardRefusal(opSetCFWD)) {
        fail_setCFWD(request, code);
        return false;
    }
    return inService_setCFWD(request, asyncId, nodes, info);
}

// Refusals made before anything is filed take the application's request id and line handle from
// the request itself. Later answers take them from the request record, as the request is no longer
// at hand.
void ServerOpenedLine::fail_setCFWD(const CtiLineSetForwardReq& request, uint32_t code)
{
    CtiLineSetForwardRes answer;
    answer.mAsyncResp = request.mAsyncResp;
    answer.mResult = code;
    answer.mLineHandle = request.mLineHandle;
    send(answer, mClientPid);
}

// Checks the whole request first, then files one node for it and asks digit analysis about the
// destinations being switched on. The node waits in mPendingCFwdReq until daRes has counted its
// entries down; a request without such destinations goes straight to the database.
bool ServerOpenedLine::inService_setCFWD(CtiLineSetForwardReq& request, uint32_t asyncId, const CtiZqList& nodes,
                                         const lineforward::LineCallForwardInfo& info)
{
    // The length comes from the application and bounds the loops over a fixed array. A negative
    // one becomes 0, and one above kCtiForwardEntries is cut to it, which keeps each index inside
    // the array.
    const uint32_t count = static_cast<uint32_t>(std::clamp<int32_t>(request.mlength, 0, kCtiForwardEntries));
    bool anyOn = false;
    // All types are checked before the first signal goes out, so a bad second entry cannot leave
    // the first already on its way to digit analysis.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t type = request.mForwardInfo.entry[i].mcfwdType;
        if (type != kAllOff && type != kAllOn) {
            fail_setCFWD(request, kNotForwardAll);
            return false;
        }
        anyOn = anyOn || type == kAllOn;
    }
    // Digit analysis runs on the current call-control node; without one
    // nothing can be checked, but switching off needs no check.
    if (anyOn && nodes.GetCurrentNode() == 0) {
        fail_setCFWD(request, kNoCurrentNode);
        return false;
    }
    std::string source;
    convertScmStringToStdString(info.mPath, info.mPartition, source);
    printSDLTraceInfo(kArbitrary, "inService_setCFWD", "OpenedLine App%d|%d- inService_setCFWD, requestID=%d AsycId = %d",
                      mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId, asyncId, request.mAsyncResp);
    CFwdPendingReqNode node;
    node.dwSequenceNumber = asyncId;
    node.dwNFwdEntries = count;
    node.lineHandle = request.mLineHandle;
    for (uint32_t i = 0; i < count; ++i) {
        const CCtiApiCallForwardInfo& e = request.mForwardInfo.entry[i];
        const bool on = isOn(e.mcfwdType);
        // An entry that switches off is stored with an empty destination even if the application
        // sent an address with it.
        const std::string destination = on && !e.mForwardAddr.isEmpty() ? e.mForwardAddr.c_str() : "";
        printSDLTraceInfo(kArbitrary, "inService_setCFWD",
                          "OpenedLine App%d|%d- inService_setCFWD, requestID=%d AsycId = %d DN=%s",
                          mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId, asyncId, request.mAsyncResp,
                          destination.c_str());
        node.cfwdDestn.entry[i] = {CCtiApiAddress(destination.c_str()), e.mcfwdType};
        if (!on) continue;
        SeqNoNode entry;
        entry.dwSequenceNumber = asyncId;
        entry.cFwdSrc = source;
        entry.reqType = kForwardRequest;
        sendDaReq(info, destination, entry, nodes);
        // Counts the entries awaiting digit analysis, not the requests sent. Two entries switched
        // on make one request but a count of 2, and daRes takes it down once per filed entry, 2 to
        // 1 to 0.
        ++node.dwNPendingDaReq;
    }
    // Zero means that no entry switches a forward on, so there is no answer to wait for and the
    // database is written at once.
    if (node.dwNPendingDaReq == 0) {
        sendForwardUpdate(node, info);
        return true;
    }
    // The key must be the id given to digit analysis: daRes looks the node up by the answer's
    // requestID and passes over a forward entry whose node it cannot find.
    mSeldom.edit().mPendingCFwdReq.insertKeyAndValue(asyncId, node);
    return true;
}

// One digit-analysis request per request id: its answer settles every
// entry filed under that id.
void ServerOpenedLine::sendDaReq(const lineforward::LineCallForwardInfo& info, const std::string& number, const SeqNoNode& entry,
                                 const CtiZqList& nodes)
{
    // The index operator creates an empty list for a new id, so a size of 1 after the push marks
    // the first entry, the one that sends the request.
    std::list<SeqNoNode>& filed = mSeldom.edit().mDaResP[entry.dwSequenceNumber];
    filed.push_back(entry);
    if (filed.size() > 1) return;
    DaReqMsg m = daRequest(entry.dwSequenceNumber, info, number);
    m.partitionSearchSpace = daSearchSpace(info);
    send(DaReq(m), callControl(nodes.GetCurrentNode(), "Da"));
}

// The application is answered once the database is: a write that finds no
// row of the line is no forward. The write's party field carries the
// request's sequence, which the answer gives back.
void ServerOpenedLine::sendForwardUpdate(lineforward::CFwdPendingReqNode node, const lineforward::LineCallForwardInfo& info)
{
    // Reached from inService_setCFWD when there is nothing to check, and from UpdateDbNSendCfwdRes
    // once digit analysis has accepted. The node comes by value because it is changed here and
    // filed anew.
    DbFwdUpdtMsg m;
    m.ssParty = node.dwSequenceNumber;
    m.dn = info.mDirectoryNumber;
    m.CFAdn = node.cfwdDestn.entry[0].mForwardAddr.c_str();
    m.dnPartition = info.mPartition;
    std::string css, secondary;
    databaseSearchSpaces(info, css, secondary);
    m.CFAcss = css;
    m.sCFAcss = secondary;
    send(DbFwdUpdtReq(m), SdlProcessId("Db"));
    // Marks which answer the node waits for. daRes leaves a node so marked alone, and dbFwdUpdtRes
    // accepts no other, so an answer from the wrong side cannot settle it.
    node.awaitingDatabase = true;
    const uint32_t sequence = node.dwSequenceNumber;
    // Filed under the same sequence the write carries, since dbFwdUpdtRes finds the node by it. On
    // the way through daRes the earlier node has already been erased.
    mSeldom.edit().mPendingCFwdReq.insertKeyAndValue(sequence, node);
}

// Ends the digit-analysis stage: an accepted forward goes to the database, a refused one is
// answered at once.
void ServerOpenedLine::UpdateDbNSendCfwdRes(const CFwdPendingReqNode& node, const CtiLineRequest& record,
                                            const lineforward::LineCallForwardInfo& info, bool& done)
{
    if (node.dwNFwdEntries == 0) return;
    if (!node.daResFailed) {
        sendForwardUpdate(node, info);
        // The request is not finished yet: dbFwdUpdtRes still needs its record for the
        // application's request id and line handle, so the caller must not drop it.
        done = false;
        return;
    }
    CtiLineSetForwardRes answer;
    answer.mAsyncResp = record.getAppRequestId();
    answer.mResult = kDestinationRefused;
    answer.mLineHandle = record.getAppLineHandle();
    send(answer, mClientPid);
}

void ServerOpenedLine::dbFwdUpdtRes(const DbFwdUpdtRes& answer, const CtiLineRequest& record, bool& done)
{
    // Whatever the outcome, the database's answer is the last step, so the record is done with
    // even when no node waits.
    done = true;
    SeldomTables* t = mSeldom.made();
    // decltype does not evaluate its operand, so a null t is not dereferenced when the tables were
    // never made. The iterator built then has no container, which is why the next test looks at t
    // first.
    auto node = t ? t->mPendingCFwdReq.find(answer.mSequenceNumber) : decltype(t->mPendingCFwdReq)::iterator();
    if (!t || node == t->mPendingCFwdReq.end() || !node->second.awaitingDatabase) {
        printSDLTraceInfo(kArbitrary, "dbFwdUpdtRes", "No forward write waits under SeqNo=%u", answer.mSequenceNumber);
        return;
    }
    // Erased before the application is answered, so a repeated answer under the same sequence is
    // only traced and the application does not hear twice.
    t->mPendingCFwdReq.erase(node);
    CtiLineSetForwardRes result;
    result.mAsyncResp = record.getAppRequestId();
    result.mResult = answer.mResult;
    // A stored forward is answered with the opened line's handle, a failed one with the handle
    // kept in the request record.
    result.mLineHandle = answer.mResult == 0 ? mAppLineHandle : record.getAppLineHandle();
    if (answer.mResult != 0)
        printSDLTraceError("dbFwdUpdtRes", "OpenedLine App%d|%d - forward all not stored, result=0x%x",
                           mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId, answer.mResult);
    send(result, mClientPid);
}

// ---------------------------------------------------------------- message waiting

bool ServerOpenedLine::setMWI(CtiLineSetMessageWaitingReq& request, uint32_t asyncId, const lineforward::LineCallForwardInfo& info,
                              const CtiZqList& nodes)
{
    if (!assertOpenedLine("setMWI")) return false;
    printObjectInfo("setMWI", "CtiLineSetMessageWaitingReq");
    if (const uint32_t code = forwardRefusal(opSetMWI)) {
        fail_setMWI(request, code);
        return false;
    }
    return inService_setMWI(request, asyncId, info, nodes);
}

void ServerOpenedLine::fail_setMWI(const CtiLineSetMessageWaitingReq& request, uint32_t code)
{
    CtiLineSetMessageWaitingRes answer;
    answer.mAsyncResp = request.mAsyncResp;
    answer.mResult = code;
    answer.mLineHandle = request.mLineHandle;
    send(answer, request.mSenderPid);
}

// Gives the code of the first check that fails, or 0, and changes nothing. The order decides what
// the application hears: with both voice and fax counts too high it gets the voice code.
uint32_t ServerOpenedLine::messageWaitingCheck(const CtiLineSetMessageWaitingReq& r, const CtiZqList& nodes) const
{
    if (nodes.GetCurrentNode() == 0) return kNoCurrentNode;
    if (tooMany(r.mVoiceCounts)) return kVoiceCounts;
    if (tooManyOf(r.mHighPriorityVoiceCounts, r.mVoiceCounts)) return kHighPriorityVoiceCounts;
    if (tooMany(r.mFaxCounts)) return kFaxCounts;
    if (tooManyOf(r.mHighPriorityFaxCounts, r.mFaxCounts)) return kHighPriorityFaxCounts;
    return 0;
}

bool ServerOpenedLine::inService_setMWI(CtiLineSetMessageWaitingReq& request, uint32_t asyncId,
                                        const lineforward::LineCallForwardInfo& info, const CtiZqList& nodes)
{
    // Comes before the entry is filed, so a refused request leaves nothing in mDaResP.
    if (const uint32_t code = messageWaitingCheck(request, nodes)) {
        fail_setMWI(request, code);
        return false;
    }
    DaReqMsg m = daRequest(asyncId, info, request.mLineDir.c_str());
    m.partitionSearchSpace = info.mPartitionSearchSpace;
    SeqNoNode entry;
    // Two ids are in play: the entry keeps the application's request id, while the list below is
    // keyed by asyncId, the id digit analysis returns.
    entry.dwSequenceNumber = request.mAsyncResp;
    // Lamp mode and counts are kept here because daResMessageWaiting builds the lamp request from
    // the entry; it has no other source for them.
    entry.dwLampMode = request.mLampMode;
    entry.voice = request.mVoiceCounts;
    entry.highPriorityVoice = request.mHighPriorityVoiceCounts;
    entry.fax = request.mFaxCounts;
    entry.highPriorityFax = request.mHighPriorityFaxCounts;
    entry.reqType = kMessageWaitingRequest;
    auto& pending = mSeldom.edit().mDaResP;
    pending[asyncId].push_back(entry);
    printSDLTraceInfo(kArbitrary, "inService_setMWI", "OpenedLine entries in mDaResPendingList in setMWI=%d",
                      static_cast<int>(pending.size()));
    send(DaReq(m), callControl(nodes.GetCurrentNode(), "Da"));
    return true;
}

// ---------------------------------------------------------------- digit analysis's answers

void ServerOpenedLine::daRes(DaRes& answer, const CtiLineRequest& record, const lineforward::LineCallForwardInfo& info, bool& done)
{
    // Finished is the default. Only a forward passed on to the database or a speed dial passed on
    // to the station sets it back to false, because a further answer is still to come.
    done = true;
    const DaResMsg& a = answer.varDaResMsg;
    printSDLTraceInfo(kArbitrary, "daRes", "OpenedLine App%d|%d - OpenedLine::daRes, CTIHandler=%d StationPid =%d|%d|%d "
                      "Timeout=%d SeqNo=%d", mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId,
                      mClientPid.instance(), mStationPid.nodeId(), mStationPid.appId(), mStationPid.instance(),
                      mTimeout, a.requestID);
    SeldomTables* t = mSeldom.made();
    auto it = t ? t->mDaResP.find(a.requestID) : decltype(t->mDaResP)::iterator();
    if (!t || it == t->mDaResP.end()) {
        printSDLTraceInfo(kArbitrary, "daRes", "No Pending MWI requests RequestID=%d", a.requestID);
        return;
    }
    // The list is taken out and its table entry erased before the walk. The handlers below can
    // then change the tables without disturbing the loop, and a second answer with this id finds
    // nothing.
    const std::list<SeqNoNode> entries = std::move(it->second);
    t->mDaResP.erase(it);
    // A block alone is no refusal: when the answer still names a callable endpoint the number
    // counts as good. Only DA_BLOCK with an empty callableEPName refuses.
    const bool refused = a.result == DA_BLOCK && a.callableEPName.isEmpty();
    for (const SeqNoNode& entry : entries) {
        switch (entry.reqType) {
            case kForwardRequest: {
                auto node = t->mPendingCFwdReq.find(a.requestID);
                // The node may have been forgotten, or an earlier entry of this list may have
                // finished it, in which case it is back in the table waiting for the database.
                if (node == t->mPendingCFwdReq.end() || node->second.awaitingDatabase) break;
                // The count is unsigned; taking one from 0 would wrap to a huge number and the
                // request would never finish.
                if (node->second.dwNPendingDaReq > 0) --node->second.dwNPendingDaReq;
                // The mark is never taken back here, so one refused entry fails the whole request.
                if (refused) node->second.daResFailed = true;
                if (node->second.dwNPendingDaReq == 0) {
                    // Copy, erase, then go on, in this order. UpdateDbNSendCfwdRes may file the
                    // node again under the same id; an erase after it could remove that new node,
                    // and the database's answer would then be dropped without a word to the
                    // application.
                    const CFwdPendingReqNode finished = node->second;
                    t->mPendingCFwdReq.erase(node);
                    UpdateDbNSendCfwdRes(finished, record, info, done);
                }
                break;
            }
            case kMessageWaitingRequest: daResMessageWaiting(answer, entry, record, info, refused); break;
            case kIntercomSpeeddialRequest: daResSpeeddial(answer, record, refused, done); break;
            default:
                printSDLTraceError("daRes", "Pending MWI requests Found but not MWI RequestID=%d", a.requestID);
        }
    }
}

// Turns the kept entry and digit analysis's answer into a lamp request to call control, or refuses
// the number. Here refused has priority over the choice of node.
void ServerOpenedLine::daResMessageWaiting(const DaRes& answer, const SeqNoNode& entry, const CtiLineRequest& record,
                                           const lineforward::LineCallForwardInfo& info, bool refused)
{
    const DaResMsg& a = answer.varDaResMsg;
    CtiLineSetMessageWaitingRes result;
    result.mAsyncResp = record.getAppRequestId();
    result.mLineHandle = record.getAppLineHandle();
    if (refused) {
        printSDLTraceError("daRes", "CtiLineSetMessageWaitingReq FAILED because the DN is invalid for MWI RequestID=%d",
                           a.requestID);
        result.mResult = kNumberRefused;
        send(result, mClientPid);
        return;
    }
    // A block that got this far named a callable endpoint; the station's own node then serves.
    // Otherwise the node comes from the process the answer says to dial.
    const SdlNodeId node = a.result == DA_BLOCK ? mStationPid.nodeId() : a.dialingSdlProcessId.nodeId();
    SsInfoReqMsg m;
    m.ssType = ssTypeOfNode(node);
    m.ssNode = node;
    m.find.fid = kMessageWaitingFeatureId;
    // Only kLampOff switches the lamp off; every other mode value switches it on.
    m.find.sv = entry.dwLampMode == kLampOff ? kMessageWaitingOff : kMessageWaitingOn;
    m.whichLamps = ApplyToEveryDevice;
    m.lampPersist = PersistIndefinitely;
    EmwiStruct& e = m.emwiData;
    e.voiceMsgC = entry.voice.mPresent;
    e.voicePriC = entry.highPriorityVoice.mPresent;
    e.faxMsgC = entry.fax.mPresent;
    e.faxPriC = entry.highPriorityFax.mPresent;
    e.numberOfVoiceMsgNew = entry.voice.mNew;
    e.numberOfVoiceMsgOld = entry.voice.mOld;
    e.numberOfVoicePriNew = entry.highPriorityVoice.mNew;
    e.numberOfVoicePriOld = entry.highPriorityVoice.mOld;
    e.numberOfFaxMsgNew = entry.fax.mNew;
    e.numberOfFaxMsgOld = entry.fax.mOld;
    e.numberOfFaxPriNew = entry.highPriorityFax.mNew;
    e.numberOfFaxPriOld = entry.highPriorityFax.mOld;
    // The number comes from the answer, as the entry does not keep the one the application asked
    // for.
    m.dn = a.dialedDigits;
    m.partitionSearchSpace = info.mPartitionSearchSpace;
    send(SsInfoReq(m), callControl(node, "Cc"));
    // The application is answered as soon as the lamp request is sent. Nothing stays filed for it,
    // so a later failure to light the lamp is not reported from here.
    send(result, mClientPid);
}

// An accepted speed dial goes on to the station, and the line keeps its
// request record for the station's answer.
void ServerOpenedLine::daResSpeeddial(const DaRes& answer, const CtiLineRequest& record, bool refused, bool& done)
{
    const uint32_t id = answer.varDaResMsg.requestID;
    SeldomTables* t = mSeldom.made();
    if (!t) return;
    auto it = t->mPendingChangeSpeeddialReq.find(id);
    // Without a kept request there is nothing to send on or to answer, and done stays true as
    // daRes set it.
    if (it == t->mPendingChangeSpeeddialReq.end()) return;
    // Copied because the erase on the next line destroys the stored request, and both paths below
    // still use it.
    CtiLineChangeIntercomSpeeddialReq request = it->second;
    t->mPendingChangeSpeeddialReq.erase(it);
    const SdlProcessId self = mpDeviceLineMgr->process().processId();
    if (refused) {
        printSDLTraceError("daRes", "CtiLineChangeIntercomSpeeddialReq FAILED because the DN is invalid for request=%d",
                           id);
        // Uses the application's own request id, so this has to be built before mAsyncResp is
        // overwritten further down.
        CtiLineChangeIntercomSpeeddialRes refusal(request.mAsyncResp, self, kSpeeddialRefused);
        refusal.mLineHandle = request.mAppLineHandle;
        send(refusal, mClientPid);
        return;
    }
    done = false;
    // The id is changed to the line's local one and the interface to this process, so the
    // station's answer comes back here and can be matched to the record that done = false keeps.
    request.mAsyncResp = record.getLocalRequestId();
    request.mCtiInterface = self;
    request.mLineNumber = 0;
    printSDLTraceInfo(kArbitrary, "changeIntercomSpeeddialReq",
                      "OpenedLine App%d|%d- changeIntercomSpeeddialReq, CTIHandler=%d StationPid =%d|%d|%d "
                      "Timeout=%d LocalSeq=%d", mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId,
                      mClientPid.instance(), mStationPid.nodeId(), mStationPid.appId(), mStationPid.instance(),
                      mTimeout, record.getLocalRequestId());
    send(request, mStationPid);
}

// Drops all that waits under an id, at whichever stage the request stands. An answer from digit
// analysis or the database that still arrives finds no entry, is traced and reaches no
// application.
void ServerOpenedLine::forgetDaRequest(uint32_t asyncId)
{
    SeldomTables* t = mSeldom.made();
    if (!t) return;
    t->mDaResP.eraseIt(asyncId);
    t->mPendingCFwdReq.eraseIt(asyncId);
    t->mPendingChangeSpeeddialReq.eraseIt(asyncId);
}

// ---------------------------------------------------------------- call control's forward changes

void ServerOpenedLine::cfwdInd(CFwdInd& indication)
{
    if (!assertOpenedLine("cfwdInd")) return;
    const CFwdIndDataSigsVar& k = indication.mData;
    if (!admits(opCfwdInd, "cfwdInd")) {
        printSDLTraceInfo(kArbitrary, "cfwdInd", "OpenedLine App%d|%d- cfwdInd state = %d - event not sent",
                          mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId, mState);
        return;
    }
    // Only event type 0 is passed on; others are traced and dropped, even when the application's
    // filter is on.
    if (k.eventType != 0) {
        printSDLTraceInfo(kArbitrary, "cfwdInd",
                          "call forward type not correct in CFWDInd from Forward mgr, type =%d in mAppLineHandle=%d|%d",
                          static_cast<int>(k.eventType), mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId);
        return;
    }
    if (!mLineFilter.test(LINE_EVENT_FILTER_CFwdAllEvent)) {
        printSDLTraceInfo(kArbitrary, "cfwdInd", "CFWDAllEvent filter off - event not sent to mAppLineHandle=%d|%d",
                          mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId);
        return;
    }
    CtiLineCfwdNotify notice;
    // The notice always carries the full set of entries, not just the one that changed, so the
    // application can replace its whole picture of the line's forwards.
    notice.mlength = kCtiForwardEntries;
    // The three arrays run in parallel: position 0 is forward all, 1 busy, 2 no answer. Reordering
    // one alone would report a destination under the wrong type.
    const CCtiApiAddress* destinations[] = {&k.mCFwdAllDestn, &k.mCFwdBusyDestn, &k.mCFwdNoAnsDestn};
    const uint32_t on[] = {kAllOn, kBusyOn, kNoAnswerOn}, off[] = {kAllOff, kBusyOff, kNoAnswerOff};
    // An empty destination is what marks a forward as off. With "5001" for forward all and the
    // others empty, the entries are kAllOn with "5001", then kBusyOff and kNoAnswerOff with empty
    // addresses.
    for (size_t i = 0; i < kCtiForwardEntries; ++i)
        notice.mForwardInfo.entry[i] = {CCtiApiAddress(destinations[i]->c_str()),
                                        destinations[i]->isEmpty() ? off[i] : on[i]};
    deliver(notice, &CtiLineCfwdNotify::mLineHandle);
}
