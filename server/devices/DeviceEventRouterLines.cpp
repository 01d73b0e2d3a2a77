// The router's remote-destination work is not served yet: each operation
// writes its error line and leaves every table as it was.

#include "server/devices/DeviceEventRouterImpl.h"

namespace {
constexpr const char* kNotServed = "deviceName=%s - not served: (mState=%d)";
}

#define DER_NOT_SERVED(op, Sig)                                                                                 \
    void DeviceEventRouterImpl::op(Sig&)                                                                        \
    {                                                                                                           \
        printSDLTraceError(#op, kNotServed, mDeviceName.c_str(), static_cast<int>(mState));                     \
    }
DER_NOT_SERVED(rdConfigurationChanged, CtiDbRdConfigChangeNotify)
DER_NOT_SERVED(sendAddToDb, CtiDbAddRemoteDestinationReq)
DER_NOT_SERVED(sendUpdateToDb, CtiDbUpdateRemoteDestinationReq)
DER_NOT_SERVED(sendRemoveToDb, CtiDbRemoveRemoteDestinationReq)
DER_NOT_SERVED(addRemoteDestinationRes, CtiDbAddRemoteDestinationRes)
DER_NOT_SERVED(updateRemoteDestinationRes, CtiDbUpdateRemoteDestinationRes)
DER_NOT_SERVED(removeRemoteDestinationRes, CtiDbRemoveRemoteDestinationRes)
#undef DER_NOT_SERVED

void DeviceEventRouterImpl::verifyRemoteDestinationReachable(CtiDbApplyADRAndQueryRerouteCSSRes&,
                                                             const CCtiApiRemoteDestinationNumber&)
{
    printSDLTraceError("verifyRemoteDestinationReachable", kNotServed, mDeviceName.c_str(), static_cast<int>(mState));
}

void DeviceEventRouterImpl::daRes(DaRes&, const CCtiApiDeviceName&)
{
    printSDLTraceError("daRes", kNotServed, mDeviceName.c_str(), static_cast<int>(mState));
}

bool DeviceEventRouterImpl::holdsDaRequest(uint32_t) const { return false; }
