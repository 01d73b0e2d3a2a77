// The provider's park-number enumeration and pickup messages as the client
// sees them.

#include "support/qbe/QbeLayouts.h"

namespace qbetest::layouts {

namespace {

const Layout& parkDn()
{
    static const Layout l{"", 0, 20, {T("mParkDn", 0), W("mPermanentLineId", 8), T("mPartition", 12)}};
    return l;
}
std::vector<Field> pickupGroup() { return {W("mApiRequestID", 32), T("mPickupGroupDN", 36), T("mPickupGroupPartition", 44)}; }

}  // namespace

void addParkLayouts(std::vector<Layout>& requests, std::vector<Layout>& answers)
{
    const std::vector<Layout> req = {
        {"ProviderGetMonitorDNInfoRequest", 145, 8, {W("mApiRequestID", 32), W("mMonitorDNType", 36)}},
        {"GetMonitorDNFetchRequest", 147, 12, {W("mApiRequestID", 32), W("mEnumHandle", 36), W("mMaxDNsInResponse", 40)}},
        {"GetMonitorDNCloseRequest", 149, 8, {W("mApiRequestID", 32), W("mEnumHandle", 36)}},
        {"ProviderPickupNotificationRegisterRequest", 259, 20, pickupGroup()},
        {"ProviderPickupNotificationUnRegisterRequest", 261, 20, pickupGroup()},
    };
    const std::vector<Layout> ans = {
        {"GetMonitorDNInfoResponse", 146, 12, with(answerHead(), {W("mEnumHandle", 40)})},
        {"GetDMonitorDNFetchResponse", 148, 28, with(answerHead(), {A("ApiParkDNInfo", 40, parkDn()), W("mbMore", 56)})},
        {"GetMonitorDNCloseResponse", 150, 8, answerHead()},
        {"ProviderPickupNotificationRegisterResponse", 260, 8, answerHead()},
        {"ProviderPickupNotificationUnRegisterResponse", 262, 8, answerHead()},
        {"ProviderPickupNotificationRegistrationClosedEvent", 263, 20,
         {W("mReason", 32), T("mPickupGroupDN", 36), T("mPickupGroupPartition", 44)}},
        {"ProviderCallPickupAlertEvent", 264, 160,
         {W("mTransactionId", 32), T("mPickupGroupDN", 36), T("mPickupGroupPartition", 44), H("mGlobalCallHandle", 52),
          T("mCallingPartyInfo.dn", 60), T("mCalledPartyInfo.dn", 124), W("mFarEndPointType", 188)}},
        {"ProviderCallParkDNChangedEvent", 151, 0, {}},
    };
    requests.insert(requests.end(), req.begin(), req.end());
    answers.insert(answers.end(), ans.begin(), ans.end());
}

}  // namespace qbetest::layouts
