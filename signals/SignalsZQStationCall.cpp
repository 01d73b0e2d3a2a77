/*
 * Supplies the function bodies that the station call signals leave out of their declarations,
 * registers the signal classes, and builds the table that lists them for the rest of the family.
 * The two setters copy a caller's array into a fixed-size one and clear the slots left over, so a
 * reused object keeps nothing from an earlier, longer list. Registrations and table hold the same
 * 60 classes in the same order and have to be changed together. During static initialisation the
 * constant at the end passes the table to StationParts::crosses.
 */
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationParts.h"

#include "Sdl/runtime/SdlRuntime.h"

// Adds up the lengths of the four texts in the call parameters. The statedDataSize() of the three
// set-up requests (initiate, transfer, conference) puts this on top of a fixed part. Lengths of 4,
// 0, 10 and 0 give 14; four empty texts give 0.
uint32_t textBytes(const CtiCallParmsSigs& p)
{
    return static_cast<uint32_t>(p.callingPartyPatt.length() + p.callingPartyPartition.length() + p.calledPartyPatt.length() +
                                 p.calledPartyPartition.length());
}

// Copies the handles and sets the count to match, so that afterwards the count is at most 16.
// Handles past the sixteenth are dropped without a sign to the caller: 20 given leaves 16 stored.
// The array must hold at least as many entries as are kept; with a count of 0 it is not read.
void CtiLineCallJoinReq::setConsultCalls(const CCtiApiCallHandle* calls, size_t count)
{
    // The limit is applied before the cast, so a count too big for 32 bits ends up as 16 and does
    // not wrap to a small number.
    mNumConsultCalls = static_cast<uint32_t>(std::min<size_t>(count, kMaxConsultCalls));
    // Runs over all 16 slots because the whole array travels in the signal: with 3 calls, slots 3
    // to 15 go back to default handles.
    for (uint32_t k = 0; k < kMaxConsultCalls; ++k) mConsultCallHandles[k] = k < mNumConsultCalls ? calls[k] : CCtiApiCallHandle();
}

// Replaces the whole list, or leaves it as it was when there are too many digits. The digits must
// not lie in this object's own dtmfList, because that array is cleared before the copy. A count of
// 0 is accepted and leaves just the end mark.
bool CtiDTMFList::set(const int32_t* digits, size_t count)
{
    // Tested before the first write, so a refused call changes nothing. 1024 digits still pass,
    // 1025 do not.
    if (count > kMaxDigits) return false;
    // The size leaves out the end mark: digits 5 and 1 give size 2 and the entries 5, 1, 255, then
    // zeros.
    dtmfListSize = static_cast<int32_t>(count);
    std::fill(std::begin(dtmfList), std::end(dtmfList), 0);
    std::copy(digits, digits + count, dtmfList);
    // The count is at most 1024 here and the array has 1025 entries, so the mark fits after a full
    // list too.
    dtmfList[count] = kEnd;
    return true;
}

// Asks the runtime for the node and application ids on each call and fixes the other two parts.
// The default constructor of StationAnnouncementHead calls this, so making an announcement object
// that way goes through sdlRuntime().
SdlProcessId StationAnnouncementHead::localUnnamedPid()
{
    return SdlProcessId(sdlRuntime().nodeId(), sdlRuntime().appId(), 0, 1);
}

// Calls, media, tones and announcements.
CTI_REGISTER(CtiLineCallInitiateReq);
// A new request with its answer needs two lines here and two rows in StationParts::calls().
CTI_REGISTER(CtiLineCallInitiateRes);
CTI_REGISTER(CtiLineCallAnswerReq);
CTI_REGISTER(CtiLineCallAnswerRes);
CTI_REGISTER(CtiLineCallAcceptReq);
CTI_REGISTER(CtiLineCallAcceptRes);
CTI_REGISTER(CtiLineCallDisconnectReq);
CTI_REGISTER(CtiLineCallDisconnectRes);
CTI_REGISTER(CtiLineCallDialReq);
CTI_REGISTER(CtiLineCallDialRes);
CTI_REGISTER(CtiLineCallHoldReq);
CTI_REGISTER(CtiLineCallHoldRes);
CTI_REGISTER(CtiLineCallHoldRetrieveReq);
CTI_REGISTER(CtiLineCallHoldRetrieveRes);
CTI_REGISTER(CtiLineCallTransferSetupReq);
CTI_REGISTER(CtiLineCallTransferSetupRes);
CTI_REGISTER(CtiLineCallTransferCompleteReq);
CTI_REGISTER(CtiLineCallTransferCompleteRes);
CTI_REGISTER(CtiLineCallDirectTransferReq);
CTI_REGISTER(CtiLineCallDirectTransferRes);
CTI_REGISTER(CtiLineCallTransferBlindReq);
CTI_REGISTER(CtiLineCallTransferBlindRes);
CTI_REGISTER(CtiLineCallConferenceSetupReq);
CTI_REGISTER(CtiLineCallConferenceSetupRes);
CTI_REGISTER(CtiLineCallConferenceCompleteReq);
CTI_REGISTER(CtiLineCallConferenceCompleteRes);
CTI_REGISTER(CtiLineCallConferenceDropPartyReq);
CTI_REGISTER(CtiLineCallConferenceDropPartyRes);
CTI_REGISTER(CtiLineCallJoinReq);
CTI_REGISTER(CtiLineCallJoinRes);
// The redirect pair is registered like the rest, but its two rows in the table are the ones marked
// kLocal.
CTI_REGISTER(CtiLineCallRedirectReq);
CTI_REGISTER(CtiLineCallRedirectRes);
CTI_REGISTER(CtiLineCloseCallReq);
CTI_REGISTER(CtiLineCloseCallRes);
CTI_REGISTER(CtiLineCallInfoReq);
CTI_REGISTER(CtiLineCallInfoRes);
CTI_REGISTER(CtiExistingCallEventReq);
CTI_REGISTER(CtiExistingCallEventRes);
CTI_REGISTER(CtiLineCallStartMonitoringReq);
CTI_REGISTER(CtiLineCallStartMonitoringRes);
CTI_REGISTER(CtiLineCallTalkbackReq);
CTI_REGISTER(CtiLineCallTalkbackRes);
CTI_REGISTER(CtiLinePlayTone);
CTI_REGISTER(CtiLinePlayToneRes);
CTI_REGISTER(CtiLinePlayDTMF);
CTI_REGISTER(CtiLinePlayDTMFRes);
CTI_REGISTER(CtiLinePlayAnnouncementReq);
CTI_REGISTER(CtiLinePlayAnnouncementRes);
CTI_REGISTER(CtiCallStopAnnouncementReq);
CTI_REGISTER(CtiCallStopAnnouncementRes);
CTI_REGISTER(CtiCallStartRecordingReq);
CTI_REGISTER(CtiCallStartRecordingRes);
CTI_REGISTER(CtiCallStopRecordingReq);
CTI_REGISTER(CtiCallStopRecordingRes);
CTI_REGISTER(CtiCallStartSendMediaToBIBReq);
CTI_REGISTER(CtiCallStartSendMediaToBIBRes);
CTI_REGISTER(CtiCallStopSendMediaToBIBReq);
CTI_REGISTER(CtiCallStopSendMediaToBIBRes);
CTI_REGISTER(CtiCallMonitorUpdateReq);
CTI_REGISTER(CtiCallMonitorUpdateRes);

// Each row pairs the address of a class's type object with a flag. As only addresses are stored,
// building the table does not read the type objects; whoever follows the pointers later sees what
// they hold by then.
const std::vector<StationFamilyEntry>& StationParts::calls()
{
    // A function-local static is built once, on the first call, even when threads race for it. A
    // caller therefore cannot meet a table that is not yet built.
    static const std::vector<StationFamilyEntry> table = {
        {&CtiLineCallInitiateReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallInitiateRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallAnswerReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallAnswerRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallAcceptReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallAcceptRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallDisconnectReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallDisconnectRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallDialReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallDialRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallHoldReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallHoldRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallHoldRetrieveReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallHoldRetrieveRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTransferSetupReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTransferSetupRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTransferCompleteReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTransferCompleteRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallDirectTransferReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallDirectTransferRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTransferBlindReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTransferBlindRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallConferenceSetupReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallConferenceSetupRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallConferenceCompleteReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallConferenceCompleteRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallConferenceDropPartyReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallConferenceDropPartyRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallJoinReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallJoinRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallRedirectReq::myType, StationFamilyEntry::kLocal},
        {&CtiLineCallRedirectRes::myType, StationFamilyEntry::kLocal},
        {&CtiLineCloseCallReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCloseCallRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallInfoReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallInfoRes::myType, StationFamilyEntry::kNodes},
        {&CtiExistingCallEventReq::myType, StationFamilyEntry::kNodes},
        {&CtiExistingCallEventRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallStartMonitoringReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallStartMonitoringRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTalkbackReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTalkbackRes::myType, StationFamilyEntry::kNodes},
        {&CtiLinePlayTone::myType, StationFamilyEntry::kNodes},
        {&CtiLinePlayToneRes::myType, StationFamilyEntry::kNodes},
        {&CtiLinePlayDTMF::myType, StationFamilyEntry::kNodes},
        {&CtiLinePlayDTMFRes::myType, StationFamilyEntry::kNodes},
        {&CtiLinePlayAnnouncementReq::myType, StationFamilyEntry::kNodes},
        {&CtiLinePlayAnnouncementRes::myType, StationFamilyEntry::kNodes},
        {&CtiCallStopAnnouncementReq::myType, StationFamilyEntry::kNodes},
        {&CtiCallStopAnnouncementRes::myType, StationFamilyEntry::kNodes},
        {&CtiCallStartRecordingReq::myType, StationFamilyEntry::kNodes},
        {&CtiCallStartRecordingRes::myType, StationFamilyEntry::kNodes},
        {&CtiCallStopRecordingReq::myType, StationFamilyEntry::kNodes},
        {&CtiCallStopRecordingRes::myType, StationFamilyEntry::kNodes},
        {&CtiCallStartSendMediaToBIBReq::myType, StationFamilyEntry::kNodes},
        {&CtiCallStartSendMediaToBIBRes::myType, StationFamilyEntry::kNodes},
        {&CtiCallStopSendMediaToBIBReq::myType, StationFamilyEntry::kNodes},
        {&CtiCallStopSendMediaToBIBRes::myType, StationFamilyEntry::kNodes},
        {&CtiCallMonitorUpdateReq::myType, StationFamilyEntry::kNodes},
        {&CtiCallMonitorUpdateRes::myType, StationFamilyEntry::kNodes},
    };
    return table;
}

namespace {
// Defined after the type objects above, so their names are set by then.
[[maybe_unused]] const bool crosses = StationParts::crosses(StationParts::calls());
}  // namespace
