/*
 * Describes at compile time how line, line-call and call messages are written to the trace. Each
 * row gives a message type, a mask of trace classes and then the pieces of its text in print
 * order: a shared header, string labels, member pointers and helpers that format or reach into a
 * member. The small templates ahead of the rows build the runs of pieces that several messages
 * share, such as party numbers and partitions, and are spliced into a row like any other piece.
 * Member pointers hold no object, so a row only states where a value lies. Piece order is output
 * order, and the closing piece comes last.
 */
#pragma once
// Trace rows of the line, line-call and call objects.

#include "CtiInterface/CtiApiTraceRow.h"
#include "CtiInterface/CtiInterface_Line.h"

namespace CtiTrace {

// bit() turns a trace class into a mask value, so a row can belong to more than one class by OR:
// CallStopAnnouncementRequest is listed under kLR | kCR. The class is picked per row and doesn't
// follow from the message name or its header. CallStartRecordingRequest and
// LineDisconnectPersistentConnectionRequest, for example, carry lineCallRequestHeader yet count as
// line requests. Check the mask of a row itself before relying on which class a message falls
// under.
constexpr uint32_t kLR = bit(kLineRequest);
// Besides responses, this class holds LineHuntCallStatusEvent and LineMonitorTerminatedEvent,
// which still open with lineEventHeader, and CallSecurityStatusUpdateEvent, which is under both
// kLS and kLE. Responses that hand back a call, such as those to initiate, unpark or start
// monitoring, put &F::mCallHandle straight after the header with no string label in the row. A
// response with nothing to add beyond its header is just the header and the closing piece.
constexpr uint32_t kLS = bit(kLineResponse);
// Several rows here print lists, and listOf takes the count member first, then the array.
// LineCallConferenceStartedEvent uses mSecondaryCallGcIdCount for two lists, the call ids and the
// call types, so both arrays must hold at least that many entries: a count of 2 covers two ids and
// two types. LineIntercomSpeeddialRestorationFailedEvent narrows its reason to a flag through a
// lambda, so 0 gives false while 1 and 7 both give true, and the exact reason can't be read back
// from the trace.
constexpr uint32_t kLE = bit(kLineEvent);
// The rows under this class open with lineCallRequestHeader, apart from
// LineCallSetupConferenceRequest, which is declared with CTI_API_TRACE_NOTHING and so lists no
// pieces at all. LineCallPlayDTMFRequest passes its digits through lengthOf, so the row shows how
// many there are and not which: four digits appear as a count of 4. Swapping lengthOf for the
// plain member would put the dialled digits themselves into the trace.
constexpr uint32_t kCR = bit(kLineCallRequest);
// Here class and header do go together: the rows under this class open with
// lineCallResponseHeader. The reverse doesn't hold, since
// LineDisconnectPersistentConnectionResponse uses the same header but is a line response. The two
// setup responses, for conference and for transfer, add the consult call handle with its line
// number and partition, while most of the others end right after the header.
constexpr uint32_t kCS = bit(kLineCallResponse);
// These rows open with lineCallEventHeader, except CallPresentEvent, which takes lineEventHeader
// and then adds ownLineHandle and the call handle itself. CallAnnouncementErrorEvent is listed
// under kLE as well. The long call events here use the shared party, partition, line id and
// multimedia templates below, so a change to one of those templates alters the text of several
// events at once.
constexpr uint32_t kCE = bit(kLineCallEvent);
// Built from kCallResponse, a different class from the kLineCallResponse behind kCS, so the two
// masks aren't interchangeable. Only the two recording responses and CallMonitorUpdateResponse use
// it, and they open with the plain responseHeader. Their requests are filed elsewhere: the
// recording requests under kLR and CallMonitorUpdateRequest under kCR. Request and response of one
// such operation therefore carry different bits, and following both takes both classes.
constexpr uint32_t kCallS = bit(kCallResponse);

using Party = CCtiApiPartyDnInfo;
using LineId = CCtiApiLineId;

// The message-waiting counts of one kind: given or not, new and old.
template <class S>
constexpr auto waitingCounts(const char* label, bool S::*given, CTI_UINT S::*fresh, CTI_UINT S::*old)
{
    // S is deduced from the three member pointers, so callers pass only the label and &F::
    // members. The pieces print as the flag, a dash, the new count, a dash and the old count: 3
    // new and 2 old messages end in "-3-2". The counts aren't made to depend on the flag, so they
    // are listed even when it is false. Both counts have the same type, so swapping them still
    // compiles and merely reverses the figures. No closing piece is added, which lets one row
    // chain four of these.
    return text(label, given, "-", fresh, "-", old);
}
// The four parties by the names most call events give their members.
template <class F, class LrpName>
constexpr auto callParties(LrpName lrpName)
{
    // F must be named by the caller, as in callParties<F>(...), because nothing in the parameter
    // list would let it be deduced. The seven members spelled out here have to exist in F under
    // exactly these names, or the row that uses the template fails to compile. The name of the
    // last redirecting party is left to the caller because messages differ: some call it
    // mLastRedirectingPartyName, others mLastRedirectingDisplayName. Taking its type as a template
    // parameter also accepts a pointer to a member inherited from a base class, whose type names
    // the base and not F.
    return partyBlock(&F::mCallingPartyInfo, &F::mCallingPartyName, &F::mCalledPartyInfo, &F::mCalledPartyName,
                      &F::mOriginalCalledPartyInfo, &F::mOriginalCalledPartyName, &F::mLastRedirectingPartyInfo,
                      lrpName);
}
// Same parties and same calling convention as callParties, but laid out by partyBlockWithTypes.
// LineCallStateChangedEvent and LineCallPartyInfoChangedEvent use this form, while
// LineCallGetInfoResponse and LineCallGlobalCallHandleChangedEvent use the one above. Since both
// take the same argument, exchanging one for the other in a row compiles without complaint and
// changes the trace text, so anything that reads those lines has to be considered first.
template <class F, class LrpName>
constexpr auto callPartiesWithTypes(LrpName lrpName)
{
    // Arguments go in pairs, a party's number info followed by its name, in the order calling,
    // called, original called, last redirecting. The info members are alike in type, so two of
    // them put in the wrong order would still compile and would print one party's number under
    // another's label. LineCallStateChangedEvent shows why the last name is a parameter: it passes
    // mLastRedirectingDisplayName, where LineCallPartyInfoChangedEvent passes
    // mLastRedirectingPartyName.
    return partyBlockWithTypes(&F::mCallingPartyInfo, &F::mCallingPartyName, &F::mCalledPartyInfo,
                               &F::mCalledPartyName, &F::mOriginalCalledPartyInfo, &F::mOriginalCalledPartyName,
                               &F::mLastRedirectingPartyInfo, lrpName);
}
// Without function parameters there is nothing to deduce F from, so rows write
// callRawParties<F>(). It directly follows the party block in the four rows that use it.
// LineNewCallEvent and LineExistingCallEvent don't use it: they list the unmodified numbers piece
// by piece under labels of their own, such as " ucgpn=" and " unmodifiedCgpn=". A change to this
// block therefore leaves those two events as they are.
template <class F>
constexpr auto callRawParties()
{
    // Passes the same four number infos that the party block already took, with no name members,
    // because the names have been printed by then. Reading one info object for several blocks
    // means the printed number, the raw number and the partition of a party come from the same
    // member and can't be drawn from different parties, as long as the order here matches that of
    // the party block.
    return rawPartyBlock(&F::mCallingPartyInfo, &F::mCalledPartyInfo, &F::mOriginalCalledPartyInfo,
                         &F::mLastRedirectingPartyInfo);
}
// Kept apart from the raw numbers because rows combine the two differently. LineNewCallEvent and
// LineExistingCallEvent take the partitions alone, after unmodified numbers they list themselves.
// LineCallPartyInfoChangedEvent takes both but prints the far endpoint type in between. Folding
// this into callRawParties would change the text of the first two events and move that field in
// the third.
template <class F>
constexpr auto callPartitions()
{
    // Covers exactly four parties. LineCallStateChangedEvent has a fifth, the redirection
    // destination, and adds its partition as a separate piece right after this block. Messages
    // with only a calling and a called party can't use it, since the original called and last
    // redirecting members are required for it to compile; twoPartyChange writes its two partitions
    // out for that reason.
    return partitionBlock(&F::mCallingPartyInfo, &F::mCalledPartyInfo, &F::mOriginalCalledPartyInfo,
                          &F::mLastRedirectingPartyInfo);
}
// The calling and called parties of a privacy or call-select change; the
// select status stands between the privacy flag and the raw numbers.
template <class F, class... Middle>
constexpr auto twoPartyChange(Middle... middle)
{
    // Whatever is passed as middle is expanded between the privacy flag and the unmodified
    // numbers. CallPrivacyChangedEvent passes nothing, so the pack vanishes and "
    // unmodifiedCallingParty=" comes straight after the privacy value. LineCallSelectChangedEvent
    // passes two pieces, a label and signedOf(&F::mCallSelectStatus), so " callSelectStatus=" and
    // its value appear there first. Unlike the other templates here, this one already finishes
    // with end, so a row using it must not add a closing piece or put further fields after it.
    return text(" callingParty=", at(&F::mCallingPartyInfo, &Party::dn), " Presentation=",
                at(&F::mCallingPartyInfo, &Party::pi), " callingPartyNameInfo=", &F::mCallingPartyName,
                " calledParty=", at(&F::mCalledPartyInfo, &Party::dn), " Presentation=",
                at(&F::mCalledPartyInfo, &Party::pi), " calledPartyNameInfo=", &F::mCalledPartyName, " reason=",
                signedOf(&F::mReason), " remote in use=", &F::mbRemoteInUse, " privacy=", &F::mbPrivacy, middle...,
                " unmodifiedCallingParty=", at(&F::mCallingPartyInfo, &Party::unmodifiedDn),
                " unmodifiedCalledParty=", at(&F::mCalledPartyInfo, &Party::unmodifiedDn), " cgpnPartition=",
                at(&F::mCallingPartyInfo, &Party::partition), " cdpnPartition=",
                at(&F::mCalledPartyInfo, &Party::partition), " globalizedCgPn=", &F::mGlobalizedCallingPartyNumber,
                end);
}
// For messages that carry a whole line id as one member named mLineId, which are LineNewCallEvent,
// LineExistingCallEvent and LineCallPartyInfoChangedEvent. Rows for other messages have no need of
// it, because their line is identified by a handle in the header or by separate members. F is
// given explicitly, as there is no argument to deduce it from.
template <class F>
constexpr auto lineIdOf()
{
    // at() chains two member pointers: the first finds the line id inside the message, the second
    // finds a field inside that line id. Printing number and partition together matters because
    // the same directory number can exist in more than one partition, so the number alone may not
    // tell two lines apart. Both labels start with a space, which separates them from whatever the
    // row printed before, and the text is left open for the fields that follow.
    return text(" lineId.DN=", at(&F::mLineId, &LineId::mLineDir), " lineId.part=", at(&F::mLineId, &LineId::mPartition));
}
// Used by LineExistingCallEvent and LineCallPartyInfoChangedEvent, in both cases just before the
// session ids. LineNewCallEvent doesn't go through it: that row names the two bit mask members
// directly and prints no capabilities. Adding a field here thus reaches two events and not the
// third.
template <class F>
constexpr auto multiMediaOf()
{
    // Prints both bit masks first and then both capabilities, not one party after the other, so a
    // reader matches the values by label. The masks are plain members, while each capability goes
    // through multiMediaCap, which takes the label and the member together. The message type must
    // have all four members under these names; a message with only the masks has to list them
    // itself.
    return text(" callingPartyMultiMediaBitMask=", &F::mCallingPartyMultiMediaBitMask, " calledPartyMultiMediaBitMask=",
                &F::mCalledPartyMultiMediaBitMask, multiMediaCap(" callingMultiMediaCap=", &F::mCallingPartyMultiMediaCap),
                multiMediaCap(" calledMultiMediaCap=", &F::mCalledPartyMultiMediaCap));
}

// Inside a row, F stands for the message type named first, so a member that doesn't exist there is
// a compile error. Rows close with end, spaceEnd or nul, and these aren't equivalent: they decide
// the last characters of the line. Keep the one a row has, and put new fields before it. Rows
// built on twoPartyChange get their end from the template. Names in the labels are free text and
// needn't match the member: " farEndpointZQID=", for instance, prints mFarEndpointDorvaneId.
// Anything that searches the trace depends on the label, so renaming a member is harmless to it
// but editing a label isn't.
CTI_API_TRACE(LineCloseRequest, kLR, lineRequestHeader, end)
CTI_API_TRACE(LineInitiateCallRequest, kLR, lineRequestHeader, " mediaDevName", &F::mMediaDeviceName, " mediaResId",
              &F::mMediaResourceId, " FeaturePriority", &F::mFeaturePriority, end)
CTI_API_TRACE(LineGetInfoRequest, kLR, lineRequestHeader, end)
CTI_API_TRACE(LineSetMessageWaitingRequest, kLR, lineRequestHeader, " line=", &F::mLineName, " lamp mode=",
              signedOf(&F::mLampMode),
              waitingCounts(" VoiceCounts(bool-new-old)=", &F::mbVoiceCounts, &F::mTotalNewVoiceMsgs,
                            &F::mTotalOldVoiceMsgs),
              waitingCounts(" HighPriorityVoiceCounts(bool-new-old)=", &F::mbHighPriorityVoiceCounts,
                            &F::mNewHighPriorityVoiceMsgs, &F::mOldHighPriorityVoiceMsgs),
              waitingCounts(" FaxCounts(bool-new-old)=", &F::mbFaxCounts, &F::mTotalNewFaxMsgs, &F::mTotalOldFaxMsgs),
              waitingCounts(" HighPriorityFaxCounts(bool-new-old)=", &F::mbHighPriorityFaxCounts,
                            &F::mNewHighPriorityFaxMsgs, &F::mOldHighPriorityFaxMsgs),
              end)
CTI_API_TRACE(LineRingerRequest, kLR, lineRequestHeader, " ringer state=", signedOf(&F::mRingerState), end)
CTI_API_TRACE(LineUnParkCallRequest, kLR, lineRequestHeader, " calling addr=", &F::mCallingAddr, " park DN=",
              &F::mParkDN, end)
CTI_API_TRACE(LineChangeAutoAcceptCallStatusRequest, kLR, lineRequestHeader, "AutoAccept=",
              signedOf(&F::mAutoAcceptCallStatus), end)
CTI_API_TRACE(LineChangeIntercomSpeeddialRequest, kLR, lineRequestHeader, " IComSDDN:", &F::mIntercomSpeeddial,
              " overrideIComSDFlag=", &F::mbOverrideIntercomSpeeddial, end)
CTI_API_TRACE(LineCallStartMonitoringRequest, kLR, lineRequestHeader, " GCI=", &F::mGlobalCallHandle, " devName=",
              &F::mDeviceName, " DestAddr=", &F::mDestinationAddr, " CallID=", &F::mCallID, " MontiorMode=",
              signedOf(&F::mMonitorMode), " Tone=", signedOf(&F::mTone), end)
CTI_API_TRACE(CallStartRecordingRequest, kLR, lineCallRequestHeader, " Tone=", signedOf(&F::mTone), " InvocType=",
              signedOf(&F::mInvocationType), end)
CTI_API_TRACE(CallStopRecordingRequest, kLR, lineCallRequestHeader, " InvocType=", signedOf(&F::mInvocationType), end)
CTI_API_TRACE(LineCallPickupRequest, kLR, lineRequestHeader, " pickupGroup DN=", &F::mPickupGroupDN, " pickup type=",
              signedOf(&F::mPickupType), end)
CTI_API_TRACE(CallStartSendMediaToBIBRequest, kLR, lineCallRequestHeader, " cgpnToIVR ", &F::mCgpnToIVR, " ivrDN ",
              &F::mIvrDN, end)
CTI_API_TRACE(CallStopSendMediaToBIBRequest, kLR, lineCallRequestHeader, end)
CTI_API_TRACE(LineCreatePersistentConnectionRequest, kLR, lineRequestHeader, nul)
CTI_API_TRACE(LineDisconnectPersistentConnectionRequest, kLR, lineCallRequestHeader, end)
CTI_API_TRACE(LinePlayAnnouncementRequest, kLR, lineRequestHeader, " globalCallHandle", &F::mGlobalCallHandle, " AnnId",
              &F::mAnnId, end)
CTI_API_TRACE(CallStopAnnouncementRequest, kLR | kCR, lineCallRequestHeader, end)

CTI_API_TRACE(LineOpenResponse, kLS, lineResponseHeader, " AutoAccept=", signedOf(&F::mAutoAcceptStatus), end)
CTI_API_TRACE(LineChangeEventFilterResponse, kLS, lineResponseHeader, end)
CTI_API_TRACE(LineCloseResponse, kLS, lineResponseHeader, end)
CTI_API_TRACE(LineInitiateCallResponse, kLS, lineResponseHeader, &F::mCallHandle, end)
CTI_API_TRACE(LineGetInfoResponse, kLS, lineResponseHeader, " canBlindTransfer=", &F::mbCanBlindTransfer,
              " canCompleteCall=", &F::mbCanCompleteCall, " canConference=", &F::mbCanConference, " canForward=",
              &F::mbCanForward, " canHold=", &F::mbCanHold, " canPark=", &F::mbCanPark, " canTransfer=",
              &F::mbCanTransfer, " numActiveCalls=", &F::mNumActiveCalls, " maxActiveCalls=", &F::mMaxActiveCalls,
              " numCallsOnHold=", &F::mNumCallsOnHold, " maxCallsOnHold=", &F::mMaxCallsOnHold, " numHoldPending=",
              &F::mNumHoldPending, " maxHoldPending=", &F::mMaxHoldPending, " msgWaitingLampMode=",
              &F::mMessageWaitingLampMode, " devName=", &F::mDeviceName, " lineDir=", &F::mLineDir, " numCalls=",
              &F::mNumCalls, " numFwdInfo=", &F::mNumFwdInfo, " numParkedCalls=", &F::mNumParkedCalls,
              " linePartition=", &F::mPartition, end)
CTI_API_TRACE(LineSetForwardResponse, kLS, lineResponseHeader, end)
CTI_API_TRACE(LineSetMessageWaitingResponse, kLS, lineResponseHeader, end)
CTI_API_TRACE(LineRingerResponse, kLS, lineResponseHeader, end)
CTI_API_TRACE(LineUnParkCallResponse, kLS, lineResponseHeader, &F::mCallHandle, end)
CTI_API_TRACE(LineChangeAutoAcceptCallStatusResponse, kLS, lineResponseHeader, "AutoAccept=",
              signedOf(&F::mAutoAcceptCallStatus), end)
CTI_API_TRACE(LineChangeIntercomSpeeddialResponse, kLS, lineResponseHeader, end)
CTI_API_TRACE(LineCallStartMonitoringResponse, kLS, lineResponseHeader, &F::mCallHandle, end)
CTI_API_TRACE(CallSecurityStatusUpdateEvent, kLS | kLE, lineEventHeader, ownLineHandle, &F::mCallHandle,
              " CallSecurity= ", signedOf(&F::mOverallCallSecurityStatus), nul)
CTI_API_TRACE(LineHuntCallStatusEvent, kLS, lineEventHeader, &F::mCallHandle, " CallDisp=",
              signedOf(&F::mHLCallDisposition), " RRDN=", &F::mCallRerouteDN, " RRPart=", &F::mCallReroutePartition, end)
CTI_API_TRACE(LineCallPickupResponse, kLS, lineResponseHeader, &F::mGlobalCallHandle, end)
CTI_API_TRACE(LineMonitorTerminatedEvent, kLS, lineEventHeader, &F::mLineHandle, " TargetDN =", &F::mTargetDN,
              " TargetPartition =", &F::mTargetPartition, " TargetCallHandle =", &F::mTargetCallHandle,
              " OrigSupervisorDeviceName =", &F::mOrigSupervisorDeviceName, " TransactionId=", &F::mTransactionId,
              " Cause=", &F::mCause, nul)
CTI_API_TRACE(CallStartSendMediaToBIBResponse, kLS, responseHeader, end)
CTI_API_TRACE(CallStopSendMediaToBIBResponse, kLS, responseHeader, end)
CTI_API_TRACE(LineCreatePersistentConnectionResponse, kLS, lineResponseHeader, &F::mCallHandle, end)
CTI_API_TRACE(LineDisconnectPersistentConnectionResponse, kLS, lineCallResponseHeader, end)
CTI_API_TRACE(LinePlayAnnouncementResponse, kLS, lineResponseHeader, &F::mCallHandle, end)

CTI_API_TRACE(LineClosedEvent, kLE, lineEventHeader, " reason=", signedOf(&F::mReason), spaceEnd)
// Ends without its parenthesis and without the NUL marker.
CTI_API_TRACE(LineNewCallEvent, kLE, lineEventHeader, &F::mCallHandle, " ", &F::mHeldCallHandle, " ",
              &F::mNewGlobalCallHandle, " lineHandleSpecified=", &F::mbLineHandleSpecified, " state=",
              signedOf(&F::mState), " origin=", signedOf(&F::mOrigin), " farEndpointSpecified=",
              &F::mbFarEndpointSpecified, " farEndpointZQID=", &F::mFarEndpointDorvaneId, " endpointType=",
              signedOf(&F::mEndpointType), " reason=", signedOf(&F::mReason), " remote in use=", &F::mbRemoteInUse,
              " privacy=", &F::mbPrivacy, " mediaResourceID=", &F::mMediaResourceID, " deviceName=", &F::mDeviceName,
              partyOf<false>(" cgpn=", &F::mCallingPartyInfo, " cgpn NameInfo=", &F::mCallingPartyName),
              partyOf<false>(" cdpn=", &F::mCalledPartyInfo, " cdpn NameInfo=", &F::mCalledPartyName),
              partyOf<false>(" original cdpn=", &F::mOriginalCalledPartyInfo, " original cdpn NameInfo=",
                             &F::mOriginalCalledPartyName),
              partyOf<false>(" LRP=", &F::mLastRedirectingPartyInfo, " LRP NameInfo=", &F::mLastRedirectingPartyName),
              " UserData=", &F::mUserData, " callingPartyDeviceName=", &F::mCallingPartyDeviceName,
              " mediaDeviceName=", &F::mMediaDeviceName, " ucgpn=", at(&F::mCallingPartyInfo, &Party::unmodifiedDn),
              " ucdpn=", at(&F::mCalledPartyInfo, &Party::unmodifiedDn), " unmodifiedOriginal cdpn=",
              at(&F::mOriginalCalledPartyInfo, &Party::unmodifiedDn), " uLRP=",
              at(&F::mLastRedirectingPartyInfo, &Party::unmodifiedDn), callPartitions<F>(), " CgpnIP=0x",
              hexSwitch(&F::mCallingPartyIpAddr), " IsConsultCallDueToRollover=", &F::mbIsConsultCallDueToRollover,
              " apiCallReference=", &F::mUniqueProtocolCallRef, lineIdOf<F>(), " CallPresentable=", &F::bCallPresentable,
              " FeaturePriority =", &F::mFeaturePriority, " globalizedCgPn=", &F::mGlobalizedCallingPartyNumber,
              " ipAddrMode=", signedOf(&F::mIpAddrMode), " cgpnPU=", signedOf(&F::mCgpnPath), " cdpnPU=",
              signedOf(&F::mCdpnPath), huntMember(" cgpnHM-DN=", " cgpnHM-Part=", &F::mCgpnHuntMemberInfo),
              "CallingPartyMultiMediaBitMask=", &F::mCallingPartyMultiMediaBitMask, "CalledPartyMultiMediaBitMask=",
              &F::mCalledPartyMultiMediaBitMask, as(&F::mApiSessionId, sessionIds))
CTI_API_TRACE(LineOutOfServiceEvent, kLE, lineEventHeader, " reason=", signedOf(&F::mReason), spaceEnd)
CTI_API_TRACE(LineInServiceEvent, kLE, lineEventHeader, " DBintercomSpeeddialDN=", &F::mDBIntercomSpeeddial,
              " CurrentintercomSpeeddialDN=", &F::mCurrentIntercomSpeeddial, " overrideIntercomSpeeddialFlag=",
              &F::mbIntercomSpeeddialOverridden, end)
CTI_API_TRACE(LineCallConferenceStateChangedEvent, kLE, lineEventHeader, " LH=", &F::mLineHandle, " CH=",
              &F::mCallHandle, " ConStateCID=", &F::mConferenceStateChangedId, " GCH=", &F::mGlobalCallHandle,
              " Reason=", &F::mCallReason, " PartAdded=", signedOf(&F::mConfActionFlag), " RIU=", &F::mbRemoteInUse,
              " Privacy=", &F::mbPrivacy, " AdvConf=", &F::mbAdvanceAdhocConferenceEnabled, " ConfId=",
              &F::mLocalConferenceBridgeId, " ConfName=", &F::mLocalConferenceBridgeName, " CtrlDevName=",
              &F::mControllerDeviceName, " RqstDevName=", &F::mRequestorDeviceName, " NumOfParticipants=",
              &F::mNumberOfParticipant, " NumOfIdleCH=", &F::mNumberOfIdleCallHandles,
              " localConferenceBridgePartition=", &F::mLocalConferenceBridgePartition, " IdleCallHandles=",
              listOf(&F::mNumberOfIdleCallHandles, &F::mIdleCallHandle, entry), end)
CTI_API_TRACE(LineCallConferenceStartedEvent, kLE, lineEventHeader, " transactionId=", &F::mTransactionId,
              " ctrlName=", &F::mControllerName, " ctrlNum=", at(&F::mControllerNumber, &Party::dn), " ctrlDevName=",
              &F::mControllerDeviceName, " rqstName=", &F::mRequestorName, " rqstNum=",
              at(&F::mRequestorNumber, &Party::dn), " rqstDevName=", &F::mRequestorDeviceName, " primaryGCH=",
              &F::mPrimaryGlobalCallHandle, " numOfParticipants=", &F::mSecondaryCallGcIdCount, " RIU=",
              &F::mbRemoteInUse, " ctrlPart=", at(&F::mControllerNumber, &Party::partition), " rqstPart=",
              at(&F::mRequestorNumber, &Party::partition), " secondary",
              listOf(&F::mSecondaryCallGcIdCount, &F::mSecondaryCallGcId, entry), " priCallType=",
              signedOf(&F::mPrimaryCallType), " secCallTypes=",
              listOf(&F::mSecondaryCallGcIdCount, &F::mSecondaryCallTypes, signedEntry, " "),
              huntMember(" ctlrHM-DN=", " ctlrHM-Part=", &F::mControllerHuntMemberInfo),
              huntMember(" rqtrHM-DN=", " rqtrHM-Part=", &F::mRequestorHuntMemberInfo), end)
CTI_API_TRACE(LineCallConferenceEndedEvent, kLE, lineEventHeader, " transaction Id=", &F::mTransactionId, " ctrlName=",
              &F::mControllerName, " ctrlNum=", at(&F::mControllerNumber, &Party::dn), " ctrlDevName=",
              &F::mControllerDeviceName, " ctrlPart=", at(&F::mControllerNumber, &Party::partition), " rqstName=",
              &F::mRequestorName, " rqstNum=", at(&F::mRequestorNumber, &Party::dn), " rqstDevName=",
              &F::mRequestorDeviceName, " rqstPart=", at(&F::mRequestorNumber, &Party::partition), " success=",
              &F::mbSuccess, " remoteInUse=", &F::mbRemoteInUse, " numberOfIdleCallHandles=",
              &F::mNumberOfIdleCallHandles, huntMember(" ctlrHM-DN=", " ctlrHM-Part=", &F::mControllerHuntMemberInfo),
              huntMember(" rqtrHM-DN=", " rqtrHM-Part=", &F::mRequestorHuntMemberInfo), end)
CTI_API_TRACE(LineCallTransferStartedEvent, kLE, lineEventHeader, " transaction Id=", &F::mTransactionId, " ctrlName=",
              &F::mControllerName, " ctrlNum=", at(&F::mControllerNumberInfo, &Party::dn), " ctrlDeviceName=",
              &F::mControllerDeviceName, " remoteInUse=", &F::mbRemoteInUse, " primary", &F::mPrimaryGlobalCallHandle,
              " secondary", &F::mSecondaryGlobalCallHandle, " primaryCH=", &F::mPrimaryCallHandle, " secondaryCH=",
              &F::mSecondaryCallHandle, " primary call type=", signedOf(&F::mPrimaryCallType), " secondary call type=",
              signedOf(&F::mSecondaryCallType), " ctrlPart=", at(&F::mControllerNumberInfo, &Party::partition),
              huntMember(" ctlrHM-DN=", " ctlrHM-Part=", &F::mControllerHuntMemberInfo), end)
CTI_API_TRACE(LineCallTransferEndedEvent, kLE, lineEventHeader, " transaction Id=", &F::mTransactionId, " success=",
              &F::mbSuccess, " remoteInUse=", &F::mbRemoteInUse, " numberOfIdleCallHandles=",
              &F::mNumberOfIdleCallHandles, listOf(&F::mNumberOfIdleCallHandles, &F::mIdleCallHandle, entry), end)
CTI_API_TRACE(BargeStartedEvent, kLE, lineEventHeader, " transaction Id=", &F::mTransactionId, " ctrlName=",
              &F::mControllerName, " ctrlNum=", at(&F::mControllerNumberInfo, &Party::dn), " remoteInUse=",
              &F::mbRemoteInUse, " primary", &F::mPrimaryGlobalCallHandle, " secondary", &F::mSecondaryGlobalCallHandle,
              " ctrlPart=", at(&F::mControllerNumberInfo, &Party::partition), end)
CTI_API_TRACE(BargeEndedEvent, kLE, lineEventHeader, " transaction Id=", &F::mTransactionId, " success=", &F::mbSuccess,
              " remoteInUse=", &F::mbRemoteInUse, end)
CTI_API_TRACE(CBargeStartedEvent, kLE, lineEventHeader, " transaction Id=", &F::mTransactionId, " ctrlName=",
              &F::mControllerName, " ctrlNum=", at(&F::mControllerNumber, &Party::dn), " rqstName=", &F::mRequestorName,
              " rqstNum=", at(&F::mRequestorNumber, &Party::dn), " remoteInUse=", &F::mbRemoteInUse, " primary",
              &F::mPrimaryGlobalCallHandle, " secondary", &F::mSecondaryGlobalCallHandle, " ctrlPart=",
              at(&F::mControllerNumber, &Party::partition), " rqstPart=", at(&F::mRequestorNumber, &Party::partition),
              end)
CTI_API_TRACE(CBargeEndedEvent, kLE, lineEventHeader, " transaction Id=", &F::mTransactionId, " success=",
              &F::mbSuccess, " remoteInUse=", &F::mbRemoteInUse, end)
CTI_API_TRACE(LineChangeAutoAcceptCallStatusEvent, kLE, lineEventHeader, "AutoAccept=",
              signedOf(&F::mAutoAcceptCallStatus), end)
CTI_API_TRACE(LineSetForwardEvent, kLE, lineEventHeader, " numFwdInfo=", &F::mNumFwdInfo, " FwdAllDestn=",
              &F::mFwdAllDestn, " FwdBusyDestn=", &F::mFwdBusyDestn, " FwdNoAnsBusyDestn=", &F::mFwdNoAnsBusyDestn, end)
CTI_API_TRACE(LineCallHoldReversionEvent, kLE, lineEventHeader, "line handle : ", ownLineHandle, " | Call handle : ",
              &F::mCallHandle, nul)
CTI_API_TRACE(LineIntercomSpeeddialChangedEvent, kLE, lineEventHeader, "DB SD: ", &F::mDBIntercomSpeeddial,
              "Current SD: ", &F::mCurrentIntercomSpeeddial, "isIComSDOverridden=",
              &F::mbIsIntercomSpeeddialOverridden, nul)
CTI_API_TRACE(LineIntercomSpeeddialRestorationFailedEvent, kLE, lineEventHeader, "Reason: ",
              as(&F::mReason, [](Sink& s, int32_t v) { s.flag(v != 0); }), nul)
CTI_API_TRACE(LineParkStatusEvent, kLE, lineEventHeader, ownLineHandle, &F::mglobalCallHandle, " TransactionId =",
              &F::mtransactionId, " LineParkStatus =", signedOf(&F::mLineParkStatus), " ParkSlotDN =", &F::mParkSlotDN,
              " ParkSlotPartition=", &F::mParkSlotPartition, " ParkedPartyDN=", &F::mParkedPartyDN,
              " ParkedPartyPartition=", &F::mParkedPartyPartition, " Existing=", &F::mExisting, nul)
CTI_API_TRACE(CallAnnouncementErrorEvent, kLE | kCE, lineCallEventHeader, " cause= ", &F::mCause, spaceEnd)

CTI_API_TRACE(CallStartRecordingResponse, kCallS, responseHeader, end)
CTI_API_TRACE(CallStopRecordingResponse, kCallS, responseHeader, end)
CTI_API_TRACE(CallMonitorUpdateResponse, kCallS, responseHeader, end)

CTI_API_TRACE(LineCallAcceptRequest, kCR, lineCallRequestHeader, " media resource ID=", &F::mMediaResourceId,
              " media device name=", &F::mMediaDeviceName, end)
CTI_API_TRACE(LineCallAnswerRequest, kCR, lineCallRequestHeader, " mediaDevName", &F::mMediaDeviceName, " mediaResId",
              &F::mMediaResourceId, end)
CTI_API_TRACE(LineCallBlindTransferRequest, kCR, lineCallRequestHeader, &F::mGlobalCallHandle, end)
CTI_API_TRACE(LineCallCloseRequest, kCR, lineCallRequestHeader, spaceEnd)
CTI_API_TRACE(LineCallCompleteConferenceRequest, kCR, lineCallRequestHeader, " consult", &F::mConsultCallHandle, end)
CTI_API_TRACE(LineCallCompleteTransferRequest, kCR, lineCallRequestHeader, " consult", &F::mConsultCallHandle, end)
CTI_API_TRACE(LineCallDialRequest, kCR, lineCallRequestHeader, end)
CTI_API_TRACE(LineCallDisconnectRequest, kCR, lineCallRequestHeader, end)
CTI_API_TRACE(LineCallPlayDTMFRequest, kCR, lineCallRequestHeader, " count=", lengthOf(&F::mDtmfDigits), " play rate=",
              &F::mPlayRate, end)
CTI_API_TRACE(LineCallPlayToneRequest, kCR, lineCallRequestHeader, " tone=", signedOf(&F::mTone), " toneDirection=",
              signedOf(&F::mToneDirection), end)
CTI_API_TRACE(LineCallGetInfoRequest, kCR, lineCallRequestHeader, spaceEnd)
CTI_API_TRACE(LineCallHoldRequest, kCR, lineCallRequestHeader, " ContentId=", &F::mContentId, spaceEnd)
CTI_API_TRACE(LineCallRedirectRequest, kCR, lineCallRequestHeader, " destination=", &F::mDestinationAddr,
              " calling search space=", signedOf(&F::mCallingSearchSpace), " original called=",
              signedOf(&F::mOriginalCalled), " redirect reason=", &F::mRedirectReason, " unconditional redirect=",
              &F::mbUnconditionalRedirect, " modifiedCallingNumber=", &F::mModifiedCallingNum, " modifiedCallingType=",
              &F::mModifiedCallingType, " FeaturePriority=", &F::mFeaturePriority, " Application XML Data=",
              &F::mApplicationXMLData, " RedirectDeviceName=", &F::mRedirectDeviceName, end)
CTI_API_TRACE_NOTHING(LineCallSetupConferenceRequest, kCR, 0)
CTI_API_TRACE(LineCallSetupTransferRequest, kCR, lineCallRequestHeader, "global call ", &F::mGlobalCallHandle,
              " ConsultWithoutMedia= ", &F::mbConsultWithoutMedia, end)
CTI_API_TRACE(LineCallUnHoldRequest, kCR, lineCallRequestHeader, end)
CTI_API_TRACE(LineCallParkRequest, kCR, lineCallRequestHeader, " park DN=", &F::mParkDN, " park type=",
              signedOf(&F::mParkType), end)
CTI_API_TRACE(LineCallTalkbackRequest, kCR, lineCallRequestHeader, end)
CTI_API_TRACE(LineCallConferenceDropPartyRequest, kCR, lineCallRequestHeader, " PartyToDropCH=", &F::mPartyToDropCH, end)
CTI_API_TRACE(CallMonitorUpdateRequest, kCR, lineCallRequestHeader, " mode=", signedOf(&F::mMonitorMode), " Tone=",
              signedOf(&F::mTone), end)

CTI_API_TRACE(LineCallAcceptResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallAnswerResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallBlindTransferResponse, kCS, lineCallResponseHeader, spaceEnd)
CTI_API_TRACE(LineCallCloseResponse, kCS, lineCallResponseHeader, spaceEnd)
CTI_API_TRACE(LineCallCompleteConferenceResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallCompleteTransferResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallDialResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallDisconnectResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallPlayDTMFResponse, kCS, lineCallResponseHeader, spaceEnd)
CTI_API_TRACE(LineCallPlayToneResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallGetInfoResponse, kCS, lineCallResponseHeader, " reason=", signedOf(&F::mCallReason),
              " remote in use=", &F::mbRemoteInUse, " privacy=", &F::mbPrivacy,
              callParties<F>(&F::mLastRedirectingPartyName), callRawParties<F>(), callPartitions<F>(),
              " globalizedCgPn=", &F::mGlobalizedCallingPartyNumber, end)
CTI_API_TRACE(LineCallHoldResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallRedirectResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallSetupConferenceResponse, kCS, lineCallResponseHeader, " consult ", &F::mConsultCallHandle,
              " con DN=", &F::mConsultLineDir, " con part=", &F::mConsultPartition, end)
CTI_API_TRACE(LineCallSetupTransferResponse, kCS, lineCallResponseHeader, " consult ", &F::mConsultCallHandle,
              " con DN=", &F::mConsultLineDir, " con part=", &F::mConsultPartition, end)
CTI_API_TRACE(LineCallUnHoldResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallParkResponse, kCS, lineCallResponseHeader, " park DN=", &F::mParkDN, " parkPartition=",
              &F::mParkPartition, end)
CTI_API_TRACE(LineCallJoinResponse, kCS, lineCallResponseHeader, nul)
CTI_API_TRACE(LineCallDirectTransferResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallTalkbackResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallConferenceDropPartyResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(CallStopAnnouncementResponse, kCS, lineCallResponseHeader, end)

// The label and the handle's own label both print, so the call reads
// " CH= CH=" before its numbers.
CTI_API_TRACE(LineExistingCallEvent, kCE, lineCallEventHeader, " CH=", ownCallHandle, " GCH=", &F::mGlobalCallHandle,
              " callState=", signedOf(&F::mCallState), " callOrigin=", signedOf(&F::mCallOrigin), " auxilaryData=",
              &F::mAuxilaryData, " farEndpointDorvaneId=", &F::mFarEndpointDorvaneId, " endpointType=",
              signedOf(&F::mEndpointType), " callReason=", signedOf(&F::mCallReason), " stateChangeCause=",
              &F::mStateChangeCause, " RIU=", &F::mRemoteInUse, " heldCH=", &F::mHeldCallHandle, " privacy=",
              &F::mPrivacy, " mediaResourceId=", &F::mMediaResourceId, " mediaReceiveActive=", &F::mMediaReceiveActive,
              " mediaTransmitActive=", &F::mMediaTransmitActive, " callSelectStatus=", signedOf(&F::mCallSelectStatus),
              " CgpnPi=", at(&F::mCallingPartyInfo, &Party::pi), " CdpnPi=", at(&F::mCalledPartyInfo, &Party::pi),
              " oCdpnPi=", at(&F::mOriginalCalledPartyInfo, &Party::pi), " lrpPi=",
              at(&F::mLastRedirectingPartyInfo, &Party::pi), " deviceName=", &F::mDeviceName, " Cgpn=",
              at(&F::mCallingPartyInfo, &Party::dn), " CgpnNameInfo=", &F::mCallingPartyName, " Cdpn=",
              at(&F::mCalledPartyInfo, &Party::dn), " CdpnNameInfo=", &F::mCalledPartyName, " oCdpn=",
              at(&F::mOriginalCalledPartyInfo, &Party::dn), " oCdpnNameInfo=", &F::mOriginalCalledPartyName, " lrp=",
              at(&F::mLastRedirectingPartyInfo, &Party::dn), " lrpNameInfo=", &F::mLastRedirectingDisplayName,
              " uuCount=", at(&F::mUUserData, &CtiUserToUserData::mCount), " uuData=", &F::mUUserData,
              " conferenceParticipants=", &F::mNumOfParticipants, " callingPartyDeviceName=",
              &F::mCallingPartyDeviceName, " mediaDeviceName=", &F::mMediaDeviceName, " unmodifiedCgpn=",
              at(&F::mCallingPartyInfo, &Party::unmodifiedDn), " unmodifiedCdpn=",
              at(&F::mCalledPartyInfo, &Party::unmodifiedDn), " unmodifiedOCdpn=",
              at(&F::mOriginalCalledPartyInfo, &Party::unmodifiedDn), " unmodifiedLRP=",
              at(&F::mLastRedirectingPartyInfo, &Party::unmodifiedDn), callPartitions<F>(), " HoR=",
              &F::mIsHoldReversionInProgress, " ConfId=", &F::mLegacyConferenceBridgeId, " ConfName=",
              &F::mLegacyConferenceBridgeName, " AdvConf=", &F::mbAdvanceAdhocConferenceEnabled, " CallAttr=",
              &F::mCallAttributeType, " CgpnIP=0x", hexSwitch(&F::mCallingPartyIpAddr), " CallSecurity=",
              signedOf(&F::mOverallCallSecurityStatus), lineIdOf<F>(), " CallPresentable=", &F::bCallPresentable,
              " FeaturePriority =", &F::mFeaturePriority, " globalizedCgPn=", &F::mGlobalizedCallingPartyNumber,
              " ipAddrMode=", signedOf(&F::mIpAddrMode), " IsCallRelatedAcrossLines=", &F::mbIsCallRelatedAcrossLines,
              " ProtocolCallReference=", &F::mUniqueProtocolCallRef, " cgpnPU=", signedOf(&F::mCgpnPath), " cdpnPU=",
              signedOf(&F::mCdpnPath), callingCalledHunt(&F::mCgpnHuntMemberInfo, &F::mCdpnHuntMemberInfo),
              " cdpnDevName=", &F::mCalledPartyDeviceName, multiMediaOf<F>(), as(&F::mApiSessionId, sessionIds), end)
CTI_API_TRACE(LineCallClosedEvent, kCE, lineCallEventHeader, " reason=", signedOf(&F::mReason), spaceEnd)
CTI_API_TRACE(LineCallStateChangedEvent, kCE, lineCallEventHeader, " callState=", signedOf(&F::mCallState), " reason=",
              signedOf(&F::mCallReason), " remote in use=", &F::mbRemoteInUse, " privacy=", &F::mbPrivacy,
              callPartiesWithTypes<F>(&F::mLastRedirectingDisplayName), callRawParties<F>(), callPartitions<F>(),
              " redirectDestnPartition=", at(&F::mRedirectionDestinationPartyInfo, &Party::partition), " cgpnIP=0x",
              hexSwitch(&F::mCallingPartyIpAddr), " CallSecurity=", signedOf(&F::mOverallCallSecurityStatus),
              " globalizedCgPn=", &F::mGlobalizedCallingPartyNumber, " ipAddrMode=", signedOf(&F::mIpAddrMode),
              " IsConsultSetupByRollover=", &F::mbIsConsultSetupByRollover, " HLCallClearAt=",
              flagOf(&F::mHuntCallClearedAtMember), " cgpnPU=", signedOf(&F::mCgpnPath), " cdpnPU=",
              signedOf(&F::mCdpnPath), callingCalledHunt(&F::mCgpnHuntMemberInfo, &F::mCdpnHuntMemberInfo),
              " cdpnDevName=", &F::mCalledPartyDeviceName, end)
CTI_API_TRACE(LineCallDTMFEvent, kCE, lineCallEventHeader, " )", " digit=", signedOf(&F::mDigit), end)
CTI_API_TRACE(LineCallRingEvent, kCE, lineCallEventHeader, spaceEnd)
CTI_API_TRACE(LineCallGlobalCallHandleChangedEvent, kCE, lineCallEventHeader, &F::mNewGlobalCallHandle, " reason=",
              signedOf(&F::mReason), " remote in use=", &F::mbRemoteInUse, " privacy=", &F::mbPrivacy,
              callParties<F>(&F::mLastRedirectingPartyName), callRawParties<F>(), callPartitions<F>(),
              " globalizedCgPn=", &F::mGlobalizedCallingPartyNumber, " ProtocolCallReference=",
              &F::mUniqueProtocolCallRef, end)
CTI_API_TRACE(LineCallToneChangedEvent, kCE, lineCallEventHeader, " tone=", signedOf(&F::mTone), " toneDirection=",
              signedOf(&F::mToneDirection), " featureId=", &F::mFeatureId, " codeRequired=",
              signedOf(&F::mCodeRequired), end)
CTI_API_TRACE(LineCallPlayDTMFCompletedEvent, kCE, lineCallEventHeader, " seq#=", &F::mApiRequestID, " result=",
              &F::mApiResult, end)
CTI_API_TRACE(LineCallPartyInfoChangedEvent, kCE, lineCallEventHeader, " reason=", signedOf(&F::mReason),
              " callingPartyChanged=", &F::mbCallingPartyChanged, " calledPartyChanged=", &F::mbCalledPartyChanged,
              " remote in use=", &F::mbRemoteInUse, " privacy=", &F::mbPrivacy,
              callPartiesWithTypes<F>(&F::mLastRedirectingPartyName), callRawParties<F>(), " farEndpointType=",
              signedOf(&F::mFarEndpointType), callPartitions<F>(), lineIdOf<F>(), " globalizedCgPn=",
              &F::mGlobalizedCallingPartyNumber, " cgpnPU=", signedOf(&F::mCgpnPath), " cdpnPU=",
              signedOf(&F::mCdpnPath), callingCalledHunt(&F::mCgpnHuntMemberInfo, &F::mCdpnHuntMemberInfo),
              " cgpnDevName=", &F::mCallingPartyDeviceName, " cdpnDevName=", &F::mCalledPartyDeviceName, " CallAttr=",
              &F::mCallAttributeType, multiMediaOf<F>(), as(&F::mApiSessionId, sessionIds), end)
CTI_API_TRACE(CallPrivacyChangedEvent, kCE, lineCallEventHeader, twoPartyChange<F>())
CTI_API_TRACE(LineCallSelectChangedEvent, kCE, lineCallEventHeader,
              twoPartyChange<F>(" callSelectStatus=", signedOf(&F::mCallSelectStatus)))
CTI_API_TRACE(CallMonitoringStartedEvent, kCE, lineCallEventHeader, " Mode=", signedOf(&F::mMonitorMode), " tone=",
              signedOf(&F::mActiveToneDirection), nul)
CTI_API_TRACE(CallMonitoringEndedEvent, kCE, lineCallEventHeader, " Mode=", signedOf(&F::mMonitorMode), " Cause=",
              &F::mCause, " CType=", signedOf(&F::mClearType), " tone=", signedOf(&F::mActiveToneDirection), spaceEnd)
CTI_API_TRACE(CallRecordingStartedEvent, kCE, lineCallEventHeader, spaceEnd)
CTI_API_TRACE(CallRecordingEndedEvent, kCE, lineCallEventHeader, " Cause=", &F::mCause, " CType=",
              signedOf(&F::mClearType), spaceEnd)
CTI_API_TRACE(CallAttributeInfoEvent, kCE, lineCallEventHeader, " CallAttr=", signedOf(&F::mCallAttributeType),
              " Exist=", &F::mbExistingCall, " CallID=", &F::mCallID, " DN=", &F::mDN, " Partition=", &F::mPartition,
              " DevName=", &F::mDeviceName, " TransactionId=", &F::mTransactionId, " Mode=", signedOf(&F::mMonitorMode),
              " tone=", signedOf(&F::mActiveToneDirection), " recType=", signedOf(&F::mCallRecordingType),
              " ForkingDevType=", signedOf(&F::mForkingDeviceType), " forkingDeviceName=", &F::mForkingDeviceName,
              " protocolRefGUID=", &F::mProtocolReferenceGUID, " forkingClusterID", &F::mForkingClusterID, spaceEnd)
CTI_API_TRACE(CallPresentEvent, kCE, lineEventHeader, ownLineHandle, &F::mCallHandle, " CallPresentable= ",
              &F::mbCallPresentable, nul)
CTI_API_TRACE(CallFeatureCancelledEvent, kCE, lineCallEventHeader, " CCH=", &F::mCancelledCallHandle, spaceEnd)
CTI_API_TRACE(CallOrphanStatusEvent, kCE, lineCallEventHeader, " orphanStatus=", signedOf(&F::mOrphanStatus), spaceEnd)
CTI_API_TRACE(CallSendMediaToBIBStartedEvent, kCE, lineCallEventHeader, end)
CTI_API_TRACE(CallSendMediaToBIBEndedEvent, kCE, lineCallEventHeader, " bSuccess=", &F::mbSuccess, " CType=",
              signedOf(&F::mClearType), spaceEnd)
CTI_API_TRACE(CallMonitorUpdatedEvent, kCE, lineCallEventHeader, " Mode=", signedOf(&F::mMonitorMode), " tone=",
              signedOf(&F::mActiveToneDirection), spaceEnd)
CTI_API_TRACE(LineCallStateChangedEvent_V2, kCE, lineCallEventHeader, " State=", signedOf(&F::mCallState), " reason=",
              signedOf(&F::mCallReason), " RIU=", &F::mbRemoteInUse, " Security=",
              signedOf(&F::mOverallCallSecurityStatus), " ConsultRoll=", &F::mbIsConsultSetupByRollover, " HLClear=",
              flagOf(&F::mHuntCallClearedAtMember), callingCalledHunt(&F::mCgpnHuntMemberInfo, &F::mCdpnHuntMemberInfo),
              end)
CTI_API_TRACE(CallAnnouncementStartedEvent, kCE, lineCallEventHeader, " mAnnId = ", &F::mAnnId, end)
CTI_API_TRACE(CallAnnouncementEndedEvent, kCE, lineCallEventHeader, " bSuccess=", &F::mbSuccess, " cause= ",
              &F::mCause, spaceEnd)
CTI_API_TRACE(CallRecordingFailedEvent, kCE, lineCallEventHeader, " cause= ", &F::mCause, spaceEnd)

}  // namespace CtiTrace
