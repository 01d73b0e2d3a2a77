// The answers and events of the device group as the client sees them.

#include "support/qbe/QbeLayouts.h"

namespace qbetest::layouts {

// The decoder reads the fields that a structure's fixed size holds, so one
// layout serves every client version.
const Layout& deviceInfo()
{
    // Offsets run without gaps up to mbIsVisitingDevice at 68. By the rule above, a structure with
    // a fixed size of 52 would yield the fields through mDNDOption, which ends at 52, and nothing
    // after. New fields therefore belong at the end; inserting one would shift those that shorter
    // structures still hold.
    static const std::vector<Field> all = {
        T("mDeviceName", 0), W("mDeviceType", 8), W("mbRegistrationAllowed", 12), W("mDeviceId", 16),
        W("mDeviceLocale", 20), W("mProtocol", 24), W("mbDeviceRestricted", 28), T("mAltScript", 32),
        T("mDeviceTypeName", 40), W("mDNDOption", 48), W("mOutboundCallRollOverMode", 52), W("mbBIBEnabled", 56),
        W("mDeviceIpAddrMode", 60), W("mDeviceSupportsFeature", 64), W("mbIsVisitingDevice", 68)};
    // 72 is the end of the last word, 68 plus 4, so it must grow with the list. In a message the
    // structure takes only a 12-byte slot: it starts at 32 in DeviceRegisteredEvent and the next
    // field is at 44.
    static const Layout l{"DeviceInfo_t", 0, 72, all};
    return l;
}

namespace {

// One 4-byte element, used for the arrays mAlgorithmIDArray and mDeviceConfigInfo. It is local to
// this file. Inside oneWord() the parameter of the same name hides it.
const Layout& word()
{
    static const Layout l{"Word", 0, 4, {W("", 0)}};
    return l;
}
const Layout& securityInfo()
{
    // The element of the array in DeviceSnapshotEvent: an 8-byte handle and a word make 12 bytes,
    // which is the distance from one element to the next.
    static const Layout l{"DeviceSecurityInfo_t", 0, 12, {H("callHandle", 0), W("securityIndicator", 8)}};
    return l;
}
const Layout& rtpV6()
{
    // The address takes 8 bytes in the structure, which puts the port at 8. Messages that also
    // have the older address and port keep those as two plain words with dotted names, not as a
    // nested structure.
    static const Layout l{"RTPDestinationV6", 0, 12, {B("mIpAddr", 0), W("mRtpPortNumber", 8)}};
    return l;
}
const Layout& videoStream()
{
    // Declared before the stream layout because that refers to it. The transmit key and salt come
    // first, at 4 and 12, the receive pair at 20 and 28, and the two presence words follow in the
    // same order at 36 and 40.
    static const Layout key{"MultiMediaEncryptionKeyInfo_t", 0, 48,
                            {W("mAlgorithmID", 0), B("mKeyDataTx", 4), B("mSaltDataTx", 12), B("mKeyDataRx", 20),
                             B("mSaltDataRx", 28), W("mIsMKIPresentTx", 36), W("mIsMKIPresentRx", 40),
                             W("mSecurityIndicator", 44)}};
    // The receive side is described before the transmit side, the reverse of the key structure.
    // Each side has its nested address, then the older address and port, then the address mode: 24
    // to 48 for receive and 48 to 72 for transmit. The key's slot at 72 is 12 bytes, hence 84,
    // although the key structure itself is 48.
    static const Layout l{"VideoStreamInfo_t", 0, 84,
                          {W("mStreamId", 0), W("mCompressionType", 4), W("mMaxBitRate", 8), W("mSDPModeType", 12),
                           W("mMediaType", 16), W("mbKeyInfoPresent", 20), S("mRtpDestinationV6Rx", 24, rtpV6()),
                           W("mRtpDestinationRx.mIpAddr", 36), W("mRtpDestinationRx.mRtpPortNumber", 40),
                           W("mMediaIPAddrModeRx", 44), S("mRtpDestinationV6Tx", 48, rtpV6()),
                           W("mRtpDestinationTx.mIpAddr", 60), W("mRtpDestinationTx.mRtpPortNumber", 64),
                           W("mMediaIPAddrModeTx", 68), S("mMultiMediaEncryptionKeyInfo", 72, key)}};
    return l;
}

// One direction's key: at most 32 bytes each of key and salt.
const Layout& mediaKey()
{
    // The limit of 32 bytes is not space in the structure: key at 12 and salt at 20 take 8 bytes
    // each there, so isMKIPresent is at 28. The lengths are words of their own at 4 and 8.
    static const Layout l{"CtiMediaEncryptionKeyInfo_t", 0, 40,
                          {W("algorithmID", 0), W("keylen", 4), W("saltlen", 8), B("key", 12, 32), B("salt", 20, 32),
                           W("isMKIPresent", 28), W("keyDerivationRate", 32), W("securityIndicator", 36)}};
    return l;
}

const Layout& deviceEventFilter()
{
    // The lambda runs once, when the static is first needed, so that a constant layout can be
    // filled by a loop.
    static const Layout l = [] {
        Layout f{"DeviceEventFilter_t", 0, 132, {}};
        // The words are named by position: w0 is at 0, w1 at 4 and w32 at 128, which ends at the
        // 132 given above. The loop count and that size must change together.
        for (uint32_t i = 0; i < 33; ++i) f.fields.push_back(W("w" + std::to_string(i), 4 * i));
        return f;
    }();
    return l;
}
const Layout& mediaCapability()
{
    // The element of mMediaCapabilities when a device is registered. Three words give a stride of
    // 12, while the array's slot in the request is 16 bytes, from 56 to 72.
    static const Layout l{"MediaCapability", 0, 12,
                          {W("mCompressionType", 0), W("mMaxFramesPerPacket", 4), W("mBitRate", 8)}};
    return l;
}

// A request on an open device: request id and the device handle at 36.
std::vector<Field> deviceRequest() { return with(requestHead(), {H("mApiDeviceHandle", 36)}); }

// An event carries no request head, so the handle comes first, at 32, and an event's own fields
// start at 40.
std::vector<Field> device() { return {H("mApiDeviceHandle", 32)}; }
// The answer head fills 32 to 40, which places the handle 4 bytes later than in a request. Fields
// after it start at 48 in an answer, 44 in a request and 40 in an event; an offset copied between
// the three kinds is wrong.
std::vector<Field> deviceAnswer() { return with(answerHead(), {H("mApiDeviceHandle", 40)}); }

// For answers that add nothing to the head and the handle: both end at 48, and less the 32 bytes
// before the first field that gives 16.
Layout handleOnly(const std::string& name, uint32_t pdu) { return {name, pdu, 16, deviceAnswer()}; }
// The handle from 32 to 40 is the whole content, hence the size 8.
Layout stateEvent(const std::string& name, uint32_t pdu) { return {name, pdu, 8, device()}; }
Layout oneWord(const std::string& name, uint32_t pdu, const std::string& word)
{
    // The handle's 8 bytes and one word at 40 give 12. The caller supplies only the word's name,
    // so an event with a second word, such as DeviceFeatureButtonPressedEvent, needs a full entry.
    return {name, pdu, 12, with(device(), {W(word, 40)})};
}

// Four parties of the soft-key event: numbers and names, unmodified
// numbers, presentation words, wide names, locales, number elements.
std::vector<Field> softkey()
{
    // The number at 320 is listed first although it is the last in the message. The loop below
    // fills the range from 64 to 320 in front of it.
    std::vector<Field> f = with(device(), {W("mSoftkeyID", 40), H("mGlobalCallHandle", 44), H("mCallHandle", 52),
                                           W("mCallState", 60), T("mGlobalizedCallingPartyNumber", 320)});
    // Both lists must keep the same order, because one index picks a party's number and its name.
    // The order also fixes the offsets, so swapping two entries would make the decoder report one
    // party's data as another's.
    const std::vector<std::string> dns = {"mCallingPartyInfo", "mCalledPartyInfo", "mOriginalCalledPartyInfo",
                                          "mLastRedirectingPartyInfo"},
                                   names = {"mCallingPartyName", "mCalledPartyName", "mOriginalCalledPartyName",
                                            "mLastRedirectingDisplayName"};
    // One pass adds the eight fields of a party, which lie in six separate sections. For the last
    // party, i = 3, the number is at 112, its name at 120, the unmodified number at 152, the
    // presentation words at 184 and 188, the wide name at 240, the locale at 268 and the element
    // at 308.
    for (uint32_t i = 0; i < 4; ++i) {
        f.push_back(T(dns[i] + ".dn", 64 + 16 * i));
        f.push_back(T(names[i] + ".displayName", 72 + 16 * i));
        f.push_back(T(dns[i] + ".unmodifiedDn", 128 + 8 * i));
        // Number and name alternate in this section, so both step by 8 and the name's word lies 4
        // bytes after the number's.
        f.push_back(W(dns[i] + ".pi", 160 + 8 * i));
        f.push_back(W(names[i] + ".pi", 164 + 8 * i));
        // Wide names are 16 bytes apart, twice the step of the plain numbers, so this section runs
        // from 192 to 256.
        f.push_back(U(names[i] + ".unicodeDisplayName", 192 + 16 * i));
        f.push_back(W(names[i] + ".userLocale", 256 + 4 * i));
        // The last element ends at 320, where mGlobalizedCallingPartyNumber begins. A change of
        // any step above has to keep the sections from running into each other.
        f.push_back(S(dns[i], 272 + 12 * i, partyDn()));
    }
    return f;
}

}  // namespace

// Both vectors are appended to, not replaced, so layouts of other groups may already be in them.
// Calling this twice on the same vectors would enter the device group twice.
void addDeviceLayouts(std::vector<Layout>& requests, std::vector<Layout>& answers)
{
    // An entry is name, number, fixed size and fields. The size counts from offset 32 to the end
    // of the last field: in DeviceOpenRequest mSoftkeysApplicationID at 56 ends at 60, which gives
    // 28. Requests that name a device instead of using a handle start from requestHead() and put
    // the name at 36, where deviceRequest() has the handle. Nested structures count with their
    // 12-byte slot: the filter at 44 adds 12, not its own 132.
    const std::vector<Layout> req = {
        {"DeviceOpenRequest", 16, 28,
         with(requestHead(), {T("mDeviceName", 36), S("mDeviceEventFilter", 44, deviceEventFilter()),
                              W("mSoftkeysApplicationID", 56)})},
        {"DeviceRegisterRequest", 18, 92,
         with(requestHead(),
              {T("mDeviceName", 36), W("mRtpDestination.mIpAddr", 44), W("mRtpDestination.mRtpPortNumber", 48),
               W("mMediaSpecificationTimeout", 52), A("mMediaCapabilities", 56, mediaCapability()),
               S("mDeviceEventFilter", 72, deviceEventFilter()), W("mMediaTerminationType", 84),
               W("mFailureCloseDelay", 88), A("mAlgorithmIDArray", 92, word()), S("mRtpDestinationV6", 108, rtpV6()),
               W("mIpAddrMode", 120)})},
        {"DeviceChangeEventFilterRequest", 20, 24,
         with(deviceRequest(), {S("mDeviceEventFilter", 44, deviceEventFilter())})},
        {"DeviceCloseRequest", 22, 12, deviceRequest()},
        {"DeviceGetLineInfoRequest", 24, 12, with(requestHead(), {T("mDeviceName", 36)})},
        {"DeviceDisplayStringRequest", 26, 40,
         with(deviceRequest(), {T("mDisplayString", 44), W("mDisplayTimeout", 52), U("mUnicodeDisplayString", 56)})},
        {"DeviceSetLampModeRequest", 28, 24,
         with(deviceRequest(), {W("mLamp", 44), W("mInstance", 48), W("mLampMode", 52)})},
        {"DeviceDataPassThroughRequest", 134, 32,
         with(deviceRequest(), {B("mDataPassThrough", 44), W("mMediaResourceID", 52), B("mFeatureData", 56)})},
        {"DeviceGetConfigInfoRequest", 194, 12, with(requestHead(), {T("mDeviceName", 36)})},
        {"DeviceGetDeviceStateRequest", 210, 12, deviceRequest()},
        {"DeviceGetSnapshotRequest", 217, 12, with(requestHead(), {H("mDeviceHandle", 36)})},
        {"DeviceDNDSetRequest", 242, 16, with(deviceRequest(), {W("mbDNDStatus", 44)})},
        {"DeviceGetDNDOptionRequest", 247, 12, deviceRequest()},
        {"DeviceSetGetPortSupportRequest", 277, 16, with(deviceRequest(), {W("mbGetPortEnabled", 44)})},
        {"DeviceHuntLogStatusUpdateRequest", 314, 16, with(deviceRequest(), {W("mHuntLogStatus", 44)})},
        // Media resources and RTP.
        {"DeviceSetRTPForCallRequest", 164, 40,
         with(deviceRequest(), {H("mApiCallHandle", 44), W("mRtpDestination.mIpAddr", 52),
                                W("mRtpDestination.mRtpPortNumber", 56), S("mRtpDestinationV6", 60, rtpV6())})},
        {"DeviceAllocateMediaResourceRequest", 180, 44,
         with(deviceRequest(), {W("mMediaResourceType", 44), T("mMediaResourceName", 48), W("mNumberOfPorts", 56),
                                B("mApplicationData", 60), B("mDeviceData", 68)})},
        {"DeviceDeallocateMediaResourceRequest", 183, 16, with(deviceRequest(), {W("mMediaResourceId", 44)})},
        {"DeviceUpdateMediaResourceRequest", 186, 36,
         with(deviceRequest(), {W("mMediaResourceId", 44), W("mNumberOfPorts", 48), B("mApplicationData", 52),
                                B("mDeviceData", 60)})},
        {"DeviceRemoveMediaConnectionRequest", 189, 20,
         with(deviceRequest(), {W("mMediaResourceId", 44), W("mConnectionCi", 48)})},
        {"DeviceExistingMediaResourceRequest", 198, 20,
         with(deviceRequest(), {W("mAllResources", 44), W("mMediaResourceId", 48)})},
    };
    // Copies the entries, since the list is const and goes away at the end of the function.
    requests.insert(requests.end(), req.begin(), req.end());
    // A super provider's acquire and de-acquire of a device by name.
    const std::vector<Layout> acquire = {
        {"DeviceAcquireRequest", 212, 12, with(requestHead(), {T("mDeviceName", 36)})},
        {"DeviceDeAcquireRequest", 214, 12, with(requestHead(), {T("mDeviceName", 36)})},
        // The remote destinations of a CTI remote device.
        {"ProviderDeviceAddRemoteDestinationRequest", 290, 40,
         with(requestHead(), {T("mCtiRemoteDeviceName", 36), T("mRemoteDestinationNumber", 44),
                              U("mRemoteDestinationName", 52), W("mIsActiveRd", 68)})},
        {"ProviderDeviceUpdateRemoteDestinationRequest", 288, 48,
         with(requestHead(), {T("mCtiRemoteDeviceName", 36), T("mRemoteDestinationNumber", 44),
                              U("mRemoteDestinationName", 52), T("mNewRemoteDestinationNumber", 68),
                              W("mIsActiveRd", 76)})},
        {"ProviderDeviceRemoveRemoteDestinationRequest", 292, 20,
         with(requestHead(), {T("mCtiRemoteDeviceName", 36), T("mRemoteDestinationNumber", 44)})},
    };
    requests.insert(requests.end(), acquire.begin(), acquire.end());

    // Answers and events go into one list, told apart by their number and head: answers start from
    // answerHead() or deviceAnswer(), device events from device(). Provider events and a few
    // device events, such as DeviceRegisteredEvent, have no handle in front and begin their own
    // fields at 32. The size follows the same sum as for requests:
    // DeviceCallStartTransmissionEvent ends at 108 plus 4, which less 32 gives 80. Start of
    // reception and start of transmission look alike but diverge from 64 on, so their offsets are
    // not interchangeable.
    const std::vector<Layout> ans = {
        // Responses.
        {"DeviceOpenResponse", 17, 28, with(deviceAnswer(), {S("mApiDeviceInfo", 48, deviceInfo())})},
        {"DeviceRegisterResponse", 19, 28, with(deviceAnswer(), {S("mApiDeviceInfo", 48, deviceInfo())})},
        handleOnly("DeviceChangeEventFilterResponse", 21),
        handleOnly("DeviceCloseResponse", 23),
        handleOnly("DeviceDisplayStringResponse", 27),
        handleOnly("DeviceSetLampModeResponse", 29),
        handleOnly("DeviceDNDSetResponse", 243),
        handleOnly("DeviceHuntLogStatusUpdateResponse", 315),
        handleOnly("DeviceSetGetPortSupportResponse", 278),
        handleOnly("DeviceGetSnapshotResponse", 218),
        handleOnly("DeviceSetRTPForCallResponse", 165),
        handleOnly("DeviceDeallocateMediaResourceResponse", 184),
        handleOnly("DeviceRemoveMediaConnectionResponse", 190),
        handleOnly("DeviceExistingMediaResourceResponse", 199),
        {"DeviceGetDNDOptionResponse", 248, 20, with(deviceAnswer(), {W("mDNDOption", 48)})},
        {"DeviceGetDeviceStateResponse", 211, 20, with(deviceAnswer(), {W("mDeviceState", 48)})},
        {"DeviceDataPassThroughResponse", 135, 24, with(deviceAnswer(), {B("mDataPassThrough", 48)})},
        {"DeviceGetConfigInfoResponse", 195, 16, with(answerHead(), {W("mDeviceType", 40), W("mNumberOfPorts", 44)})},
        {"DeviceGetLineInfoResponse", 25, 12, with(answerHead(), {W("mEnumHandle", 40)})},
        {"GetDeviceInfoFetchResponse", 95, 44,
         with(answerHead(), {A("m_apiDeviceInfo", 40, deviceInfo()), W("mbMore", 56),
                             A("mDeviceConfigInfo", 60, word())})},
        {"GetDeviceInfoCloseResponse", 97, 8, answerHead()},
        {"DeviceAllocateMediaResourceResponse", 181, 28,
         with(deviceAnswer(), {W("mMediaResourceId", 48), B("mDeviceData", 52)})},
        {"DeviceUpdateMediaResourceResponse", 187, 24, with(deviceAnswer(), {B("mDeviceData", 48)})},
        {"DeviceAcquireResponse", 213, 8, answerHead()},
        {"DeviceDeAcquireResponse", 215, 8, answerHead()},
        {"ProviderDeviceAddRemoteDestinationResponse", 291, 8, answerHead()},
        {"ProviderDeviceUpdateRemoteDestinationResponse", 289, 8, answerHead()},
        {"ProviderDeviceRemoveRemoteDestinationResponse", 293, 8, answerHead()},
        {"ProviderDeviceDeacquiredEvent", 216, 12, {T("mDeviceName", 32), W("mDeviceDeacquireReason", 40)}},
        {"ProviderClosedEvent", 155, 4, {W("mReason", 32)}},
        {"ProviderUserChangedEvent", 115, 32,
         {W("mTypeOfNotification", 32), S("mDeviceInfo", 36, deviceInfo()), W("mDeviceControlFlags", 60)}},
        // Device events.
        stateEvent("DeviceIdleStateChangedEvent", 206),
        stateEvent("DeviceHeldStateChangedEvent", 207),
        stateEvent("DeviceAlertingStateChangedEvent", 208),
        stateEvent("DeviceActiveStateChangedEvent", 209),
        stateEvent("DeviceWhisperStateChangedEvent", 230),
        stateEvent("DeviceExistingMediaResourceCompletedEvent", 205),
        oneWord("DeviceClosedEvent", 30, "mReason"),
        oneWord("DeviceOutOfServiceEvent", 111, "mReason"),
        oneWord("DeviceModeChangedEvent", 31, "mStateModeChangeType"),
        oneWord("DeviceKeyPressedEvent", 34, "mKeyPadButton"),
        oneWord("DeviceRingModeChangedEvent", 36, "mRingMode"),
        oneWord("DeviceDNDStatusChangedEvent", 244, "mbDNDStatus"),
        oneWord("DeviceDNDOptionChangedEvent", 246, "mDNDOption"),
        oneWord("DeviceHuntLogStatusChangedEvent", 313, "mHuntLogStatusChangeType"),
        {"DeviceFeatureButtonPressedEvent", 33, 16, with(device(), {W("mButton", 40), W("mInstance", 44)})},
        {"DeviceLampModeChangedEvent", 35, 20, with(device(), {W("mLamp", 40), W("mInstance", 44), W("mMode", 48)})},
        {"DeviceDisplayChangedEvent", 32, 32, with(device(), {T("mDisplayString", 40), U("mUnicodeDisplayString", 48)})},
        {"DeviceInServiceEvent", 112, 32,
         with(device(), {W("mDeviceLocale", 40), W("mEncodingType", 44), T("mAltScript", 48), W("mDNDStatus", 56),
                         W("mDNDOption", 60)})},
        {"DeviceDataPassThroughEvent", 136, 20,
         with(device(), {B("mDataPassThrough", 40), W("mMediaResourceID", 48)})},
        {"DeviceSnapshotEvent", 219, 24, {H("mDeviceHandle", 32), A("mDeviceSecurityInfo", 40, securityInfo())}},
        {"DeviceSnapshotCompletedEvent", 220, 12, {H("mDeviceHandle", 32), W("reserved", 40)}},
        {"DeviceSoftkeyPressedEvent", 132, 296, softkey()},
        {"DeviceLineAssociatedInfoEvent", 256, 32,
         {T("mDeviceName", 32), T("mLineDir", 40), T("mLinePartition", 48), T("mVMPilotDir", 56)}},
        {"DeviceRegisteredEvent", 15, 80,
         {S("mDeviceInfo", 32, deviceInfo()), W("mbHotelingAllowed", 44), U("mLoginUserId", 48),
          W("mbInCtrlList", 64), W("mReason", 68), W("mTerminateMedia", 72), W("mEncodingType", 76),
          W("mCtiControl", 80), W("mIPv4Addr", 84), B("mIPv6Addr", 88), W("mActiveIpAddrMode", 96),
          W("mUserDeviceCapabilityPolicy", 100), W("mAppDeviceCapabilityPolicy", 104),
          W("mDeviceControlFlags", 108)}},
        {"DeviceUnRegisteredEvent", 129, 40,
         {S("mDeviceInfo", 32, deviceInfo()), U("mLoginUserId", 44), W("mbInCtrlList", 60), W("mReason", 64),
          W("mDeviceControlFlags", 68)}},
        // Media events.
        {"DeviceCallStartReceptionEvent", 90, 72,
         with(device(), {H("mCallHandle", 40), W("mRtpDestination.mIpAddr", 48),
                         W("mRtpDestination.mRtpPortNumber", 52), W("mMillisecondPacketSize", 56),
                         W("mCompressionType", 60), W("mbUseEchoCancellation", 64), W("mBitRate", 68),
                         T("mMediaDeviceName", 72), W("mMediaResourceID", 80), W("mMediaConnectionType", 84),
                         S("mRtpDestinationV6", 88, rtpV6()), W("mMediaIPAddrMode", 100)})},
        {"DeviceCallStartTransmissionEvent", 91, 80,
         with(device(), {H("mCallHandle", 40), W("mRtpDestination.mIpAddr", 48),
                         W("mRtpDestination.mRtpPortNumber", 52), W("mMillisecondPacketSize", 56),
                         W("mCompressionType", 60), W("mPrecedenceValue", 64), W("mbUseSilenceCancellation", 68),
                         W("mMaxFramesPerPacket", 72), W("mBitRate", 76), T("mMediaDeviceName", 80),
                         W("mMediaResourceID", 88), W("mMediaConnectionType", 92),
                         S("mRtpDestinationV6", 96, rtpV6()), W("mMediaIPAddrMode", 108)})},
        {"DeviceCallStopReceptionEvent", 92, 32,
         with(device(), {H("mCallHandle", 40), T("mMediaDeviceName", 48), W("mMediaResourceID", 56),
                         W("mMediaConnectionType", 60)})},
        {"DeviceCallStopTransmissionEvent", 93, 32,
         with(device(), {H("mCallHandle", 40), T("mMediaDeviceName", 48), W("mMediaResourceID", 56),
                         W("mMediaConnectionType", 60)})},
        {"DeviceOpenLogicalChannelEvent", 163, 36,
         with(device(), {H("mApiCallHandle", 40), W("mMillisecondPacketSize", 48), W("mCompressionType", 52),
                         W("mMediaConnectionType", 56), W("mMediaIPAddrMode", 60), W("mbSetRTP", 64)})},
        {"DeviceOpenMediaPortForCallEvent", 276, 20,
         with(device(), {H("mApiCallHandle", 40), W("mMediaIPAddrMode", 48)})},
        {"DeviceCallMultiMediaStreamsInfoEvent", 302, 32,
         with(device(), {H("mCallHandle", 40), A("mVideoStreamInfo", 48, videoStream())})},
        {"DeviceCallReceptionKeyEvent", 221, 28,
         with(device(), {H("mCallHandle", 40), S("mCtiMediaEncryptionKeyInfo", 48, mediaKey())})},
        {"DeviceCallTransmissionKeyEvent", 222, 28,
         with(device(), {H("mCallHandle", 40), S("mCtiMediaEncryptionKeyInfo", 48, mediaKey())})},
        {"DeviceMediaResourceAllocatedEvent", 182, 44,
         with(device(), {W("mMediaResourceId", 40), T("mMediaResourceName", 44), W("mNumberOfPorts", 52),
                         B("mApplicationData", 56), W("mApplicationId", 64), W("mProviderId", 68),
                         W("mMediaResourceType", 72)})},
        {"DeviceMediaResourceUpdatedEvent", 188, 36,
         with(device(), {W("mMediaResourceId", 40), W("mNumberOfPorts", 44), B("mApplicationData", 48),
                         W("mApplicationId", 56), W("mProviderId", 60), W("mReason", 64)})},
        {"DeviceMediaResourceDeallocatedEvent", 185, 16,
         with(device(), {W("mMediaResourceId", 40), W("mReason", 44)})},
        {"DeviceMediaConnectionAddedEvent", 191, 20,
         with(device(), {W("mMediaResourceId", 40), W("mReason", 44), W("mConnectionCi", 48)})},
        {"DeviceMediaConnectionRemovedEvent", 192, 20,
         with(device(), {W("mMediaResourceId", 40), W("mReason", 44), W("mConnectionCi", 48)})},
        {"DeviceExistingMediaResourceEvent", 193, 56,
         with(device(), {W("mMediaResourceId", 40), W("mMediaResourceType", 44), T("mMediaResourceName", 48),
                         W("mNumberOfPorts", 56), B("mApplicationData", 60), W("mApplicationId", 68),
                         B("mConnectionCiList", 72), W("mNumberOfConnections", 80), W("mConnectionCISize", 84)})},
    };
    // The entries go behind whatever the caller has collected so far. A new answer or event
    // belongs in the list above with a number that no other entry uses.
    answers.insert(answers.end(), ans.begin(), ans.end());
}

}  // namespace qbetest::layouts
