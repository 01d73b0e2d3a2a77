// The line events and the smaller call events as the client sees them.

#include "support/qbe/QbeLayouts.h"

namespace qbetest::layouts {

namespace {

std::vector<Field> line() { return {H("mApiLineHandle", 32)}; }
std::vector<Field> lineCall() { return {H("mApiLineHandle", 32), H("mApiCallHandle", 40)}; }
std::vector<Field> ownHandles() { return {H("mLineHandle", 32), H("mCallHandle", 40)}; }

Layout lineWord(const std::string& name, uint32_t pdu, const std::string& word)
{
    return {name, pdu, 12, with(line(), {W(word, 40)})};
}
Layout speeddials(const std::string& name, uint32_t pdu, const std::string& overridden)
{
    return {name, pdu, 36,
            with(line(), {S("mDBIntercomSpeeddial", 40, intercomSpeeddial()),
                          S("mCurrentIntercomSpeeddial", 52, intercomSpeeddial()), W(overridden, 64)})};
}
// A call event: the handles and words from 48 on.
Layout callWords(const std::string& name, uint32_t pdu, const std::vector<std::string>& words)
{
    std::vector<Field> f = lineCall();
    for (size_t i = 0; i < words.size(); ++i) f.push_back(W(words[i], 48 + 4 * static_cast<uint32_t>(i)));
    return {name, pdu, 16 + 4 * static_cast<uint32_t>(words.size()), f};
}

}  // namespace

void addLineEventLayouts(std::vector<Layout>& answers)
{
    const std::vector<Layout> ans = {
        lineWord("LineClosedEvent", 47, "mReason"),
        lineWord("LineOutOfServiceEvent", 113, "mReason"),
        lineWord("LineChangeAutoAcceptCallStatusEvent", 203, "mAutoAcceptCallStatus"),
        lineWord("LineIntercomSpeeddialRestorationFailedEvent", 227, "mReason"),
        speeddials("LineInServiceEvent", 114, "mbIntercomSpeeddialOverridden"),
        speeddials("LineIntercomSpeeddialChangedEvent", 226, "mbIsIntercomSpeeddialOverridden"),
        {"LineSetForwardEvent", 123, 24, {H("mLineHandle", 32), A("mCallForwardInfo", 40, forward())}},
        {"LineParkStatusEvent", 254, 64,
         {H("mLineHandle", 32), H("mglobalCallHandle", 40), T("mtransactionId", 48), W("mLineParkStatus", 56),
          T("mParkSlotDN", 60), T("mParkSlotPartition", 68), T("mParkedPartyDN", 76), T("mParkedPartyPartition", 84),
          W("mExisting", 92)}},
        {"LineHuntCallStatusEvent", 255, 36,
         with(ownHandles(), {W("mHLCallDisposition", 48), T("mCallRerouteDN", 52), T("mCallReroutePartition", 60)})},
        {"LineMonitorTerminatedEvent", 265, 48,
         {H("mLineHandle", 32), W("mTransactionId", 40), W("mCause", 44), T("mTargetDN", 48),
          T("mTargetPartition", 56), H("mTargetCallHandle", 64), T("mOrigSupervisorDeviceName", 72)}},
        // Call events.
        callWords("LineCallRingEvent", 87, {}),
        callWords("CallRecordingStartedEvent", 239, {}),
        callWords("CallSendMediaToBIBStartedEvent", 271, {}),
        {"ExistingCallCompletedEvent", 204, 8, line()},
        callWords("LineCallPlayDTMFCompletedEvent", 106, {"mApiRequestID", "mApiResult"}),
        callWords("LineCallDTMFEvent", 86, {"mDTMFSignal"}),
        callWords("LineCallToneChangedEvent", 89, {"mTone", "mFeatureId", "mCodeRequired", "mToneDirection"}),
        {"LineCallHoldReversionEvent", 223, 16, ownHandles()},
        callWords("CallMonitoringStartedEvent", 237, {"mMonitorMode", "mActiveToneDirection"}),
        callWords("CallMonitoringEndedEvent", 238, {"mMonitorMode", "mCause", "mClearType", "mActiveToneDirection"}),
        callWords("CallMonitorUpdatedEvent", 275, {"mMonitorMode", "mActiveToneDirection"}),
        callWords("CallRecordingEndedEvent", 240, {"mCause", "mClearType"}),
        callWords("CallRecordingFailedEvent", 312, {"mCause"}),
        callWords("CallSendMediaToBIBEndedEvent", 272, {"mBSuccess", "mClearType"}),
        {"CallAnnouncementStartedEvent", 307, 24, with(lineCall(), {T("mAnnId", 48)})},
        callWords("CallAnnouncementEndedEvent", 308, {"mBSuccess", "mCause"}),
        callWords("CallAnnouncementErrorEvent", 309, {"mCause"}),
        callWords("CallOrphanStatusEvent", 266, {"mCallOrphanStatus"}),
        {"CallFeatureCancelledEvent", 251, 24, with(lineCall(), {H("mConsultCallHandle", 48)})},
        {"CallSecurityStatusUpdateEvent", 245, 20, with(ownHandles(), {W("mOverallCallSecurityStatus", 48)})},
        {"CallPresentEvent", 249, 20, with(ownHandles(), {W("bPresentable", 48)})},
        {"CallAttributeInfoEvent", 241, 92,
         with(lineCall(), {W("mCallAttributeType", 48), W("mCallID", 52), T("mDN", 56), T("mPartition", 64),
                           T("mDeviceName", 72), W("mbExistingCall", 80), W("mTransactionId", 84),
                           W("mActiveToneDirection", 88), W("mCallRecordingType", 92), W("mForkingDeviceType", 96),
                           T("mForkingDeviceName", 100), T("mProtocolReferenceGUID", 108),
                           T("mForkingClusterID", 116)})},
    };
    answers.insert(answers.end(), ans.begin(), ans.end());
}

}  // namespace qbetest::layouts
