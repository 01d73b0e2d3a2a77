// The line's relays of application requests and station answers: a
// request goes to the application's opened line, which forwards it or
// answers it; a forwarded one is filed under a fresh async id until the
// station's answer, which goes back through the same opened line.

#include <array>
#include <cstdio>
#include <cstring>

#include "Sdl/runtime/SdlProcessBase.h"
#include "server/lines/LineCallFamily.h"
#include "server/lines/LineSignalFields.h"
#include "server/lines/LineTrace.h"
#include "server/lines/ServerLine.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLinePark.h"

using namespace linefamily;

namespace {

constexpr uint32_t kArbitrary = linetrace::kArbitrary;
// The result for an intercom line's call to a number other than its speed dial.
constexpr uint32_t kInterceptedNumber = 0x8CCC00ED;
// The result for a speed-dial change while a different application holds the line's intercom
// override.
constexpr uint32_t kOverriddenElsewhere = 0x8CCC00DB;

// Both parts must be zero: 0|5 is a real handle here. beforeHandOver marks "no holder" with a
// default-constructed handle, and preRelay for the speed-dial change depends on that handle being
// null by this test.
bool isNullHandle(const CCtiApiLineHandle& h) { return h.mCtiHandlerId == 0 && h.mApiLineId == 0; }

}  // namespace

// A failed lookup of an answer relay: an information trace, or an error
// trace for the persistent connections; the texts are the family row's.
void ServerLine::traceAnswer(bool error, const char* operation, const char* text, uint32_t a, uint32_t b)
{
    char line[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The text is a run-time format and must take at most two unsigned values. One with a single
    // placeholder works as well, since surplus arguments are ignored; the missing-record trace
    // passes 0 for the second. snprintf cuts anything past 255 characters.
    std::snprintf(line, sizeof line, text, a, b);
#pragma GCC diagnostic pop
    // The finished text is passed through "%s", so a percent sign in it is not read as a format a
    // second time.
    if (error)
        printSDLTraceError(operation, "%s", line);
    else
        printSDLTraceInfo(kArbitrary, operation, "%s", line);
}

// ---------------------------------------------------------------- the request relay

template <class Req, class Res, class Call>
uint32_t ServerLine::relayRequest(Req& request, Op tableOp, const char* op, const char* signalName,
                                  uint32_t lineFields, Call&& call)
{
    // A failed assertLine returns 0 without answering the application, while a failed admission
    // comes with a kOutOfService answer for it. The result is star_relay's async id, or 0 when
    // nothing was filed.
    if (!assertLine(op)) return 0;
    printObjectInfo(op, signalName);
    // The monitor update carries no tags, the speed-dial change no device name.
    if constexpr (!std::is_same_v<Req, CtiCallMonitorUpdateReq>) {
        // Done before admission, so a refused request has its tags as well. The test around it is
        // if constexpr because the discarded call is then not instantiated, and a request type
        // without tag members still compiles.
        issueCorrelationTagMap(request);
        if constexpr (!std::is_same_v<Req, CtiLineChangeIntercomSpeeddialReq>) updateSignalTagUserInfo();
    }
    if (!admits(tableOp, op, [&] { answerSelf<Res>(request, lineFields, kOutOfService); })) return 0;
    return star_relay<Req, Res>(request, op, signalName, lineFields, call);
}

// The part after admission, in fixed order: the type's own check, the opened line, a new id, the
// forwarding, the filing. The persistent connection requests come here directly, having done their
// admission themselves. A result of 0 means that no record exists and no station answer is to be
// matched.
template <class Req, class Res, class Call>
uint32_t ServerLine::star_relay(Req& request, const char* op, const char* signalName, uint32_t lineFields,
                                Call&& call)
{
    const std::string star = std::string("star_") + op;
    // An overload that returns false has dealt with the application's answer itself, so another
    // one here would answer the request twice.
    if (!preRelay(request)) return 0;
    const CCtiApiLineHandle appLine = linefields::lineHandle(request);
    ServerOpenedLine* app = openedLine(appLine);
    if (!app) {
        // A line information request for a handle that is not open is told the line is unknown;
        // the other request types are told it is not open.
        const uint32_t result = std::is_same_v<Req, CtiLineInfoReq> ? kUnknownLine : kNotOpen;
        answerSelf<Res>(request, lineFields, result);
        printSDLTraceInfo(kArbitrary, star.c_str(), "couldn't find OpenLine with AppLineHandle:%d|%d",
                          appLine.mCtiHandlerId, appLine.mApiLineId);
        printObjectInfo(star.c_str(), signalName);
        return 0;
    }
    // The application's id, read before the opened line rewrites its copy.
    const uint32_t appRequestId = linefields::requestId(request);
    // The opened line sends the request under this id, so it must exist before the call. If the
    // call is turned down the id is simply not used again.
    const uint32_t asyncId = getNextAsyncID();
    // On false the answer is the opened line's business. Returning here skips afterForward and the
    // filing, so a declined request leaves neither line state nor a record.
    if (!call(*app, request, asyncId)) {
        printObjectInfo(star.c_str(), signalName);
        return 0;
    }
    // Only for a request that was forwarded: a ringer request the opened line declined must not
    // change mRingOverride.
    afterForward(request);
    // Ties the two ids together: the station's answer carries asyncId, by which relayAnswer finds
    // the record, and the record keeps the application's id and handle for the way back.
    fileRequest(Req::myType.id, *app, appRequestId, asyncId);
    if constexpr (std::is_same_v<Req, CtiLinePlayDTMF>) notePlayback(asyncId, appLine, appRequestId);
    printSDLTraceInfo(kArbitrary, star.c_str(), "Sent request to OpenLine with AppLineHandle:%d|%d",
                      appLine.mCtiHandlerId, appLine.mApiLineId);
    printObjectInfo(star.c_str(), signalName);
    return asyncId;
}

// Builds the application's answer from its own request when the station is not asked. Res comes
// first among the template parameters because it cannot be deduced, so callers name it and let Req
// follow. lineFields is a set of bits, such as LH | SH, that tells answerFrom which handle fields
// the answer has.
template <class Res, class Req>
void ServerLine::answerSelf(const Req& request, uint32_t lineFields, uint32_t result)
{
    Res answer = linefields::answerFrom<Res>(request, lineFields, result);
    // This answer has a call handle that must be taken from the consult call of the request, which
    // the general copy does not cover.
    if constexpr (std::is_same_v<Req, CtiLineCallConferenceCompleteReq>) answer.mCallHandle = request.mConsultCallHandle;
    if constexpr (std::is_same_v<Req, CtiLineCallParkReq>) answer.mCallParkDN = request.mCallParkDN;
    SdlProcessId to = request.mSenderPid;
    // The speed-dial change is answered to the session its payload names.
    if constexpr (std::is_same_v<Req, CtiLineChangeIntercomSpeeddialReq>) to = request.mCtiInterface;
    mProcess->output(answer, to, kNormalPriority);
}

// ---------------------------------------------------------------- the answer relay

template <class Res, class Call>
void ServerLine::relayAnswer(Res& answer, Op tableOp, const char* op, const char* signalName, const AnswerTexts& texts,
                             Call&& call)
{
    // Takes a station answer back to the application that asked. Without a record the answer is
    // dropped; with one, the request ends here whether or not its opened line still exists.
    if (!assertLine(op)) return;
    printObjectInfo(op, signalName);
    if constexpr (!std::is_same_v<Res, CtiCallMonitorUpdateRes>) issueCorrelationTagMap(answer);
    // While the line asks where its device is, the record waits for its timer.
    if (!admits(tableOp, op)) return;
    const std::string star = std::string("star_") + op;
    // The id in a station answer is the async id star_relay filed the request under, not the
    // application's own.
    const uint32_t id = linefields::requestId(answer);
    // A local record that findRequest fills, so the handle and the local id read from it stay
    // usable through the clean-up at the end.
    CtiLineRequest record;
    if (!findRequest(id, record)) {
        traceAnswer(texts.error, star.c_str(), texts.noRecord, id, 0);
        return;
    }
    const CCtiApiLineHandle& appLine = record.getAppLineHandle();
    if (ServerOpenedLine* app = openedLine(appLine)) {
        // Brings the line's own state up to date first, such as the intercom override or a
        // playback's record, so that the opened line already meets the new state when it handles
        // the answer.
        beforeHandOver(answer, record);
        call(*app, answer, record);
        // A family row may have no text for success; then nothing is traced.
        if (texts.sent)
            printSDLTraceInfo(kArbitrary, star.c_str(), texts.sent, appLine.mCtiHandlerId, appLine.mApiLineId);
    } else {
        traceAnswer(texts.error, star.c_str(), texts.noLine, appLine.mCtiHandlerId, appLine.mApiLineId);
    }
    // Outside the branches on purpose: an answer for a line closed in the meantime must still
    // release its request.
    cleanupOutStandingRequest(answer.mSenderPid, record.getLocalRequestId());
    printObjectInfo(star.c_str(), signalName);
}

// ---------------------------------------------------------------- the family

template <class Call, class Forward>
uint32_t ServerLine::relayCall(typename Call::Request& request, Forward&& toOpenedLine)
{
    using Req = typename Call::Request;
    // The row is a compile-time constant of the Call type. Its entry name and answer fields go
    // into the common relay, so the whole family shares the single operation opCallRequest for
    // admission.
    constexpr const CallRequest& row = Call::row;
    return relayRequest<Req, typename Call::Answer>(request, opCallRequest, row.entry, Req::myType.name(), row.line.answerFields,
                                                     toOpenedLine);
}

// The way back for the family: opCallAnswer is the shared admission operation, and the row brings
// the trace texts for a missing record, a missing line and a successful hand-over.
template <class Call, class Hand>
void ServerLine::relayCallAnswer(typename Call::Answer& answer, Hand&& toOpenedLine)
{
    relayAnswer(answer, opCallAnswer, Call::row.answerEntry, Call::Answer::myType.name(), Call::row.line.texts, toOpenedLine);
}

// Takes the base signal so that the instantiations share one member function type and fit in one
// table. The cast to Req is unchecked: the row that selected this entry must belong to the
// signal's actual type.
template <class Call>
uint32_t ServerLine::relayCallFrom(SdlSignal& request)
{
    using Req = typename Call::Request;
    return relayCall<Call>(static_cast<Req&>(request), [this](ServerOpenedLine& app, Req& r, uint32_t asyncId) {
        return app.callRequest(callRow<Call>(), r, asyncId, mLocalHandle);
    });
}

// The counterpart of relayCallFrom, with the same demand that row and signal type agree. The
// opened line gets the record too, since the application's id and handle are in it.
template <class Call>
void ServerLine::relayCallAnswerFrom(SdlSignal& answer)
{
    using Res = typename Call::Answer;
    relayCallAnswer<Call>(static_cast<Res&>(answer), [](ServerOpenedLine& app, Res& a, CtiLineRequest& record) {
        app.callAnswer(callRow<Call>(), a, record);
    });
}

namespace {

// Each call request's entry and answer entry, at its place in kCallRequests.
template <class... Calls, class Make>
constexpr auto entriesOf(CallList<Calls...>, Make make)
{
    // The pack expands in list order, so element i belongs to the call at place i. type_identity
    // carries the type alone, without constructing a Call. The array's element type is deduced, so
    // make must return the same type for each of them.
    return std::array{make(std::type_identity<Calls>{})...};
}

}  // namespace

// Selects the relay by the row's place in the list: a row at place 3 runs kRelays[3], instantiated
// for the fourth call type. The order of CallRequestList and callPlace must therefore agree.
uint32_t ServerLine::callRequest(const CallRequest& row, SdlSignal& request)
{
    const size_t i = callPlace(row);
    // callPlace gives the list's size for a row that is not in it. That value is one past the
    // table's end, so it has to be caught before the index is used.
    if (i == CallRequestList::size) {
        printSDLTraceError("callRequest", "%s is no call request of the list", row.entry);
        return 0;
    }
    // Built at compile time and shared between calls, so a dispatch costs one search and one call
    // through a member pointer.
    static constexpr auto kRelays = entriesOf(
        CallRequestList{}, []<class Call>(std::type_identity<Call>) { return &ServerLine::relayCallFrom<Call>; });
    return (this->*kRelays[i])(request);
}

void ServerLine::callAnswer(const CallRequest& row, SdlSignal& answer)
{
    const size_t i = callPlace(row);
    // An answer with an unlisted row is traced and dropped; its record is not touched here.
    if (i == CallRequestList::size) {
        printSDLTraceError("callAnswer", "%s is no call request of the list", row.answerEntry);
        return;
    }
    static constexpr auto kRelays = entriesOf(
        CallRequestList{}, []<class Call>(std::type_identity<Call>) { return &ServerLine::relayCallAnswerFrom<Call>; });
    (this->*kRelays[i])(answer);
}

// The members whose other layers do more: a real entry each, to the
// opened line's entry of the same name.
template <class Call, bool (ServerOpenedLine::*Entry)(typename Call::Request&, uint32_t, const CCtiApiLineHandle&)>
uint32_t ServerLine::relayTo(typename Call::Request& request)
{
    // Entry is a template argument, so the target is fixed at compile time and a wrong signature
    // fails to compile. Only this last step differs from relayCallFrom: admission, ids and filing
    // are the same.
    return relayCall<Call>(request, [this](ServerOpenedLine& app, typename Call::Request& r, uint32_t asyncId) {
        return (app.*Entry)(r, asyncId, mLocalHandle);
    });
}

// Goes through the same lookup and clean-up as the table's answers; only the function called on
// the opened line is chosen by name.
template <class Call, void (ServerOpenedLine::*Entry)(typename Call::Answer&, CtiLineRequest&)>
void ServerLine::answerTo(typename Call::Answer& answer)
{
    relayCallAnswer<Call>(answer, [](ServerOpenedLine& app, typename Call::Answer& a, CtiLineRequest& record) {
        (app.*Entry)(a, record);
    });
}

// Like the other request entries of this group, it returns the async id the request was filed
// under, or 0 when it was answered or dropped on the way.
uint32_t ServerLine::parkCall(callrequest::ParkCall::Request& r) { return relayTo<callrequest::ParkCall, &ServerOpenedLine::parkCall>(r); }
void ServerLine::parkCallResp(callrequest::ParkCall::Answer& a) { answerTo<callrequest::ParkCall, &ServerOpenedLine::parkCallResp>(a); }
uint32_t ServerLine::unparkCall(callrequest::UnparkCall::Request& r) { return relayTo<callrequest::UnparkCall, &ServerOpenedLine::unparkCall>(r); }
void ServerLine::unparkCallResp(callrequest::UnparkCall::Answer& a) { answerTo<callrequest::UnparkCall, &ServerOpenedLine::unparkCallResp>(a); }
uint32_t ServerLine::playDTMF(callrequest::PlayDigits::Request& r) { return relayTo<callrequest::PlayDigits, &ServerOpenedLine::playDTMF>(r); }
void ServerLine::playDTMFResp(callrequest::PlayDigits::Answer& a) { answerTo<callrequest::PlayDigits, &ServerOpenedLine::playDTMFResp>(a); }
uint32_t ServerLine::setRinger(callrequest::SetRinger::Request& r) { return relayTo<callrequest::SetRinger, &ServerOpenedLine::setRinger>(r); }
void ServerLine::setRingerResp(callrequest::SetRinger::Answer& a) { answerTo<callrequest::SetRinger, &ServerOpenedLine::setRingerResp>(a); }
uint32_t ServerLine::lineInfo(callrequest::LineInfo::Request& r) { return relayTo<callrequest::LineInfo, &ServerOpenedLine::lineInfo>(r); }
void ServerLine::lineInfoResp(callrequest::LineInfo::Answer& a) { answerTo<callrequest::LineInfo, &ServerOpenedLine::lineInfoResp>(a); }
uint32_t ServerLine::pickupCall(callrequest::PickupCall::Request& r) { return relayTo<callrequest::PickupCall, &ServerOpenedLine::pickupCall>(r); }
void ServerLine::pickupCallResp(callrequest::PickupCall::Answer& a) { answerTo<callrequest::PickupCall, &ServerOpenedLine::pickupCallResp>(a); }
// Only the answer uses the plain pattern. The request has a function of its own further down,
// because it also carries a router.
void ServerLine::createPersistentConnectionResp(callrequest::CreatePersistentConnection::Answer& a)
{
    answerTo<callrequest::CreatePersistentConnection, &ServerOpenedLine::createPersistentConnectionResp>(a);
}
void ServerLine::disconnectPersistentConnectionResp(callrequest::DisconnectPersistentConnection::Answer& a)
{
    answerTo<callrequest::DisconnectPersistentConnection, &ServerOpenedLine::disconnectPersistentConnectionResp>(a);
}
// The answer runs beforeHandOver on its way, which sets the line's override state; the request has
// its own function because it needs the node list.
void ServerLine::changeIntercomSpeeddialRes(callrequest::ChangeIntercomSpeeddial::Answer& a)
{
    answerTo<callrequest::ChangeIntercomSpeeddial, &ServerOpenedLine::changeIntercomSpeeddialRes>(a);
}

// ---------------------------------------------------------------- members that do more

// An intercom line calls only its speed-dial number, and only while its
// intercom is active.
bool ServerLine::preRelay(CtiLineCallInitiateReq& request)
{
    // Lines of any other usage pass without a check.
    if (mDnUsage != kIntercomUsage) return true;
    const CCtiApiLineHandle& appLine = request.mLineHandle;
    if (!mIntercomActiveStatus) {
        answerSelf<CtiLineCallInitiateRes>(request, SH, kIntercomRule);
        printSDLTraceInfo(kArbitrary, "star_initiateCall", "mIntercomActiveStatus = false - AppLineHandle:%d|%d",
                          appLine.mCtiHandlerId, appLine.mApiLineId);
        return false;
    }
    const CCtiApiAddress& called = request.mCallParms.calledParty;
    printSDLTraceInfo(kArbitrary, "star_initiateCall", "signal.mCallParms.calledPartySpecified=%d, calledDN=%s, SpeeddialDN=%s",
                      request.mCallParms.calledPartySpecified ? 1 : 0, called.c_str(),
                      mCurrentIntercomSpeeddial.mSpeeddial.c_str());
    // While an override is in force the number it set counts; otherwise the configured one from
    // the database does.
    const CtiSparseText<>& speeddial =
        mbIntercomOverride ? mCurrentIntercomSpeeddial.mSpeeddial : mDbIntercomSpeeddial.mSpeeddial;
    if (!mbIntercomOverride)
        printSDLTraceInfo(kArbitrary, "star_initiateCall", "CalledParty.len=%d SpeeddialDN.len=%d",
                          static_cast<int>(called.length()), static_cast<int>(speeddial.size()));
    // An empty called number or an empty speed dial lets the call through. Otherwise the lengths
    // must match before the bytes are compared, which keeps memcmp inside both texts. With a speed
    // dial of 2001, a call to 2001 passes, 200 fails on its length and 2002 on its last digit.
    const bool pass = called.length() == 0 || speeddial.size() == 0 ||
                      (called.length() == speeddial.size() &&
                       std::memcmp(called.c_str(), speeddial.c_str(), called.length()) == 0);
    if (pass) return true;
    if (!mbIntercomOverride) printSDLTraceInfo(kArbitrary, "star_initiateCall", "bProcessRequest == false");
    answerSelf<CtiLineCallInitiateRes>(request, SH, kInterceptedNumber);
    printSDLTraceInfo(kArbitrary, "star_initiateCall", "couldn't process the request DN invalid - AppLineHandle:%d|%d",
                      appLine.mCtiHandlerId, appLine.mApiLineId);
    return false;
}

// A call another application of the line still knows stays at the
// station: only the requester forgets it.
bool ServerLine::preRelay(CtiLineCloseCallReq& request)
{
    ServerOpenedLine* requester = openedLine(request.mLineHandle);
    // Lets the request go on, so that star_relay meets the same missing line and sends the
    // kNotOpen answer.
    if (!requester) return true;
    int knowing = 0;
    for (const auto& [handle, app] : mOpenedLines)
        if (static_cast<const ServerOpenedLine&>(*app).validCallHandle(request.mCallHandle)) ++knowing;
    // The requester is counted too if it knows the call. With a count of 0 or 1 the close goes to
    // the station; with 2 or more it is settled here.
    if (knowing <= 1) return true;
    CtiLineCloseCallRes answer;
    answer.mAsyncResp = request.mAsyncResp;
    answer.mCallHandle = request.mCallHandle;
    answer.mLineHandle = request.mLineHandle;
    // Zero reports success, since for this application the call is closed.
    answer.mResult = 0;
    mProcess->output(answer, request.mSenderPid, kNormalPriority);
    // Takes the requester out of the later counts. Of two applications that know a call, the first
    // to close it is answered here; the second then counts as one and its close reaches the
    // station.
    requester->closeCallHandle(request.mCallHandle);
    printSDLTraceInfo(kArbitrary, "star_callClose",
                      "didn't closeCall with Station as more than one App Monitoring the call AppLineHandle:%d|%d",
                      request.mLineHandle.mCtiHandlerId, request.mLineHandle.mApiLineId);
    // star_relay stops on this, so no async id is drawn and no record is filed for a close the
    // station does not hear of.
    return false;
}

// Lets a change through in two cases: the application already holds the override, or nobody does.
// An inactive intercom or a different holder is answered here and the request goes no further.
bool ServerLine::preRelay(CtiLineChangeIntercomSpeeddialReq& request)
{
    typedef CtiLineChangeIntercomSpeeddialRes Res;
    const CCtiApiLineHandle& appLine = request.mAppLineHandle;
    const char* name = "star_changeIntercomSpeeddialReq";
    if (!mIntercomActiveStatus) {
        answerSelf<Res>(request, LH | SH, kIntercomRule);
        printSDLTraceInfo(kArbitrary, name, "mIntercomActiveStatus = false for AppLineHandle:%d|%d",
                          appLine.mCtiHandlerId, appLine.mApiLineId);
        return false;
    }
    if (mbIntercomOverride && mAppLHWithIntercomOverride == appLine) {
        printSDLTraceInfo(kArbitrary, name, "Line has ICom already setup by same AppLineHandle:%d|%d",
                          appLine.mCtiHandlerId, appLine.mApiLineId);
    } else if (!mbIntercomOverride && isNullHandle(mAppLHWithIntercomOverride)) {
        printSDLTraceInfo(kArbitrary, name, "Line has NO ICom already setup by any App");
    } else {
        // Also reached when the flag is clear but a holder's handle is still set. beforeHandOver
        // changes flag and handle together, and code that sets one of them must keep to that, or
        // later changes are refused here.
        printSDLTraceInfo(kArbitrary, name,
                          "App is trying to ChangeSpeeddial when it is already overridden by another App with LH=%d|%d",
                          mAppLHWithIntercomOverride.mCtiHandlerId, mAppLHWithIntercomOverride.mApiLineId);
        answerSelf<Res>(request, LH | SH, kOverriddenElsewhere);
        return false;
    }
    // An application that gives its override back asks for the configured speed dial.
    if (!request.mbOverrideIntercomSpeeddial) request.mIntercomSpeeddial = mDbIntercomSpeeddial;
    return true;
}

// Noted as soon as the opened line has accepted the request, without waiting for the station's
// answer.
void ServerLine::afterForward(CtiLineRingerReq& request) { mRingOverride = static_cast<uint32_t>(request.mRingOverride); }

// Noted when the request goes, since call control may send the completion
// ahead of its answer; a refused playback completes never.
void ServerLine::notePlayback(uint32_t asyncId, const CCtiApiLineHandle& appLine, uint32_t appRequestId)
{
    // A completion that never came leaves its record; the oldest goes first.
    std::map<uint32_t, DtmfPlayback>& playbacks = mSeldom.edit().mDtmfPlaybacks;
    // A map is ordered by key, so its first entry has the lowest async id, which is the oldest as
    // long as the ids rise. Making room before the insertion keeps the size at kMaxDtmfPlaybacks
    // or below.
    if (playbacks.size() >= kMaxDtmfPlaybacks) playbacks.erase(playbacks.begin());
    playbacks[asyncId] = {appLine, appRequestId};
}

void ServerLine::beforeHandOver(CtiLinePlayDTMFRes& answer, const CtiLineRequest& record)
{
    SeldomTables* t = mSeldom.made();
    // Only a refused playback loses its record, because an accepted one still needs it for the
    // completion. The local request id is the asyncId notePlayback used as key. With no tables
    // made there is nothing to erase.
    if (t && answer.mResult != 0) t->mDtmfPlaybacks.erase(record.getLocalRequestId());
}

// Follows what the answer reports and not what was requested. If 3|7 gets its override, number and
// holder are set, and a change from 4|1 is then refused in preRelay. When the answer reports no
// override, the database's number returns and the holder becomes null again.
void ServerLine::beforeHandOver(CtiLineChangeIntercomSpeeddialRes& answer, const CtiLineRequest& record)
{
    mbIntercomOverride = answer.mbAppOverrideIntercomSpeeddial;
    if (mbIntercomOverride) {
        mCurrentIntercomSpeeddial = answer.mCurrSpeeddial;
        mAppLHWithIntercomOverride = record.getAppLineHandle();
    } else {
        mCurrentIntercomSpeeddial = mDbIntercomSpeeddial;
        mAppLHWithIntercomOverride = CCtiApiLineHandle();
    }
}

// Does not use the family's table, because the opened line also needs the device path, the line's
// full number, its search space and the nodes, and because the change has an admission operation
// of its own.
uint32_t ServerLine::changeIntercomSpeeddialReq(CtiLineChangeIntercomSpeeddialReq& request, const CtiZqList& nodes)
{
    return relayRequest<CtiLineChangeIntercomSpeeddialReq, CtiLineChangeIntercomSpeeddialRes>(
        request, opChangeIntercomSpeeddial, "changeIntercomSpeeddialReq", "CtiLineChangeIntercomSpeeddialReq", LH | SH,
        [&](ServerOpenedLine& app, CtiLineChangeIntercomSpeeddialReq& r, uint32_t asyncId) {
            // The lambda holds nodes by reference, which is enough because relayRequest runs it
            // before returning and does not keep it.
            return app.changeIntercomSpeeddialReq(r, asyncId, mLocalHandle, path(), fullyQualifiedDirNum(),
                                                  mPartitionSearchSpace.str(), nodes);
        });
}

// Does relayRequest's first steps itself, because a refusal here writes a further "fail_" trace
// and the name changes to "ready_" once the request is admitted. From star_relay on it is treated
// like the other requests, with the same filing and return value.
uint32_t ServerLine::createPersistentConnection(CtiLineCreatePersistentConnectionReq& request,
                                                DeviceEventRouter* router)
{
    typedef CtiLineCreatePersistentConnectionReq Req;
    typedef CtiLineCreatePersistentConnectionRes Res;
    if (!assertLine("createPersistentConnection")) return 0;
    printObjectInfo("createPersistentConnection", "CtiLineCreatePersistentConnectionReq");
    issueCorrelationTagMap(request);
    if (!admits(opCreatePersistentConnection, "createPersistentConnection", [&] {
            answerSelf<Res>(request, SH, kOutOfService);
            printObjectInfo("fail_createPersistentConnection", "CtiLineCreatePersistentConnectionReq");
        }))
        return 0;
    return star_relay<Req, Res>(request, "ready_createPersistentConnection", "CtiLineCreatePersistentConnectionReq", SH,
                                [&](ServerOpenedLine& app, Req& r, uint32_t asyncId) {
                                    // The router is passed on as it came, without a test for null
                                    // here.
                                    return app.createPersistentConnection(r, asyncId, mLocalHandle, router);
                                });
}

// Follows the same steps as the creation, but answers the application with the fields CH | LH
// where the creation uses SH. Both the refusal and star_relay must be given the same set, or the
// answer's fields would depend on where the request failed.
uint32_t ServerLine::disconnectPersistentConnection(CtiLineDisconnectPersistentConnectionReq& request,
                                                    DeviceEventRouter* router)
{
    typedef CtiLineDisconnectPersistentConnectionReq Req;
    typedef CtiLineDisconnectPersistentConnectionRes Res;
    if (!assertLine("disconnectPersistentConnection")) return 0;
    printObjectInfo("disconnectPersistentConnection", "CtiLineDisconnectPersistentConnectionReq");
    issueCorrelationTagMap(request);
    if (!admits(opDisconnectPersistentConnection, "disconnectPersistentConnection",
                [&] { answerSelf<Res>(request, CH | LH, kOutOfService); }))
        return 0;
    return star_relay<Req, Res>(request, "ready_disconnectPersistentConnection",
                                "CtiLineDisconnectPersistentConnectionReq", CH | LH,
                                [&](ServerOpenedLine& app, Req& r, uint32_t asyncId) {
                                    return app.disconnectPersistentConnection(r, asyncId, mLocalHandle, router);
                                });
}
