// The provider's device enumeration and device-and-line queries as the
// client sees them: requests, answers and the line-information events.

#include "support/qbe/QbeLayouts.h"

namespace qbetest::layouts {

namespace {

const Layout& deviceInfoStatic()
{
    static const Layout l{"DeviceInfoStatic_t", 0, 28,
                          {W("mDeviceType", 0), T("mDeviceTypeName", 4), W("mDeviceId", 12), W("mProtocol", 16),
                           W("mSpecialDeviceCapabilities", 20), W("mbIsVisitingDevice", 24)}};
    return l;
}
const Layout& deviceInfoDynamic()
{
    static const Layout l{"DeviceInfoDynamic_t", 0, 36,
                          {W("mDeviceLocale", 0), T("mAltScript", 4), W("mDNDOption", 12), W("mConfiguredIpAddrMode", 16),
                           W("mbHotelingAllowed", 20), W("mbDeviceRestricted", 24), W("mOutboundCallRollOverMode", 28),
                           W("mbBIBEnabled", 32)}};
    return l;
}
const Layout& deviceRegistrationInfo()
{
    static const Layout l{"DeviceRegistrationInfo_t", 0, 72,
                          {W("mTerminateMedia", 0), W("mActiveIpAddrMode", 4), W("mIPv4Addr", 8), U("mLoginUserId", 20),
                           W("mEncodingType", 36), W("mCtiControllable", 40), W("mUserDeviceCapabilityPolicy", 44)}};
    return l;
}
const Layout& remoteDestination()
{
    static const Layout l{"RemoteDestinationInfo_t", 0, 28,
                          {U("remoteDestinationName", 0), T("remoteDestinationNumber", 16), W("isActiveRD", 24)}};
    return l;
}

Layout completedEvent(const std::string& name, uint32_t pdu)
{
    return {name, pdu, 8, {W("mRequestId", 32), W("mResult", 36)}};
}

}  // namespace

void addProviderLayouts(std::vector<Layout>& requests, std::vector<Layout>& answers)
{
    const std::vector<Layout> req = {
        {"ProviderGetDeviceInfoRequest", 13, 8, with(requestHead(), {W("mDeviceGroup", 36)})},
        {"GetDeviceInfoFetchRequest", 94, 12,
         with(requestHead(), {W("mEnumHandle", 36), W("mMaxDevicesInResponse", 40)})},
        {"GetDeviceInfoCloseRequest", 96, 8, with(requestHead(), {W("mEnumHandle", 36)})},
        {"ProviderGetSingleDeviceInfoRequest", 130, 12, with(requestHead(), {T("mDeviceName", 36)})},
        {"ProviderGetAllDevicesAndLinesRequest", 282, 4, requestHead()},
        {"ProviderGetSingleDeviceAndLinesRequest", 285, 12, with(requestHead(), {T("mDeviceName", 36)})},
    };
    requests.insert(requests.end(), req.begin(), req.end());

    const std::vector<Layout> ans = {
        {"ProviderGetDeviceInfoResponse", 14, 12, with(answerHead(), {W("mEnumHandle", 40)})},
        {"ProviderGetSingleDeviceInfoResponse", 131, 24,
         with(answerHead(), {S("mApiDeviceInfo", 40, deviceInfo()), W("mDeviceControlFlags", 52)})},
        {"ProviderGetAllDevicesAndLinesResponse", 283, 8, answerHead()},
        {"ProviderGetSingleDeviceAndLinesResponse", 286, 8, answerHead()},
        completedEvent("ProviderGetAllDevicesAndLinesCompletedEvent", 284),
        completedEvent("ProviderGetSingleDeviceAndLinesCompletedEvent", 287),
        {"ProviderDeviceLineInfoEvent", 279, 104,
         {W("mRequestId", 32), T("mDeviceName", 36), W("mRegistrationStatus", 44), W("mControlModeBitMap", 48),
          W("mEventContent", 52), W("mEventStatusCode", 56), S("mDeviceInfoStatic", 60, deviceInfoStatic()),
          S("mDeviceInfoDynamic", 72, deviceInfoDynamic()), S("mDeviceRegistrationInfo", 84, deviceRegistrationInfo()),
          A("mLineInfo", 96, lineInfo()), W("mTotalLines", 112), W("mbMoreLines", 116),
          A("mRemoteDestinationInfo", 120, remoteDestination())}},
    };
    answers.insert(answers.end(), ans.begin(), ans.end());
}

}  // namespace qbetest::layouts
